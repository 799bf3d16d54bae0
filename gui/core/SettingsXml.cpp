/*
 * Opens a settings file read-only and parses it as XmlKind::ProgramFile; a file that cannot be
 * opened never reaches the parser.
 */
#include "gui/core/SettingsXml.h"

#include <QFile>

#include "gui/core/GuardedXml.h"

namespace ZorivanLorix {

const QString kReinstallApplication = QStringLiteral(" => reinstall application");

bool loadXmlFile(const QString& path, QDomDocument& document) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && readGuardedXml(&file, XmlKind::ProgramFile, document);
}

} // namespace ZorivanLorix

#include "gui/core/SettingsXml.h"

#include <QFile>

namespace ZorivanLorix {

const QString kReinstallApplication = QStringLiteral(" => reinstall application");

bool loadXmlFile(const QString& path, QDomDocument& document) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && document.setContent(&file);
}

} // namespace ZorivanLorix

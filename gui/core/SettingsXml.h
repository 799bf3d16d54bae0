#pragma once
// What every reader of the settings files shares.

#include <QDomDocument>
#include <QString>

namespace ZorivanLorix {

// The tail of every log line of a configuration the program cannot run without.
extern const QString kReinstallApplication; // " => reinstall application"

// Reads and parses the file; false when it cannot be opened or is not XML.
bool loadXmlFile(const QString& path, QDomDocument& document);

} // namespace ZorivanLorix

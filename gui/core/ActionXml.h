#pragma once
// The pending-action record: written to the device before an operation changes it, read back when it
// survived an interrupted operation.

#include <QByteArray>
#include <QString>
#include <map>

namespace ZorivanLorix {

using ActionRecord = std::map<QString, QString>;

// The document text (one child of lorixAction per entry, in the map's order; "locale" converted).
QString writeActionXml(const ActionRecord& record);
// "en-US" -> "eng-USA" and so on; "eng-GBR" for anything unknown or too short.
QString toDeviceLocaleCode(const QString& locale);
// The element children of the root, by tag name; empty when the document does not parse or is over the
// device file's limits.
ActionRecord parseActionXml(const QByteArray& text);

} // namespace ZorivanLorix

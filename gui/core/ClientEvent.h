#pragma once
// The parameters every client event about a back-end run on the connected device carries: the event's
// key, the run's result code and the device's identity.

#include <QMap>
#include <QString>

#include "gui/core/DeviceRecords.h"

namespace ZorivanLorix {

enum class ClientTypeWhen { Always, Known };

// The event's key, the result code of the back end's exit code, the client type and version (Known:
// only when the device's software names its brand) and the hardware id and device UID the device has.
QMap<QString, QString> deviceClientEvent(const QString& eventKey, int exitCode, const DeviceSoftwareRecord& software,
                                         ClientTypeWhen clientType = ClientTypeWhen::Always);

} // namespace ZorivanLorix

#pragma once
// The names the account server gives a device type, one per use (general, device restore, My system,
// registration, backup registration). They travel with the device record, in the five trailing texts of
// its software description that GET_INFO leaves empty, so every copy of the device carries them.

#include <QString>

#include "gui/core/DeviceRecords.h"

namespace ZorivanLorix {

// Stores the name under its infoType ("GENERAL_DEVICE_NAME", …); false, and nothing stored, for an
// infoType that names none of the five.
bool setDeviceDisplayName(DeviceSoftwareRecord& software, const QString& infoType, const QString& name);
// The name stored under the infoType; empty when none is stored or the infoType names none of the five.
QString deviceDisplayName(const DeviceSoftwareRecord& software, const QString& infoType);

} // namespace ZorivanLorix

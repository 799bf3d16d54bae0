#pragma once
// What the lower layers use of the device manager: the current device and its registration.

#include "gui/core/DeviceRecords.h"
#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

class IDeviceManager {
public:
    virtual ~IDeviceManager() = default;

    // A copy of the current device; an empty record when none is current.
    virtual GETINFORESPONSEFORDRIVE_T getCurrentDevice() = 0;
    // A copy of the current registration; empty when none is selected.
    virtual RegistrationRecord getCurrentRegistration() = 0;
};

} // namespace ZorivanLorix

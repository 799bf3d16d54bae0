#pragma once
// The device manager until its own issue: the current device and registration are whatever the test
// sets.

#include "gui/core/IDeviceManager.h"

namespace ZorivanLorix {

class DeviceManagerDouble : public IDeviceManager {
public:
    GETINFORESPONSEFORDRIVE_T device;
    RegistrationRecord registration;

    GETINFORESPONSEFORDRIVE_T getCurrentDevice() override { return device; }
    int registrationsCleared = 0;

    RegistrationRecord getCurrentRegistration() override { return registration; }
    void clearRegistrations() override {
        ++registrationsCleared;
        registration = RegistrationRecord();
    }
};

} // namespace ZorivanLorix

#pragma once
// What the lower layers use of the device manager: the current device and its registration. The
// shell's manager registers itself when it is made; tests register a double the same way.

#include <QObject>

#include "gui/core/DeviceRecords.h"
#include "gui/core/ServerRecords.h"

namespace ZorivanLorix {

class IDeviceManager : public QObject {
    Q_OBJECT
public:
    ~IDeviceManager() override = default;

    // The registered manager, or null before one exists.
    static IDeviceManager* registered();
    static void registerInstance(IDeviceManager* manager);

    // A copy of the current device; every text empty when no device is current.
    virtual GETINFORESPONSEFORDRIVE_T getCurrentDevice() = 0;
    // A copy of the current registration; empty when none is selected.
    virtual RegistrationRecord getCurrentRegistration() = 0;
    // Forgets the registrations of the device information (after a refused login or a logout).
    virtual void clearRegistrations() = 0;
};

} // namespace ZorivanLorix

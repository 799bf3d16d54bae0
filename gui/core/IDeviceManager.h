#pragma once
// What the lower layers use of the device manager. The shell's manager registers itself when it is
// made; tests register a double the same way.

#include <QObject>

#include "gui/core/DeviceRecords.h"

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
};

} // namespace ZorivanLorix

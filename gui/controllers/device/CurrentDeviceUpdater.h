#pragma once
// The usual device update: devices with navigation software, and the report of an unfinished operation
// left on a device.

#include "gui/controllers/device/DeviceInformationUpdater.h"

namespace ZorivanLorix {

class CurrentDeviceUpdater : public DeviceInformationUpdater {
    Q_OBJECT
public:
    explicit CurrentDeviceUpdater(QObject* parent = nullptr);

protected:
    int readDevices() override;
};

// Reads the connected device again with the program's updater; a device failure is shown in the error
// dialog, whose Retry reads again. Answers the updater's result or the dialog's other choice.
int updateCurrentDeviceWithRetry();

} // namespace ZorivanLorix

#pragma once
// The device update of backup and restore, which must also work on a device without navigation
// software: when no device has software, every connected drive may be chosen.

#include "gui/controllers/device/DeviceInformationUpdater.h"

namespace ZorivanLorix {

class CurrentDeviceWithoutVersionUpdater : public DeviceInformationUpdater {
    Q_OBJECT
public:
    explicit CurrentDeviceWithoutVersionUpdater(QObject* parent = nullptr);

protected:
    int readDevices() override;
    int chooseDeviceAgain() override;

private:
    // The last read found no device with software and offered every drive instead.
    bool m_allDrivesTaken = false;
};

} // namespace ZorivanLorix

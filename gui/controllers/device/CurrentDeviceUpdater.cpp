#include "gui/controllers/device/CurrentDeviceUpdater.h"

#include "gui/controllers/device/ConnectedDevicesReader.h"
#include "gui/controllers/device/DeviceHelperFactory.h"

namespace ZorivanLorix {

CurrentDeviceUpdater::CurrentDeviceUpdater(QObject* parent) : DeviceInformationUpdater(parent) {}

int CurrentDeviceUpdater::readDevices() {
    return DeviceHelperFactory::instance()->createConnectedDevicesReader(m_work)->run();
}

} // namespace ZorivanLorix

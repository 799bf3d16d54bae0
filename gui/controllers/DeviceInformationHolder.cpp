/*
 * Hands out device information in two ways: one shared object, made on demand and kept by the
 * holder, and new ones it keeps no pointer to.
 */
#include "gui/controllers/DeviceInformationHolder.h"

namespace ZorivanLorix {

DeviceInformationHolder* DeviceInformationHolder::instance() {
    // Never deleted, so its pointer keeps the shared object alive until the program ends.
    static DeviceInformationHolder* holder = new DeviceInformationHolder;
    return holder;
}

boost::shared_ptr<DeviceInformation> DeviceInformationHolder::getDeviceInformation() {
    if (!m_deviceInformation)
        m_deviceInformation.reset(new DeviceInformation(nullptr));
    return m_deviceInformation;
}

boost::shared_ptr<DeviceInformation> DeviceInformationHolder::createDeviceInformation() {
    return boost::shared_ptr<DeviceInformation>(new DeviceInformation(nullptr));
}

} // namespace ZorivanLorix

#pragma once
// The one device information the whole GUI shows and works with, and separate ones to read into
// before deciding what to take over.

#include <boost/shared_ptr.hpp>

#include "gui/backend/DeviceInformation.h"

namespace ZorivanLorix {

class DeviceInformationHolder {
public:
    static DeviceInformationHolder* instance();

    // Made on the first call, then the same object.
    boost::shared_ptr<DeviceInformation> getDeviceInformation();
    // A new one each call, kept by nobody else.
    boost::shared_ptr<DeviceInformation> createDeviceInformation();

private:
    DeviceInformationHolder() = default;
    boost::shared_ptr<DeviceInformation> m_deviceInformation;
};

} // namespace ZorivanLorix

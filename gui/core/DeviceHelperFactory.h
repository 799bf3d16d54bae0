#pragma once
// What the login sequence and the logout use of the device workflow: an update of the current device,
// and an update of its registration with the account. The workflow registers its factory when it is
// made; until then (and in tests that register nothing) each update only logs that it ran.

#include <boost/shared_ptr.hpp>

namespace ZorivanLorix {

class DeviceInformationUpdater {
public:
    virtual ~DeviceInformationUpdater() = default;
    // Establishes the device information anew; returns a ViewResult (2 asks for a repetition). May throw
    // boost::shared_ptr<DeviceException>.
    virtual int run() = 0;
};

class IDeviceHelperFactory {
public:
    virtual ~IDeviceHelperFactory() = default;
    virtual boost::shared_ptr<DeviceInformationUpdater> createCurrentDeviceUpdater() = 0;
    virtual boost::shared_ptr<DeviceInformationUpdater> createRegistrationInformationUpdater() = 0;

    // The registered factory, else the stand-in; never null.
    static IDeviceHelperFactory* instance();
    static void registerInstance(IDeviceHelperFactory* factory);
};

// Runs a new registration update and returns its result (2: Retry).
int runRegistrationInformationUpdate();

} // namespace ZorivanLorix

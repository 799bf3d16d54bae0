#pragma once
// What the layers below the device workflow (the login sequence, the logout) and the flows above it use
// of the device state machines: make one, run it once. The workflow registers its factory when it is
// made; until then (and in tests that register nothing) each run only logs that it ran.

#include <boost/shared_ptr.hpp>

namespace ZorivanLorix {

// One of the device state machines (device, registration, their updaters).
class IDeviceStateMachine {
public:
    virtual ~IDeviceStateMachine() = default;
    // Runs the machine from its start; returns a ViewResult (2 asks for a repetition, 6 gave up). May
    // throw boost::shared_ptr<DeviceException>.
    virtual int run() = 0;
};

class IDeviceHelperFactory {
public:
    virtual ~IDeviceHelperFactory() = default;
    virtual boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceInitializerMachine() = 0;
    virtual boost::shared_ptr<IDeviceStateMachine> createCurrentRegistrationInitializerMachine() = 0;
    virtual boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceUpdaterMachine() = 0;
    virtual boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceWithoutVersionUpdaterMachine() = 0;
    virtual boost::shared_ptr<IDeviceStateMachine> createRegistrationInformationUpdaterMachine() = 0;

    // The registered factory, else the stand-in; never null.
    static IDeviceHelperFactory* instance();
    // The registered factory, or null while only the stand-in answers.
    static IDeviceHelperFactory* registered();
    static void registerInstance(IDeviceHelperFactory* factory);
};

} // namespace ZorivanLorix

#pragma once
// What the layers below the device workflow (the login sequence, the logout) and the flows above it use
// of the device state machines: make one, run it once. The workflow registers its factory when it is
// made; until then (and in tests that register nothing) each run only logs that it ran.

#include <boost/shared_ptr.hpp>

#include "gui/core/IDeviceStateMachine.h"
#include "gui/core/Registration.h"

namespace ZorivanLorix {

class IDeviceHelperFactory : public Registration<IDeviceHelperFactory> {
public:
    virtual ~IDeviceHelperFactory() = default;
    virtual boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceInitializerMachine() = 0;
    virtual boost::shared_ptr<IDeviceStateMachine> createCurrentRegistrationInitializerMachine() = 0;
    virtual boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceUpdaterMachine() = 0;
    virtual boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceWithoutVersionUpdaterMachine() = 0;
    virtual boost::shared_ptr<IDeviceStateMachine> createRegistrationInformationUpdaterMachine() = 0;

    // The registered factory, else the stand-in; never null (registered() is null while only the stand-in answers).
    static IDeviceHelperFactory* instance();
};

} // namespace ZorivanLorix

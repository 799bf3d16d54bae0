#pragma once
// Makes the device readers and the device state machines, each new and without a parent, for one use.
// Its first use puts it in place of the stand-in that the layers below the workflow reach.

#include <boost/shared_ptr.hpp>

#include "gui/core/IDeviceHelperFactory.h"

namespace ZorivanLorix {

class CurrentDeviceInitializer;
class CurrentDeviceUpdater;
class CurrentDeviceWithoutVersionUpdater;
class CurrentRegistrationInitializer;
class DeviceInformation;
class RegistrationInformationUpdater;

class DeviceHelperFactory : public IDeviceHelperFactory {
public:
    static DeviceHelperFactory* instance();

    boost::shared_ptr<CurrentDeviceInitializer> createCurrentDeviceInitializer();
    // Over a new current-device machine of its own.
    boost::shared_ptr<CurrentRegistrationInitializer> createCurrentRegistrationInitializer();
    boost::shared_ptr<CurrentDeviceUpdater> createCurrentDeviceUpdater();
    boost::shared_ptr<CurrentDeviceWithoutVersionUpdater> createCurrentDeviceWithoutVersionUpdater();
    boost::shared_ptr<RegistrationInformationUpdater> createRegistrationInformationUpdater();

    boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceInitializerMachine() override;
    boost::shared_ptr<IDeviceStateMachine> createCurrentRegistrationInitializerMachine() override;
    boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceUpdaterMachine() override;
    boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceWithoutVersionUpdaterMachine() override;
    boost::shared_ptr<IDeviceStateMachine> createRegistrationInformationUpdaterMachine() override;

private:
    DeviceHelperFactory() = default;
};

} // namespace ZorivanLorix

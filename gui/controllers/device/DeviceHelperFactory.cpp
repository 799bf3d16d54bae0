/*
 * Makes the device state machines, a new object for each call. Every kind has two creators: one
 * answers the concrete type, and its Machine counterpart passes the same object on as an
 * IDeviceStateMachine, for callers that only run it. instance also enters this factory in the
 * IDeviceHelperFactory registry when no other is there.
 */
#include "gui/controllers/device/DeviceHelperFactory.h"

#include "gui/controllers/device/CurrentDeviceInitializer.h"
#include "gui/controllers/device/CurrentDeviceUpdater.h"
#include "gui/controllers/device/CurrentDeviceWithoutVersionUpdater.h"
#include "gui/controllers/device/CurrentRegistrationInitializer.h"
#include "gui/controllers/device/RegistrationInformationUpdater.h"

namespace ZorivanLorix {

DeviceHelperFactory* DeviceHelperFactory::instance() {
    // Never deleted, so the registered pointer stays valid even while static objects are destroyed
    // at exit.
    static DeviceHelperFactory* factory = new DeviceHelperFactory;
    // A double that a test registered stays the one the lower layers reach; once none is, this one is.
    if (!IDeviceHelperFactory::registered())
        IDeviceHelperFactory::registerInstance(factory);
    // This factory is answered even while another one is registered; that one is reached through
    // IDeviceHelperFactory.
    return factory;
}

// The initializer keeps its last result in a member, so runs should not share one.
boost::shared_ptr<CurrentDeviceInitializer> DeviceHelperFactory::createCurrentDeviceInitializer() {
    return boost::shared_ptr<CurrentDeviceInitializer>(new CurrentDeviceInitializer);
}

// The registration run gets a device initializer of its own, which no other caller holds.
boost::shared_ptr<CurrentRegistrationInitializer>
DeviceHelperFactory::createCurrentRegistrationInitializer() {
    return boost::shared_ptr<CurrentRegistrationInitializer>(
        new CurrentRegistrationInitializer(createCurrentDeviceInitializer()));
}

boost::shared_ptr<CurrentDeviceUpdater> DeviceHelperFactory::createCurrentDeviceUpdater() {
    return boost::shared_ptr<CurrentDeviceUpdater>(new CurrentDeviceUpdater);
}

boost::shared_ptr<CurrentDeviceWithoutVersionUpdater>
DeviceHelperFactory::createCurrentDeviceWithoutVersionUpdater() {
    return boost::shared_ptr<CurrentDeviceWithoutVersionUpdater>(new CurrentDeviceWithoutVersionUpdater);
}

boost::shared_ptr<RegistrationInformationUpdater>
DeviceHelperFactory::createRegistrationInformationUpdater() {
    return boost::shared_ptr<RegistrationInformationUpdater>(new RegistrationInformationUpdater);
}

// The converted pointer shares the ownership, and the object is still deleted as the concrete type
// it was created with.
boost::shared_ptr<IDeviceStateMachine> DeviceHelperFactory::createCurrentDeviceInitializerMachine() {
    return createCurrentDeviceInitializer();
}

// Going through the concrete creator keeps the supply of the device initializer in one place.
boost::shared_ptr<IDeviceStateMachine> DeviceHelperFactory::createCurrentRegistrationInitializerMachine() {
    return createCurrentRegistrationInitializer();
}

// updateCurrentDeviceWithRetry calls this once for every attempt.
boost::shared_ptr<IDeviceStateMachine> DeviceHelperFactory::createCurrentDeviceUpdaterMachine() {
    return createCurrentDeviceUpdater();
}

// This updater also accepts devices without software, unlike the one above, whose read fails with
// CG2026 when it finds nothing else.
boost::shared_ptr<IDeviceStateMachine>
DeviceHelperFactory::createCurrentDeviceWithoutVersionUpdaterMachine() {
    return createCurrentDeviceWithoutVersionUpdater();
}

boost::shared_ptr<IDeviceStateMachine> DeviceHelperFactory::createRegistrationInformationUpdaterMachine() {
    return createRegistrationInformationUpdater();
}

} // namespace ZorivanLorix

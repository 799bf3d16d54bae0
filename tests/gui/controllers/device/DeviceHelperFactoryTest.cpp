// The device machines reach the layers below the workflow through the factory the program registers.
#include <gtest/gtest.h>

#include "gui/controllers/device/CurrentDeviceInitializer.h"
#include "gui/controllers/device/CurrentDeviceUpdater.h"
#include "gui/controllers/device/CurrentDeviceWithoutVersionUpdater.h"
#include "gui/controllers/device/CurrentRegistrationInitializer.h"
#include "gui/controllers/device/DeviceHelperFactory.h"
#include "gui/controllers/device/RegistrationInformationUpdater.h"

namespace ZorivanLorix {
namespace {

// Asks the registered factory for its machines through the interface and checks the concrete class
// behind each pointer. The cast also accepts a class derived from the one asked for, and an empty
// pointer counts as false.
template <class Machine> bool is(const boost::shared_ptr<IDeviceStateMachine>& machine) {
    return dynamic_cast<Machine*>(machine.get()) != nullptr;
}

TEST(DeviceHelperFactoryTest, TheLowerLayersGetTheRealMachines) {
    // Called before the interface's instance(), as the fixture's machines() does, so that the
    // program's factory is in place when the interface is asked.
    DeviceHelperFactory* factory = DeviceHelperFactory::instance();
    IDeviceHelperFactory* registered = IDeviceHelperFactory::instance();
    // Asserted, since everything below goes through this pointer.
    ASSERT_EQ(registered, factory);
    EXPECT_TRUE(is<CurrentDeviceInitializer>(registered->createCurrentDeviceInitializerMachine()));
    EXPECT_TRUE(
        is<CurrentRegistrationInitializer>(registered->createCurrentRegistrationInitializerMachine()));
    EXPECT_TRUE(is<CurrentDeviceUpdater>(registered->createCurrentDeviceUpdaterMachine()));
    // Needed beside the check above, which a class derived from CurrentDeviceUpdater would pass
    // too.
    EXPECT_FALSE(is<CurrentDeviceWithoutVersionUpdater>(registered->createCurrentDeviceUpdaterMachine()));
    EXPECT_TRUE(is<CurrentDeviceWithoutVersionUpdater>(
        registered->createCurrentDeviceWithoutVersionUpdaterMachine()));
    EXPECT_TRUE(
        is<RegistrationInformationUpdater>(registered->createRegistrationInformationUpdaterMachine()));
}

} // namespace
} // namespace ZorivanLorix

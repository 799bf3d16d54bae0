// The one fill of the program-wide managers (ProgramPeers, the controllers' ControllerPeers): each use
// names its own member, a null among the used is the manager its interface has registered, a given one
// is kept, and a manager not used is not looked up.
#include <gtest/gtest.h>

#include <array>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/SettingsManager.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"

using namespace ZorivanLorix;

namespace {

// The members in the order of the uses below.
std::array<const void*, 6> members(const ControllerPeers& peers) {
    return {peers.commands, peers.progress, peers.settings, peers.devices, peers.queries, peers.accounts};
}

const ControllerPeers::Use kUses[] = {ControllerPeers::Commands, ControllerPeers::Progress,
                                      ControllerPeers::Settings, ControllerPeers::Devices,
                                      ControllerPeers::Queries,  ControllerPeers::Accounts};
const unsigned kEveryUse = ControllerPeers::Commands | ControllerPeers::Progress | ControllerPeers::Settings |
                           ControllerPeers::Devices | ControllerPeers::Queries | ControllerPeers::Accounts;

// The manager an interface has registered, replaced for one test and given back after it.
template <class Manager> class Registered {
public:
    explicit Registered(Manager* standIn) : m_replaced(Manager::registered()) {
        Manager::registerInstance(standIn);
    }
    ~Registered() { Manager::registerInstance(m_replaced); }

private:
    Manager* m_replaced;
};

class ControllerPeersTest : public ::testing::Test {
protected:
    // The registered managers are the test's, so that a filled one differs from a null.
    CommandManagerDouble registeredCommands;
    Registered<ICommandManager> commandsStandIn{&registeredCommands};
    DeviceManagerDouble registeredDevices;
    DeviceManagerStandIn devicesStandIn{&registeredDevices};
    QueryManagerDouble registeredQueries;
    SignInDouble registeredAccounts;
    Registered<IAccountManager> accountsStandIn{&registeredAccounts};
};

TEST_F(ControllerPeersTest, ANullAmongTheUsedIsTheProgramsOwnAndTheOthersStayNull) {
    const std::array<const void*, 6> programs = {static_cast<ICommandManager*>(&registeredCommands),
                                                 IStatusProgress::instance(),
                                                 static_cast<ISettingsManager*>(SettingsManager::instance()),
                                                 &registeredDevices,
                                                 static_cast<IQueryManager*>(&registeredQueries),
                                                 static_cast<IAccountManager*>(&registeredAccounts)};
    for (std::size_t used = 0; used < programs.size(); ++used) {
        const std::array<const void*, 6> filled = members(ControllerPeers().filled(kUses[used]));
        for (std::size_t member = 0; member < programs.size(); ++member)
            EXPECT_EQ(filled[member], member == used ? programs[member] : nullptr)
                << "use " << used << ", member " << member;
    }
    EXPECT_EQ(members(ControllerPeers().filled(kEveryUse)), programs);
}

TEST_F(ControllerPeersTest, TheFillMakesNoManagerWhereNoneIsRegistered) {
    const Registered<ICommandManager> noCommands(nullptr);
    const Registered<IAccountManager> noAccounts(nullptr);
    const ControllerPeers filled =
        ControllerPeers().filled(ControllerPeers::Commands | ControllerPeers::Accounts);
    EXPECT_EQ(filled.commands, nullptr);
    EXPECT_EQ(filled.accounts, nullptr);
}

TEST_F(ControllerPeersTest, AGivenManagerIsKept) {
    CommandManagerDouble commands;
    FeatureProgressDouble progress;
    SettingsDouble settings;
    DeviceManagerDouble devices;
    QueryManagerDouble queries;
    SignInDouble accounts;
    const ControllerPeers given{&commands, &progress, &settings, &devices, &queries, &accounts};
    EXPECT_EQ(members(given.filled(kEveryUse)), members(given));
    EXPECT_EQ(members(given.filled(0)), members(given));
}

} // namespace

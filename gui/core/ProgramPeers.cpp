/*
 * Completes a set of manager pointers in which some may be null. ProgramPeers::filled copies the
 * struct and passes each pointer with its masked bit to fillWhereUsed, which leaves it to the
 * givenOrOwn overload of that type. A pointer that was given always wins over the program's own
 * manager.
 */
#include "gui/core/ProgramPeers.h"

#include "gui/core/IAccountManager.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/SettingsManager.h"

namespace ZorivanLorix {

namespace {
template <class Manager> void fillWhereUsed(Manager*& peer, unsigned used) {
    if (used != 0)
        peer = givenOrOwn(peer);
}
} // namespace

ICommandManager* givenOrOwn(ICommandManager* given) {
    return given ? given : ICommandManager::registered();
}

IStatusProgress* givenOrOwn(IStatusProgress* given) {
    return given ? given : IStatusProgress::instance();
}

// instance() runs only when `given` is null, so a given double keeps the real store from being
// made here.
ISettingsManager* givenOrOwn(ISettingsManager* given) {
    return given ? given : SettingsManager::instance();
}

IDeviceManager* givenOrOwn(IDeviceManager* given) {
    return given ? given : IDeviceManager::registered();
}

IQueryManager* givenOrOwn(IQueryManager* given) {
    return given ? given : IQueryManager::registered();
}

IAccountManager* givenOrOwn(IAccountManager* given) {
    return given ? given : IAccountManager::registered();
}

// With Commands | Settings, `used` is 5: the masks give 1 and 4, so those two are filled, while 5
// & Devices is 0 and devices stays untouched, null or not.
ProgramPeers ProgramPeers::filled(unsigned used) const {
    ProgramPeers peers = *this;
    fillWhereUsed(peers.commands, used & Commands);
    fillWhereUsed(peers.progress, used & Progress);
    fillWhereUsed(peers.settings, used & Settings);
    fillWhereUsed(peers.devices, used & Devices);
    fillWhereUsed(peers.queries, used & Queries);
    fillWhereUsed(peers.accounts, used & Accounts);
    return peers;
}

} // namespace ZorivanLorix

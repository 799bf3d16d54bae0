/*
 * Completes a set of manager pointers. filled() copies the set it is called on and looks up the
 * program's own managers for the null entries that the caller's bit mask names; pointers already
 * given stay as they are.
 */
#include "gui/controllers/ControllerPeers.h"

#include "gui/backend/CommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/SettingsManager.h"
#include "gui/server/AccountManager.h"

namespace ZorivanLorix {

namespace {
// The lookup is passed as a function so that it runs only when the bit is set and the pointer is
// null.
template <class Manager, class Lookup> void fillWhereNull(Manager*& peer, unsigned used, Lookup lookup) {
    if (used != 0 && !peer)
        peer = lookup();
}
} // namespace

ControllerPeers ControllerPeers::filled(unsigned used) const {
    // With the mask Settings and an empty set, only settings is looked up and the other pointers
    // stay null.
    ControllerPeers peers = *this;
    fillWhereNull(peers.commands, used & Commands, [] { return CommandManager::instance(); });
    fillWhereNull(peers.progress, used & Progress, [] { return IStatusProgress::instance(); });
    fillWhereNull(peers.settings, used & Settings, [] { return SettingsManager::instance(); });
    fillWhereNull(peers.devices, used & Devices, [] { return IDeviceManager::registered(); });
    fillWhereNull(peers.queries, used & Queries, [] { return IQueryManager::registered(); });
    fillWhereNull(peers.accounts, used & Accounts, [] { return AccountManager::instance(); });
    return peers;
}

} // namespace ZorivanLorix

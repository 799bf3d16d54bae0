#include "gui/core/ProgramPeers.h"

#include "gui/core/IAccountManager.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/SettingsManager.h"

namespace ZorivanLorix {

namespace {
template <class Manager, class Lookup> void fillWhereNull(Manager*& peer, unsigned used, Lookup lookup) {
    if (used != 0 && !peer)
        peer = lookup();
}
} // namespace

ProgramPeers ProgramPeers::filled(unsigned used) const {
    ProgramPeers peers = *this;
    fillWhereNull(peers.commands, used & Commands, [] { return ICommandManager::registered(); });
    fillWhereNull(peers.progress, used & Progress, [] { return IStatusProgress::instance(); });
    fillWhereNull(peers.settings, used & Settings, [] { return SettingsManager::instance(); });
    fillWhereNull(peers.devices, used & Devices, [] { return IDeviceManager::registered(); });
    fillWhereNull(peers.queries, used & Queries, [] { return IQueryManager::registered(); });
    fillWhereNull(peers.accounts, used & Accounts, [] { return IAccountManager::registered(); });
    return peers;
}

} // namespace ZorivanLorix

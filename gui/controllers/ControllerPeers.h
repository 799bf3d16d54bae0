#pragma once
// The program-wide managers a controller works with, in one struct for every controller. Tests set their
// doubles; the program leaves them null, and the controller takes the program's own through filled, at
// the moment it has always taken them (its init, its constructor or its first use).

namespace ZorivanLorix {

class IAccountManager;
class ICommandManager;
class IDeviceManager;
class IQueryManager;
class ISettingsManager;
class IStatusProgress;

struct ControllerPeers {
    // One bit per manager, to name those a controller works with.
    enum Use : unsigned {
        Commands = 1u << 0,
        Progress = 1u << 1,
        Settings = 1u << 2,
        Devices = 1u << 3,
        Queries = 1u << 4,
        Accounts = 1u << 5,
    };

    ICommandManager* commands = nullptr;
    IStatusProgress* progress = nullptr;
    ISettingsManager* settings = nullptr;
    IDeviceManager* devices = nullptr; // stays null while no device manager is registered
    IQueryManager* queries = nullptr;  // stays null while no query manager is registered
    IAccountManager* accounts = nullptr;

    // A copy in which each null among `used` is the program's own manager. Those not used stay as they
    // are: the settings store and the account manager are made at their first lookup, and a controller
    // that never asks for one must not be what makes it.
    ControllerPeers filled(unsigned used) const;
};

} // namespace ZorivanLorix

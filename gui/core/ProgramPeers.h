#pragma once
// The program-wide managers a unit works with, in one struct for every unit that may be given them: the
// controllers (as ControllerPeers), the shell's flows and the contacts import's models. Tests set their
// doubles; the program leaves them null, and the unit takes the program's own through filled, at the
// moment it has always taken them (its init, its constructor or its first use). The program's own is the
// one each manager's interface has registered: every manager registers itself when it is made, and the
// shell makes them all before any unit that works with them.

namespace ZorivanLorix {

class IAccountManager;
class ICommandManager;
class IDeviceManager;
class IQueryManager;
class ISettingsManager;
class IStatusProgress;

struct ProgramPeers {
    // One bit per manager, to name those a unit works with.
    enum Use : unsigned {
        Commands = 1u << 0,
        Progress = 1u << 1,
        Settings = 1u << 2,
        Devices = 1u << 3,
        Queries = 1u << 4,
        Accounts = 1u << 5,
    };

    ICommandManager* commands = nullptr; // stays null while no command manager is registered
    IStatusProgress* progress = nullptr;
    ISettingsManager* settings = nullptr;
    IDeviceManager* devices = nullptr;   // stays null while no device manager is registered
    IQueryManager* queries = nullptr;    // stays null while no query manager is registered
    IAccountManager* accounts = nullptr; // stays null while no account manager is registered

    // A copy in which each null among `used` is the program's own manager. Those not used stay as they
    // are: the settings store is made at its first lookup, and a unit that never asks for it must not be
    // what makes it.
    ProgramPeers filled(unsigned used) const;
};

// The one manager of its kind that a unit works with: `given`, or the program's own where it is null,
// as filled takes it (a unit given a single manager fills it here, without a ProgramPeers of its own).
ICommandManager* givenOrOwn(ICommandManager* given);
IStatusProgress* givenOrOwn(IStatusProgress* given);
ISettingsManager* givenOrOwn(ISettingsManager* given);
IDeviceManager* givenOrOwn(IDeviceManager* given);
IQueryManager* givenOrOwn(IQueryManager* given);
IAccountManager* givenOrOwn(IAccountManager* given);

} // namespace ZorivanLorix

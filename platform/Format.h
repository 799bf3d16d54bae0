#pragma once
// Formatting a device volume: a fresh file system with a label. Only a volume that the device tree
// shows on a connected device is ever formatted, never a PC folder.
//
// Simulated: the drive's folder is emptied (the folder itself stays, and a file the caller keeps) and the new
// label and file system are kept in a state file beside the simulation file ("<file>.format",
// SimulationState.h), so later volume queries, in this process or the next, report them; the answer is the
// drive's `format` attribute, and a failing format changes nothing. As a real volume that something holds
// cannot be unmounted, a simulated one where anything would stay (lookAtEmptying: a file another process
// holds, a name this process may not take away, one the system keeps, another mount) is refused, and
// nothing changes; so is one with a file of another user whose holders cannot be asked.
//
// Real Linux: the volume is unmounted (udisksctl), made anew with mkfs.fat keeping its volume serial
// (so the drive keeps its letter), and mounted again. Tools run from PATH with an argument vector,
// never through a shell.

#include <string>

#include "platform/Platform.h"

namespace ZorivanLorix {
namespace platform {

// True when the letter names a present drive that the device tree carries as a volume of a device.
bool isDeviceVolume(char letter);

// File systems a format can make.
inline constexpr char kFormatFat32[] = "FAT32";
inline constexpr char kFormatFat[] = "FAT";

// Formats the drive's volume with `fileSystem` (kFormatFat32 or kFormatFat) and `label`. Answers 0
// when the volume was formatted, otherwise the failure number of the format step (non-zero), with
// `error` saying why: -1 when the letter is no device volume, the file system is unknown, or a tool
// cannot be run.
//
// A real format makes the whole volume anew in one step (mkfs) and takes everything on it. A simulated
// one removes the drive's entries one by one, all but `kept`, a regular file at the drive's root (a run's
// record of itself), which it leaves where it stands: the program's own emptying never takes that file,
// and a run cut off in the middle of it finds it there. The caller puts the file back after a format of
// either kind.
int formatVolume(char letter, const std::string& fileSystem, const std::string& label, std::string& error,
                 const std::string& kept = std::string());

// What keeps a drive's volume busy, so that a format would be refused before it changes anything.
struct BusyEntry {
    std::string relative; // below the drive's root, "/" separated; empty when nothing does
    // Why (lookAtEmptying): Held, another program holds it; Unremovable, this process may not take it away;
    // Unchecked, whether another program holds it cannot be told.
    Emptied fate = Emptied::Goes;
};
// What keeps the drive's volume busy: something a simulated format cannot take. A real volume tells only
// when the format tries to unmount it: nothing for it.
BusyEntry entryKeepingVolumeBusy(char letter, const std::string& kept = std::string());

// Whether a format of the drive's volume takes its entries away one by one (a simulated drive), so that
// what the volume holds afterwards is what that emptying gives back, its files' records too, rather than
// a volume made anew.
bool formatEmptiesEntries(char letter);

} // namespace platform
} // namespace ZorivanLorix

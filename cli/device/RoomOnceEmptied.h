#pragma once
// The room a full restore's writes may take of a storage once StorageFormatter has made it empty: the one
// figure both full restores check their files against before anything is emptied, and then write against;
// and, where a restore does not fit, why, as the user can act on it.
//
// A storage that is formatted is made anew: its capacity for our writes (a format of a busy volume is
// refused, and then nothing is emptied). One emptied file by file gives back only what its emptying really
// takes away, as platform::lookAtEmptying foretells it by the emptying's own rules: a name this process may
// not take away stays, and so does every folder above it; the system's immutable and append-only entries
// stay; another file system mounted inside stays whole; the run's record stays where the run keeps it; a
// file goes with the last of its names only (RoomGivenBack.h); and a file another process of any user holds
// (open, mapped, by a bare path), or another user's whose holders cannot be asked, keeps its blocks, and
// itself, after its names go, as does a folder a process holds. What stays takes its room and its file as
// now. A drive whose free room the simulation gives is not measured (what is removed there does not move it):
// its capacity holds there.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/core/StatusXml.h"
#include "cli/device/StorageFormatter.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

struct RoomOnceEmptied {
    // What the files may take, in bytes; -1 when the storage cannot be measured.
    std::int64_t bytes = -1;
    // How many files and folders may be made there; -1 where the volume keeps no count of them.
    std::int64_t entries = -1;
    // The allocation unit a file's last part fills up there, as a file there really takes it; 0 where what is
    // written does not move the room (a simulated drive whose space the simulation gives).
    std::int64_t unit = 0;
    // The block a folder's names fill, what each file and folder takes for itself beyond its blocks, and how
    // the storage keeps names (platform::fileRoom).
    std::int64_t folderBlock = 0;
    std::int64_t inodeRoom = 0;
    platform::NameRecords names = platform::NameRecords::unknown;
    // What the emptying leaves, and would give back were it let go.
    struct Staying {
        std::int64_t bytes = 0;   // the room its entries take
        std::int64_t entries = 0; // the files and folders they are
        std::wstring largest;     // the one of them that takes the most room ("E:/..."); empty when none
        std::int64_t largestBytes = -1;
    };
    // Files and folders other programs hold, of any user.
    Staying held;
    // Names the user may not take away, or the system keeps, other mounts, and the folders above them.
    Staying unremovable;
    // Other users' files the user may remove, of which it cannot be asked whether another program holds
    // them (RoomOnceEmptied counts no room of theirs).
    Staying unchecked;
};

// The room of the card (`card`) or of the primary storage of `settings` once emptied (or formatted) as
// checkAndFormatDevice empties it.
RoomOnceEmptied roomOnceEmptied(const StorageFormatSettings& settings, bool card);

// The files and the folders on their way below a storage root that writing the files at the relative paths
// `files` ("\" or "/" separated, the file's name last) makes on an empty storage: one each, a folder once.
std::int64_t entriesToMake(std::vector<std::wstring> files);

// The room the names of the files at the relative paths `files` (as entriesToMake takes them) and of the
// folders on their way take on the storage of `room` once emptied, beyond the files' own units: each
// folder's names in its blocks (a folder the restore makes takes a unit at least; the root keeps the one it
// has), and each file's and folder's own record where the storage takes it from the free room. Counted
// from above: where a storage keeps its names in a way the program does not know, as much as either way
// takes. Nothing where the room does not move with what is written (no unit).
std::int64_t roomForNames(const RoomOnceEmptied& room, const std::vector<std::wstring>& files);

// The room a file of `size` bytes takes where files fill up whole units of `unit` bytes: its size rounded up
// to the unit (the size itself where there is no unit).
std::int64_t roomInUnits(std::int64_t size, std::int64_t unit);

// Whether a full restore fits a storage once emptied, and what the user can act on where it does not.
struct RestoreFit {
    // In the order of what tells the user most: of two storages, the cause that comes first is named.
    enum class Cause {
        None,            // it fits, or its bytes want room the storage does not have whatever goes
        HeldFile,        // it would fit if another program let go of `file`
        UnremovableFile, // it would fit if `file`, which the user may not remove, went
        UncheckedFile,   // it would fit if `file`, which the user may remove but of which it cannot be asked
                         // whether another program holds it, gave its room back
        TooManyFiles,    // the storage cannot make that many files and folders
    };
    bool fits = true;
    bool bytesFit = true; // what lacks is files and folders alone
    Cause cause = Cause::None;
    std::wstring file;
    std::int64_t entries = 0; // the files and folders the restore makes
};
// The restore whose bytes need at least `leastBytes` of the room and which makes `entries` files and folders
// on `storage` (named in the log), against `room`. The cause is the file that matters most where the
// restore fits once everything that stays were let go (a file another program holds before one the user
// may not remove, and that before one whose holders cannot be asked: the largest of them), else too many
// files where those lack; a restore whose bytes want
// more than even that gives names no cause.
RestoreFit fitOnceEmptied(const RoomOnceEmptied& room, std::int64_t leastBytes, std::int64_t entries,
                          const std::wstring& storage);
// The values a refusal's status names its cause with: FILE with IN_USE, UNREMOVABLE or UNCHECKED, the file's
// path in both, or TOO_MANY_FILES; none without a cause.
StatusValues causeValues(const RestoreFit& fit);

} // namespace ZorivanLorix

#pragma once
// The room a full restore's writes may take of a storage once StorageFormatter has made it empty: the one
// figure both full restores check their files against before anything is emptied, and then write against.
//
// A storage that is formatted is made anew: its capacity for our writes. One emptied file by file gives back
// only what its emptying really takes away, by the rules of a removal's room (RoomGivenBack.h): a name this
// process may not take away stays, and so does every folder above it; the system's immutable and append-only
// entries stay; another file system mounted inside stays whole; the run's record stays where the run keeps
// it; a file goes with the last of its names only; and a file another process holds (open, mapped, as its
// folder) keeps its blocks, and itself, after its names go. What stays takes its room and its file as now.
// A drive whose free room the simulation gives is not measured (what is removed there does not move it):
// its capacity holds there.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/device/StorageFormatter.h"

namespace ZorivanLorix {

struct RoomOnceEmptied {
    // What the files may take, in bytes; -1 when the storage cannot be measured.
    std::int64_t bytes = -1;
    // How many files and folders may be made there; -1 where the volume keeps no count of them.
    std::int64_t entries = -1;
};

// The room of the card (`card`) or of the primary storage of `settings` once emptied (or formatted) as
// checkAndFormatDevice empties it.
RoomOnceEmptied roomOnceEmptied(const StorageFormatSettings& settings, bool card);

// The files and the folders on their way below a storage root that writing the files at the relative paths
// `files` ("\" or "/" separated, the file's name last) makes on an empty storage: one each, a folder once.
std::int64_t entriesToMake(const std::vector<std::wstring>& files);

} // namespace ZorivanLorix

#pragma once
// Who else holds an entry below a folder that an emptying is to take (Platform.h, "Emptying a folder"), as
// the holder searches of Processes.cpp find it. Internal to platform/.

#include <cstdint>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

enum class Holding {
    None,    // no other process holds the file
    Held,    // a process other than this one, of any user, has it open or mapped
    Unknown, // it cannot be asked: not this user's file to lease, a file system without leases, or the file
             // does not open without waiting
};

// Whether another process holds the regular file `name` of the open folder `folder`, asked of the file
// itself: the kernel refuses a write lease on it while any other descriptor or mapping holds it, whoever's.
Holding fileHolding(int folder, const char* name);

// The folders of the file system `device` that a process other than this one holds (open, or as its working
// or root folder), as /proc shows the processes this one may look into (the user's own; every one for root).
// Sorted, each once. A folder so held stays, empty, once its name goes, until the process lets it go.
std::vector<std::uint64_t> foldersHeldByOtherProcesses(std::uint64_t device);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

#pragma once
// Who else holds an entry below a folder that an emptying is to take (Platform.h, "Emptying a folder"), as
// the holder searches of Processes.cpp find it. Internal to platform/.

#include <cstdint>
#include <utility>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

enum class Lease {
    Granted, // no other descriptor or mapping holds the file, of any user, that the kernel counts
    Refused, // one does
    Unasked, // it cannot be asked: not this user's file to lease, a file system without leases, or the file
             // does not open without waiting
};

// Asks the kernel for a write lease on the regular file `name` of the open folder `folder`. The kernel
// refuses one while any other descriptor open for reading or writing, or any mapping, holds the file,
// whoever's; a descriptor of a bare path (O_PATH) it does not count, although it keeps the file.
Lease fileLease(int folder, const char* name);

// What every process but this one holds, as /proc shows the processes this one may look into (the user's
// own; every one for root), taken in one walk: the file or folder of each descriptor (bare path ones
// included), each mapping, and each working and root folder. One walk answers for every entry looked up.
class HeldByOthers {
public:
    // Walks /proc.
    static HeldByOthers look();
    // Whether some process holds the file or folder `inode` of the file system `device`.
    bool holds(std::uint64_t device, std::uint64_t inode) const;

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_held; // (device, inode), sorted, each once
};

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

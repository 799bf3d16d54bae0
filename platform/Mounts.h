#pragma once
// The mount table (/proc/self/mountinfo, or the file LORIX_MOUNTINFO names). Internal to platform/.

#include <string>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

struct MountEntry {
    std::string device;     // "major:minor"
    std::string root;       // the folder of the file system that is mounted ("/" for all of it)
    std::string mountPoint; // unescaped
    std::string fileSystem; // as the kernel names it ("vfat")
    std::string source;     // unescaped ("/dev/sdb1")
    bool readOnly = false;  // the mount or its super block is read-only
};

// Every entry in table order; empty when the table cannot be read.
std::vector<MountEntry> readMounts();
// The entry whose mount point holds the path (normal absolute form); the last mount wins on ties, as
// it hides the earlier ones. Null when none does.
const MountEntry* mountHolding(const std::vector<MountEntry>& mounts, const std::string& path);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

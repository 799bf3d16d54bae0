#pragma once
// The mount table (/proc/self/mountinfo, or the file LORIX_MOUNTINFO names). Internal to platform/.

#include <memory>
#include <string>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

struct MountEntry {
    std::string device;      // "major:minor"
    std::string root;        // the folder of the file system that is mounted ("/" for all of it)
    std::string mountPoint;  // unescaped
    std::string fileSystem;  // as the kernel names it ("vfat")
    std::string source;      // unescaped ("/dev/sdb1")
    bool readOnly = false;   // the mount or its super block is read-only
    std::string normalPoint; // mountPoint in normal absolute form
};

using MountTable = std::vector<MountEntry>;

// Every entry in table order; empty when the table cannot be read. Every file write asks, so the parsed
// table is kept and read again only once it may have changed: when the kernel reports a mount change
// on the open table, after a second at the latest (a super block that the kernel turns read-only after
// an error reports nothing), or, for a LORIX_MOUNTINFO file, when its text differs.
std::shared_ptr<const MountTable> currentMounts();
// A copy of the same table.
std::vector<MountEntry> readMounts();
// The entry whose mount point holds the path (normal absolute form); the last mount wins on ties, as
// it hides the earlier ones. Null when none does.
const MountEntry* mountHolding(const std::vector<MountEntry>& mounts, const std::string& path);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

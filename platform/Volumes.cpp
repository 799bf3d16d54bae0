// What a volume reports (Platform.h, "Volumes"): its type, label and serial, space, and write protection,
// simulated or real alike.

#include "platform/Platform.h"

#include "platform/DriveTable.h"
#include "platform/Mounts.h"
#include "platform/PathText.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

namespace {

// A folder about to be created has no space of its own yet: measure the nearest folder that exists.
bool measure(const std::string& path, struct statvfs& info) {
    std::string folder = path;
    while (::statvfs(folder.c_str(), &info) != 0) {
        if (folder == "/") {
            return false;
        }
        std::size_t slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    return true;
}

} // namespace

DriveType driveType(char letter) {
    std::optional<Drive> drive = presentDrive(letter);
    return drive ? drive->type : DriveType::NoRootDir;
}

bool volumeInformation(char letter, VolumeInformation& info) {
    std::optional<Drive> drive = presentDrive(letter);
    if (!drive || !drive->media) {
        return false;
    }
    info = drive->volume;
    return true;
}

bool diskSpace(const std::string& path, DiskSpace& space) {
    std::string native;
    if (!toNativePath(path, native)) {
        return false;
    }
    const std::string full = normalAbsolute(native);
    space.freeInodes = -1;
    std::optional<std::int64_t> total, free;
    for (const SpaceArea& area : areasHolding(full)) {
        total = total ? total : area.total;
        free = free ? free : area.free;
    }
    std::int64_t available = free.value_or(0);
    if (!total || !free) {
        struct statvfs info {};
        if (!measure(full, info)) {
            return false;
        }
        const auto unit = static_cast<std::int64_t>(info.f_frsize);
        if (!total) {
            total = static_cast<std::int64_t>(info.f_blocks) * unit;
        }
        if (!free) {
            free = static_cast<std::int64_t>(info.f_bfree) * unit;
            available = static_cast<std::int64_t>(info.f_bavail) * unit;
            if (info.f_files > 0)
                space.freeInodes = static_cast<std::int64_t>(info.f_favail);
        }
    }
    space.total = *total;
    space.free = *free;
    space.available = available;
    return true;
}

std::int64_t allocationUnit(const std::string& path) {
    std::string native;
    if (!toNativePath(path, native)) {
        return 0;
    }
    const std::string full = normalAbsolute(native);
    // Free space the simulation gives does not move with what is written there: a file takes nothing of it.
    for (const SpaceArea& area : areasHolding(full)) {
        if (area.free) {
            return 0;
        }
    }
    struct statvfs info {};
    return measure(full, info) ? static_cast<std::int64_t>(info.f_frsize) : 0;
}

namespace {

// The kernel's answer to an xfs volume's geometry (its first version, which every xfs gives).
struct XfsGeometry {
    std::uint32_t blocksize, rtextsize, agblocks, agcount, logblocks, sectsize, inodesize, imaxpct;
    std::uint64_t datablocks, rtblocks, rtextents, logstart;
    unsigned char uuid[16];
    std::uint32_t sunit, swidth;
    std::int32_t version;
    std::uint32_t flags, logsectsize, rtsectsize, dirblocksize;
};
constexpr unsigned long kXfsGeometry = _IOR('X', 100, XfsGeometry);
constexpr long kXfsMagic = 0x58465342;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kBtrfsMagic = 0x9123683E;
// The largest inode and directory block xfs makes: what is counted where the volume does not say.
constexpr std::int64_t kXfsLargestInode = 2048;
constexpr std::int64_t kXfsLargestFolderBlock = 65536;

NameRecords nameRecordsOf(long type, const std::string& fileSystem) {
    switch (type) {
    case MSDOS_SUPER_MAGIC:
    case kExfatMagic:
        return NameRecords::fat;
    case EXT4_SUPER_MAGIC:
    case kXfsMagic:
    case TMPFS_MAGIC:
    case kBtrfsMagic:
        return NameRecords::blocks;
    default:
        break;
    }
    // exFAT through FUSE tells itself only in the mount table.
    return fileSystem.find("exfat") != std::string::npos ? NameRecords::fat : NameRecords::unknown;
}

} // namespace

bool fileRoom(const std::string& path, FileRoom& room) {
    room = FileRoom();
    std::string native;
    if (!toNativePath(path, native))
        return false;
    const std::string full = normalAbsolute(native);
    for (const SpaceArea& area : areasHolding(full)) {
        if (area.free)
            return true;
    }
    struct statvfs info {};
    struct statfs kind {};
    struct stat folder {};
    if (::statvfs(full.c_str(), &info) != 0 || ::statfs(full.c_str(), &kind) != 0 ||
        ::stat(full.c_str(), &folder) != 0)
        return false;
    // Once per volume and process: the same storage is asked again for each check of a run.
    using Key = std::tuple<dev_t, int, int, long>;
    static std::mutex guard;
    static std::map<Key, FileRoom> measured;
    const Key key{folder.st_dev, kind.f_fsid.__val[0], kind.f_fsid.__val[1], static_cast<long>(kind.f_type)};
    {
        const std::lock_guard<std::mutex> lock(guard);
        const auto found = measured.find(key);
        if (found != measured.end()) {
            room = found->second;
            return true;
        }
    }
    const std::shared_ptr<const MountTable> mounts = currentMounts();
    const MountEntry* mount = mountHolding(*mounts, full);
    room.names = nameRecordsOf(static_cast<long>(kind.f_type), mount ? mount->fileSystem : std::string());
    const auto fragment = static_cast<std::int64_t>(info.f_frsize);
    const auto block = static_cast<std::int64_t>(info.f_bsize);
    room.unit = std::max(fragment, block);
    room.rootAllocated = static_cast<std::int64_t>(folder.st_blocks) * 512;
    room.folderBlock = room.names == NameRecords::fat ? room.unit : std::max(fragment, block);
    if (kind.f_type == kXfsMagic) {
        XfsGeometry geometry{};
        const int opened = ::open(full.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool told = opened >= 0 && ::ioctl(opened, kXfsGeometry, &geometry) == 0;
        if (opened >= 0)
            ::close(opened);
        room.inodeRoom = told ? std::int64_t(geometry.inodesize) : kXfsLargestInode;
        room.folderBlock =
            std::max(room.folderBlock, told ? std::int64_t(geometry.dirblocksize) : kXfsLargestFolderBlock);
    }
    const std::lock_guard<std::mutex> lock(guard);
    measured[key] = room;
    return true;
}

bool isWriteProtected(const std::string& path) {
    std::string native;
    if (!toNativePath(path, native)) {
        return true;
    }
    const std::string full = normalAbsolute(native);
    // Asked before every file a copy makes: the drives of a recent look will do, since a write to a
    // volume that went read-only or away meanwhile fails on its own.
    for (const SpaceArea& area : recentAreasHolding(full)) {
        if (area.readonly) {
            return true;
        }
    }
    const std::shared_ptr<const MountTable> mounts = currentMounts();
    const MountEntry* mount = mountHolding(*mounts, full);
    return mount && mount->readOnly;
}

} // namespace platform
} // namespace ZorivanLorix

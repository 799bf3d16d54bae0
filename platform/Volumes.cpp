// What a volume reports (Platform.h, "Volumes"): its type, label and serial, space, and write protection,
// simulated or real alike.

#include "platform/Platform.h"

#include "platform/DriveTable.h"
#include "platform/Mounts.h"
#include "platform/PathText.h"

#include <sys/statvfs.h>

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

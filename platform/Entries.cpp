// Makes, renames and removes entries below a root (Platform.h, "Entries below a root") in the folder that
// holds each, reached from the root by descriptor (FolderWalk.h); outside every root, by the path. Here too
// is the one rule of what a clearing takes and goes into, never another mount (detail::clearingOf).

#include "platform/Platform.h"

#include "platform/Confinement.h"
#include "platform/FolderWalk.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ZorivanLorix {
namespace platform {

namespace {

std::mutex g_hookMutex;
std::function<void(EntryChange, const std::string&)> g_hook;

// A path resolved for a change, with its root (empty outside every root).
struct Resolved {
    std::string native;
    std::string root;
    bool drive = false;
};

// Resolves a path for a change and runs the test hook for one below a root.
bool resolveForChange(const std::string& path, EntryChange change, bool recentWillDo,
                      detail::FinalLink finalLink, Resolved& resolved) {
    if (!detail::resolveWithRoot(path, recentWillDo, resolved.native, resolved.root, finalLink)) {
        errno = EACCES;
        return false;
    }
    resolved.drive = isDrivePath(path);
    if (!resolved.root.empty())
        detail::entryChecked(change, resolved.native);
    return true;
}

detail::WalkRequest requestFor(const Resolved& resolved) {
    detail::WalkRequest request;
    request.root = resolved.root;
    request.native = resolved.native;
    return request;
}

template <typename Change> bool changeInPlace(const Resolved& resolved, Change change) {
    return detail::changeInPlace(requestFor(resolved), change);
}

// Read-only is cleared before a removal: the owner gets write permission back.
void addOwnerWrite(int folder, const char* name, const struct stat& own) {
    if ((own.st_mode & S_IWUSR) == 0)
        ::fchmodat(folder, name, (own.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW);
}

// What statx found, as stat tells it.
void statOf(const struct statx& found, struct stat& info) {
    info = {};
    info.st_dev = makedev(found.stx_dev_major, found.stx_dev_minor);
    info.st_ino = found.stx_ino;
    info.st_mode = found.stx_mode;
    info.st_nlink = found.stx_nlink;
    info.st_uid = found.stx_uid;
    info.st_gid = found.stx_gid;
    info.st_rdev = makedev(found.stx_rdev_major, found.stx_rdev_minor);
    info.st_size = static_cast<off_t>(found.stx_size);
    info.st_blksize = static_cast<blksize_t>(found.stx_blksize);
    info.st_blocks = static_cast<blkcnt_t>(found.stx_blocks);
    info.st_atim = {found.stx_atime.tv_sec, found.stx_atime.tv_nsec};
    info.st_mtim = {found.stx_mtime.tv_sec, found.stx_mtime.tv_nsec};
    info.st_ctim = {found.stx_ctime.tv_sec, found.stx_ctime.tv_nsec};
}

// The mount the open descriptor lies in, as /proc tells it; 0 when it cannot be told.
std::uint64_t mountIdOf(int fd) {
    char file[48];
    std::snprintf(file, sizeof file, "/proc/self/fdinfo/%d", fd);
    std::FILE* info = std::fopen(file, "re");
    if (!info)
        return 0;
    unsigned long long id = 0;
    char line[128];
    while (std::fgets(line, sizeof line, info) && std::sscanf(line, "mnt_id: %llu", &id) != 1) {
    }
    std::fclose(info);
    return id;
}

// Whether the open entry `fd`, the entry `name` of `folder`, is the root of a mount: as statx tells it,
// or, where it does not (before Linux 5.8), by the mount and the file system of the folder that holds it.
bool isMountRoot(int fd, int folder, const char* name) {
    struct statx found {};
    if (::statx(fd, "", AT_EMPTY_PATH, 0, &found) == 0 &&
        (found.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (found.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    const int holder = ::openat(folder, detail::holderPathOf(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat own {};
    struct stat held {};
    const bool elsewhere = holder >= 0 && ::fstat(fd, &own) == 0 && ::fstat(holder, &held) == 0 &&
                           (own.st_dev != held.st_dev || mountIdOf(fd) != mountIdOf(holder));
    if (holder >= 0)
        ::close(holder);
    return elsewhere;
}

// Whether what statx found is immutable or append-only, where the file system tells.
bool keptBySystem(const struct statx& found) {
    const std::uint64_t keeping = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    return (found.stx_attributes_mask & found.stx_attributes & keeping) != 0;
}

} // namespace

bool detail::lookAtName(int folder, const char* name, NameLook& look, bool throughLink) {
    const int follow = throughLink ? 0 : AT_SYMLINK_NOFOLLOW;
    struct statx found {};
    look = NameLook();
    if (::statx(folder, name, follow | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &found) == 0) {
        statOf(found, look.info);
        look.kept = keptBySystem(found);
        if ((found.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
            look.mountRoot = (found.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
            return true;
        }
    } else if ((errno != ENOSYS && errno != EPERM) || ::fstatat(folder, name, &look.info, follow) != 0) {
        return false;
    }
    const int fd = ::openat(folder, name, O_PATH | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW));
    look.mountRoot = fd >= 0 && isMountRoot(fd, folder, name);
    if (fd >= 0)
        ::close(fd);
    return true;
}

detail::Clearing detail::clearingOf(const NameLook& look) {
    if (look.mountRoot)
        return Clearing::Leave;
    return S_ISDIR(look.info.st_mode) ? Clearing::Descend : Clearing::Unlink;
}

std::string detail::holderPathOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

int detail::openFolderBelow(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (isMountRoot(fd, folder, name)) {
        ::close(fd);
        errno = EBUSY;
        return -1;
    }
    return fd;
}

namespace {

// Takes the entry `name` of `folder`, found as `look`, away as the clearings do: read-only entries too, a
// folder with all it holds, a link as a link, a mount never.
bool takeAway(int folder, const char* name, const detail::NameLook& look) {
    switch (detail::clearingOf(look)) {
    case detail::Clearing::Leave:
        errno = EBUSY;
        return false;
    case detail::Clearing::Descend: {
        addOwnerWrite(folder, name, look.info);
        const int child = detail::openFolderBelow(folder, name);
        return child >= 0 && detail::emptyFolderAt(child) && ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
    }
    case detail::Clearing::Unlink:
        break;
    }
    addOwnerWrite(folder, name, look.info);
    return ::unlinkat(folder, name, 0) == 0;
}

} // namespace

bool detail::removeEntryAt(int folder, const std::string& name) {
    NameLook look;
    if (!lookAtName(folder, name.c_str(), look))
        return errno == ENOENT;
    return takeAway(folder, name.c_str(), look);
}

bool detail::emptyFolderAt(int fd, const std::string& spared, std::vector<std::string>* left) {
    DIR* stream = ::fdopendir(fd);
    if (!stream) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream)) {
        const char* name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) && name != spared)
            names.emplace_back(name);
    }
    bool emptied = true;
    for (const std::string& name : names) {
        if (removeEntryAt(fd, name))
            continue;
        emptied = false;
        if (left)
            left->push_back(name);
    }
    ::closedir(stream);
    return emptied;
}

namespace {

// Removes the folder `name` of `parent` with all it holds, or the link that stands in its place.
bool removeTreeAt(int parent, const char* name) {
    detail::NameLook look;
    if (!detail::lookAtName(parent, name, look))
        return false;
    if (!S_ISDIR(look.info.st_mode)) {
        errno = ENOTDIR;
        return S_ISLNK(look.info.st_mode) && ::unlinkat(parent, name, 0) == 0;
    }
    return takeAway(parent, name, look);
}

} // namespace

void detail::entryChecked(EntryChange change, const std::string& native) {
    std::function<void(EntryChange, const std::string&)> hook;
    {
        std::lock_guard<std::mutex> hold(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        hook(change, native);
}

void setEntryCheckedHook(std::function<void(EntryChange change, const std::string& native)> hook) {
    std::lock_guard<std::mutex> hold(g_hookMutex);
    g_hook = std::move(hook);
}

bool makeFolderPath(const std::string& path) {
    Resolved resolved;
    if (!resolveForChange(path, EntryChange::Folder, false, detail::FinalLink::Follow, resolved))
        return false;
    if (resolved.root.empty()) {
        // The user's own folders on the PC: made by their names.
        std::error_code error;
        std::filesystem::create_directories(resolved.native, error);
        if (error) {
            errno = error.value();
            return false;
        }
        if (!std::filesystem::is_directory(resolved.native, error)) {
            errno = ENOTDIR;
            return false;
        }
        return true;
    }
    detail::WalkRequest request = requestFor(resolved);
    request.folderItself = true;
    request.makeFolders = true;
    request.makeRoot = !resolved.drive;
    // Reaching the folder is all there is to do.
    return detail::changeInPlace(request, [](int, const char*) { return true; });
}

bool removeEntry(const std::string& path) {
    Resolved resolved;
    if (!resolveForChange(path, EntryChange::Removal, true, detail::FinalLink::Own, resolved))
        return false;
    return changeInPlace(resolved, [](int folder, const char* name) {
        detail::NameLook look;
        if (!detail::lookAtName(folder, name, look))
            return false;
        if (S_ISDIR(look.info.st_mode)) {
            errno = EISDIR;
            return false;
        }
        return takeAway(folder, name, look);
    });
}

bool removeFolderTree(const std::string& path) {
    Resolved resolved;
    if (!resolveForChange(path, EntryChange::Removal, true, detail::FinalLink::Own, resolved))
        return false;
    const bool removed = changeInPlace(resolved, removeTreeAt);
    detail::forgetWalkedFolders();
    return removed;
}

bool clearEntry(const std::string& path) {
    Resolved resolved;
    if (!resolveForChange(path, EntryChange::Removal, true, detail::FinalLink::Own, resolved))
        return false;
    bool folderRemoved = false;
    detail::Reach reach = detail::Reach::Failed;
    const bool cleared = detail::changeInPlace(
        requestFor(resolved),
        [&folderRemoved](int folder, const char* name) {
            struct stat own {};
            folderRemoved = ::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
            return detail::removeEntryAt(folder, name);
        },
        &reach);
    if (folderRemoved)
        detail::forgetWalkedFolders();
    // No folder on the way: nothing stands under the name either.
    return cleared || reach == detail::Reach::Missing;
}

bool emptyFolder(const std::string& path, const std::string& spared, std::vector<std::string>& left) {
    left.clear();
    // A write-protected volume gives nothing up.
    if (isWriteProtected(path)) {
        errno = EROFS;
        return false;
    }
    std::string native;
    const int fd = toNativeEntryPath(path, native)
                       ? ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                       : -1;
    if (fd < 0)
        return false;
    struct stat own {};
    const bool spare = !spared.empty() && ::fstatat(fd, spared.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                       detail::isSparedEntry(spared, detail::entryKindOf(own.st_mode), spared);
    const bool emptied = detail::emptyFolderAt(fd, spare ? spared : std::string(), &left);
    detail::forgetWalkedFolders();
    return emptied;
}

namespace {

// Whether two resolved paths name entries of one folder below one root, which one walk then reaches.
bool inOneFolder(const Resolved& first, const Resolved& second) {
    const std::size_t cut = first.native.find_last_of('/');
    return !first.root.empty() && first.root == second.root && cut != std::string::npos &&
           second.native.size() > cut + 1 &&
           second.native.compare(0, cut + 1, first.native, 0, cut + 1) == 0 &&
           second.native.find('/', cut + 1) == std::string::npos;
}

} // namespace

bool renameEntry(const std::string& from, const std::string& to, EntryKind* moved) {
    Resolved source, target;
    if (!resolveForChange(from, EntryChange::Rename, true, detail::FinalLink::Own, source) ||
        !resolveForChange(to, EntryChange::Rename, true, detail::FinalLink::Own, target))
        return false;
    EntryKind kind = EntryKind::None;
    const auto rename = [&](int sourceFolder, const char* sourceName, int targetFolder,
                            const char* targetName) {
        if (::renameat(sourceFolder, sourceName, targetFolder, targetName) != 0)
            return false;
        struct stat after {};
        if (::fstatat(targetFolder, targetName, &after, AT_SYMLINK_NOFOLLOW) == 0)
            kind = detail::entryKindOf(after.st_mode);
        return true;
    };
    const std::string targetName = target.native.substr(target.native.find_last_of('/') + 1);
    const bool renamed = inOneFolder(source, target) && targetName != "." && targetName != ".."
                             ? changeInPlace(source,
                                             [&](int folder, const char* name) {
                                                 return rename(folder, name, folder, targetName.c_str());
                                             })
                             : changeInPlace(source, [&](int sourceFolder, const char* sourceName) {
                                   return changeInPlace(target, [&](int targetFolder, const char* name) {
                                       return rename(sourceFolder, sourceName, targetFolder, name);
                                   });
                               });
    // A folder kept from a walk would still be reached by its former path.
    if (kind == EntryKind::Folder)
        detail::forgetWalkedFolders();
    if (moved)
        *moved = kind;
    return renamed;
}

ExchangeResult exchangePaths(const std::string& first, const std::string& second) {
    Resolved a, b;
    if (!resolveForChange(first, EntryChange::Rename, true, detail::FinalLink::Follow, a) ||
        !resolveForChange(second, EntryChange::Rename, true, detail::FinalLink::Follow, b))
        return ExchangeResult::Failed;
    const bool exchanged = changeInPlace(a, [&](int firstFolder, const char* firstName) {
        return changeInPlace(b, [&](int secondFolder, const char* secondName) {
            return ::renameat2(firstFolder, firstName, secondFolder, secondName, RENAME_EXCHANGE) == 0;
        });
    });
    detail::forgetWalkedFolders();
    if (exchanged)
        return ExchangeResult::Exchanged;
    // EINVAL: the file system has no exchange (vfat, some network shares); ENOSYS: neither has the kernel.
    return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? ExchangeResult::Unsupported
                                                                  : ExchangeResult::Failed;
}

} // namespace platform
} // namespace ZorivanLorix

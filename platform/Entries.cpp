// Makes, renames and removes entries below a root (Platform.h, "Entries below a root") in the folder that
// holds each, reached from the root by descriptor (FolderWalk.h); outside every root, by the path.

#include "platform/Platform.h"

#include "platform/Confinement.h"
#include "platform/FolderWalk.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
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

} // namespace

bool detail::removeEntryAt(int folder, const std::string& name) {
    struct stat own {};
    if (::fstatat(folder, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    addOwnerWrite(folder, name.c_str(), own);
    if (S_ISDIR(own.st_mode)) {
        const int child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        return child >= 0 && emptyFolderAt(child) && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
    }
    return ::unlinkat(folder, name.c_str(), 0) == 0;
}

bool detail::emptyFolderAt(int fd, const std::string& spared) {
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
    for (const std::string& name : names)
        emptied = removeEntryAt(fd, name) && emptied;
    ::closedir(stream);
    return emptied;
}

namespace {

// Removes the folder `name` of `parent` with all it holds, or the link that stands in its place.
bool removeTreeAt(int parent, const char* name) {
    struct stat own {};
    if (::fstatat(parent, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(own.st_mode)) {
        errno = ENOTDIR;
        return S_ISLNK(own.st_mode) && ::unlinkat(parent, name, 0) == 0;
    }
    addOwnerWrite(parent, name, own);
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return folder >= 0 && detail::emptyFolderAt(folder) && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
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
        struct stat own {};
        if (::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISDIR(own.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (S_ISREG(own.st_mode))
            addOwnerWrite(folder, name, own);
        return ::unlinkat(folder, name, 0) == 0;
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

bool renameEntry(const std::string& from, const std::string& to) {
    Resolved source, target;
    if (!resolveForChange(from, EntryChange::Rename, true, detail::FinalLink::Own, source) ||
        !resolveForChange(to, EntryChange::Rename, true, detail::FinalLink::Own, target))
        return false;
    bool folderMoved = false;
    const bool renamed = changeInPlace(source, [&](int sourceFolder, const char* sourceName) {
        return changeInPlace(target, [&](int targetFolder, const char* targetName) {
            if (::renameat(sourceFolder, sourceName, targetFolder, targetName) != 0)
                return false;
            struct stat moved {};
            folderMoved = ::fstatat(targetFolder, targetName, &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISDIR(moved.st_mode);
            return true;
        });
    });
    // A folder kept from a walk would still be reached by its former path.
    if (folderMoved)
        detail::forgetWalkedFolders();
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

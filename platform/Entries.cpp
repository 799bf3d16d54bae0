// Makes, renames and removes entries below a root (Platform.h, "Entries below a root").

#include "platform/Platform.h"

#include "platform/Confinement.h"
#include "platform/FolderWalk.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace ZorivanLorix {
namespace platform {

namespace {

std::mutex g_hookMutex;
std::function<void(EntryChange, const std::string&)> g_hook;

// Resolves a path for a change and runs the test hook for one below a root.
bool resolveForChange(const std::string& path, EntryChange change, bool recentWillDo,
                      detail::FinalLink finalLink, std::string& native) {
    std::string root;
    if (!detail::resolveWithRoot(path, recentWillDo, native, root, finalLink)) {
        errno = EACCES;
        return false;
    }
    if (!root.empty())
        detail::entryChecked(change, native);
    return true;
}

void addOwnerWrite(const std::string& native) {
    std::error_code ignored;
    fs::permissions(native, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow,
                    ignored);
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
    std::string native;
    if (!resolveForChange(path, EntryChange::Folder, false, detail::FinalLink::Follow, native))
        return false;
    std::error_code error;
    fs::create_directories(native, error);
    if (error) {
        errno = error.value();
        return false;
    }
    if (!fs::is_directory(native, error)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool removeEntry(const std::string& path) {
    std::string native;
    if (!resolveForChange(path, EntryChange::Removal, true, detail::FinalLink::Own, native))
        return false;
    struct stat own {};
    if (::lstat(native.c_str(), &own) == 0 && S_ISREG(own.st_mode))
        addOwnerWrite(native);
    return ::unlink(native.c_str()) == 0;
}

bool removeFolderTree(const std::string& path) {
    std::string native;
    if (!resolveForChange(path, EntryChange::Removal, true, detail::FinalLink::Own, native))
        return false;
    struct stat own {};
    if (::lstat(native.c_str(), &own) != 0)
        return false;
    if (!S_ISDIR(own.st_mode))
        return S_ISLNK(own.st_mode) && ::unlink(native.c_str()) == 0;
    // Read-only entries must not stop the removal: the owner gets write permission on every file and
    // folder, since on Linux it is the folder's permission that guards its entries.
    addOwnerWrite(native);
    std::error_code error;
    fs::recursive_directory_iterator it(native, fs::directory_options::none, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code linkError;
        if (!it->is_symlink(linkError))
            addOwnerWrite(it->path().string());
    }
    error.clear();
    fs::remove_all(native, error);
    if (error)
        errno = error.value();
    return !error;
}

bool renameEntry(const std::string& from, const std::string& to) {
    std::string source, target;
    if (!resolveForChange(from, EntryChange::Rename, true, detail::FinalLink::Own, source) ||
        !resolveForChange(to, EntryChange::Rename, true, detail::FinalLink::Own, target))
        return false;
    return ::rename(source.c_str(), target.c_str()) == 0;
}

ExchangeResult exchangePaths(const std::string& first, const std::string& second) {
    std::string a, b;
    if (!resolveForChange(first, EntryChange::Rename, true, detail::FinalLink::Follow, a) ||
        !resolveForChange(second, EntryChange::Rename, true, detail::FinalLink::Follow, b))
        return ExchangeResult::Failed;
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
        return ExchangeResult::Exchanged;
    // EINVAL: the file system has no exchange (vfat, some network shares); ENOSYS: neither has the kernel.
    return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? ExchangeResult::Unsupported
                                                                  : ExchangeResult::Failed;
}

} // namespace platform
} // namespace ZorivanLorix

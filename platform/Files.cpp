// Files (Platform.h, "Files"): flushes onto the disk, the blocks a file takes, a file's identity, whole
// writes, the looks at what a folder holds and at what an emptying of it leaves, and the advisory locks on
// folders.

#include "platform/Platform.h"

#include "platform/FolderWalk.h"
#include "platform/Holders.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ZorivanLorix {
namespace platform {

namespace {

// The descriptor of an existing folder, never through a final link; -1 when it does not resolve. A
// folder open never waits: whatever else stands under the name is refused before it is opened.
int openFolder(const std::string& path) {
    std::string native;
    if (!toNativePathOfExisting(path, native))
        return -1;
    int fd;
    do {
        fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Hands the descriptor of what the path names (a file, or a folder for a whole file system) to one of
// the flush calls.
bool flushThrough(int fd, int (*flush)(int)) {
    if (fd < 0)
        return false;
    const bool flushed = flush(fd) == 0;
    ::close(fd);
    return flushed;
}

} // namespace

FileIdentity fileIdentity(const struct stat& look) {
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(look.st_dev);
    identity.inode = static_cast<std::uint64_t>(look.st_ino);
    identity.size = static_cast<std::int64_t>(look.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(look.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(look.st_mtim.tv_nsec);
    identity.changedSeconds = static_cast<std::int64_t>(look.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<std::int64_t>(look.st_ctim.tv_nsec);
    return identity;
}

bool openFileIdentity(int fd, FileIdentity& identity) {
    struct stat look {};
    if (::fstat(fd, &look) != 0)
        return false;
    identity = fileIdentity(look);
    return true;
}

bool sameFile(const FileIdentity& first, const FileIdentity& second) {
    return first.device == second.device && first.inode == second.inode && first.size == second.size &&
           first.modifiedSeconds == second.modifiedSeconds &&
           first.modifiedNanoseconds == second.modifiedNanoseconds &&
           first.changedSeconds == second.changedSeconds &&
           first.changedNanoseconds == second.changedNanoseconds;
}

bool writeWholeAt(int fd, std::int64_t offset, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool writeBeforeTail(int fd, std::int64_t end, const char* bytes, std::size_t size, std::size_t tailSize) {
    if (writeWholeAt(fd, end, bytes, size))
        return true;
    if (tailSize <= size && writeWholeAt(fd, end, bytes + size - tailSize, tailSize))
        (void)::ftruncate(fd, static_cast<off_t>(end + static_cast<std::int64_t>(tailSize)));
    return false;
}

bool flushFileSystem(const std::string& path) {
    const int folder = openFolder(path);
    return flushThrough(folder >= 0 ? folder : openOutsideFile(path, OpenUse::Read).fd, ::syncfs);
}

bool flushFile(const std::string& path) {
    return flushThrough(openOutsideFile(path, OpenUse::Read).fd, ::fsync);
}

namespace {

EntryLook lookOf(const struct stat& info) {
    EntryLook look;
    look.kind = detail::entryKindOf(info.st_mode);
    look.size = static_cast<std::int64_t>(info.st_size);
    look.allocated = static_cast<std::int64_t>(info.st_blocks) * 512;
    look.device = static_cast<std::uint64_t>(info.st_dev);
    look.inode = static_cast<std::uint64_t>(info.st_ino);
    look.names = static_cast<std::uint64_t>(info.st_nlink);
    return look;
}

using EntryLooks = std::vector<std::pair<std::string, EntryLook>>;

// Whether the effective user may do `mode` (R_OK, W_OK, X_OK) with the name `name` of the folder `folder`
// (the name itself, or with `throughLink` what a last link leads to), as the kernel decides it.
bool mayAccess(int folder, const char* name, int mode, bool throughLink = false) {
    return ::faccessat(folder, name, mode, AT_EACCESS | (throughLink ? 0 : AT_SYMLINK_NOFOLLOW)) == 0;
}

// A folder names are taken out of, as a clearing finds it.
struct Holder {
    struct stat info {};
    bool namesGo = false; // names may be removed from it
    bool kept = false;    // immutable or append-only: no name in it goes, whoever asks
};

// The folder `folder` (a descriptor, or AT_FDCWD with its path `name`, reached through the links on the
// way as a change of a name in it reaches it) as a holder of names. A folder that is itself being cleared
// gets its owner's write permission back first (`ownWriteGivenBack`); the folder that holds the name a
// clearing was asked for is taken as it is.
Holder holderOf(int folder, const char* name, bool ownWriteGivenBack) {
    Holder holder;
    detail::NameLook look;
    if (!detail::lookAtName(folder, name, look, true))
        return holder;
    holder.info = look.info;
    holder.kept = look.kept;
    const bool writable =
        mayAccess(folder, name, W_OK, true) || (ownWriteGivenBack && holder.info.st_uid == ::geteuid());
    holder.namesGo = writable && mayAccess(folder, name, X_OK, true);
    return holder;
}

// Whether this process can take the name `name` of `folder` (what `entry` found there) out of the folder
// `holder` describes: a folder with everything in it, as clearEntry takes it, judged here on itself (what
// it holds is judged name by name). A mount stays, as every clearing leaves it.
bool removableFrom(const Holder& holder, int folder, const char* name, const detail::NameLook& entry) {
    const uid_t self = ::geteuid();
    const detail::Clearing clearing = detail::clearingOf(entry);
    const struct stat& info = entry.info;
    if (!holder.namesGo || clearing == detail::Clearing::Leave)
        return false;
    // In a sticky folder only the owner of a name or of the folder takes it away.
    if ((holder.info.st_mode & S_ISVTX) != 0 && self != 0 && info.st_uid != self &&
        holder.info.st_uid != self)
        return false;
    if (clearing == detail::Clearing::Unlink)
        return true;
    // The clearing opens and lists the folder, and empties it with its owner's write permission given back.
    return mayAccess(folder, name, R_OK | X_OK) && (info.st_uid == self || mayAccess(folder, name, W_OK));
}

// Calls `each(folder, name, relative, look)` for what the open folder `fd` (closed here) holds, at any depth,
// below `prefix`: into a folder as a clearing goes into it, never into another mount. `folder` is the open
// folder that holds the entry, `name` its name there.
template <class Each> bool lookBelow(int fd, const std::string& prefix, Each& each) {
    DIR* stream = ::fdopendir(fd);
    if (!stream) {
        ::close(fd);
        return false;
    }
    const Holder holder = holderOf(::dirfd(stream), ".", true);
    bool whole = true;
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        detail::NameLook found;
        if (!detail::lookAtName(::dirfd(stream), name, found)) {
            whole = false;
            continue;
        }
        const std::string relative = prefix.empty() ? std::string(name) : prefix + "/" + name;
        EntryLook look = lookOf(found.info);
        look.folderDevice = static_cast<std::uint64_t>(holder.info.st_dev);
        look.folderInode = static_cast<std::uint64_t>(holder.info.st_ino);
        look.removable = removableFrom(holder, ::dirfd(stream), name, found);
        look.kept = found.kept || holder.kept;
        each(::dirfd(stream), name, relative, look);
        if (detail::clearingOf(found) == detail::Clearing::Descend) {
            const int child = detail::openFolderBelow(::dirfd(stream), name);
            whole = child >= 0 && lookBelow(child, relative, each) && whole;
        }
        errno = 0;
    }
    whole = whole && errno == 0;
    ::closedir(stream);
    return whole;
}

// Everything below the folder at `path` (drive or native form), to `each` as lookBelow gives it.
template <class Each> bool lookBelowPath(const std::string& path, Each each) {
    std::string native;
    if (!toNativeEntryPath(path, native))
        return false;
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd >= 0 && lookBelow(fd, std::string(), each);
}

} // namespace

namespace {

bool lookAt(const std::string& path, EntryLook& look, bool throughLink) {
    look = EntryLook();
    std::string native;
    if (!toNativeEntryPath(path, native))
        return false;
    detail::NameLook found;
    if (!detail::lookAtName(AT_FDCWD, native.c_str(), found, throughLink))
        return errno == ENOENT || errno == ENOTDIR;
    look = lookOf(found.info);
    const Holder holder = holderOf(AT_FDCWD, detail::holderPathOf(native).c_str(), false);
    look.folderDevice = static_cast<std::uint64_t>(holder.info.st_dev);
    look.folderInode = static_cast<std::uint64_t>(holder.info.st_ino);
    look.removable = removableFrom(holder, AT_FDCWD, native.c_str(), found);
    look.kept = found.kept || holder.kept;
    return true;
}

} // namespace

bool lookAtEntry(const std::string& path, EntryLook& look) {
    return lookAt(path, look, false);
}

bool lookThroughEntry(const std::string& path, EntryLook& look) {
    return lookAt(path, look, true);
}

bool lookAtEntriesBelow(const std::string& path, EntryLooks& entries) {
    return lookBelowPath(path, [&](int, const char*, const std::string& relative, const EntryLook& look) {
        entries.emplace_back(relative, look);
    });
}

namespace {

// Whether every process that could hold the file `name` of `folder` shows in /proc to this one: the
// administrator sees them all; a user sees only the user's own, which is all a file of the user's own that
// cannot be leased (one nobody may open, a file system without leases) is asked of.
bool holdersAllSeen(int folder, const char* name) {
    const uid_t self = ::geteuid();
    struct stat own {};
    return self == 0 || (::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && own.st_uid == self);
}

// What the emptying does with the entry `name` of the open folder `folder`, seen as `look` at `relative`,
// leaving aside what lies below it and above it. `heldByOthers` gives what other processes hold.
template <class HeldByOthers>
Emptied fateOf(int folder, const char* name, const std::string& relative, const EntryLook& look,
               const std::string& spared, HeldByOthers& heldByOthers) {
    if (detail::isSparedEntry(relative, look.kind, spared))
        return Emptied::Spared;
    if (!look.removable || look.kept)
        return Emptied::Unremovable;
    if (look.kind != EntryKind::File && look.kind != EntryKind::Folder)
        return Emptied::Goes;
    // No one look proves a file free: a lease is granted beside a descriptor of a bare path, which keeps the
    // file all the same, and /proc shows only the processes this one may look into. Both must agree.
    if (heldByOthers().holds(look.device, look.inode))
        return Emptied::Held;
    if (look.kind == EntryKind::Folder)
        return Emptied::Goes;
    switch (detail::fileLease(folder, name)) {
    case detail::Lease::Granted:
        return Emptied::Goes;
    case detail::Lease::Refused:
        return Emptied::Held;
    case detail::Lease::Unasked:
        break;
    }
    return holdersAllSeen(folder, name) ? Emptied::Goes : Emptied::Unchecked;
}

// The folder that holds a relative "/" path; empty at the top.
std::string holderOfRelative(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// A folder goes only with all it holds: one that holds something that stays, stays for it.
void keepFoldersAbove(std::vector<EmptiedEntry>& entries) {
    std::unordered_set<std::string> kept;
    for (const EmptiedEntry& entry : entries) {
        if (entry.fate != Emptied::Unremovable)
            continue;
        for (std::string folder = holderOfRelative(entry.relative);
             !folder.empty() && kept.insert(folder).second; folder = holderOfRelative(folder)) {
        }
    }
    for (EmptiedEntry& entry : entries)
        if (entry.look.kind == EntryKind::Folder && entry.fate != Emptied::Unremovable &&
            kept.count(entry.relative))
            entry.fate = Emptied::Above;
}

} // namespace

bool lookAtEmptying(const std::string& path, const std::string& spared, std::vector<EmptiedEntry>& entries) {
    // The processes are looked into once, and only where a file or folder is to go.
    std::optional<detail::HeldByOthers> held;
    const auto heldByOthers = [&held]() -> const detail::HeldByOthers& {
        if (!held)
            held = detail::HeldByOthers::look();
        return *held;
    };
    const bool whole = lookBelowPath(
        path, [&](int folder, const char* name, const std::string& relative, const EntryLook& look) {
            entries.push_back({relative, look, fateOf(folder, name, relative, look, spared, heldByOthers)});
        });
    keepFoldersAbove(entries);
    return whole;
}

bool listNamesIn(const std::string& path, const std::function<bool(const char* name)>& wanted,
                 std::vector<ListedName>& names) {
    names.clear();
    std::string native;
    if (!toNativeEntryPath(path, native))
        return false;
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
    DIR* stream = ::fdopendir(fd);
    if (!stream) {
        ::close(fd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        if (!wanted(entry->d_name))
            continue;
        ListedName listed{entry->d_name};
        listed.told = entry->d_type != DT_UNKNOWN;
        listed.kind = entry->d_type == DT_REG   ? EntryKind::File
                      : entry->d_type == DT_DIR ? EntryKind::Folder
                      : entry->d_type == DT_LNK ? EntryKind::Link
                                                : EntryKind::Other;
        names.push_back(std::move(listed));
        errno = 0;
    }
    const bool whole = errno == 0;
    ::closedir(stream);
    return whole;
}

namespace {

// The locks this process holds, by folder, so that an unmount can be let through.
std::mutex g_heldMutex;
std::set<std::pair<std::string, int*>> g_held;

} // namespace

FolderLock::~FolderLock() {
    unlock();
}

bool FolderLock::lock(const std::string& folder) {
    unlock();
    const int fd = openFolder(folder);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    std::lock_guard<std::mutex> hold(g_heldMutex);
    m_fd = fd;
    m_native = detail::normalAbsolute(nativePath(folder));
    g_held.emplace(m_native, &m_fd);
    return true;
}

void FolderLock::unlock() {
    std::lock_guard<std::mutex> hold(g_heldMutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        g_held.erase({m_native, &m_fd});
    }
    m_fd = -1;
}

void releaseFolderLocksOn(const std::string& mountPoint) {
    // The folders kept from walks to the entries the back end changed would hold the volume as well.
    detail::forgetWalkedFolders();
    const std::string mount = detail::normalAbsolute(mountPoint);
    std::lock_guard<std::mutex> hold(g_heldMutex);
    for (auto held = g_held.begin(); held != g_held.end();) {
        if (detail::isWithin(held->first, mount)) {
            ::close(*held->second);
            *held->second = -1;
            held = g_held.erase(held);
        } else {
            ++held;
        }
    }
}

bool isFolderLocked(const std::string& folder) {
    const int fd = openFolder(folder);
    if (fd < 0)
        return false;
    // Locks of one process conflict too: each open of the folder is a holder of its own.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // releases the test lock, if it was taken
    return locked;
}

} // namespace platform
} // namespace ZorivanLorix

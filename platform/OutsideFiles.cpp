// The one way the back end opens a file that reaches it from outside (see Platform.h). A check of a path
// followed by an open of the same name leaves a moment in which another user who can write the folder
// swaps the file for a FIFO (the open then waits for a writer, for good) or for a link (the write lands
// elsewhere). Here the name is opened once, without waiting and without following a last link, and
// everything is judged on the descriptor that the open gave.

#include "platform/Platform.h"

#include "platform/Confinement.h"
#include "platform/FolderWalk.h"
#include "platform/PathText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace platform {

namespace {

// No open of ours waits (O_NONBLOCK, which changes nothing for the reads and writes of a regular file),
// follows a last link, becomes a terminal of ours or outlives a program we start.
constexpr int kAlwaysFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int flagsFor(OpenUse use) {
    switch (use) {
    case OpenUse::Read:
        return O_RDONLY;
    case OpenUse::Update:
        return O_RDWR;
    case OpenUse::Write:
        return O_RDWR | O_CREAT;
    case OpenUse::CreateNew:
        return O_RDWR | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

int openRetrying(int folder, const char* name, int flags, unsigned mode) {
    int fd;
    do {
        fd = ::openat(folder, name, flags, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

OutsideFile refused(OpenRefusal refusal, int error = 0) {
    OutsideFile file;
    file.refusal = refusal;
    file.error = error;
    return file;
}

OutsideFile failedOpen(int error) {
    if (error == ENOENT || error == ENOTDIR)
        return refused(OpenRefusal::Missing, error);
    // A socket refuses an open; a FIFO opened for writing without a reader answers ENXIO at once.
    if (error == ENXIO || error == EISDIR || error == ENODEV)
        return refused(OpenRefusal::NotAFile, error);
    return refused(OpenRefusal::Failed, error);
}

// The file kept from every write (keepFromWriting): known while `kept` is set.
struct KeptFile {
    bool kept = false;
    FileIdentity identity;
    bool is(const struct stat& info) const { return kept && sameFile(fileIdentity(info), identity); }
};
std::mutex g_keptMutex;
KeptFile g_kept;

bool isKept(const struct stat& info) {
    std::lock_guard<std::mutex> hold(g_keptMutex);
    return g_kept.is(info);
}

// The checks every opened file passes before it is used; the descriptor is closed when it fails them.
OutsideFile judged(int fd, OpenUse use, std::int64_t sizeCap, const std::string& root) {
    if (fd < 0)
        return failedOpen(errno);
    struct stat info {};
    OpenRefusal refusal = OpenRefusal::None;
    if (::fstat(fd, &info) != 0)
        refusal = OpenRefusal::Failed;
    else if (!S_ISREG(info.st_mode))
        refusal = OpenRefusal::NotAFile;
    else if (!detail::descriptorInsideRoot(fd, root))
        refusal = OpenRefusal::OutsideRoot;
    else if (sizeCap >= 0 && static_cast<std::int64_t>(info.st_size) > sizeCap)
        refusal = OpenRefusal::TooLarge;
    else if ((use == OpenUse::Write || use == OpenUse::Update) && isKept(info))
        refusal = OpenRefusal::Kept;
    else if (use == OpenUse::Write && info.st_size > 0 && ::ftruncate(fd, 0) != 0)
        refusal = OpenRefusal::Failed;
    if (refusal != OpenRefusal::None) {
        const int error = errno;
        ::close(fd);
        return refused(refusal, error);
    }
    OutsideFile file;
    file.fd = fd;
    file.size = use == OpenUse::Write ? 0 : static_cast<std::int64_t>(info.st_size);
    file.refusal = OpenRefusal::None;
    return file;
}

// A file made or emptied below a root is opened in the folder that holds it, reached from the root by
// descriptor (FolderWalk.h): a folder on the way swapped for a link since the path's check gets nothing.
// What the open makes there lies inside the root. A last part that is a link is opened at its target
// (judged on where that lies), and nothing is ever made through it.
OutsideFile openBelowRoot(const std::string& root, const std::string& native, OpenUse use,
                          std::int64_t sizeCap, unsigned mode) {
    // A path that ends in a separator names a folder, never a file: the walk goes by the path's parts,
    // which have no room for that separator, and would make a file under the folder's name.
    if (!native.empty() && native.back() == '/')
        return refused(OpenRefusal::NotAFile, EISDIR);
    const int flags = flagsFor(use) | kAlwaysFlags;
    int fd = -1;
    bool throughLink = false;
    detail::WalkRequest request;
    request.root = root;
    request.native = native;
    detail::Reach reach = detail::Reach::Failed;
    const auto open = [&](int folder, const char* name) {
        fd = openRetrying(folder, name, flags, mode);
        throughLink = fd < 0 && errno == ELOOP;
        if (throughLink)
            fd = openRetrying(folder, name, flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW), mode);
        return fd >= 0;
    };
    if (!detail::changeInPlace(request, open, &reach) && reach == detail::Reach::OutsideRoot)
        return refused(OpenRefusal::OutsideRoot, errno);
    if (fd < 0 && errno == ELOOP)
        return refused(OpenRefusal::Link, ELOOP);
    return judged(fd, use, sizeCap, throughLink ? root : std::string());
}

} // namespace

OutsideFile openOutsideFile(const std::string& path, OpenUse use, std::int64_t sizeCap, unsigned mode) {
    std::string native;
    std::string root;
    // A drive seen present a moment ago is taken as present: the open makes no folder, and fails on its
    // own should the drive's root have gone.
    if (!detail::resolveWithRoot(path, true, native, root))
        return refused(OpenRefusal::Unresolved);
    if (!root.empty() && (use == OpenUse::Write || use == OpenUse::CreateNew)) {
        detail::entryChecked(EntryChange::File, native);
        return openBelowRoot(root, native, use, sizeCap, mode);
    }
    const int flags = flagsFor(use) | kAlwaysFlags;
    int fd = openRetrying(AT_FDCWD, native.c_str(), flags, mode);
    if (fd < 0 && errno == ELOOP) {
        // The last part is a link. Below a root the resolution let it through only when it leads inside
        // (a dangling one never): the file is opened at the place it leads to, judged again below. Outside
        // every root only a file the user named on the PC is read through one; nothing is written there.
        if (root.empty() && use != OpenUse::Read)
            return refused(OpenRefusal::Link, ELOOP);
        char* target = ::realpath(native.c_str(), nullptr);
        if (!target)
            return refused(OpenRefusal::Link, ELOOP);
        fd = openRetrying(AT_FDCWD, target, flags & ~O_EXCL, mode);
        std::free(target);
        if (fd < 0 && errno == ELOOP)
            return refused(OpenRefusal::Link, ELOOP);
    }
    return judged(fd, use, sizeCap, root);
}

int openOutsideFolder(const std::string& path, bool recentWillDo) {
    std::string native;
    std::string root;
    if (!detail::resolveWithRoot(path, recentWillDo, native, root)) {
        errno = EACCES;
        return -1;
    }
    // Below a root the folder that holds it is reached from the root by descriptor; the folder itself is
    // no link either.
    int fd = -1;
    detail::WalkRequest request;
    request.root = root;
    request.native = native;
    const auto open = [&](int folder, const char* name) {
        fd = openRetrying(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
        return fd >= 0;
    };
    if (!detail::changeInPlace(request, open))
        return -1;
    if (!detail::descriptorInsideRoot(fd, root)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

OutsideFile openOutsideFileAt(int folder, const std::string& name, OpenUse use, std::int64_t sizeCap,
                              unsigned mode) {
    if (folder < 0 || name.empty() || name.find('/') != std::string::npos)
        return refused(OpenRefusal::Unresolved);
    const int fd = openRetrying(folder, name.c_str(), flagsFor(use) | kAlwaysFlags, mode);
    if (fd < 0 && errno == ELOOP)
        return refused(OpenRefusal::Link, ELOOP);
    // The folder was held to its root when it was opened; a name without a separator stays in it.
    return judged(fd, use, sizeCap, std::string());
}

OutsideFile createFreshFileAt(int folder, const std::function<std::string()>& freshName, std::string& made,
                              unsigned mode) {
    made.clear();
    if (folder < 0)
        return refused(OpenRefusal::Unresolved);
    for (int attempt = 0; attempt < kFreshNameTries; ++attempt) {
        const std::string name = freshName();
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            return refused(OpenRefusal::Unresolved);
        const int fd = openRetrying(folder, name.c_str(), flagsFor(OpenUse::CreateNew) | kAlwaysFlags, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return failedOpen(errno);
        const OutsideFile file = judged(fd, OpenUse::CreateNew, -1, std::string());
        // Made here a moment ago: a file that fails its checks is this call's own to take away.
        if (!file.ok())
            ::unlinkat(folder, name.c_str(), 0);
        else
            made = name;
        return file;
    }
    return refused(OpenRefusal::Failed, EEXIST);
}

OutsideFile createFreshFile(const std::string& folderPath, const std::function<std::string()>& freshName,
                            std::string& made, unsigned mode) {
    made.clear();
    std::string native;
    std::string root;
    if (!detail::resolveWithRoot(folderPath, false, native, root))
        return refused(OpenRefusal::Unresolved);
    int folder = openOutsideFolder(folderPath, false);
    if (folder < 0 && errno == ENOENT && makeFolderPath(folderPath))
        folder = openOutsideFolder(folderPath, false);
    if (folder < 0)
        return failedOpen(errno);
    const auto checkedName = [&] {
        const std::string name = freshName();
        if (!root.empty())
            detail::entryChecked(EntryChange::File, native + "/" + name);
        return name;
    };
    const OutsideFile file = createFreshFileAt(folder, checkedName, made, mode);
    ::close(folder);
    return file;
}

OutsideFile openUserFile(const std::string& path, OpenUse use, std::int64_t sizeCap, unsigned mode) {
    std::string native;
    std::string root;
    if (!detail::resolveWithRoot(path, true, native, root))
        return refused(OpenRefusal::Unresolved);
    if (!root.empty())
        return openOutsideFile(path, use, sizeCap, mode);
    // Followed by the open itself: the descriptor is the file at the link's end, judged as any other.
    const int fd = openRetrying(AT_FDCWD, native.c_str(), flagsFor(use) | (kAlwaysFlags & ~O_NOFOLLOW), mode);
    return judged(fd, use, sizeCap, std::string());
}

OutsideFile openSharedObject(const std::string& objectName, OpenUse use, unsigned mode) {
    // The system adds O_NOFOLLOW and O_CLOEXEC to these opens itself.
    int fd;
    do {
        fd = ::shm_open(objectName.c_str(), flagsFor(use) | O_NONBLOCK, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return judged(fd, use, -1, std::string());
}

void keepFromWriting(const std::string& path) {
    std::string native;
    struct stat info {};
    const bool found =
        toNativeEntryPath(path, native) && ::lstat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    std::lock_guard<std::mutex> hold(g_keptMutex);
    g_kept.kept = found;
    g_kept.identity = fileIdentity(info);
}

void stopKeepingFromWriting() {
    std::lock_guard<std::mutex> hold(g_keptMutex);
    g_kept.kept = false;
}

OutsideFile openFileInPlace(const std::string& path, EntryLook& look) {
    look = EntryLook();
    std::string native;
    std::string root;
    if (!detail::resolveWithRoot(path, true, native, root))
        return refused(OpenRefusal::Unresolved);
    if (!root.empty())
        detail::entryChecked(EntryChange::File, native);
    detail::WalkRequest request;
    request.root = root;
    request.native = native;
    int fd = -1;
    const auto open = [&fd](int folder, const char* name) {
        fd = openRetrying(folder, name, O_RDWR | kAlwaysFlags, 0);
        struct stat own {};
        if (fd < 0 && errno == EACCES && ::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(own.st_mode) && own.st_uid == ::geteuid() && (own.st_mode & S_IWUSR) == 0 &&
            ::fchmodat(folder, name, (own.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0)
            fd = openRetrying(folder, name, O_RDWR | kAlwaysFlags, 0);
        return fd >= 0;
    };
    detail::Reach reach = detail::Reach::Failed;
    if (!detail::changeInPlace(request, open, &reach) && reach == detail::Reach::OutsideRoot)
        return refused(OpenRefusal::OutsideRoot, errno);
    if (fd < 0 && errno == ELOOP)
        return refused(OpenRefusal::Link, ELOOP);
    const OutsideFile file = judged(fd, OpenUse::Update, -1, std::string());
    struct stat info {};
    if (file.ok() && ::fstat(file.fd, &info) == 0) {
        look.kind = EntryKind::File;
        look.allocated = static_cast<std::int64_t>(info.st_blocks) * 512;
        look.device = static_cast<std::uint64_t>(info.st_dev);
        look.names = static_cast<std::uint64_t>(info.st_nlink);
    }
    return file;
}

bool emptyOpenFile(int fd) {
    int result;
    do {
        result = ::ftruncate(fd, 0);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace platform
} // namespace ZorivanLorix

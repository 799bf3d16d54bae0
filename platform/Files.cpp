#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace platform {

namespace {

// The descriptor of an existing folder or file, never through a final link; -1 when it does not resolve.
int openExisting(const std::string& path, int flags) {
    std::string native;
    if (!toNativePathOfExisting(path, native))
        return -1;
    int fd;
    do {
        fd = ::open(native.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens what the path names and hands its descriptor to one of the flush calls.
bool flushThrough(const std::string& path, int (*flush)(int)) {
    const int fd = openExisting(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool flushed = flush(fd) == 0;
    ::close(fd);
    return flushed;
}

} // namespace

ExchangeResult exchangePaths(const std::string& first, const std::string& second) {
    std::string a, b;
    if (!toNativePathOfExisting(first, a) || !toNativePathOfExisting(second, b))
        return ExchangeResult::Failed;
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
        return ExchangeResult::Exchanged;
    // EINVAL: the file system has no exchange (vfat, some network shares); ENOSYS: neither has the kernel.
    return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? ExchangeResult::Unsupported
                                                                  : ExchangeResult::Failed;
}

bool flushFileSystem(const std::string& path) {
    return flushThrough(path, ::syncfs);
}

bool flushFile(const std::string& path) {
    return flushThrough(path, ::fsync);
}

FolderLock::~FolderLock() {
    unlock();
}

bool FolderLock::lock(const std::string& folder) {
    unlock();
    const int fd = openExisting(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void FolderLock::unlock() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool isFolderLocked(const std::string& folder) {
    const int fd = openExisting(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    // Locks of one process conflict too: each open of the folder is a holder of its own.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // releases the test lock, if it was taken
    return locked;
}

} // namespace platform
} // namespace ZorivanLorix

#pragma once
// Plays another program that rewrites a file's bytes where they stand, at its size: the file keeps its
// device, inode and size, and only its times tell it from the file an earlier look saw.

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ZorivanLorix {
namespace harness {

// Writes `bytes`, as many as the file at `path` holds, over it in place (never truncated, so at no moment
// of another size) until its change time has moved on from the one it had before: where the system's clock
// has not ticked since the file's last change, a write leaves its times as they were, and it is written
// again. With `writeTimePutBack`, the file's write time is then set back to what it was, as anyone who may
// write the file can do; its change time no one can set back.
inline void rewriteInPlace(const std::string& path, const std::string& bytes, bool writeTimePutBack = false) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0) << path;
    ASSERT_EQ(static_cast<std::size_t>(before.st_size), bytes.size()) << path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    struct stat after {};
    do {
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ASSERT_EQ(::fstat(fd, &after), 0);
    } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
             after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
    if (writeTimePutBack) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        EXPECT_EQ(::futimens(fd, times), 0);
    }
    ::close(fd);
}

} // namespace harness
} // namespace ZorivanLorix

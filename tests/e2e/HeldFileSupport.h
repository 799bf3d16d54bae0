#pragma once
// Another program of the user at the device's files, as the black-box tests play it: a process that holds
// a file open, and the inode flags that keep a file or folder from changing.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/fs.h>

#include <string>

namespace ZorivanLorix {
namespace harness {

// How a holder keeps its file open: through a descriptor, (`mapped`) through a mapping of it alone, its
// descriptor closed, or (`barePath`) through a descriptor of the bare path (O_PATH), which reads nothing
// and yet keeps the file.
enum class OpenFor { reading, appending, writingAtOffset, mapped, barePath };

// A process that holds `path` open as `how` says until it is killed, as `user` (0: the test's own) and
// open to that user's other processes, as a program the user started is; -1 when it could not open it.
inline pid_t holdOpen(const std::string& path, OpenFor how, uid_t user) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        if (user != 0 && (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0 ||
                          ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0))
            ::_exit(1);
        const int flags = how == OpenFor::appending         ? O_WRONLY | O_APPEND
                          : how == OpenFor::writingAtOffset ? O_WRONLY
                          : how == OpenFor::barePath        ? O_PATH
                                                            : O_RDONLY;
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
        if (fd < 0 || (how == OpenFor::writingAtOffset && ::lseek(fd, 4096, SEEK_SET) != 4096) ||
            (how == OpenFor::mapped &&
             (::mmap(nullptr, 1, PROT_READ, MAP_SHARED, fd, 0) == MAP_FAILED || ::close(fd) != 0)) ||
            ::write(ready[1], "h", 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char told = 0;
    const bool holding = holder > 0 && ::read(ready[0], &told, 1) == 1;
    ::close(ready[0]);
    if (holding)
        return holder;
    if (holder > 0) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
    return -1;
}

// Sets (`on`) or clears the inode flag `flag` (FS_IMMUTABLE_FL, FS_APPEND_FL) of the file or folder at
// `path`; false when the file system does not take it.
inline bool setInodeFlag(const std::string& path, int flag, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags = on ? flags | flag : flags & ~flag, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    return done;
}

} // namespace harness
} // namespace ZorivanLorix

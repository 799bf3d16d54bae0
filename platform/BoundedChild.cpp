#include "platform/BoundedChild.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ByteMover.h"
#include "platform/Platform.h"

namespace ZorivanLorix {
namespace platform {

namespace {
// Waits until the channel can be read or written, or the deadline passes; false for the deadline. What
// the child writes on its standard error meanwhile is read as it comes.
bool waitFor(int channel, short events, std::int64_t deadlineMilliseconds, ChildErrors* errors) {
    for (;;) {
        const std::int64_t left = deadlineMilliseconds - monotonicMilliseconds();
        if (left <= 0)
            return false;
        pollfd entries[2] = {{channel, events, 0}, {errors ? errors->fd : -1, POLLIN, 0}};
        const int ready = ::poll(entries, 2, left > 60000 ? 60000 : int(left));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0 && entries[1].revents != 0)
            readChildErrors(*errors);
        if (ready > 0 && entries[0].revents != 0)
            return true; // readable, writable, or closed: the next call says which
    }
}

std::vector<char*> entriesOf(const std::vector<std::string>& texts) {
    std::vector<char*> entries;
    for (const std::string& text : texts)
        entries.push_back(const_cast<char*>(text.c_str()));
    entries.push_back(nullptr);
    return entries;
}

void closeBoth(const int ends[2]) {
    ::close(ends[0]);
    ::close(ends[1]);
}
} // namespace

BoundedChild startBoundedChild(const std::string& program, const std::vector<std::string>& environment,
                               std::uint64_t softBytes, std::uint64_t hardBytes) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return {};
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        closeBoth(ends);
        return {};
    }
    ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    // The child starts with the signals' default handling and none blocked, whatever the program's
    // threads do with theirs.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> entries = entriesOf(environment);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, entries.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    ::close(errors[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        ::close(errors[0]);
        return {};
    }
    // Set before the child is given anything to decode: it reads its first request only after this.
    const rlimit addressSpace{softBytes, hardBytes};
    const rlimit noCore{0, 0};
    if (::prlimit(pid, RLIMIT_AS, &addressSpace, nullptr) != 0 ||
        ::prlimit(pid, RLIMIT_CORE, &noCore, nullptr) != 0) {
        ::kill(pid, SIGKILL);
        reapChild(pid);
        ::close(ends[0]);
        ::close(errors[0]);
        return {};
    }
    return {pid, ends[0], errors[0]};
}

void readChildErrors(ChildErrors& errors) {
    char block[4096];
    while (errors.fd >= 0) {
        const ssize_t got = ::read(errors.fd, block, sizeof block);
        if (got > 0) {
            errors.take(block, std::size_t(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            if (got == 0)
                errors.fd = -1; // the child has closed it (or ended)
            return;
        }
    }
}

void killChild(int pid) {
    if (pid > 0)
        ::kill(pid, SIGKILL);
}

int reapChild(int pid) {
    if (pid <= 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFSIGNALED(status))
        return 1000 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

bool sendAll(int channel, const void* data, std::size_t size, std::int64_t deadlineMilliseconds,
             ChildErrors* errors) {
    return moveExactly(
        static_cast<char*>(const_cast<void*>(data)), size,
        [channel](char* at, std::size_t left) { return ::send(channel, at, left, MSG_NOSIGNAL | MSG_DONTWAIT); },
        [&] { return waitFor(channel, POLLOUT, deadlineMilliseconds, errors); });
}

bool receiveAll(int channel, void* data, std::size_t size, std::int64_t deadlineMilliseconds,
                ChildErrors* errors) {
    return moveExactly(
        static_cast<char*>(data), size,
        [channel](char* at, std::size_t left) { return ::recv(channel, at, left, MSG_DONTWAIT); },
        [&] { return waitFor(channel, POLLIN, deadlineMilliseconds, errors); });
}

void closeChannel(int channel) {
    if (channel >= 0)
        ::close(channel);
}

} // namespace platform
} // namespace ZorivanLorix

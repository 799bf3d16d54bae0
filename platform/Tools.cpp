/*
 * Starts a program, gathers its output through one pipe and blocks until it has ended; runTool is
 * the variant that mixes standard error into the same text. The order matters: the parent closes
 * its write end after the spawn, drains the pipe, and only then waits for the child. The answer -1
 * cannot be mistaken for an exit status, which lies between 0 and 255.
 */
#include "platform/Tools.h"

#include "platform/Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ZorivanLorix {
namespace platform {
namespace detail {

int runTool(const std::vector<std::string>& argv, std::string& output) {
    return runProgram(argv, output, true);
}

} // namespace detail

int runProgram(const std::vector<std::string>& argv, std::string& output, bool withErrors) {
    output.clear();
    if (argv.empty() || argv[0].empty()) {
        return -1;
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Duplicating clears close-on-exec on the copy, so the program keeps its output while both
    // original pipe ends close by themselves.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    if (withErrors) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    }

    std::vector<char*> arguments;
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);

    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0].c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return -1;
    }
    char buffer[4096];
    // Reading comes before waiting because a child that fills the pipe would block forever if
    // nobody emptied it. A count of 0 means that every write end is closed.
    for (;;) {
        ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0) {
            output.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A program that cannot be executed after the fork shows as exit status 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace platform
} // namespace ZorivanLorix

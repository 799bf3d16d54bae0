#pragma once
// Runs part of a test in a child process made ready for it first (another user's ids, a mount namespace of
// its own): the child hands back what it wrote, and whatever it changed of its own process (its ids, its
// mounts) goes with it, so the test process stays as it was.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>

namespace ZorivanLorix {
namespace harness {

enum class ChildRun {
    Ran,         // the child was made ready, ran and ended normally
    NotPrepared, // the machine did not let the child be made ready (no privilege, no namespaces)
    Failed,      // no child, or it did not end normally
};

// What `run` writes to its stream, run in a child process once `prepare` (run in the child) answered
// true. A `run` that answers false found the machine unfit for it as well (NotPrepared).
inline ChildRun runInChild(const std::function<bool()>& prepare,
                           const std::function<bool(std::ostream&)>& run, std::string& written) {
    constexpr int kNotPrepared = 3;
    written.clear();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return ChildRun::Failed;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return ChildRun::Failed;
    }
    if (child == 0) {
        ::close(pipe[0]);
        if (!prepare())
            ::_exit(kNotPrepared);
        std::ostringstream out;
        if (!run(out))
            ::_exit(kNotPrepared);
        const std::string text = out.str();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(pipe[1], text.data() + done, text.size() - done);
            if (n <= 0)
                ::_exit(4);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe[0], buffer, sizeof buffer)) > 0)
        written.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ChildRun::Failed;
    return WEXITSTATUS(status) == 0              ? ChildRun::Ran
           : WEXITSTATUS(status) == kNotPrepared ? ChildRun::NotPrepared
                                                 : ChildRun::Failed;
}

} // namespace harness
} // namespace ZorivanLorix

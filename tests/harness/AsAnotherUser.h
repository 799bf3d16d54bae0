#pragma once
// Runs part of a test as another user: a child process that takes that user's id and group (and no other
// groups) runs it and hands back what it wrote, so that what the kernel lets that user do shows although
// the test itself runs as the administrator (who may remove and write everything).

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>

namespace ZorivanLorix {
namespace harness {

// What `run` writes to its stream, run as the user (and group) `id` in a child process; false when the
// child could not become that user or did not end normally.
inline bool runAsAnotherUser(uid_t id, const std::function<void(std::ostream&)>& run, std::string& written) {
    written.clear();
    int pipe[2];
    if (::pipe(pipe) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return false;
    }
    if (child == 0) {
        ::close(pipe[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0)
            ::_exit(3);
        std::ostringstream out;
        run(out);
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
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace harness
} // namespace ZorivanLorix

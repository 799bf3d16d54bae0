#pragma once
// Runs part of a test as another user: a child process that takes that user's id and group (and no other
// groups) runs it and hands back what it wrote, so that what the kernel lets that user do shows although
// the test itself runs as the administrator (who may remove and write everything).

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/harness/InChild.h"

namespace ZorivanLorix {
namespace harness {

// What `run` writes to its stream, run as the user (and group) `id` in a child process; false when the
// child could not become that user or did not end normally.
inline bool runAsAnotherUser(uid_t id, const std::function<void(std::ostream&)>& run, std::string& written) {
    const auto become = [id] {
        return ::setgroups(0, nullptr) == 0 && ::setresgid(id, id, id) == 0 && ::setresuid(id, id, id) == 0;
    };
    const auto runs = [&run](std::ostream& out) {
        run(out);
        return true;
    };
    return runInChild(become, runs, written) == ChildRun::Ran;
}

} // namespace harness
} // namespace ZorivanLorix

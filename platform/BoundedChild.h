#pragma once
// A helper process of the program's own that the kernel bounds and that can be killed at any moment: the
// GUI's picture decoder. It is started from its program file with no arguments and the environment it is
// given (nothing of the caller's own), under an address-space limit and without core files; its standard
// input and output are one end of a socket pair, whose other end the caller gets, and its standard error
// a pipe that the caller reads, while it waits on the channel, so that the child never waits for it.
// Nothing here ever waits for the child unless asked to reap it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZorivanLorix {
namespace platform {

struct BoundedChild {
    int pid = -1;
    int channel = -1; // the caller's end of the socket: close-on-exec, never raises SIGPIPE
    int errors = -1;  // the reading end of the child's standard error: close-on-exec, never blocks
    bool started() const { return pid > 0; }
};

// Starts `program` with exactly `environment` ("NAME=value" entries) and the address-space limit
// `softBytes` that it may raise up to `hardBytes`, never above. Answers a child that is not started (and
// nothing to close) when the program cannot be run.
BoundedChild startBoundedChild(const std::string& program, const std::vector<std::string>& environment,
                               std::uint64_t softBytes, std::uint64_t hardBytes);

// The child's standard error as the caller takes it: `take` gets each piece read. `fd` becomes -1 once
// the child has closed it.
struct ChildErrors {
    int fd = -1;
    std::function<void(const char* data, std::size_t size)> take;
};
// Reads what the child has written so far, without waiting.
void readChildErrors(ChildErrors& errors);

// Kills the child at once (SIGKILL); what it was doing ends there.
void killChild(int pid);
// Waits for the ended child's exit and answers how it ended: its exit status (0-255), or 1000 plus the
// signal that killed it; -1 when there is no such child.
int reapChild(int pid);

// Writes or reads exactly `size` bytes on the channel before `deadlineMilliseconds` of the monotonic clock
// (`monotonicMilliseconds`, platform/Platform.h); false when the channel closed, failed or the deadline
// passed first. What the child writes on its standard error meanwhile goes to `errors`, when given.
bool sendAll(int channel, const void* data, std::size_t size, std::int64_t deadlineMilliseconds,
             ChildErrors* errors = nullptr);
bool receiveAll(int channel, void* data, std::size_t size, std::int64_t deadlineMilliseconds,
                ChildErrors* errors = nullptr);

void closeChannel(int channel);

} // namespace platform
} // namespace ZorivanLorix

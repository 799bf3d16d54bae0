#pragma once
// For tests of opens that must never wait (a FIFO or a device under a file's name): a call that waits
// would hold the test for good. While a guard lives, a process that has not come back within a very long
// time is ended by the alarm's default action, so such a test fails on the spot with "Alarm clock"
// instead of hanging. The time is no measure of speed: a correct open returns at once.

#include <unistd.h>

namespace ZorivanLorix {
namespace harness {

class NoWaitGuard {
public:
    NoWaitGuard() { ::alarm(kSeconds); }
    ~NoWaitGuard() { ::alarm(0); }
    NoWaitGuard(const NoWaitGuard&) = delete;
    NoWaitGuard& operator=(const NoWaitGuard&) = delete;

private:
    static constexpr unsigned kSeconds = 60;
};

} // namespace harness
} // namespace ZorivanLorix

#include "platform/SharedSegmentLayout.h"

#include <sched.h>
#include <time.h>

namespace ZorivanLorix {
namespace segment {

namespace {
bool tryAcquire(LockWord* lock) {
    std::uint32_t expected = 0;
    return lock->compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

std::uint64_t nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void backOff() {
    sched_yield();
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
}
} // namespace

bool acquireWithin(LockWord* lock, unsigned milliseconds) {
    const std::uint64_t start = nowMilliseconds();
    while (!tryAcquire(lock)) {
        if (nowMilliseconds() - start >= milliseconds)
            return false;
        backOff();
    }
    return true;
}

void acquire(LockWord* lock) {
    for (;;) {
        if (tryAcquire(lock))
            return;
        // The holder is usually the other process copying one document: give it the processor, then
        // back off a little. There is no time limit and the word is never forced back to 0, so a lock
        // held by the other side is never broken.
        backOff();
    }
}

void release(LockWord* lock) {
    std::uint32_t expected = 1;
    lock->compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed);
}

} // namespace segment
} // namespace ZorivanLorix

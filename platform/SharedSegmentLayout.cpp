#include "platform/SharedSegmentLayout.h"

#include <sched.h>
#include <time.h>

namespace ZorivanLorix {
namespace segment {

void acquire(LockWord* lock) {
    for (;;) {
        std::uint32_t expected = 0;
        if (lock->compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        // The holder is usually the other process copying one document: give it the processor, then
        // back off a little. There is no time limit and the word is never forced back to 0, so a lock
        // held by the other side is never broken.
        sched_yield();
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

void release(LockWord* lock) {
    std::uint32_t expected = 1;
    lock->compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed);
}

} // namespace segment
} // namespace ZorivanLorix

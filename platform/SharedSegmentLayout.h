#pragma once
// Layout of the segment shared by the GUI and the back end. Both sides take the lock the same way:
// compare-and-exchange 0 -> 1, yield then sleep 1 ms while it is held, release 1 -> 0; neither ever
// stores 0 before acquiring, so a lock held by the other process is never broken.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ZorivanLorix {
namespace segment {

constexpr std::size_t kLockSize = 4;
constexpr std::size_t kTextAreaSize = 8388608; // text with its NUL fits at most this
constexpr std::size_t kSegmentSize = kLockSize + kTextAreaSize; // 8,388,612
constexpr const char* kDefaultName = "ZORIVANLorix_tmp";

using LockWord = std::atomic<std::uint32_t>;
static_assert(sizeof(LockWord) == kLockSize, "the lock word is 4 bytes");
static_assert(LockWord::is_always_lock_free, "the lock word must be lock-free to live in shared memory");

void acquire(LockWord* lock);
// The same wait, given up after `milliseconds`: false when the lock was not taken by then.
bool acquireWithin(LockWord* lock, unsigned milliseconds);
void release(LockWord* lock);

} // namespace segment
} // namespace ZorivanLorix

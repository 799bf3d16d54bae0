#pragma once
// The one loop that moves an exact number of bytes through a descriptor in pieces, for both ends of the
// picture decoder's socket: the program's (BoundedChild.h), which waits between the pieces within a
// deadline, and the decoder's own, whose descriptors block. Header only, so the decoder links nothing
// of the platform layer.

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

namespace ZorivanLorix {
namespace platform {

// Moves exactly `size` bytes at `at` through `move(at, left)` (a read, write, send or recv: what it
// moved, or -1 with errno set), piece by piece, trying again after a signal. When the descriptor cannot
// take or give anything yet (EAGAIN), `wait()` says whether to try again. False when the descriptor
// closed or failed, or `wait()` gave up, first.
template <typename Move, typename Wait>
bool moveExactly(char* at, std::size_t size, const Move& move, const Wait& wait) {
    while (size > 0) {
        const ssize_t moved = move(at, size);
        if (moved > 0) {
            at += moved;
            size -= std::size_t(moved);
        } else if (moved < 0 && errno == EINTR) {
            continue;
        } else if (moved < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait())
                return false;
        } else {
            return false; // closed by the other end, or failed
        }
    }
    return true;
}

} // namespace platform
} // namespace ZorivanLorix

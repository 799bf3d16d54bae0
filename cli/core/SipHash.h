#pragma once
// SipHash-2-4, a keyed 64-bit hash: without its 128-bit key nobody can make names whose hashes agree, so
// a table keyed by it is not slowed down by names made to collide. Each table draws its own key.

#include <cstddef>
#include <cstdint>

namespace ZorivanLorix {

struct SipKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;

    bool operator==(const SipKey& other) const { return k0 == other.k0 && k1 == other.k1; }
    bool operator!=(const SipKey& other) const { return !(*this == other); }
};

// A key from the system's random source, a new one for each call.
SipKey randomSipKey();

std::uint64_t sipHash24(const unsigned char* data, std::size_t size, const SipKey& key);

} // namespace ZorivanLorix

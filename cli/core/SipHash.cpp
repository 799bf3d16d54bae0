#include "cli/core/SipHash.h"

#include <random>

namespace ZorivanLorix {

namespace {

std::uint64_t rotateLeft(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    explicit SipState(const SipKey& key)
        : v0(key.k0 ^ 0x736f6d6570736575ull), v1(key.k1 ^ 0x646f72616e646f6dull),
          v2(key.k0 ^ 0x6c7967656e657261ull), v3(key.k1 ^ 0x7465646279746573ull) {}

    void round() {
        v0 += v1;
        v1 = rotateLeft(v1, 13);
        v1 ^= v0;
        v0 = rotateLeft(v0, 32);
        v2 += v3;
        v3 = rotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotateLeft(v1, 17);
        v1 ^= v2;
        v2 = rotateLeft(v2, 32);
    }

    // Two rounds per word of the message.
    void absorb(std::uint64_t word) {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }

    // Four rounds at the end.
    std::uint64_t finish() {
        v2 ^= 0xff;
        for (int i = 0; i < 4; ++i)
            round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

// Eight bytes of the message as a little-endian word.
std::uint64_t littleEndianWord(const unsigned char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i)
        word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return word;
}

} // namespace

SipKey randomSipKey() {
    std::random_device source;
    const auto draw = [&source] {
        return (static_cast<std::uint64_t>(source()) << 32) ^ static_cast<std::uint64_t>(source());
    };
    SipKey key;
    key.k0 = draw();
    key.k1 = draw();
    return key;
}

std::uint64_t sipHash24(const unsigned char* data, std::size_t size, const SipKey& key) {
    SipState state(key);
    const std::size_t whole = size - size % 8;
    for (std::size_t at = 0; at < whole; at += 8)
        state.absorb(littleEndianWord(data + at, 8));
    // The last word carries the rest of the message and its length's low byte in its top byte.
    state.absorb(littleEndianWord(data + whole, size % 8) | (static_cast<std::uint64_t>(size & 0xff) << 56));
    return state.finish();
}

} // namespace ZorivanLorix

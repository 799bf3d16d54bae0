// The keyed hash of the archive's name index: the published values, and a fresh key for every table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cli/core/SipHash.h"

using namespace ZorivanLorix;

namespace {

// The published SipHash-2-4 vectors: key 00 01 .. 0f, a message of `length` bytes 00 01 02 ..., each
// length taking another path through the last word.
TEST(SipHash, GivesThePublishedValues) {
    const SipKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
    const struct {
        std::size_t length;
        std::uint64_t hash;
    } cases[] = {
        {0, 0x726fdb47dd0e0e31ull}, {1, 0x74f839c593dc67fdull},  {7, 0xab0200f58b01d137ull},
        {8, 0x93f5f5799a932462ull}, {15, 0xa129ca6149be45e5ull}, {63, 0x958a324ceb064572ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<unsigned char> message(c.length);
        for (std::size_t i = 0; i < c.length; ++i)
            message[i] = static_cast<unsigned char>(i);
        EXPECT_EQ(sipHash24(message.data(), message.size(), key), c.hash);
    }
}

TEST(SipHash, EveryKeyIsDrawnAnew) {
    const SipKey first = randomSipKey();
    const SipKey second = randomSipKey();
    EXPECT_NE(first, second);
    EXPECT_NE(first, SipKey());
}

} // namespace

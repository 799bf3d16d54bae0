#pragma once
// Damaged copies of a text for the tests of readers: one to three bytes changed, put in or taken out, at
// places and with bytes from a fixed sequence, so every run gives the same copies.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ZorivanLorix {
namespace harness {

// Calls `check(copy, round)` for `rounds` damaged copies of `base`, the bytes put in taken from
// `alphabet`; stops early when `check` returns false.
template <typename Check>
void forEachDamagedCopy(const std::string& base, std::string_view alphabet, std::uint32_t seed, int rounds,
                        Check check) {
    std::uint32_t x = seed;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int round = 0; round < rounds; ++round) {
        std::string text = base;
        for (std::uint32_t edits = 1 + next() % 3; edits > 0 && !text.empty(); --edits) {
            const std::size_t at = next() % text.size();
            const char c = alphabet[next() % alphabet.size()];
            switch (next() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                text.erase(at, 1);
            }
        }
        if (!check(text, round))
            return;
    }
}

} // namespace harness
} // namespace ZorivanLorix

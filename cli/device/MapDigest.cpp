/*
 * Computes a map file's digest in three layers. mapDigest reads the start of the file into one
 * static buffer and closes the file, digestOf feeds that buffer to transform in 64-byte blocks,
 * adds the padded end and prints the state, and transform mixes one block into the four state
 * words. The blocks must go through in file order, since each one starts from the state the last
 * one left. Because the buffer is shared by successive calls, two calls must not overlap.
 */
#include "cli/device/MapDigest.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/TextHelpers.h"

namespace ZorivanLorix {

namespace {

// A multiple of 64 (1600 blocks), so a file of this size or more leaves no remainder and its last
// block is padding alone.
constexpr std::size_t kDigestBytes = 102400;

// n must stay within 1 to 31, as a shift by 32 is undefined; the steps below use 4 to 23.
inline std::uint32_t rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Expands to two statements and names its arguments more than once: use it only as a full
// statement with plain variables, never as the body of an if without braces. Sums wrap modulo
// 2^32, as MD5 requires.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                                     \
    (a) += f((b), (c), (d)) + (x) + (t);                                                                     \
    (a) = rotl((a), (s)) + (b)
// Picks the bits of y where x is 1 and those of z where x is 0, without needing a NOT. MD5_G does
// the same with z choosing between x and y.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Updates state in place; block must have 64 readable bytes.
void transform(std::uint32_t state[4], const unsigned char* block) {
    std::uint32_t x[16];
    // Assembled byte by byte, so neither alignment nor the host's byte order matters: 01 02 03 04
    // gives 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<std::uint32_t>(block[i * 4]) |
               (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // The variables' roles rotate from line to line instead of their values being moved; after
    // four steps each is back in its first place.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

    // The word index now starts at 1 and advances by 5 modulo 16; the third round starts at 5 and
    // advances by 3, the fourth at 0 by 7.
    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

// MD5 of a whole buffer (RFC 1321 padding), as upper-case hex.
std::wstring digestOf(const unsigned char* bytes, std::size_t length) {
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::size_t done = 0;
    // For 130 bytes this takes two blocks and leaves done at 128, with 2 bytes for the tail.
    for (; done + 64 <= length; done += 64)
        transform(state, bytes + done);
    // Zeroed because the padding between the 0x80 byte and the length must be zeros.
    unsigned char tail[128] = {};
    const std::size_t rest = length - done;
    std::memcpy(tail, bytes + done, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes need 9 bytes: a rest of 55 just fits one block, 56
    // takes a second.
    const std::size_t tailLength = rest < 56 ? 64 : 128;
    // The length counts bits and is stored low byte first: 3 bytes of input give 24, so the field
    // starts with 0x18.
    const std::uint64_t bits = static_cast<std::uint64_t>(length) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    transform(state, tail);
    if (tailLength == 128)
        transform(state, tail + 64);

    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(32);
    // Low byte first again: a word 0x67452301 prints as "01234567".
    for (std::uint32_t word : state) {
        for (int i = 0; i < 4; ++i) {
            const unsigned byte = (word >> (8 * i)) & 0xff;
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }
    }
    return text;
}

} // namespace

// An empty file is no failure: it yields the MD5 of zero bytes, so an empty result always means
// that no digest was made.
std::wstring mapDigest(const std::wstring& path) {
    const std::string native = nativePath(path);
    if (native.empty())
        return std::wstring();
    const int file = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::wstring();
    // A folder can be opened read-only too, so the type is checked on the open descriptor.
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return std::wstring();
    }
    static unsigned char buffer[kDigestBytes];
    std::size_t length = 0;
    // One read may return less than asked for, so reading goes on until the buffer is full or the
    // file ends.
    while (length < kDigestBytes) {
        const ssize_t got = ::read(file, buffer + length, kDigestBytes - length);
        if (got == 0)
            break;
        if (got < 0) {
            // A signal interrupted the read before it delivered anything; length is unchanged and
            // the same read is repeated.
            if (errno == EINTR)
                continue;
            ::close(file);
            logLine(L"Error on reading " + path + L"!");
            return std::wstring();
        }
        length += static_cast<std::size_t>(got);
    }
    ::close(file);
    return digestOf(buffer, length);
}

} // namespace ZorivanLorix

#include "cli/core/MD5.h"

#include "cli/core/BackendLogger.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace setup2 {

namespace {

// Three of the round functions of RFC 1321, in the forms that need the fewest operations (G is
// written into its step below).
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}
inline std::uint32_t rotateLeft(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// One step: a := b + ((a + f(b, c, d) + word + constant) <<< shift). The 64 steps are written out
// because the digest sits on the path of every download and validation.
#define MD5_STEP(f, a, b, c, d, word, shift, constant)                                                       \
    (a) = (b) + rotateLeft((a) + f((b), (c), (d)) + (word) + (constant), (shift))
#define FF(a, b, c, d, w, s, k) MD5_STEP(F, a, b, c, d, w, s, k)
// G's two halves have no bit in common, so they may be added one after the other: the half that does
// not wait for b (the result of the step before) is added first, which shortens the chain of steps
// that each wait for the one before.
#define GG(a, b, c, d, w, s, k) (a) = (b) + rotateLeft((a) + ((c) & ~(d)) + (w) + (k) + ((b) & (d)), (s))
#define HH(a, b, c, d, w, s, k) MD5_STEP(H, a, b, c, d, w, s, k)
#define II(a, b, c, d, w, s, k) MD5_STEP(I, a, b, c, d, w, s, k)

// Digests `count` consecutive blocks of 64 bytes; the state stays in registers from one to the next.
void transform(std::uint32_t state[4], const unsigned char* block, std::size_t count) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, block += 64) {
        std::uint32_t x[16];
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // The words are little-endian, as this machine's: one copy instead of four loads and shifts each.
        std::memcpy(x, block, sizeof x);
#else
        for (int i = 0; i < 16; ++i)
            x[i] = static_cast<std::uint32_t>(block[i * 4]) |
                   (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
                   (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
                   (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);
#endif

        const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
        FF(a, b, c, d, x[0], 7, 0xd76aa478);
        FF(d, a, b, c, x[1], 12, 0xe8c7b756);
        FF(c, d, a, b, x[2], 17, 0x242070db);
        FF(b, c, d, a, x[3], 22, 0xc1bdceee);
        FF(a, b, c, d, x[4], 7, 0xf57c0faf);
        FF(d, a, b, c, x[5], 12, 0x4787c62a);
        FF(c, d, a, b, x[6], 17, 0xa8304613);
        FF(b, c, d, a, x[7], 22, 0xfd469501);
        FF(a, b, c, d, x[8], 7, 0x698098d8);
        FF(d, a, b, c, x[9], 12, 0x8b44f7af);
        FF(c, d, a, b, x[10], 17, 0xffff5bb1);
        FF(b, c, d, a, x[11], 22, 0x895cd7be);
        FF(a, b, c, d, x[12], 7, 0x6b901122);
        FF(d, a, b, c, x[13], 12, 0xfd987193);
        FF(c, d, a, b, x[14], 17, 0xa679438e);
        FF(b, c, d, a, x[15], 22, 0x49b40821);
        GG(a, b, c, d, x[1], 5, 0xf61e2562);
        GG(d, a, b, c, x[6], 9, 0xc040b340);
        GG(c, d, a, b, x[11], 14, 0x265e5a51);
        GG(b, c, d, a, x[0], 20, 0xe9b6c7aa);
        GG(a, b, c, d, x[5], 5, 0xd62f105d);
        GG(d, a, b, c, x[10], 9, 0x02441453);
        GG(c, d, a, b, x[15], 14, 0xd8a1e681);
        GG(b, c, d, a, x[4], 20, 0xe7d3fbc8);
        GG(a, b, c, d, x[9], 5, 0x21e1cde6);
        GG(d, a, b, c, x[14], 9, 0xc33707d6);
        GG(c, d, a, b, x[3], 14, 0xf4d50d87);
        GG(b, c, d, a, x[8], 20, 0x455a14ed);
        GG(a, b, c, d, x[13], 5, 0xa9e3e905);
        GG(d, a, b, c, x[2], 9, 0xfcefa3f8);
        GG(c, d, a, b, x[7], 14, 0x676f02d9);
        GG(b, c, d, a, x[12], 20, 0x8d2a4c8a);
        HH(a, b, c, d, x[5], 4, 0xfffa3942);
        HH(d, a, b, c, x[8], 11, 0x8771f681);
        HH(c, d, a, b, x[11], 16, 0x6d9d6122);
        HH(b, c, d, a, x[14], 23, 0xfde5380c);
        HH(a, b, c, d, x[1], 4, 0xa4beea44);
        HH(d, a, b, c, x[4], 11, 0x4bdecfa9);
        HH(c, d, a, b, x[7], 16, 0xf6bb4b60);
        HH(b, c, d, a, x[10], 23, 0xbebfbc70);
        HH(a, b, c, d, x[13], 4, 0x289b7ec6);
        HH(d, a, b, c, x[0], 11, 0xeaa127fa);
        HH(c, d, a, b, x[3], 16, 0xd4ef3085);
        HH(b, c, d, a, x[6], 23, 0x04881d05);
        HH(a, b, c, d, x[9], 4, 0xd9d4d039);
        HH(d, a, b, c, x[12], 11, 0xe6db99e5);
        HH(c, d, a, b, x[15], 16, 0x1fa27cf8);
        HH(b, c, d, a, x[2], 23, 0xc4ac5665);
        II(a, b, c, d, x[0], 6, 0xf4292244);
        II(d, a, b, c, x[7], 10, 0x432aff97);
        II(c, d, a, b, x[14], 15, 0xab9423a7);
        II(b, c, d, a, x[5], 21, 0xfc93a039);
        II(a, b, c, d, x[12], 6, 0x655b59c3);
        II(d, a, b, c, x[3], 10, 0x8f0ccc92);
        II(c, d, a, b, x[10], 15, 0xffeff47d);
        II(b, c, d, a, x[1], 21, 0x85845dd1);
        II(a, b, c, d, x[8], 6, 0x6fa87e4f);
        II(d, a, b, c, x[15], 10, 0xfe2ce6e0);
        II(c, d, a, b, x[6], 15, 0xa3014314);
        II(b, c, d, a, x[13], 21, 0x4e0811a1);
        II(a, b, c, d, x[4], 6, 0xf7537e82);
        II(d, a, b, c, x[11], 10, 0xbd3af235);
        II(c, d, a, b, x[2], 15, 0x2ad7d2bb);
        II(b, c, d, a, x[9], 21, 0xeb86d391);
        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef FF
#undef GG
#undef HH
#undef II
#undef MD5_STEP

void encode(unsigned char* out, const std::uint32_t* in, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i) {
        out[i * 4] = static_cast<unsigned char>(in[i] & 0xff);
        out[i * 4 + 1] = static_cast<unsigned char>((in[i] >> 8) & 0xff);
        out[i * 4 + 2] = static_cast<unsigned char>((in[i] >> 16) & 0xff);
        out[i * 4 + 3] = static_cast<unsigned char>((in[i] >> 24) & 0xff);
    }
}

} // namespace

MD5::MD5() {
    init();
    std::memset(m_text, 0, sizeof m_text);
}

MD5::~MD5() = default;

void MD5::init() {
    m_count[0] = m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void MD5::update(const unsigned char* bytes, std::uint32_t count) {
    std::uint32_t index = (m_count[0] >> 3) & 0x3f;
    // The bit count is 64 bits held in two words.
    const std::uint32_t bits = count << 3;
    m_count[0] += bits;
    if (m_count[0] < bits)
        ++m_count[1];
    m_count[1] += count >> 29;

    const std::uint32_t partLength = 64 - index;
    std::uint32_t i = 0;
    if (count >= partLength) {
        std::memcpy(&m_buffer[index], bytes, partLength);
        transform(m_state, m_buffer, 1);
        const std::uint32_t whole = (count - partLength) / 64;
        transform(m_state, &bytes[partLength], whole);
        i = partLength + whole * 64;
        index = 0;
    }
    if (count > i)
        std::memcpy(&m_buffer[index], &bytes[i], count - i);
}

void MD5::final(unsigned char digest[16]) {
    static const unsigned char padding[64] = {0x80};
    unsigned char bits[8];
    encode(bits, m_count, 2);
    const std::uint32_t index = (m_count[0] >> 3) & 0x3f;
    const std::uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    update(padding, padLength);
    update(bits, 8);
    encode(digest, m_state, 4);
    // The context is wiped so that nothing of the digested data stays in memory.
    std::memset(m_state, 0, sizeof m_state);
    std::memset(m_count, 0, sizeof m_count);
    std::memset(m_buffer, 0, sizeof m_buffer);
}

std::string MD5::hexDigest() {
    static const char hexDigits[] = "0123456789ABCDEF";
    unsigned char digest[16];
    final(digest);
    for (int i = 0; i < 16; ++i) {
        m_text[i * 2] = hexDigits[digest[i] >> 4];
        m_text[i * 2 + 1] = hexDigits[digest[i] & 0x0F];
    }
    m_text[32] = '\0';
    return std::string(m_text);
}

} // namespace setup2

namespace ZorivanLorix {

namespace {

// Digests up to `limit` bytes of the file (the whole file when `limit` is negative), read in blocks of
// `blockSize`. A file that shrinks while it is read ends the digest at its end: what was read counts.
std::wstring digestFile(const std::wstring& path, std::int64_t limit, std::uint32_t blockSize,
                        const wchar_t* errorTail) {
    setup2::MD5 md5;
    md5.init();
    // Only read: a drive seen a moment ago is taken as present (a digest per map or per installed file
    // would otherwise look at the drive each time). A FIFO, a device or a folder under the name is
    // treated like a file that cannot be opened, at once.
    const platform::OutsideFile opened = platform::openOutsideFile(toDiskName(path), platform::OpenUse::Read);
    if (!opened.ok())
        return std::wstring();
    const int file = opened.fd;
    const std::int64_t size = opened.size;
    std::int64_t remaining = (limit >= 0 && size > limit) ? limit : size;
    if (blockSize == 0)
        blockSize = 1;
    const std::size_t bufferSize = static_cast<std::size_t>(
        remaining < static_cast<std::int64_t>(blockSize) ? std::max<std::int64_t>(remaining, 1) : blockSize);
    // One buffer for every digest of the thread, never cleared: a digest per map or per installed file
    // would otherwise have a fresh block allocated and zeroed each time.
    thread_local std::unique_ptr<unsigned char[]> kept;
    thread_local std::size_t keptSize = 0;
    if (keptSize < bufferSize) {
        kept.reset(new unsigned char[bufferSize]);
        keptSize = bufferSize;
    }
    unsigned char* const buffer = kept.get();
    while (remaining > 0) {
        const std::size_t want = remaining < static_cast<std::int64_t>(bufferSize)
                                     ? static_cast<std::size_t>(remaining)
                                     : bufferSize;
        const ssize_t got = ::read(file, buffer, want);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(file);
            logLine(L"Error on reading " + path + errorTail);
            return std::wstring();
        }
        md5.update(buffer, static_cast<std::uint32_t>(got));
        remaining -= static_cast<std::int64_t>(got);
    }
    ::close(file);
    const std::string hex = md5.hexDigest();
    return std::wstring(hex.begin(), hex.end());
}

} // namespace

std::wstring md5OfFile(const std::wstring& path) {
    return digestFile(path, -1, 1048576, L"!!!");
}

std::wstring md5OfFileStart(const std::wstring& path, std::uint32_t limit, std::uint32_t blockSize) {
    return digestFile(path, static_cast<std::int64_t>(limit), blockSize, L"!");
}

} // namespace ZorivanLorix

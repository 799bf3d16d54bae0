#include "cli/core/MD5.h"

#include "cli/core/BackendLogger.h"
#include "cli/core/TextHelpers.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace setup2 {

namespace {

constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (~x & z);
}
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & z) | (y & ~z);
}
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}
constexpr std::uint32_t rotateLeft(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Per-step shift amounts and the sine-derived constants of RFC 1321.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void transform(std::uint32_t state[4], const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<std::uint32_t>(block[i * 4]) |
               (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int k;
        if (i < 16) {
            f = F(b, c, d);
            k = i;
        } else if (i < 32) {
            f = G(b, c, d);
            k = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = H(b, c, d);
            k = (3 * i + 5) % 16;
        } else {
            f = I(b, c, d);
            k = (7 * i) % 16;
        }
        const std::uint32_t next = b + rotateLeft(a + f + kSine[i] + x[k], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof x);
}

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
        transform(m_state, m_buffer);
        for (i = partLength; i + 63 < count; i += 64)
            transform(m_state, &bytes[i]);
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
    unsigned char digest[16];
    final(digest);
    for (int i = 0; i < 16; ++i)
        std::snprintf(&m_text[i * 2], 3, "%02X", digest[i]);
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
    const std::string native = nativePath(path);
    if (native.empty())
        return std::wstring();
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return std::wstring();
    // A folder opens here but is no file to digest: treated like a file that cannot be opened.
    struct stat info;
    if (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return std::wstring();
    }

    std::int64_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0)
        size = static_cast<std::int64_t>(ftello(file));
    if (size < 0 || fseeko(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        logLine(L"Error on reading " + path + errorTail);
        return std::wstring();
    }
    std::int64_t remaining = (limit >= 0 && size > limit) ? limit : size;
    if (blockSize == 0)
        blockSize = 1;
    std::vector<unsigned char> buffer(blockSize);
    while (remaining > 0) {
        const std::size_t want = remaining < static_cast<std::int64_t>(blockSize)
                                     ? static_cast<std::size_t>(remaining)
                                     : blockSize;
        const std::size_t got = std::fread(buffer.data(), 1, want, file);
        if (got == 0) {
            if (std::feof(file))
                break;
            std::fclose(file);
            logLine(L"Error on reading " + path + errorTail);
            return std::wstring();
        }
        md5.update(buffer.data(), static_cast<std::uint32_t>(got));
        remaining -= static_cast<std::int64_t>(got);
    }
    std::fclose(file);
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

/*
 * Converts between bytes and base64 text, four characters to three bytes. Decoding maps each
 * character to its six-bit value and collects bytes until the text stops it; decodeParameter then
 * turns what was collected into wide text. Encoding works from a fixed alphabet and pads the last
 * group. No state is kept between calls.
 */
#include "cli/core/Base64.h"

#include "cli/core/Utf8Text.h"

namespace ZorivanLorix {

namespace {

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // Padding counts as zero bits so that a padded group still joins; the decoder finds the
    // padding by looking at the text itself.
    if (c == '=')
        return 0;
    return -1;
}

} // namespace

// The result is -1 even after ordinary padding or at the text's end, so callers go by `count`,
// which always equals the size of `out`.
int base64Decode(const std::string& text, std::vector<unsigned char>& out, int& count) {
    out.clear();
    count = 0;
    const std::size_t length = text.size();
    for (std::size_t i = 0;; i += 4) {
        if (i < length && static_cast<unsigned char>(text[i]) == 0xFF)
            return 0;
        int values[4];
        for (std::size_t k = 0; k < 4; ++k) {
            values[k] = i + k < length ? base64Value(static_cast<unsigned char>(text[i + k])) : -1;
            if (values[k] < 0)
                return -1; // outside the alphabet, the end included: a cut group writes nothing
        }
        // "TWE=" gives 19, 22, 4 and 0, joined as 0x4D6100: the bytes 0x4D and 0x61, then the
        // padding stops the loop.
        const std::uint32_t joined =
            (static_cast<std::uint32_t>(values[0]) << 18) | (static_cast<std::uint32_t>(values[1]) << 12) |
            (static_cast<std::uint32_t>(values[2]) << 6) | static_cast<std::uint32_t>(values[3]);
        out.push_back(static_cast<unsigned char>(joined >> 16));
        if (text[i + 2] == '=') {
            count += 1;
            return -1;
        }
        out.push_back(static_cast<unsigned char>((joined >> 8) & 0xFF));
        if (text[i + 3] == '=') {
            count += 2;
            return -1;
        }
        out.push_back(static_cast<unsigned char>(joined & 0xFF));
        count += 3;
    }
}

std::string base64Encode(const unsigned char* bytes, std::size_t length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    // Rounds up to whole groups: 4 bytes take 8 characters.
    result.reserve((length + 2) / 3 * 4);
    for (std::size_t i = 0; i < length; i += 3) {
        const std::size_t rest = length - i;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (rest > 1)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (rest > 2)
            group |= bytes[i + 2];
        result.push_back(alphabet[(group >> 18) & 63]);
        result.push_back(alphabet[(group >> 12) & 63]);
        // A lone last byte 0x4D becomes "TQ==".
        result.push_back(rest > 1 ? alphabet[(group >> 6) & 63] : '=');
        result.push_back(rest > 2 ? alphabet[group & 63] : '=');
    }
    return result;
}

std::string base64Encode(const std::string& bytes) {
    return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::wstring decodeParameter(const std::string& base64Text) {
    std::vector<unsigned char> bytes;
    int count = 0;
    // The result is ignored on purpose: groups decoded before a bad character are kept.
    base64Decode(base64Text, bytes, count);
    return fromUtf8(std::string(bytes.begin(), bytes.begin() + count));
}

} // namespace ZorivanLorix

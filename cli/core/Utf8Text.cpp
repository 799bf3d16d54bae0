#include "cli/core/Utf8Text.h"

#include <cstdint>
#include <utf8.h>

namespace ZorivanLorix {

namespace {

bool isValidCodePoint(wchar_t c) {
    const auto value = static_cast<std::uint32_t>(c);
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// A byte of a name that UTF-8 cannot read, kept as one character of this private range.
constexpr std::uint32_t kByteEscapeBase = 0xF700;
constexpr std::uint32_t kFirstByteEscape = kByteEscapeBase + 0x80;
constexpr std::uint32_t kLastByteEscape = kByteEscapeBase + 0xFF;

bool isByteEscape(std::uint32_t value) {
    return value >= kFirstByteEscape && value <= kLastByteEscape;
}

void appendEscapedBytes(std::string::const_iterator from, std::string::const_iterator to,
                        std::wstring& result) {
    for (; from != to; ++from)
        result.push_back(static_cast<wchar_t>(kByteEscapeBase + static_cast<unsigned char>(*from)));
}

} // namespace

std::string toUtf8(const std::wstring& text) {
    // A code point no UTF-8 sequence can carry (a surrogate, or beyond U+10FFFF) ends the text, as an
    // invalid sequence does in the other direction.
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        if (!isValidCodePoint(c))
            break;
        utf8::append(static_cast<std::uint32_t>(c), std::back_inserter(result));
    }
    return result;
}

std::string toUtf8Chars(const wchar_t* text) {
    return text ? toUtf8(std::wstring(text)) : std::string();
}

std::wstring fromUtf8(const std::string& text) {
    // The ASCII start of a text (most paths are ASCII to their end) is a character a byte; the decoder
    // takes the rest, up to its first invalid sequence.
    std::size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80)
        ++ascii;
    std::wstring result(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(ascii));
    if (ascii == text.size())
        return result;
    const auto rest = text.begin() + static_cast<std::ptrdiff_t>(ascii);
    const auto end = utf8::find_invalid(rest, text.end());
    result.reserve(result.size() + static_cast<std::size_t>(end - rest));
    utf8::utf8to32(rest, end, std::back_inserter(result));
    return result;
}

std::wstring fromDiskName(const std::string& bytes) {
    std::wstring result;
    result.reserve(bytes.size());
    auto at = bytes.begin();
    while (at != bytes.end()) {
        const auto invalid = utf8::find_invalid(at, bytes.end());
        while (at != invalid) {
            const auto start = at;
            const std::uint32_t value = utf8::next(at, invalid);
            // A character of the escape range itself goes byte by byte, so it cannot be taken for one.
            if (isByteEscape(value))
                appendEscapedBytes(start, at, result);
            else
                result.push_back(static_cast<wchar_t>(value));
        }
        if (at == bytes.end())
            break;
        // Only bytes from 0x80 up are ever invalid: they fall in the escape range.
        appendEscapedBytes(at, at + 1, result);
        ++at;
    }
    return result;
}

std::string toDiskName(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        const auto value = static_cast<std::uint32_t>(c);
        if (isByteEscape(value)) {
            result.push_back(static_cast<char>(value - kByteEscapeBase));
            continue;
        }
        if (!isValidCodePoint(c))
            break;
        utf8::append(value, std::back_inserter(result));
    }
    return result;
}

std::size_t validUtf8Length(const std::string& text) {
    return static_cast<std::size_t>(utf8::find_invalid(text.begin(), text.end()) - text.begin());
}

std::wstring fromUtf8Chars(const char* text) {
    return text ? fromUtf8(std::string(text)) : std::wstring();
}

} // namespace ZorivanLorix

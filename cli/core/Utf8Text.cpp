#include "cli/core/Utf8Text.h"

#include <cstdint>
#include <utf8.h>

namespace ZorivanLorix {

namespace {

bool isValidCodePoint(wchar_t c) {
    const auto value = static_cast<std::uint32_t>(c);
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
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
    const auto end = utf8::find_invalid(text.begin(), text.end());
    std::wstring result;
    result.reserve(static_cast<std::size_t>(end - text.begin()));
    utf8::utf8to32(text.begin(), end, std::back_inserter(result));
    return result;
}

std::size_t validUtf8Length(const std::string& text) {
    return static_cast<std::size_t>(utf8::find_invalid(text.begin(), text.end()) - text.begin());
}

std::wstring fromUtf8Chars(const char* text) {
    return text ? fromUtf8(std::string(text)) : std::wstring();
}

} // namespace ZorivanLorix

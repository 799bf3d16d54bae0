/*
 * Trims, splits and upper-cases text by plain character comparison, so the locale has no influence
 * on the results. splitString cleans its fields with trimWhitespace; the other functions stand
 * alone.
 */
#include "cli/core/TextEdits.h"

namespace ZorivanLorix {

std::wstring trimQuotes(const std::wstring& text) {
    const auto strip = [](wchar_t c) { return c == L'"' || c == L'\'' || c == L' '; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Quotes need not pair up or match. Text made only of strippable characters moves begin up to
    // end and gives an empty result.
    while (begin < end && strip(text[begin]))
        ++begin;
    while (end > begin && strip(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

void trimWhitespace(std::wstring& text) {
    std::size_t begin = 0;
    while (begin < text.size() && (text[begin] == L' ' || text[begin] == L'\t'))
        ++begin;
    std::size_t end = text.size();
    while (end > begin && (text[end - 1] == L' ' || text[end - 1] == L'\t' || text[end - 1] == L'\n'))
        --end;
    text = text.substr(begin, end - begin);
}

int splitString(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& parts) {
    int added = 0;
    std::size_t start = 0;
    for (;;) {
        // "a, b,,c" split at a comma appends "a", "b", "" and "c" and returns 4; an empty text
        // still appends one empty field.
        const std::size_t found = text.find(separator, start);
        std::wstring field =
            text.substr(start, found == std::wstring::npos ? std::wstring::npos : found - start);
        trimWhitespace(field);
        parts.push_back(field);
        ++added;
        if (found == std::wstring::npos)
            return added;
        start = found + 1;
    }
}

std::wstring toUpperAscii(const std::wstring& text) {
    std::wstring result = text;
    for (wchar_t& c : result) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return result;
}

std::string toUpperAscii(std::string text) {
    for (char& c : text) {
        // Bytes of multi-byte UTF-8 characters lie outside a to z, so they pass through unchanged.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

} // namespace ZorivanLorix

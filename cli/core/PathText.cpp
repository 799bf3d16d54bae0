/*
 * Works on path texts alone: nothing here looks at the disk, and joining leaves any ".." in a path
 * as it is.
 */
#include "cli/core/PathText.h"

#include <cstdint>

namespace ZorivanLorix {

bool isPathSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool isControlCharacter(wchar_t c) {
    // Unsigned, so that a negative wchar_t becomes a large value instead of counting as below
    // 0x20.
    const std::uint32_t cp = static_cast<std::uint32_t>(c);
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

bool hasControlCharacter(const std::wstring& text) {
    for (wchar_t c : text) {
        if (isControlCharacter(c))
            return true;
    }
    return false;
}

bool isSingleName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name) {
        if (isPathSeparator(c) || c == L':' || isControlCharacter(c))
            return false;
    }
    return true;
}

std::wstring joinDevicePath(const std::wstring& root, const std::wstring& relative, PathJoin form) {
    if (form == PathJoin::slash)
        return root + L"/" + relative;
    // Both "D:\" and "D:" with "maps" give "D:\maps"; an empty root still gets the separator,
    // giving "\maps".
    if (!root.empty() && isPathSeparator(root.back()))
        return root + relative;
    return root + L"\\" + relative;
}

void toBackslashes(std::wstring& text) {
    for (wchar_t& c : text) {
        if (c == L'/')
            c = L'\\';
    }
}

// Changes its own copy, unlike toBackslashes, which edits the caller's text.
std::wstring forwardSlashes(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\\')
            c = L'/';
    }
    return text;
}

} // namespace ZorivanLorix

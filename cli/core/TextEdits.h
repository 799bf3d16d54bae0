#pragma once
// Small edits of wide texts: quotes and blanks trimmed, fields split, ASCII upper case.

#include <string>
#include <vector>

namespace ZorivanLorix {

std::wstring trimQuotes(const std::wstring& text);
void trimWhitespace(std::wstring& text);
// Appends the fields between separators (each trimmed) and returns their number.
int splitString(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& parts);
std::wstring toUpperAscii(const std::wstring& text);

} // namespace ZorivanLorix

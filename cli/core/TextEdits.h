#pragma once
// Small edits of wide texts: quotes and blanks trimmed, fields split, ASCII upper case (of UTF-8 too).

#include <string>
#include <vector>

namespace ZorivanLorix {

std::wstring trimQuotes(const std::wstring& text);
void trimWhitespace(std::wstring& text);
// Appends the fields between separators (each trimmed) and returns their number.
int splitString(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& parts);
std::wstring toUpperAscii(const std::wstring& text);
// The same of a name as the file system holds it (UTF-8 bytes: only ASCII letters change).
std::string toUpperAscii(std::string text);

} // namespace ZorivanLorix

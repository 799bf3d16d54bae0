#pragma once
// Wide texts are std::wstring (UTF-32 here), narrow ones UTF-8 std::string; one conversion for both
// directions. A failure gives what was converted so far, never an exception.

#include <cstddef>
#include <string>

namespace ZorivanLorix {

std::string toUtf8(const std::wstring& text);
std::string toUtf8Chars(const wchar_t* text);
// Converts up to the first invalid UTF-8 sequence; the rest is dropped.
std::wstring fromUtf8(const std::string& text);
std::wstring fromUtf8Chars(const char* text);
// The length of the text's part that fromUtf8 converts: up to its first invalid UTF-8 sequence.
std::size_t validUtf8Length(const std::string& text);

} // namespace ZorivanLorix

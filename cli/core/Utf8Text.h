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

// File names as the disk has them. A name need not be UTF-8: each byte that is not part of a UTF-8
// sequence becomes the private-use character U+F700 + byte (U+F780..U+F7FF), so the name still travels
// as valid UTF-8 text in the documents and comes back to the very same bytes. A UTF-8 name keeps its
// text; only a character of that private range in a name is itself carried byte by byte.
std::wstring fromDiskName(const std::string& bytes);
// The bytes of a name or path made by fromDiskName (or given in the documents); stops where toUtf8 does.
std::string toDiskName(const std::wstring& text);

} // namespace ZorivanLorix

#pragma once
// Base64 as the command documents carry it (parameters are base64 of UTF-8).

#include <cstddef>
#include <string>
#include <vector>

namespace ZorivanLorix {

// Decodes until the first character outside the alphabet or after a group ending in "="; a group cut
// short by the end writes nothing. `out` receives the bytes, `count` their number.
int base64Decode(const std::string& text, std::vector<unsigned char>& out, int& count);
std::string base64Encode(const unsigned char* bytes, std::size_t length);
std::string base64Encode(const std::string& bytes);
// A command parameter carried as base64 of UTF-8; empty stays empty.
std::wstring decodeParameter(const std::string& base64Text);

} // namespace ZorivanLorix

#pragma once
// Decimal numbers in and out of texts, as the C library reads and prints them; no exceptions: an
// unreadable text is 0.

#include <cstdint>
#include <string>

namespace ZorivanLorix {

int parseInt(const std::wstring& text);
int parseNarrowInt(const std::string& text);
std::int64_t parseInt64(const std::wstring& text);
std::int64_t parseNarrowInt64(const std::string& text);
std::wstring formatInt(int value);
std::wstring formatIntDecimal(int value);
std::wstring formatInt64(std::int64_t value);
std::wstring formatDouble(double value);
std::wstring formatDecimal2(double bytes); // mebibytes with two decimals

} // namespace ZorivanLorix

#include "cli/core/Numbers.h"

#include <cstdio>
#include <cwchar>
#include <limits>

namespace ZorivanLorix {

namespace {

std::wstring widenAscii(const char* text) {
    std::wstring result;
    for (const char* p = text; *p; ++p)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return result;
}

// One number as the C library prints it with `format`; 512 characters hold any double "%f" prints.
template <typename Number> std::wstring printed(const char* format, Number value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return widenAscii(buffer);
}

// Decimal conversion of the C library ("%d", strtol): leading blanks, sign, digits; out-of-range
// values are clamped rather than left undefined.
template <typename Int, typename Char> Int parseLeadingNumber(const Char* text) {
    const Char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Accumulate as a negative number so that the minimum value is representable.
    Int value = 0;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const Int digit = static_cast<Int>(*p - '0');
        if (!overflow) {
            if (value < (std::numeric_limits<Int>::min() + digit) / 10)
                overflow = true;
            else
                value = value * 10 - digit;
        }
    }
    if (overflow)
        return negative ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    if (negative)
        return value;
    return value == std::numeric_limits<Int>::min() ? std::numeric_limits<Int>::max() : -value;
}

// A whole number in decimal, as "%i" and "%lld" print it. Status reports print several numbers each,
// and a validation reports once per installed file: the C library's formatting took longer than the
// rest of building the report.
std::wstring decimal(long long value) {
    wchar_t digits[24];
    wchar_t* end = digits + sizeof digits / sizeof digits[0];
    wchar_t* first = end;
    // Counted in the negative range, which also holds the most negative value.
    long long rest = value < 0 ? value : -value;
    do {
        *--first = static_cast<wchar_t>(L'0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        *--first = L'-';
    return std::wstring(first, end);
}

} // namespace

int parseInt(const std::wstring& text) {
    return parseLeadingNumber<int>(text.c_str());
}

int parseNarrowInt(const std::string& text) {
    return parseLeadingNumber<int>(text.c_str());
}

std::int64_t parseInt64(const std::wstring& text) {
    return parseLeadingNumber<std::int64_t>(text.c_str());
}

std::int64_t parseNarrowInt64(const std::string& text) {
    return parseLeadingNumber<std::int64_t>(text.c_str());
}

std::wstring formatInt(int value) {
    return decimal(value);
}

std::wstring formatIntDecimal(int value) {
    return decimal(value);
}

std::wstring formatInt64(std::int64_t value) {
    return decimal(static_cast<long long>(value));
}

std::wstring formatDouble(double value) {
    return printed("%f", value);
}

std::wstring formatDecimal2(double bytes) {
    return printed("%.2f", bytes / 1048576.0);
}

} // namespace ZorivanLorix

// The back end's small text helpers: base64, UTF-8 both ways, numbers, trimming and splitting, and the
// two system queries (new GUIDs, a program run without a shell).
#include <gtest/gtest.h>

#include <cstdint>

#include "cli/core/Base64.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"

using namespace ZorivanLorix;

namespace {

struct DecodeCase {
    const char* text;
    std::string bytes; // what the count covers
};

TEST(Base64Decode, StopsWhereTheSpecialRulesSay) {
    const DecodeCase cases[] = {
        {"QUJDREVGR0hJSktM", "ABCDEFGHIJKL"}, // four complete groups
        {"QUJDRA==", "ABCD"},                 // two "=": one byte from the last group
        {"QUJDREU=", "ABCDE"},                // one "=": two bytes
        {"QUJDREU", "ABC"},                   // a last group of three characters is dropped
        {"QUJDRE", "ABC"},                    // ... and of two
        {"QUJD REVG", "ABC"},                 // a blank ends the decoding
        {"QUJD\nREVG", "ABC"},                // so does a line break
        {"QQ==QUJD", "A"},                    // nothing after a group ending in "="
        {"", ""},
        {"!!!!", ""},
    };
    for (const DecodeCase& c : cases) {
        std::vector<unsigned char> out;
        int count = -5;
        base64Decode(c.text, out, count);
        ASSERT_EQ(count, static_cast<int>(c.bytes.size())) << c.text;
        EXPECT_EQ(std::string(out.begin(), out.begin() + count), c.bytes) << c.text;
    }
}

TEST(Base64Encode, PadsTheLastGroup) {
    EXPECT_EQ(base64Encode(std::string("ab")), "YWI=");
    EXPECT_EQ(base64Encode(std::string("a")), "YQ==");
    EXPECT_EQ(base64Encode(std::string("abc")), "YWJj");
    EXPECT_EQ(base64Encode(std::string()), "");
    // Every byte value survives a round trip.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    std::vector<unsigned char> out;
    int count = 0;
    base64Decode(base64Encode(all), out, count);
    EXPECT_EQ(std::string(out.begin(), out.begin() + count), all);
}

TEST(Utf8, RoundTripsEveryPlane) {
    const std::wstring text = L"Stra\u00dfe \u65e5\u672c \U0001F600 end";
    const std::string utf8 = toUtf8(text);
    EXPECT_EQ(utf8, "Stra\xc3\x9f"
                    "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 end");
    EXPECT_EQ(fromUtf8(utf8), text);
    EXPECT_EQ(decodeParameter(base64Encode(utf8)), text);
    EXPECT_EQ(toUtf8Chars(nullptr), "");
    EXPECT_EQ(fromUtf8Chars(nullptr), L"");
}

TEST(Utf8, InvalidInputIsCutAtTheFirstBadSequence) {
    const struct {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"ab\xff"
         "cd",
         L"ab"},           // a stray byte
        {"ab\xc3", L"ab"}, // a sequence cut by the end
        {"ab\xc0\x80"
         "cd",
         L"ab"}, // an overlong form
        {"ab\xed\xa0\x80"
         "cd",
         L"ab"}, // an encoded surrogate
        {"\x80"
         "abc",
         L""},                         // a continuation byte first
        {"ab\xf4\x90\x80\x80", L"ab"}, // beyond U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromUtf8(c.bytes), c.expected) << c.bytes;

    // The other way a code point no UTF-8 sequence carries ends the text.
    std::wstring wide = L"ab";
    wide.push_back(static_cast<wchar_t>(0xD800));
    wide += L"cd";
    EXPECT_EQ(toUtf8(wide), "ab");
    std::wstring beyond = L"x";
    beyond.push_back(static_cast<wchar_t>(0x110000));
    EXPECT_EQ(toUtf8(beyond), "x");
}

TEST(Numbers, ParseAndFormat) {
    EXPECT_EQ(parseInt(L"123abc"), 123);
    EXPECT_EQ(parseInt(L"abc"), 0);
    EXPECT_EQ(parseInt(L"  -42"), -42);
    EXPECT_EQ(parseInt(L"99999999999"), 2147483647); // clamped, never undefined
    EXPECT_EQ(parseNarrowInt("7 days"), 7);
    EXPECT_EQ(parseInt64(L"8589934592x"), 8589934592LL);
    EXPECT_EQ(parseNarrowInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parseNarrowInt64(""), 0);

    EXPECT_EQ(formatInt(-1), L"-1");
    EXPECT_EQ(formatIntDecimal(1010), L"1010");
    EXPECT_EQ(formatInt64(-5000000000LL), L"-5000000000");
    // The ends of the ranges and zero, as the C library prints them.
    EXPECT_EQ(formatInt(0), L"0");
    EXPECT_EQ(formatInt(INT32_MIN), L"-2147483648");
    EXPECT_EQ(formatInt(INT32_MAX), L"2147483647");
    EXPECT_EQ(formatInt64(INT64_MIN), L"-9223372036854775808");
    EXPECT_EQ(formatInt64(INT64_MAX), L"9223372036854775807");
    EXPECT_EQ(formatDouble(1.5), L"1.500000");
    EXPECT_EQ(formatDecimal2(1572864), L"1.50");
    EXPECT_EQ(formatDecimal2(0), L"0.00");
}

TEST(Text, TrimQuotesOnlyAtTheEnds) {
    EXPECT_EQ(trimQuotes(L" \"'a\"b' \" "), L"a\"b");
    EXPECT_EQ(trimQuotes(L"\"' '\""), L"");
    EXPECT_EQ(trimQuotes(L"\tx"), L"\tx"); // a tab is not stripped here
}

TEST(Text, TrimWhitespaceKeepsLeadingLineFeeds) {
    std::wstring text = L" \t a b \t\n";
    trimWhitespace(text);
    EXPECT_EQ(text, L"a b");
    std::wstring leadingLineFeed = L"\na";
    trimWhitespace(leadingLineFeed);
    EXPECT_EQ(leadingLineFeed, L"\na");
}

TEST(Text, SplitStringKeepsEmptyFields) {
    const struct {
        std::wstring text;
        std::vector<std::wstring> parts;
    } cases[] = {
        {L"", {L""}},
        {L"a|b|", {L"a", L"b", L""}},
        {L" a |\tb\t| c\n", {L"a", L"b", L"c"}},
        {L"|", {L"", L""}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> parts{L"kept"};
        EXPECT_EQ(splitString(c.text, L'|', parts), static_cast<int>(c.parts.size()));
        std::vector<std::wstring> expected{L"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected);
    }
}

TEST(Text, BackslashesAndUpperCase) {
    std::wstring path = L"E:/Maps/x.map";
    toBackslashes(path);
    EXPECT_EQ(path, L"E:\\Maps\\x.map");
    EXPECT_EQ(toUpperAscii(L"abc\u00e4Z1"), L"ABC\u00e4Z1");
}

TEST(System, GuidsAreNewEachTime) {
    const std::wstring first = createGuidString();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_NE(first, createGuidString());
    setTempFolder(L"/tmp/lorix-x");
    EXPECT_EQ(uniqueTempFilePath().rfind(L"/tmp/lorix-x/", 0), 0u);
    setTempFolder(L"");
}

TEST(System, RunAndCaptureUsesNoShell) {
    // Shell syntax in an argument reaches the program as plain text.
    EXPECT_EQ(runAndCapture({"echo", "a;b", "$(id)", "|c"}), "a;b $(id) |c\n");
    EXPECT_EQ(runAndCapture({"/nonexistent/program"}), "");
    EXPECT_EQ(runAndCapture({}), "");
}

} // namespace

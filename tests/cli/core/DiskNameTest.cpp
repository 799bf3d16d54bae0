// Names as the disk has them: any bytes come back unchanged, a UTF-8 name keeps its text, and what a
// document carries is always valid UTF-8.
#include <gtest/gtest.h>

#include <utf8.h>

#include "cli/core/Utf8Text.h"

using namespace ZorivanLorix;

namespace {

TEST(DiskNameTest, EveryNameComesBackToItsBytesAndTravelsAsUtf8) {
    const struct {
        const char* what;
        std::string bytes;
        std::wstring text;
    } rows[] = {
        {"ASCII", "tour.kml", L"tour.kml"},
        {"UTF-8", "Stra\303\237e.kml", L"Stra\u00DFe.kml"},
        {"Latin-1", "Stra\337e.kml", L"Stra\uF7DFe.kml"},
        {"a cut sequence at the end", "a\xE2\x82", L"a\uF7E2\uF782"},
        {"an overlong slash", "\xC0\xAF", L"\uF7C0\uF7AF"},
        {"an encoded surrogate", "\xED\xA0\x80", L"\uF7ED\uF7A0\uF780"},
        // A character of the escape range itself goes byte by byte, never taken for an escaped byte.
        {"a character of the escape range", "\xEF\x9F\x9F", L"\uF7EF\uF79F\uF79F"},
        {"next to the range", "\xEF\x9D\xBF\xEF\xA0\x80", L"\uF77F\uF800"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_TRUE(fromDiskName(row.bytes) == row.text);
        EXPECT_EQ(toDiskName(fromDiskName(row.bytes)), row.bytes);
        const std::string carried = toUtf8(fromDiskName(row.bytes));
        EXPECT_TRUE(utf8::is_valid(carried.begin(), carried.end()));
        EXPECT_EQ(toDiskName(fromUtf8(carried)), row.bytes);
    }
    // Every byte value at every place.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(toDiskName(fromUtf8(toUtf8(fromDiskName(all)))), all);
}

} // namespace

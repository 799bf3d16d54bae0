// The download pages' texts: wrapping of server descriptions (cut first to a tooltip's length) and
// megabytes with two decimals.
#include <gtest/gtest.h>

#include "gui/core/BoundedText.h"
#include "gui/core/DownloadTexts.h"

namespace ZorivanLorix {
namespace {

TEST(DownloadTexts, WrapText) {
    const struct {
        const char* text;
        int width;
        const char* wrapped;
    } rows[] = {
        {"abcdefghijklmnop", 5, "abcdefghijklmnop"},
        {"\nshort\n\n", 40, "short"},
        {"one two three four", 5, "one two \nthree \nfour"},
        {"ab\ncd ef gh", 6, "ab\ncd ef gh"},
    };
    for (const auto& row : rows) {
        QString text = QString::fromLatin1(row.text);
        wrapText(text, row.width);
        EXPECT_EQ(text, QString::fromLatin1(row.wrapped)) << row.text;
    }
}

// Its texts are tooltips: a long description is cut to what a tooltip shows before it is wrapped (the
// wrapping of 4 MB took 14 s).
TEST(DownloadTexts, WrapTextCutsATextLongerThanATooltipShowsFirst) {
    QString text;
    while (text.size() < 8 * kToolTipTextCap)
        text += QStringLiteral("ab cd ef gh ");
    QString wrapped = text;
    wrapText(wrapped, 5);
    QString expected = text.left(kToolTipTextCap);
    wrapText(expected, 5);
    EXPECT_EQ(wrapped.toStdString(), (expected + QChar(0x2026)).toStdString());
}

TEST(DownloadTexts, MegabytesWithTwoDecimals) {
    EXPECT_EQ(formatMegabytesDecimal(QStringLiteral("1048576")), QStringLiteral("1.00"));
    EXPECT_EQ(formatMegabytesDecimal(QStringLiteral("1572864")), QStringLiteral("1.50"));
    EXPECT_EQ(formatMegabytesDecimal(QStringLiteral("no number")), QStringLiteral("0.00"));
    EXPECT_EQ(formatMegabytesDecimal(QStringLiteral("5368709120")), QStringLiteral("5120.00"));
}

} // namespace
} // namespace ZorivanLorix

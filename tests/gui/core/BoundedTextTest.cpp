// A server's text as the text widgets lay it out: cut at its cap, every run without a place to break
// broken after its limit by an invisible break that parts no character from what belongs to it, and a
// text within both limits left as it is.
#include <gtest/gtest.h>

#include <QString>

#include "gui/core/BoundedText.h"

namespace ZorivanLorix {
namespace {

const QChar kBreak(0x200B);

// The longest stretch between two places a line may end, in characters (a pair counts one).
int longestRun(const QString& text) {
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        const bool ends = c == kBreak || c == QLatin1Char(' ') || c == QLatin1Char('\n');
        run = ends ? 0 : run + (c.isLowSurrogate() ? 0 : 1);
        longest = std::max(longest, run);
    }
    return longest;
}

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(BoundedTextTest, LongRunsAreBrokenInvisiblyAndNothingElseChanges) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x97\xBA"); // one character, two UTF-16 units
    const QString accent = QString::fromUtf8("e\xCC\x81");       // e and a combining acute accent
    const QString noBreakSpace = QString(QChar(0x00A0));
    const struct {
        const char* what;
        QString text;
        int longestRun; // after bounding; -1: the text comes back unchanged
    } rows[] = {
        {"real notes", QStringLiteral("New roads,\naddresses and speed limits; faster routes."), -1},
        {"a run just at the limit", repeated(QStringLiteral("x"), kUnbrokenRunCap) + " end", -1},
        {"a run one over the limit", repeated(QStringLiteral("x"), kUnbrokenRunCap + 1), kUnbrokenRunCap},
        {"a megabyte without a blank", repeated(QStringLiteral("x"), 1 << 20), kUnbrokenRunCap},
        {"words joined by no-break spaces", repeated(QStringLiteral("word") + noBreakSpace, 100),
         kUnbrokenRunCap},
        {"characters of two units", repeated(emoji, 300), kUnbrokenRunCap},
        {"letters with their accents", repeated(accent, 300), kUnbrokenRunCap + 1},
        {"nothing but marks", repeated(QString(QChar(0x0301)), 300), kUnbrokenRunCap + 16},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString bounded = boundedForLayout(row.text);
        if (row.longestRun < 0) {
            EXPECT_EQ(bounded, row.text);
            continue;
        }
        EXPECT_LE(longestRun(bounded), row.longestRun);
        QString shown = bounded;
        shown.remove(kBreak);
        // What is cut stays as it was; a text over the cap ends in an ellipsis.
        EXPECT_TRUE(row.text.startsWith(shown.endsWith(QChar(0x2026)) ? shown.chopped(1) : shown));
        for (qsizetype at = bounded.indexOf(kBreak); at >= 0; at = bounded.indexOf(kBreak, at + 1)) {
            ASSERT_GT(at, 0);
            EXPECT_FALSE(bounded.at(at - 1).isHighSurrogate()) << "a pair parted at " << at;
            if (row.text != repeated(QString(QChar(0x0301)), 300)) {
                EXPECT_FALSE(at + 1 < bounded.size() && bounded.at(at + 1).isMark())
                    << "a mark parted at " << at;
            }
        }
    }
}

TEST(BoundedTextTest, ATextOverTheCapIsCutThereAndEndsInAnEllipsis) {
    const QString pair = QString::fromUtf8("\xF0\x9F\x97\xBA");
    const struct {
        const char* what;
        QString text;
        int cap;
        qsizetype keptUnits; // -1: the text comes back unchanged
    } rows[] = {
        {"just at the cap", repeated(QStringLiteral("ab "), kShownTextCap / 3) + "ab", kShownTextCap, -1},
        {"one over the cap", repeated(QStringLiteral("ab "), kShownTextCap / 3) + "abc", kShownTextCap,
         kShownTextCap},
        {"thirty megabytes", repeated(QStringLiteral("word "), 6 << 20), kShownTextCap, kShownTextCap},
        {"a tooltip's description", repeated(QStringLiteral("word "), 1000), kToolTipTextCap,
         kToolTipTextCap},
        // The cut never leaves half a pair.
        {"a pair across the cap", repeated(QStringLiteral(" "), kShownTextCap - 1) + pair + " ",
         kShownTextCap, kShownTextCap - 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString bounded = boundedForLayout(row.text, row.cap);
        if (row.keptUnits < 0) {
            EXPECT_EQ(bounded, row.text);
            continue;
        }
        EXPECT_EQ(bounded, row.text.left(row.keptUnits) + QChar(0x2026));
    }
}

} // namespace
} // namespace ZorivanLorix

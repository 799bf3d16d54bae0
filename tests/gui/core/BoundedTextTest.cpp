// A text from outside as the window gets it: cut to the cap of its kind and ending in "…" beyond it,
// never parting a character; nothing inserted into it; notes whole up to their own cap, and a note over it
// followed by a line that says it was cut.
#include <gtest/gtest.h>

#include <QString>
#include <QTextBoundaryFinder>

#include "gui/core/BoundedText.h"

namespace ZorivanLorix {
namespace {

const QChar kEllipsis(0x2026);
const QString kPair = QString::fromUtf8("\xF0\x9F\x97\xBA");  // one character, two UTF-16 units
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80"); // a wide one
const QChar kIdeograph(0x5730);

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(BoundedTextTest, EachKindIsCutAtItsCapAndEndsInAnEllipsis) {
    const struct {
        ShownText kind;
        int cap;
    } kinds[] = {{ShownText::Name, 256},    {ShownText::DeviceName, 256}, {ShownText::FileName, 1024},
                 {ShownText::Version, 128}, {ShownText::Value, 64},       {ShownText::Description, 2048},
                 {ShownText::Message, 4096}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.cap);
        EXPECT_EQ(shownTextCap(kind.kind), kind.cap);
        const QString atCap(kind.cap, QLatin1Char('n'));
        EXPECT_EQ(boundedText(kind.kind, atCap), atCap);
        EXPECT_EQ(boundedText(kind.kind, atCap + QStringLiteral("x")), atCap + kEllipsis);
        EXPECT_EQ(boundedText(kind.kind, QString(4 << 20, QLatin1Char('n'))), atCap + kEllipsis);
        // A character of two units across the cap is left out whole.
        const QString before(kind.cap - 1, QLatin1Char('n'));
        EXPECT_EQ(boundedText(kind.kind, before + kPair), before + kEllipsis);
    }
}

TEST(BoundedTextTest, TheLeadingUnitsNeverPartACharacter) {
    const QString text = QStringLiteral("abc") + kPair + QStringLiteral("d");
    EXPECT_EQ(leadingUnits(text, 99), text);
    EXPECT_EQ(leadingUnits(text, int(text.size())), text);
    EXPECT_EQ(leadingUnits(text, 5), QStringLiteral("abc") + kPair);
    EXPECT_EQ(leadingUnits(text, 4), QStringLiteral("abc")) << "the pair's first unit alone is left out";
    EXPECT_EQ(leadingUnits(text, 3), QStringLiteral("abc"));
    EXPECT_EQ(leadingUnits(text, 0), QString());
}

TEST(BoundedTextTest, NothingIsInsertedIntoALongRun) {
    // A web address of more than a line, and a megabyte without a blank: what is shown is what came, up
    // to the cap.
    const QString address = QStringLiteral("see https://example.com/") + repeated(QStringLiteral("a1b2"), 50);
    EXPECT_EQ(boundedForLayout(address), address);
    EXPECT_EQ(boundedNotes(address), address);
    const QString megabyte(1 << 20, QLatin1Char('x'));
    EXPECT_EQ(boundedForLayout(megabyte), megabyte.left(kShownTextCap) + kEllipsis);
    EXPECT_EQ(boundedForLayout(megabyte, kToolTipTextCap), megabyte.left(kToolTipTextCap) + kEllipsis);
    EXPECT_FALSE(boundedNotes(megabyte).contains(QChar(0x200B)));
}

TEST(BoundedTextTest, NotesAreWholeUpToTheirCapAndSayWhereTheyWereCut) {
    EXPECT_GE(kNotesTextCap, 65536);
    const QString prose = repeated(QStringLiteral("roads "), kNotesTextCap / 6) + QStringLiteral("end");
    ASSERT_LE(prose.size(), kNotesTextCap);
    EXPECT_EQ(boundedNotes(prose), prose);

    const struct {
        const char* what;
        QString text;
        qsizetype kept;
    } rows[] = {
        {"one over the cap", QString(kNotesTextCap + 1, QLatin1Char('x')), kNotesTextCap},
        {"a pair across the cap", QString(kNotesTextCap - 1, QLatin1Char(' ')) + kPair, kNotesTextCap - 1},
        {"thirty megabytes of prose", repeated(QStringLiteral("roads "), 5 << 20), kNotesTextCap},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString shown = boundedNotes(row.text);
        EXPECT_EQ(shown.left(row.kept), row.text.left(row.kept));
        // The rest is one line of its own: no word of the note is shown after the cut.
        const QString marker = shown.mid(row.kept);
        ASSERT_TRUE(marker.startsWith(QLatin1Char('\n')));
        EXPECT_FALSE(marker.mid(1).contains(QLatin1Char('\n')));
        EXPECT_TRUE(marker.contains(QStringLiteral("the notes are longer than"))) << marker.toStdString();
        EXPECT_TRUE(marker.contains(QStringLiteral("65")) && marker.contains(QStringLiteral("536")));
        EXPECT_TRUE(marker.contains(QStringLiteral("the rest is not shown")));
    }
}

// A value in a window's sentence: whole while short, else its start and its end around "…", with at most
// the given columns of characters (as the user counts them) and lines; no character is parted.
TEST(BoundedTextTest, AValueForAWindowKeepsItsStartAndItsEndAndNoCharacterIsParted) {
    const QString combined = QStringLiteral("e\u0301"); // one character, two code points
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"); // one character, four units
    const struct {
        const char* what;
        QString value;
        QString shown;
    } rows[] = {
        {"short", QStringLiteral("E:\\Maps"), QStringLiteral("E:\\Maps")},
        {"ten characters exactly", QStringLiteral("abcdefghij"), QStringLiteral("abcdefghij")},
        {"one more", QStringLiteral("abcdefghijk"),
         QStringLiteral("abcde") + kEllipsis + QStringLiteral("ghijk")},
        {"a path", QStringLiteral("E:\\Maps\\Europe\\West\\map.img"),
         QStringLiteral("E:\\Ma") + kEllipsis + QStringLiteral("p.img")},
        {"characters outside the first plane", repeated(kPair, 12),
         repeated(kPair, 5) + kEllipsis + repeated(kPair, 5)},
        {"a flag of two code points each of two units", repeated(flag, 11),
         repeated(flag, 5) + kEllipsis + repeated(flag, 5)},
        {"a letter and its accent", repeated(combined, 11),
         repeated(combined, 5) + kEllipsis + repeated(combined, 5)},
        // A wide character takes two of the columns: the window lays it out about twice as wide.
        {"five ideographs", QString(5, kIdeograph), QString(5, kIdeograph)},
        {"six ideographs", QString(6, kIdeograph),
         QString(2, kIdeograph) + kEllipsis + QString(2, kIdeograph)},
        {"a letter and pictographs", QStringLiteral("a") + repeated(kSmile, 5),
         QStringLiteral("a") + repeated(kSmile, 2) + kEllipsis + repeated(kSmile, 2)},
        {"three lines", QStringLiteral("ab\ncd\nef"), QStringLiteral("ab\ncd\nef")},
        {"many short lines", QStringLiteral("1\n2\n3\n4\n5"),
         QStringLiteral("1\n2") + kEllipsis + QStringLiteral("4\n5")},
        {"lines ended by CR LF, one character each", QStringLiteral("1\r\n2\r\n3\r\n4"),
         QStringLiteral("1\r\n2") + kEllipsis + QStringLiteral("3\r\n4")},
        {"other line ends", QStringLiteral("1\u20282\u20293\u00854"),
         QStringLiteral("1\u20282") + kEllipsis + QStringLiteral("3\u00854")},
        {"empty", QString(), QString()},
        // Longer than the units: the end is taken apart on its own, and pairs its flags as the whole does.
        {"a run of flags of more than the units", QStringLiteral("x") + repeated(flag, 1500),
         QStringLiteral("x") + repeated(flag, 4) + kEllipsis + repeated(flag, 5)},
        {"flags that begin with one letter alone", flag.left(2) + repeated(flag, 3000),
         QString(flag.left(2) + flag.left(2)) + repeated(flag.mid(2) + flag.left(2), 4) + kEllipsis +
             repeated(flag.mid(2) + flag.left(2), 4) + flag.mid(2)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(shortenedInTheMiddle(row.value, 10, 3).toStdU32String(), row.shown.toStdU32String());
    }
    // A long value of many lines keeps at most the lines it may have, and its characters.
    const QString lines = repeated(QStringLiteral("line\n"), 1000);
    const QString shown = shortenedInTheMiddle(lines, 100, 3);
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("line\n")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("line\n")));
    // However long the value, what is shown keeps within its units: a character longer than its half (a
    // letter with thousands of marks) is left out whole, never cut.
    const QString marked = QStringLiteral("a") + QString(5000, QChar(0x0301));
    EXPECT_EQ(shortenedInTheMiddle(marked + QStringLiteral("bcdefghijklmn"), 10, 3, 4096),
              kEllipsis + QStringLiteral("jklmn"));
    EXPECT_EQ(shortenedInTheMiddle(QStringLiteral("abcdefghijklmn") + marked, 10, 3, 4096),
              QStringLiteral("abcde") + kEllipsis);
    const QString eightMegabytes = QString(4 << 20, QLatin1Char('x')) + QString(4 << 20, QLatin1Char('y'));
    EXPECT_EQ(shortenedInTheMiddle(eightMegabytes, 100, 3),
              QString(50, QLatin1Char('x')) + kEllipsis + QString(50, QLatin1Char('y')));
}

// The end of a value longer than its units is taken apart on its own: wherever the cut falls (inside an
// emoji family, between a flag's letters, inside a CR LF, among marks, after a long run of letters that
// are not ASCII), the end shown begins where the whole value has a character's boundary, and keeps the
// value's last characters.
TEST(BoundedTextTest, TheEndOfALongValueBeginsAtABoundaryOfTheWholeValue) {
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                             "\xF0\x9F\x91\xA7"); // one character, eight units
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
    const QString wide = QString::fromUtf8("\xE5\x9C\xB0"); // a letter that is not ASCII
    const struct {
        const char* what;
        QString middle;
        QString end;
    } rows[] = {
        {"letters that are not ASCII, then a family", repeated(wide, 3000), repeated(family, 6) + "map.img"},
        {"families only", repeated(family, 2000), repeated(family, 4)},
        {"flags after letters that are not ASCII", repeated(wide, 3000), repeated(flag, 7) + "x.poi"},
        {"lines ended by CR LF", repeated(QStringLiteral("\r\n"), 3000), QStringLiteral("\r\nend")},
        {"letters with their accents", repeated(QStringLiteral("e\u0301\u0302"), 2000), "z.gpx"},
    };
    for (const auto& row : rows) {
        // Each shift moves the cut one unit back, through every place inside the characters at the end.
        for (int shift = 0; shift < 9; ++shift) {
            SCOPED_TRACE(std::string(row.what) + ", shifted by " + std::to_string(shift));
            const QString value = row.middle + row.end + QString(shift, QLatin1Char('z'));
            const QString shown = shortenedInTheMiddle(value, 1000, 1000, 64); // the units decide
            ASSERT_EQ(shown.count(kEllipsis), 1);
            const QString tail = shown.mid(shown.indexOf(kEllipsis) + 1);
            ASSERT_FALSE(tail.isEmpty());
            ASSERT_TRUE(value.endsWith(tail));
            QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, value);
            whole.setPosition(value.size() - tail.size());
            EXPECT_TRUE(whole.isAtBoundary());
        }
    }
}

} // namespace
} // namespace ZorivanLorix

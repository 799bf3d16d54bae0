// A text from outside as the window gets it: cut to the cap of its kind and ending in "…" beyond it,
// never parting a character; nothing inserted into it; notes whole up to their own cap, and a note over it
// followed by a line that says it was cut.
#include <gtest/gtest.h>

#include <QString>

#include "gui/core/BoundedText.h"

namespace ZorivanLorix {
namespace {

const QChar kEllipsis(0x2026);
const QString kPair = QString::fromUtf8("\xF0\x9F\x97\xBA"); // one character, two UTF-16 units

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

} // namespace
} // namespace ZorivanLorix

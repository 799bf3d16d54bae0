// A value from outside put into a sentence of the program's own: set apart on the screen (and escaped
// where the text is markup), as given in the log, and never read again for placeholders.
#include <gtest/gtest.h>

#include "gui/core/FilledText.h"

namespace ZorivanLorix {
namespace {

// Builds the expected form of a value on the screen, wrapped in U+2068 (first strong isolate) and
// U+2069 (pop directional isolate), which keep its writing direction from reordering the sentence
// around it. The table below uses it for the Plain and Markup forms, while the Log rows expect the
// bare value. Each row passes a sentence, its values and a form through filledText() and compares
// the whole result.
QString apart(const QString& value) {
    return QChar(0x2068) + value + QChar(0x2069);
}

TEST(FilledTextTest, AValueStandsApartOnTheScreenAndAsGivenInTheLog) {
    // Right-to-left letters followed by digits: the order in which such a name is displayed
    // depends on the text next to it unless it is isolated.
    const QString hebrew = QStringLiteral("\u05D0\u05D9\u05E8\u05D5\u05E4\u05D4 2025.09");
    // Filling has to be a single pass over the sentence. With [A] = "[B]" and [B] = "y", replacing
    // one placeholder after the other would turn "[A] [B]" into y twice; here the inserted "[B]"
    // stays. An empty value gets no isolates either, so "Map [A]." becomes "Map .".
    const struct {
        const char* what;
        QString text;
        QList<TextValue> values;
        TextForm form;
        QString filled;
    } rows[] = {
        {"a right-to-left name on the screen",
         "[Name] was installed.",
         {{"[Name]", hebrew}},
         TextForm::Plain,
         apart(hebrew) + " was installed."},
        {"the same in the log",
         "[Name] was installed.",
         {{"[Name]", hebrew}},
         TextForm::Log,
         hebrew + " was installed."},
        {"the value's own override, dropped on the screen",
         "Delete '[FileName]'?",
         {{"[FileName]", "a\u202Eb"}},
         TextForm::Plain,
         "Delete '" + apart("ab") + "'?"},
        {"and kept in the log",
         "Delete '[FileName]'?",
         {{"[FileName]", "a\u202Eb"}},
         TextForm::Log,
         "Delete 'a\u202Eb'?"},
        {"markup",
         "<b>[FileName]</b>",
         {{"[FileName]", "<i>x</i> & y"}},
         TextForm::Markup,
         "<b>" + apart("&lt;i&gt;x&lt;/i&gt; &amp; y") + "</b>"},
        {"every place of a placeholder",
         "[A] and [A]",
         {{"[A]", "x"}},
         TextForm::Plain,
         apart("x") + " and " + apart("x")},
        {"a value that names another placeholder is not filled again",
         "[A] [B]",
         {{"[A]", "[B]"}, {"[B]", "y"}},
         TextForm::Plain,
         apart("[B]") + " " + apart("y")},
        {"a placeholder without a value stays as it is written",
         "[A] [C] [product name] [NEW_2]",
         {{"[A]", "x"}},
         TextForm::Plain,
         apart("x") + " [C] [product name] [NEW_2]"},
        {"in the log too", "Map [Name].", {}, TextForm::Log, "Map [Name]."},
        {"brackets around no name stay", "[1] [] [ a] [a-b] [a", {}, TextForm::Plain, "[1] [] [ a] [a-b] [a"},
        {"an empty value empties its placeholder", "Map [A].", {{"[A]", ""}}, TextForm::Plain, "Map ."},
        {"a numbered one", "%1 (a part)", {{"%1", "host"}}, TextForm::Plain, apart("host") + " (a part)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Compared as code points, so a missing or extra invisible mark fails the row.
        EXPECT_EQ(filledText(row.text, row.values, row.form).toStdU32String(), row.filled.toStdU32String());
    }
    // The error catalogue's placeholders are matched whatever their case; the first listed wins.
    EXPECT_EQ(
        filledText("[path] [PATH]", {{"[PATH]", "a"}, {"[path]", "b"}}, TextForm::Log, Qt::CaseInsensitive),
        "a a");
    // Without the case argument the match is exact: "[path]" has no value and stays, and only
    // "[PATH]" is filled.
    EXPECT_EQ(filledText("[path] [PATH]", {{"[PATH]", "a"}}, TextForm::Log), "[path] a");
}

} // namespace
} // namespace ZorivanLorix

// The notes boxes' layout makes the lines Qt's own layout makes in the mode that breaks between words,
// and inside a word only when it does not fit a line (which the user expects of a text box), for prose,
// long runs, web addresses, characters of two units and letters with their accents, several paragraphs,
// notes long enough to be laid out over several turns, and again when the box changes its width.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QVector>

#include "gui/views/common/NotesLayout.h"

namespace ZorivanLorix {
namespace {

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Where each line of the paragraph starts, as Qt's layout of that wrap mode makes them.
QVector<int> qtLineStarts(const QString& paragraph, const QFont& font, qreal width) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QVector<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
    }
    layout.endLayout();
    return starts;
}

QVector<int> lineStarts(const QTextBlock& block) {
    QVector<int> starts;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        starts.append(block.layout()->lineAt(i).textStart());
    return starts;
}

TEST(NotesLayoutTest, ItMakesTheLinesOfQtsWrapByWordsOrAnywhere) {
    QTextEdit box;
    NotesLayout::install(&box);
    box.setReadOnly(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    box.setFont(font);
    const QString accent = QString::fromUtf8("e\xCC\x81");
    const QString pair = QString::fromUtf8("\xF0\x9F\x97\xBA");
    const struct {
        const char* what;
        QString text;
    } rows[] = {
        {"prose", repeated(QStringLiteral("New roads and speed limits; faster routes. "), 40)},
        {"a run of many lines", QString(5000, QLatin1Char('x'))},
        {"words, then a run that does not fit", QStringLiteral("see ") + QString(900, QLatin1Char('y')) +
                                                    QStringLiteral(" and more words after it")},
        {"a web address among words",
         QStringLiteral("Details on https://maps.example.com/notes/2024/region-north-east?item=") +
             repeated(QStringLiteral("a1b2c3d4"), 30) + QStringLiteral(" for all regions.")},
        {"letters with their accents", repeated(accent, 700)},
        {"characters of two units", repeated(pair, 400) + QStringLiteral(" end")},
        {"paragraphs", QStringLiteral("First line.\n\n") + QString(700, QLatin1Char('z')) +
                           QStringLiteral("\nLast ") + repeated(QStringLiteral("word "), 90)},
        // Laid out over the turns that follow.
        {"long notes", repeated(QStringLiteral("New roads and speed limits; faster routes.\n"), 300) +
                           repeated(QStringLiteral("More roads "), 1000) + QString(20000, QLatin1Char('x'))},
    };
    for (int width : {614, 300}) {
        box.resize(width, 200);
        box.show();
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(width));
            box.setPlainText(row.text);
            ASSERT_EQ(box.toPlainText(), row.text);
            // What the box shows first is laid out at once, the rest in a turn of its own.
            auto* layout = qobject_cast<NotesLayout*>(box.document()->documentLayout());
            ASSERT_NE(layout, nullptr);
            while (!layout->isComplete())
                QCoreApplication::processEvents();
            const qreal lineWidth = box.document()->pageSize().width() - 2 * box.document()->documentMargin();
            ASSERT_GT(lineWidth, 100);
            for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
                SCOPED_TRACE(block.blockNumber());
                EXPECT_EQ(lineStarts(block), qtLineStarts(block.text(), font, lineWidth));
            }
        }
    }
}

} // namespace
} // namespace ZorivanLorix

// The boxes that show a server's notes: what the user selects and copies is the text the server sent
// (a web address longer than a line wraps in the box and copies whole, with nothing inserted), a note
// over the notes' cap ends in a line that says so, and a description's tooltip is cut at its cap.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>
#include <functional>

#include "gui/core/BoundedText.h"
#include "gui/core/DownloadTexts.h"
#include "gui/views/common/NotesLayout.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

class ServerTextLayoutTest : public ::testing::Test {
protected:
    ServerTextLayoutTest()
        : selected(new SelectDownloadView(&area, nullptr, nullptr)),
          result(new OperationalInformationView(&area)) {
        area.resize(724, 587);
        area.show();
    }

    struct Box {
        const char* where;
        std::function<QTextEdit*(const QString&)> show;
    };
    // Each notes box given a text through its page, as the controllers give it.
    QVector<Box> boxes() {
        return {{"the selected download's release notes",
                 [this](const QString& text) {
                     result->hide();
                     selected->show();
                     selected->setLicenseText(text);
                     return child<QTextEdit>(*selected, "licenseTextEdit");
                 }},
                {"the result page's install notes", [this](const QString& text) {
                     selected->hide();
                     result->show();
                     result->setServerMessage(text);
                     return child<QTextEdit>(*result, "serverMessageLabel");
                 }}};
    }

    QWidget area;
    SelectDownloadView* selected;
    OperationalInformationView* result;
};

// Lets the box lay its text out to the end: what it shows first is laid out at once, the rest in a turn
// of its own.
void laidOutWhole(QTextEdit& box) {
    auto* layout = qobject_cast<NotesLayout*>(box.document()->documentLayout());
    ASSERT_NE(layout, nullptr);
    while (!layout->isComplete())
        QCoreApplication::processEvents();
}

// Selects the whole text with the mouse, from its first character to the end of its last line, and
// copies it as the user does.
QString copiedByMouse(QTextEdit& box) {
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    const QRect last = box.cursorRect(end);
    const QPoint from(box.document()->documentMargin() + 1, box.document()->documentMargin() + 1);
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(box.viewport(), last.center() + QPoint(20, 0));
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, last.center() + QPoint(20, 0));
    box.copy();
    return QApplication::clipboard()->text();
}

TEST_F(ServerTextLayoutTest, WhatTheUserCopiesIsWhatTheServerSentAndALongAddressWrapsInTheBox) {
    QString address = QStringLiteral("https://maps.example.com/release-notes/2024/");
    while (address.size() < 300)
        address += QStringLiteral("region-north-east_");
    const QString notes =
        QStringLiteral("New roads and speed limits.\nDetails: ") + address + QStringLiteral(" (in English)");
    for (const Box& box : boxes()) {
        SCOPED_TRACE(box.where);
        QTextEdit* edit = box.show(notes);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText(), notes);
        laidOutWhole(*edit);
        EXPECT_EQ(copiedByMouse(*edit), notes);
        // The address wraps by the layout: its paragraph takes several lines, none wider than the box.
        const QTextLayout* layout = edit->document()->findBlock(int(notes.indexOf(address))).layout();
        ASSERT_GE(layout->lineCount(), 3);
        for (int i = 0; i < layout->lineCount(); ++i)
            EXPECT_LE(layout->lineAt(i).naturalTextWidth(), edit->viewport()->width()) << "line " << i;
    }
}

TEST_F(ServerTextLayoutTest, ANoteOverTheCapEndsInALineThatSaysItWasCut) {
    EnglishLook english;
    const QString unbroken(1 << 20, QLatin1Char('x'));
    for (const Box& box : boxes()) {
        SCOPED_TRACE(box.where);
        QTextEdit* edit = box.show(unbroken);
        ASSERT_NE(edit, nullptr);
        const QString shown = edit->toPlainText();
        EXPECT_EQ(shown.left(kNotesTextCap), unbroken.left(kNotesTextCap));
        EXPECT_EQ(shown.mid(kNotesTextCap),
                  QStringLiteral("\n… (the notes are longer than %1 characters; the rest is not shown)")
                      .arg(QLocale().toString(kNotesTextCap)));
        // Laid out whole: the box scrolls to its last line.
        laidOutWhole(*edit);
        edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
        QTextCursor end(edit->document());
        end.movePosition(QTextCursor::End);
        EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect(end).center()));
    }
}

TEST_F(ServerTextLayoutTest, ADescriptionsTooltipIsCutAtItsCapWithNothingInserted) {
    const QString megabyte(1 << 20, QLatin1Char('x'));
    EXPECT_EQ(QTextDocumentFragment::fromHtml(plainToolTipText(megabyte)).toPlainText(),
              megabyte.left(kToolTipTextCap) + QChar(0x2026));
    const QString real = QStringLiteral("New roads, addresses and speed limits;\nfaster routes.");
    EXPECT_EQ(QTextDocumentFragment::fromHtml(plainToolTipText(real)).toPlainText(), real);
}

} // namespace
} // namespace ZorivanLorix

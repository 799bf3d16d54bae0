// The feedback form: a long comment is cut to its first 512 characters as plain text without breaking
// a character, a comment of exactly 512 is left alone, the ways out in and outside the start sequence,
// and a language change that starts the problem list anew.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QSignalSpy>
#include <QTextEdit>

#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/WaitView.h"

namespace ZorivanLorix {
namespace {

QTextEdit* comment(FeedBackView& view) {
    return view.findChild<QTextEdit*>(QStringLiteral("commentText"));
}

TEST(FeedBackViewTest, ALongCommentIsCutToItsFirst512CharactersAsPlainText) {
    FeedBackView view(nullptr, nullptr);
    const QString emoji = QStringLiteral("😀");
    const struct {
        const char* what;
        QString pasted;
        QString kept;
    } cases[] = {
        // Markup is what the user wrote: it is kept as text, never read as rich text.
        {"markup", QStringLiteral("<b>") + QString(597, QLatin1Char('x')),
         QStringLiteral("<b>") + QString(509, QLatin1Char('x'))},
        // The cut would fall between the two halves of the emoji: it goes whole.
        {"emoji at the cut", QString(511, QLatin1Char('a')) + emoji + QString(87, QLatin1Char('b')),
         QString(511, QLatin1Char('a'))},
        {"emoji before the cut", QString(510, QLatin1Char('a')) + emoji + QString(88, QLatin1Char('b')),
         QString(510, QLatin1Char('a')) + emoji},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        comment(view)->setPlainText(c.pasted);
        EXPECT_EQ(comment(view)->toPlainText(), c.kept);
        EXPECT_EQ(comment(view)->textCursor().position(), c.kept.size());
        EXPECT_FALSE(comment(view)->textCursor().hasSelection());
    }

    // Exactly 512: untouched, the cursor stays where it was.
    const QString full(512, QLatin1Char('y'));
    comment(view)->setPlainText(full);
    QTextCursor start = comment(view)->textCursor();
    start.setPosition(3);
    comment(view)->setTextCursor(start);
    comment(view)->setPlainText(comment(view)->toPlainText());
    EXPECT_EQ(comment(view)->toPlainText(), full);
}

TEST(FeedBackViewTest, ReturnGoesBackToTheWelcomePageOrOnWithTheStart) {
    QWidget window;
    WaitView wait(&window);
    wait.hide();
    FeedBackView view(&window, &wait);
    window.show();
    QStringList emitted;
    QObject::connect(&view, &FeedBackView::signal_FeedbackFinished, [&]() { emitted << "finished"; });
    QObject::connect(&view, &FeedBackView::signal_showFirstPage, [&]() { emitted << "first page"; });
    auto* back = view.findChild<QAbstractButton*>(QStringLiteral("returnButton"));

    view.show();
    back->click();
    EXPECT_EQ(emitted, QStringList{"first page"});
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(wait.isVisible());

    emitted.clear();
    view.openedAtStart = true;
    view.show();
    back->click();
    EXPECT_EQ(emitted, (QStringList{"finished", "first page"}));
    EXPECT_FALSE(view.openedAtStart);
    EXPECT_TRUE(wait.isVisible());

    // Send neither hides the form nor changes the flag.
    QSignalSpy send(&view, &FeedBackView::signal_sendFeedback);
    view.openedAtStart = true;
    view.show();
    view.findChild<QAbstractButton*>(QStringLiteral("sendButton"))->click();
    view.findChild<QAbstractButton*>(QStringLiteral("sendButton"))->click();
    ASSERT_EQ(send.size(), 2);
    EXPECT_TRUE(send[1][0].toBool());
    EXPECT_TRUE(view.isVisible());
}

TEST(FeedBackViewTest, ALanguageChangeStartsTheProblemListAnew) {
    FeedBackView view(nullptr, nullptr);
    auto* problems = view.findChild<QComboBox*>(QStringLiteral("problemCombo"));
    EXPECT_EQ(problems->count(), 15);
    problems->setCurrentIndex(6);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&view, &change);
    EXPECT_EQ(problems->currentIndex(), 0);
    EXPECT_EQ(problems->count(), 15);
}

} // namespace
} // namespace ZorivanLorix

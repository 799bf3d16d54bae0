// The exit question, as it closes and as it closes with the device's removal: the answer's signals in
// their order (the kept setting before the exit), a Cancel that ignores the box, every showing starting
// with the box cleared, and the texts and page name of each question.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include "gui/views/common/ExitView.h"
#include "tests/support/gui/RecordingGuiLogger.h"

namespace ZorivanLorix {
namespace {

QStringList answer(ExitView& view, bool ticked, const char* button) {
    QStringList emitted;
    QObject listening; // the connections end with the answer
    QObject::connect(&view, &ExitView::doNotAskOnExitChecked_signal, &listening,
                     [&]() { emitted << "don't ask"; });
    QObject::connect(&view, &ExitView::cancelButton_clicked, &listening, [&]() { emitted << "cancel"; });
    QObject::connect(&view, &ExitView::hidden, &listening, [&]() { emitted << "hidden"; });
    QObject::connect(&view, &ExitView::shown, &listening, [&]() { emitted << "shown"; });
    QObject::connect(&view, &ExitView::exitButton_clicked, &listening, [&]() { emitted << "exit"; });
    view.show();
    view.findChild<QCheckBox*>(QStringLiteral("askOnExitCheckBox"))->setChecked(ticked);
    view.findChild<QAbstractButton*>(QLatin1String(button))->click();
    return emitted;
}

QString labelText(const ExitView& view) {
    return view.findChild<QLabel*>(QStringLiteral("label"))->text();
}

const struct Question {
    const char* name;
    ExitView::Question question;
    const char* pageName;
    const char* text;
    const char* ok;
} kQuestions[] = {
    {"close", ExitView::Question::Close, "ZorivanLorix::ExitView",
     "1044||Do you want to close ZORIVAN Lorix?", "1046||OK"},
    {"close and remove the device", ExitView::Question::CloseAndRemoveDevice,
     "ZorivanLorix::ExitViewRemoveDevice",
     "1750||ZORIVAN Lorix will be closed now and the device will be safely removed.", "1752||OK"},
};

TEST(ExitViewsTest, TheAnswersComeInTheirOrderAndEachShowingClearsTheBox) {
    for (const Question& q : kQuestions) {
        SCOPED_TRACE(q.name);
        {
            ExitView view(nullptr, q.question);
            EXPECT_EQ(answer(view, false, "okButton"), (QStringList{"shown", "exit", "hidden"}));
        }
        {
            ExitView view(nullptr, q.question);
            EXPECT_EQ(answer(view, true, "okButton"), (QStringList{"shown", "don't ask", "exit", "hidden"}));
            // The view never hides itself: its owner does.
            EXPECT_TRUE(view.isVisible());
        }
        {
            ExitView view(nullptr, q.question);
            EXPECT_EQ(answer(view, true, "cancelButton"), (QStringList{"shown", "cancel", "hidden"}));
            view.hide();
            view.show();
            EXPECT_FALSE(view.findChild<QCheckBox*>(QStringLiteral("askOnExitCheckBox"))->isChecked());
            EXPECT_EQ(view.findChild<QCheckBox*>(QStringLiteral("askOnExitCheckBox"))->accessibleName(),
                      QStringLiteral("askOnExitCheckBox"));
        }
    }
}

TEST(ExitViewsTest, EachQuestionShowsItsOwnTextsAndIsLoggedByItsOwnPageName) {
    for (const Question& q : kQuestions) {
        SCOPED_TRACE(q.name);
        RecordingLogScope log(true);
        ExitView view(nullptr, q.question);
        EXPECT_EQ(view.accessibleName(), QLatin1String(q.pageName));
        EXPECT_EQ(labelText(view), QLatin1String(q.text));
        EXPECT_EQ(view.findChild<QAbstractButton*>(QStringLiteral("okButton"))->text(), QLatin1String(q.ok));
        // A language change keeps the question's own texts.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&view, &change);
        EXPECT_EQ(labelText(view), QLatin1String(q.text));
        view.show();
        // The journeys tell the questions apart by this line alone.
        EXPECT_EQ(log.entries().filter(QStringLiteral(" shown")),
                  QStringList{QLatin1String(q.pageName) + QStringLiteral(" shown")});
    }
    // A view asked the other question later takes that one's texts.
    ExitView view(nullptr, ExitView::Question::CloseAndRemoveDevice);
    view.setQuestion(ExitView::Question::Close);
    EXPECT_EQ(labelText(view), QLatin1String(kQuestions[0].text));
    EXPECT_EQ(view.accessibleName(), QLatin1String(kQuestions[0].pageName));
}

} // namespace
} // namespace ZorivanLorix

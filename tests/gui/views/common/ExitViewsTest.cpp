// The exit question, as it closes and as it closes with the device's removal: the answer's signals in
// their order (the kept setting before the exit), a Cancel that ignores the box, every showing starting
// with the box cleared, and the texts, page name and form of each question.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QSpacerItem>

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

// Each question stands in its own form, read from the shown view: the removal question's smaller type,
// its box closer to the frame with the longer text lower in it, and its buttons at the box's edges
// where the close question centres them 40 pixels apart.
TEST(ExitViewsTest, EachQuestionStandsInItsOwnForm) {
    const struct {
        const char* name;
        ExitView::Question question;
        int textPixels;   // the question's type, from the style sheet
        int boxPoints;    // 0: the box takes the view's size
        int boxTop, boxBottom;
        int questionTop;  // above the question and the box beside the icon
        QSize spacer;     // under the question
        QSizePolicy::Policy spacerPolicy;
        bool buttonsAtTheEdges;
    } cases[] = {
        {"close", ExitView::Question::Close, 15, 0, 20, 5, 0, QSize(20, 40), QSizePolicy::Expanding, false},
        {"close and remove the device", ExitView::Question::CloseAndRemoveDevice, 14, 11, 2, 2, 8, QSize(20, 0),
         QSizePolicy::MinimumExpanding, true},
    };
    for (const auto& c : cases) {
        for (const bool askedLater : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (askedLater ? ", asked later" : ""));
            ExitView view(nullptr, askedLater ? ExitView::Question(1 - int(c.question)) : c.question);
            if (askedLater)
                view.setQuestion(c.question);
            view.show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

            const QLabel* label = view.findChild<QLabel*>(QStringLiteral("label"));
            EXPECT_EQ(label->font().pixelSize(), c.textPixels);
            const QFrame* box = view.findChild<QFrame*>(QStringLiteral("ControlsPlaceholder"));
            EXPECT_EQ(box->font().family(), QStringLiteral("Arial"));
            EXPECT_EQ(box->font().pointSize(), c.boxPoints ? c.boxPoints : view.font().pointSize());
            const QLayout* boxLayout = box->layout();
            EXPECT_EQ(boxLayout->contentsMargins().top(), c.boxTop);
            EXPECT_EQ(boxLayout->contentsMargins().bottom(), c.boxBottom);
            EXPECT_EQ(view.findChild<QLayout*>(QStringLiteral("verticalLayout"))->contentsMargins().top(),
                      c.questionTop);
            QSpacerItem* spacer = boxLayout->itemAt(1)->spacerItem();
            ASSERT_NE(spacer, nullptr);
            EXPECT_EQ(spacer->sizeHint(), c.spacer);
            EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), c.spacerPolicy);

            // The button row: the removal question's own stands in a column of its own above an empty row.
            const QLayout* column = view.findChild<QLayout*>(QStringLiteral("verticalLayout_3"));
            EXPECT_EQ(column != nullptr, c.buttonsAtTheEdges);
            if (column) {
                EXPECT_EQ(column->itemAt(0)->layout(), view.findChild<QLayout*>(QStringLiteral("horizontalLayout")));
                EXPECT_EQ(column->itemAt(1)->layout()->count(), 0);
            }
            const QRect ok = view.findChild<QAbstractButton*>(QStringLiteral("okButton"))->geometry();
            const QRect cancel = view.findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->geometry();
            EXPECT_EQ(ok.top(), cancel.top());
            EXPECT_LT(ok.right(), cancel.left());
            const int before = ok.left() - boxLayout->contentsMargins().left();
            const int after = box->width() - 1 - boxLayout->contentsMargins().right() - cancel.right();
            if (c.buttonsAtTheEdges) {
                EXPECT_EQ(before, 0);
                EXPECT_EQ(after, 0);
            } else {
                EXPECT_EQ(cancel.left() - ok.right() - 1, 40);
                EXPECT_LE(std::abs(before - after), 1);
            }
        }
    }
}

} // namespace
} // namespace ZorivanLorix

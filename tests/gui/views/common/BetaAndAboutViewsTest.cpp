// The beta terms and the about box: the beta's buttons pass on the start flag once; the about box hides
// before its receivers hear of it, and a language change empties the lines its controller fills.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QSignalSpy>

#include "gui/views/common/BetaWelcomeView.h"
#include "gui/views/common/CopyrightView.h"

namespace ZorivanLorix {
namespace {

TEST(BetaWelcomeViewTest, TheButtonsPassTheStartFlagOnOnce) {
    BetaWelcomeView view;
    QSignalSpy finished(&view, &BetaWelcomeView::signal_FeedbackFinished);
    QSignalSpy feedback(&view, &BetaWelcomeView::feedbackSignal);
    auto* next = view.findChild<QAbstractButton*>(QStringLiteral("continueButton"));
    auto* form = view.findChild<QAbstractButton*>(QStringLiteral("feedbackButton"));

    // openedAtStart is still untouched here, so the continue button just hides the view and the
    // finished spy stays empty.
    view.show();
    next->click();
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(view.isVisible());

    // One set flag is good for one signal: the first click raises the count to 1, and the second
    // show and click leave it there.
    view.openedAtStart = true;
    view.show();
    next->click();
    EXPECT_EQ(finished.size(), 1);
    view.show();
    next->click();
    EXPECT_EQ(finished.size(), 1) << "the flag was used up";

    // A click on a hidden but enabled button still emits, so both clicks count without another
    // show: the first carries true and uses up the flag, the second carries false.
    view.openedAtStart = true;
    view.show();
    form->click();
    form->click();
    ASSERT_EQ(feedback.size(), 2);
    EXPECT_TRUE(feedback[0][0].toBool());
    EXPECT_FALSE(feedback[1][0].toBool());
    EXPECT_FALSE(view.isVisible());
}

TEST(CopyrightViewTest, OkHidesTheBoxFirstAndALanguageChangeEmptiesItsLines) {
    CopyrightView view;
    // Starts as true so that the last check also fails if the signal never arrives.
    bool visibleWhenHeard = true;
    QObject::connect(&view, &CopyrightView::returnClicked_signal,
                     [&]() { visibleWhenHeard = view.isVisible(); });
    QSignalSpy shown(&view, &CopyrightView::shown);
    view.show();
    EXPECT_EQ(shown.size(), 1);
    auto* version = view.findChild<QLabel*>(QStringLiteral("versionText"));
    // Filled by hand first, so an empty label afterwards proves that the event cleared it.
    version->setText(QStringLiteral("3.5.1 (1234)"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers before it returns, so the labels can be checked at once and the event can
    // live on the stack.
    QApplication::sendEvent(&view, &change);
    EXPECT_TRUE(version->text().isEmpty());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("productLabel"))->text(), QStringLiteral("Lorix"));
    view.findChild<QAbstractButton*>(QStringLiteral("returnButton"))->click();
    EXPECT_FALSE(visibleWhenHeard);
}

} // namespace
} // namespace ZorivanLorix

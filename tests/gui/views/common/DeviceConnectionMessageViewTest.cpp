// The request to connect the device: either button closes it after its signal, and a language change
// keeps the owner's text but clears the retry caption.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/views/common/DeviceConnectionMessageView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

TEST(DeviceConnectionMessageViewTest, EitherButtonClosesThePageAndALanguageChangeKeepsTheText) {
    QWidget workArea;
    // The work area owns the view and deletes it. It must be shown as well, since a child of a
    // hidden parent is never visible and the hidden checks below would pass without proving
    // anything.
    auto* view = new DeviceConnectionMessageView(&workArea);
    workArea.show();
    auto* retry = child<QPushButton>(*view, "retryButton");
    auto* back = child<QPushButton>(*view, "returnButton");
    EXPECT_EQ(retry->text(), "");
    EXPECT_EQ(back->text(), "1516||Cancel");
    EXPECT_EQ(labelText(*view, "label"), "1517||Connect the ZORIVAN device");

    QSignalSpy retried(view, &DeviceConnectionMessageView::retry);
    QSignalSpy returned(view, &DeviceConnectionMessageView::returnClicked);
    // Each click hides the page, so it is shown again for every button. One click each must leave
    // both counts at 1, so neither button sets off the other's signal.
    for (QPushButton* button : {retry, back}) {
        view->show();
        button->click();
        EXPECT_FALSE(view->isVisible());
    }
    EXPECT_EQ(retried.count(), 1);
    EXPECT_EQ(returned.count(), 1);

    // Both texts are set before the event to tell them apart: "Next" falls back to the empty
    // caption the page began with, while "Connect it." stays.
    view->setRetryButtonText(QStringLiteral("Next"));
    view->setMessageText(QStringLiteral("Connect it."));
    view->show();
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(view, &change);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(labelText(*view, "confirmationMessageLabel"), "Connect it.");
    EXPECT_EQ(retry->text(), "");
}

} // namespace
} // namespace ZorivanLorix

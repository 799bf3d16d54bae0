// The result page: what each close resets and what it leaves (the icons, the back button), the server
// message as plain text, and the retry that changes nothing.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include "gui/views/common/OperationalInformationView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Sets up the result page through its methods, clicks its buttons and compares what is still shown
// afterwards. The page hangs under a visible parent, which also owns and deletes it, and starts
// from the state closeView leaves. Visibility of a part is asked relative to the page, so an icon
// or button can count as shown while the page itself is closed.
struct ResultPage {
    QWidget workArea;
    OperationalInformationView* view = new OperationalInformationView(&workArea);
    ResultPage() {
        workArea.show();
        view->closeView();
    }
    bool shows(const char* name) { return child<QWidget>(*view, name)->isVisibleTo(view); }
    QPushButton* button(const char* name) { return child<QPushButton>(*view, name); }
};

TEST(OperationalInformationViewTest, TheWarningIconOutlivesBackAndOnlyOkBringsTheSuccessIconBack) {
    ResultPage page;
    EXPECT_EQ(page.button("pushButton")->text(), "1250||OK");
    EXPECT_FALSE(page.shows("retryButton"));
    EXPECT_FALSE(page.shows("backButton"));

    page.view->showWarningIcon();
    page.view->showBackButton();
    page.view->show();
    QSignalSpy back(page.view, &OperationalInformationView::backSelected);
    page.button("backButton")->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_FALSE(page.view->isVisible());
    // Back closes the page but leaves the icons alone, so the warning would still be there at the
    // next show; the OK button below is what swaps them.
    EXPECT_TRUE(page.shows("iconLabel_2"));
    EXPECT_FALSE(page.shows("iconLabel"));
    EXPECT_TRUE(page.shows("backButton")) << "once shown it stays";

    page.view->show();
    page.button("pushButton")->click();
    EXPECT_FALSE(page.view->isVisible());
    EXPECT_TRUE(page.shows("iconLabel"));
    EXPECT_FALSE(page.shows("iconLabel_2"));
}

TEST(OperationalInformationViewTest, RetryKeepsThePageAndTheServerMessageIsPlainText) {
    ResultPage page;
    page.view->setButtonText(QStringLiteral("Finish"));
    page.view->setServerMessage(QStringLiteral("<b>done</b>"));
    page.view->showRetryButton();
    page.view->show();
    EXPECT_TRUE(page.shows("serverMessageLabel"));
    EXPECT_TRUE(page.shows("listTop"));
    // The tags come back as characters; had the message been read as HTML, the plain text would be
    // just "done".
    EXPECT_EQ(child<QTextEdit>(*page.view, "serverMessageLabel")->toPlainText(), "<b>done</b>");

    QSignalSpy retry(page.view, &OperationalInformationView::retry);
    page.button("retryButton")->click();
    EXPECT_EQ(retry.count(), 1);
    EXPECT_TRUE(page.view->isVisible());
    EXPECT_TRUE(page.shows("retryButton"));
    EXPECT_EQ(page.button("pushButton")->text(), "Finish");

    // Closing undoes the caller's button text, the server message and the retry button together,
    // which the retry click above did not.
    page.view->closeView();
    EXPECT_EQ(page.button("pushButton")->text(), "1250||OK");
    EXPECT_FALSE(page.shows("serverMessageLabel"));
    EXPECT_FALSE(page.shows("retryButton"));

    page.view->setText(QStringLiteral("Installed."));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page.view, &change);
    // The caller's text is emptied on a language change, while the heading gets its form text
    // again.
    EXPECT_EQ(labelText(*page.view, "textLabel"), "");
    EXPECT_EQ(labelText(*page.view, "operationCompleteLabel"), "1339||3. Operation Complete");
}

} // namespace
} // namespace ZorivanLorix

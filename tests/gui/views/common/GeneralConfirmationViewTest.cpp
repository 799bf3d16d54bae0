// The shared message page: its buttons before and after closing, the order of its signals and its own
// reset (what a receiver sees and leaves behind), icons, links and the language change (its pictures:
// PagePicturesTest).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/views/common/GeneralConfirmationView.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Holds a shown work area with the page in it, and the page's parts looked up by object name.
// workArea is declared before view because members are built in that order and the page takes its
// address as parent; nothing here deletes the page itself.
struct Page {
    QWidget workArea;
    GeneralConfirmationView* view;
    QPushButton *returnButton, *retryButton, *next;
    QLabel *message, *infoIcon, *successIcon, *errorIcon;

    Page() : view(new GeneralConfirmationView(&workArea)) {
        workArea.resize(724, 587);
        // A child widget is visible only while its parents are shown, so without this every
        // isVisible() check on the page would be false.
        workArea.show();
        returnButton = child<QPushButton>(*view, "returnButton");
        retryButton = child<QPushButton>(*view, "retryButton");
        next = child<QPushButton>(*view, "next");
        message = child<QLabel>(*view, "confirmationMessageLabel");
        infoIcon = child<QLabel>(*view, "infoIcon");
        successIcon = child<QLabel>(*view, "successIcon");
        errorIcon = child<QLabel>(*view, "errorIcon");
    }
    // Which icon shows: "info", "success", "error", or the visible ones joined.
    QString icon() const {
        QStringList shown;
        // isVisibleTo(view) leaves the page's own hiding out of the answer, so the icon can still
        // be read after the page has closed.
        if (infoIcon->isVisibleTo(view))
            shown << QStringLiteral("info");
        if (successIcon->isVisibleTo(view))
            shown << QStringLiteral("success");
        if (errorIcon->isVisibleTo(view))
            shown << QStringLiteral("error");
        // No icon gives an empty string, and a leftover one gives for example "info+error", so
        // comparing with a single name also proves that the other two are hidden.
        return shown.join(QLatin1Char('+'));
    }
};

TEST(GeneralConfirmationViewTest, ANewPageOffersRetryUntilItIsFirstClosed) {
    Page page;
    EXPECT_TRUE(page.retryButton->isVisibleTo(page.view));
    EXPECT_EQ(page.retryButton->text(), "1398||Retry");
    EXPECT_EQ(page.returnButton->text(), "1397||Return");
    EXPECT_FALSE(page.next->isVisibleTo(page.view));
    EXPECT_EQ(page.icon(), "");
    // Closing does more than hide: it takes Retry away and sets another caption. Both captions
    // read Return, so only the number in front, 1397 before and 1417 after, tells them apart.
    page.view->closeView();
    EXPECT_FALSE(page.view->isVisible());
    EXPECT_FALSE(page.retryButton->isVisibleTo(page.view));
    EXPECT_EQ(page.returnButton->text(), "1417||Return");
}

TEST(GeneralConfirmationViewTest, EachShowingHasExactlyOneIconAndOnlySuccessCaptionsTheReturnButton) {
    Page page;
    page.view->closeView();
    page.view->setReturnButtonText(QStringLiteral("Cancel"));
    // The success row has to come last: it replaces "Cancel" with its own caption, while the error
    // and information rows expect to find "Cancel" untouched.
    const struct {
        void (GeneralConfirmationView::*show)(const QString&);
        const char *icon, *caption;
    } rows[] = {{&GeneralConfirmationView::showErrorMessage, "error", "Cancel"},
                {&GeneralConfirmationView::showInformationMessage, "info", "Cancel"},
                {&GeneralConfirmationView::showSuccessMessage, "success", "1565||OK"}};
    // The page is not closed between rows, so each showing must clear the icon of the one before.
    // The icon's name serves as the message text too.
    for (const auto& row : rows) {
        (page.view->*row.show)(QString::fromLatin1(row.icon));
        EXPECT_TRUE(page.view->isVisible()) << row.icon;
        EXPECT_EQ(page.icon(), row.icon);
        EXPECT_EQ(page.message->text(), row.icon);
        EXPECT_EQ(page.returnButton->text(), row.caption);
    }
    // A caption set after the success message stays.
    page.view->setReturnButtonText(QStringLiteral("Close"));
    EXPECT_EQ(page.returnButton->text(), "Close");
}

TEST(GeneralConfirmationViewTest, NextTakesRetrysPlaceButRetryDoesNotHideNext) {
    Page page;
    page.view->closeView();
    page.view->showRetryButton();
    page.view->showNextButton(QStringLiteral("Next"));
    EXPECT_FALSE(page.retryButton->isVisibleTo(page.view));
    EXPECT_TRUE(page.next->isVisibleTo(page.view));
    EXPECT_EQ(page.next->text(), "Next");
    // The rule works one way only: showNextButton hid Retry, but showRetryButton leaves Next
    // alone, so both now stand side by side.
    page.view->showRetryButton();
    EXPECT_TRUE(page.retryButton->isVisibleTo(page.view));
    EXPECT_TRUE(page.next->isVisibleTo(page.view));
}

TEST(GeneralConfirmationViewTest, ReturnIsSentBeforeTheResetRetryAndNextAfterIt) {
    Page page;
    page.view->closeView();

    // A receiver of Return that shows an error: the page's own reset and hiding come after it.
    QMetaObject::Connection connection =
        QObject::connect(page.view, &GeneralConfirmationView::returnButtonClicked_signal, [&page] {
            // The receiver runs inside the click, before the page resets itself, so it still finds
            // the page open and Retry showing.
            EXPECT_TRUE(page.view->isVisible());
            EXPECT_TRUE(page.retryButton->isVisibleTo(page.view));
            page.view->setReturnButtonText(QStringLiteral("Cancel"));
            page.view->showErrorMessage(QStringLiteral("failed"));
        });
    // Retry is shown beforehand so that the receiver has something to find and the reset something
    // to hide.
    page.view->showRetryButton();
    page.view->showInformationMessage(QStringLiteral("first"));
    page.returnButton->click();
    // The receiver's showErrorMessage cannot keep the page open, because the hiding follows it.
    // Its message and icon survive the reset, but its "Cancel" caption gives way to the closed
    // page's Return.
    EXPECT_FALSE(page.view->isVisible());
    EXPECT_EQ(page.message->text(), "failed");
    EXPECT_EQ(page.icon(), "error");
    EXPECT_EQ(page.returnButton->text(), "1417||Return");
    EXPECT_FALSE(page.retryButton->isVisibleTo(page.view));
    // The handle is used again in the loop below, so the Return receiver has to be disconnected
    // while it is still known.
    QObject::disconnect(connection);

    // Receivers of Retry and Next find the page reset and hidden, and may show it again.
    for (const bool viaRetry : {true, false}) {
        // The checks inside the receiver would pass unnoticed if it never ran; the count proves
        // that it ran exactly once.
        int received = 0;
        auto showAgain = [&page, &received] {
            ++received;
            EXPECT_FALSE(page.view->isVisible());
            EXPECT_FALSE(page.retryButton->isVisibleTo(page.view));
            EXPECT_FALSE(page.next->isVisibleTo(page.view));
            page.view->showErrorMessage(QStringLiteral("still failing"));
        };
        connection = viaRetry
                         ? QObject::connect(page.view, &GeneralConfirmationView::retry, showAgain)
                         : QObject::connect(page.view, &GeneralConfirmationView::nextSelected, showAgain);
        // The button is shown first, so that finding it gone in the receiver means the reset has
        // already happened.
        if (viaRetry)
            page.view->showRetryButton();
        else
            page.view->showNextButton(QStringLiteral("Next"));
        page.view->showInformationMessage(QStringLiteral("try"));
        (viaRetry ? page.retryButton : page.next)->click();
        EXPECT_EQ(received, 1);
        // A reset after the signal would hide the page again. That it is still visible, with the
        // receiver's error icon in place of the information icon, shows the reset came first.
        EXPECT_TRUE(page.view->isVisible()) << viaRetry;
        EXPECT_EQ(page.icon(), "error");
        // The receiver refers to this round's count, so it must be disconnected before that
        // variable goes out of scope.
        QObject::disconnect(connection);
    }
}

TEST(GeneralConfirmationViewTest, ALinkInTheMessageGoesToTheLinkOpenerAndThePageStays) {
    // Stands before the page so that it is in place for both links; opened() lists the addresses
    // that got through.
    RegisteredDesktop desktop;
    Page page;
    page.view->closeView();
    page.view->showInformationMessage(QStringLiteral("See <a href=\"https://example.org/help\">help</a>."));
    // The signal is emitted directly, which spares the test from finding the link's place in the
    // laid-out text.
    Q_EMIT page.message->linkActivated(QStringLiteral("https://example.org/help"));
    Q_EMIT page.message->linkActivated(QStringLiteral("file:///etc/passwd")); // refused by the opener
    // Two links were activated and one is expected. The test stops here on any other count, since
    // reading the first entry of an empty list would be invalid.
    ASSERT_EQ(desktop.opened().size(), 1);
    EXPECT_EQ(desktop.opened().at(0), QUrl(QStringLiteral("https://example.org/help")));
    EXPECT_TRUE(page.view->isVisible());
    EXPECT_EQ(page.icon(), "info");
}

TEST(GeneralConfirmationViewTest, ALanguageChangeTranslatesTheButtonsAndKeepsTheMessage) {
    Page page;
    page.view->closeView();
    page.view->showNextButton(QStringLiteral("Next"));
    page.view->showSuccessMessage(QStringLiteral("done"));
    // sendEvent delivers at once, so the texts can be checked on the next line, and no translator
    // is needed to set off the new captions.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page.view, &change);
    // The change brings back the captions of a new page: 1397 replaces both the closed page's 1417
    // and the OK of the success message.
    EXPECT_EQ(page.returnButton->text(), "1397||Return");
    EXPECT_EQ(page.retryButton->text(), "1398||Retry");
    // The caption given to showNextButton is not kept, so whoever showed Next has to give it again
    // after a language change.
    EXPECT_EQ(page.next->text(), "");
    EXPECT_EQ(page.message->text(), "done");
    EXPECT_EQ(page.icon(), "success");
}

} // namespace
} // namespace ZorivanLorix

// The feedback form as a page: opened from the menu outside the start sequence, or from the beta terms
// with their flag; leaving the form (or sending it) during the start sequence thanks the user, gives the
// controls back and lets the start's workflow run, as the beta terms' own way into the program does;
// outside it the form leads back to the welcome page alone. The form's send reaches its controller.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>

#include "gui/controllers/feedback/FeedbackPage.h"
#include "gui/views/common/BetaWelcomeView.h"
#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/WaitView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/KeysAsTexts.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

const QString kThanks =
    QStringLiteral("success 1423||An e-mail was sent to Zorivan. Thank you for your help.");

class FeedbackPageTest : public ::testing::Test {
protected:
    FeedbackPageTest()
        : wait(&area), form(new FeedBackView(&area, &wait)), messages(new GeneralConfirmationView(&area)),
          beta(new BetaWelcomeView(&area)) {
        form->hide();
        beta->hide();
        area.show();
        FeedbackPage::Roads roads;
        roads.startWorkflow = [this]() { work.calls << QStringLiteral("start workflow"); };
        page.reset(new FeedbackPage(work, {form, messages, beta}, roads,
                                    ControllerPeers{nullptr, nullptr, nullptr, &devices}));
    }
    void click(QWidget* view, const char* button) {
        view->findChild<QAbstractButton*>(QLatin1String(button))->click();
    }

    KeysAsTexts keys;
    QWidget area;
    WaitView wait;
    FeedBackView* form;
    GeneralConfirmationView* messages;
    BetaWelcomeView* beta;
    DeviceManagerDouble devices;
    WorkAreaDouble work;
    std::unique_ptr<FeedbackPage> page;
};

TEST_F(FeedbackPageTest, TheFormLeftAtStartLetsTheStartGoOnAndFromTheMenuOnlyReturns) {
    const struct {
        const char* name;
        std::function<void()> opening;
        QStringList calls; // from the opening on, the form's Return included
    } cases[] = {
        {"from the menu, after the beta terms had set the flag",
         [this]() {
             form->openedAtStart = true;
             page->open();
         },
         {"header 1337||Feedback", "welcome"}},
        {"from the beta terms during the start sequence",
         [this]() {
             beta->openedAtStart = true;
             click(beta, "feedbackButton");
         },
         {"header 1337||Feedback", kThanks, "not busy", "start workflow", "welcome"}},
        {"from the beta terms later",
         [this]() { click(beta, "feedbackButton"); },
         {"header 1337||Feedback", "welcome"}},
    };
    EXPECT_EQ(page->gate(), IFeaturePage::Gate::None);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        work.calls.clear();
        messages->setReturnButtonText(QStringLiteral("Return"));
        c.opening();
        EXPECT_TRUE(form->isVisible());
        click(form, "returnButton");
        EXPECT_EQ(work.calls, c.calls);
        // The thank-you page is left with OK.
        const bool thanked = c.calls.contains(kThanks);
        EXPECT_EQ(messages->findChild<QPushButton*>(QStringLiteral("returnButton"))->text(),
                  thanked ? QStringLiteral("1500||OK") : QStringLiteral("Return"));
        form->hide();
    }
}

TEST_F(FeedbackPageTest, TheBetaTermsLeadIntoTheProgramOnlyDuringTheStartSequence) {
    click(beta, "continueButton");
    EXPECT_TRUE(work.calls.isEmpty());
    beta->openedAtStart = true;
    click(beta, "continueButton");
    EXPECT_EQ(work.calls, (QStringList{"not busy", "start workflow"}));
}

TEST_F(FeedbackPageTest, TheFormsSendReachesItsControllerWhichChecksTheFormFirst) {
    ErrorDialogDouble dialog;
    page->open();
    click(form, "sendButton");
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2013")});
    EXPECT_TRUE(form->isVisible());
}

} // namespace
} // namespace ZorivanLorix

// The feedback form and the beta terms in the program's own composition against the stand-in account
// server: the form, filled as a user does, reaches the server as one USER_FEEDBACK event with the
// signed-in account and is thanked for; a server that does not take it gets the connection error and
// no thank-you, and the form keeps what the user wrote. The beta terms' continue runs the start's workflow.
// (The menu's feedback entry is hidden, so the form is reached through its action.)
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

#include "gui/views/common/BetaWelcomeView.h"
#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "tests/support/gui/RealLorixProgram.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

class FeedbackJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shell.server.running());
        fillProgramTree(shell.tree, shell.server.port());
        // Signed in at the start with the saved account.
        QByteArray settings = shell.tree.read(shell.tree.userSettingsPath());
        settings.replace("<myZorivan><user/><pw/></myZorivan>",
                         "<myZorivan><user>" + AccountServerFixture::kTestEmail.toUtf8().toBase64() +
                             "</user><pw>" + AccountServerFixture::kTestPassword.toUtf8().toBase64() +
                             "</pw></myZorivan>");
        shell.tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
        ASSERT_TRUE(shell.start());
        form = ShellProbe::views(*shell.manager).feedback;
    }
    void openAndFill() {
        ShellProbe::mainWindow(*shell.manager)->findChild<QAction*>(QStringLiteral("actionFeedback"))->trigger();
        ASSERT_TRUE(form->isVisible());
        form->findChild<QLineEdit*>(QStringLiteral("userNameText"))->setText(QStringLiteral("Ann Example"));
        form->findChild<QLineEdit*>(QStringLiteral("emailText"))->setText(QStringLiteral("ann@example.test"));
        form->findChild<QComboBox*>(QStringLiteral("problemCombo"))->setCurrentIndex(1);
        form->findChild<QTextEdit*>(QStringLiteral("commentText"))
            ->setPlainText(QStringLiteral("Nice & quick"));
    }
    void send() { form->findChild<QAbstractButton*>(QStringLiteral("sendButton"))->click(); }
    QList<QJsonObject> feedbackEvents() {
        QList<QJsonObject> result;
        for (const QJsonObject& request : requestsOf(shell.server, QStringLiteral("notifyClientEvent"))) {
            if (AccountServerFixture::field(request, QStringLiteral("eventKey")) ==
                QLatin1String("USER_FEEDBACK"))
                result << request;
        }
        return result;
    }
    QString message() {
        return ShellProbe::views(*shell.manager)
            .confirmation->findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"))
            ->text();
    }

    ShellFixture shell;
    FeedBackView* form = nullptr;
};

TEST_F(FeedbackJourneyTest, TheFormReachesTheServerWithTheAccountAndIsThanked) {
    openAndFill();
    shell.server.clearRequests();
    send();
    const QList<QJsonObject> events = feedbackEvents();
    ASSERT_EQ(events.size(), 1);
    const QJsonObject event = events.first();
    EXPECT_FALSE(event.contains(QStringLiteral("protocolError")))
        << event.value("protocolError").toString().toStdString();
    EXPECT_EQ(AccountServerFixture::field(event, QStringLiteral("resultCode")), "UF1000");
    EXPECT_EQ(AccountServerFixture::field(event, QStringLiteral("resultText")),
              "ann@example.test\nAnn Example\nSuggestions");
    EXPECT_EQ(AccountServerFixture::field(event, QStringLiteral("fileName")), "Nice & quick");
    EXPECT_EQ(credentials(event),
              AccountServerFixture::kTestEmail + QLatin1Char('|') + AccountServerFixture::kTestPassword);
    EXPECT_TRUE(message().contains(QStringLiteral("An e-mail was sent to ZORIVAN"))) << qPrintable(message());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FeedbackJourneyTest, AServerThatDoesNotTakeItShowsTheConnectionErrorAndTheFormKeepsItsText) {
    openAndFill();
    shell.server.setCommand(QStringLiteral("notifyClientEvent"),
                            QJsonObject{{QStringLiteral("notXml"), true}});
    DialogWatch dialogs(QStringLiteral("cancel"));
    send();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(dialogs.descriptions.value(0).contains(QStringLiteral("not possible to connect")))
        << qPrintable(dialogs.descriptions.value(0));
    EXPECT_FALSE(message().contains(QStringLiteral("An e-mail was sent")));
    // Cancel led back to the welcome page; the form, opened again, still holds what the user wrote.
    ShellProbe::mainWindow(*shell.manager)->findChild<QAction*>(QStringLiteral("actionFeedback"))->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->findChild<QTextEdit*>(QStringLiteral("commentText"))->toPlainText(),
              QStringLiteral("Nice & quick"));
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("emailText"))->text(),
              QStringLiteral("ann@example.test"));
}

TEST_F(FeedbackJourneyTest, TheBetaTermsContinueIntoTheStartWorkflow) {
    BetaWelcomeView* beta = ShellProbe::views(*shell.manager).beta;
    EXPECT_FALSE(beta->isVisible());
    const int checks = shell.commands().count(QStringLiteral("getSoftwareVersion"));
    beta->openedAtStart = true;
    beta->show();
    beta->findChild<QAbstractButton*>(QStringLiteral("continueButton"))->click();
    EXPECT_FALSE(beta->isVisible());
    // The start's workflow begins with the program's version check.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shell.commands().count(QStringLiteral("getSoftwareVersion")) > checks; }, 60000));
}

} // namespace
} // namespace ZorivanLorix

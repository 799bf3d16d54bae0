// The real Lorix program, with its own composition, on the X server of xvfb-run against the stand-in account
// server and a simulated device: the user signs in through the login page with the keyboard, and the
// account's e-mail and password reach the queries that need them; a later start signs in silently with
// the saved ones; a wrong password is refused with the error dialog and the account stays signed out
// (what the user does after closing that dialog is StartJourneySignInTest's, in process). The page log
// (the detailed GUI log of the tree's app.xml) tells where the program stands; every wait has a
// generous deadline.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

const QString kEmail = AccountServerFixture::kTestEmail;
const QString kPassword = AccountServerFixture::kTestPassword;

class AccountStartJourney : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(journeyDisplay().isEmpty()) << "a journey runs under xvfb-run";
        // No update for the program or the device; the account holds this device's registration.
        server.setScenario(noUpdateScenario(QJsonArray{simulatedDeviceRegistration()}));
        fillProgramTree(tree, server.port());
        drives.reset(new SimulatedDrives(tree));
        installDevice(drives->internal());
        ignoreOtherPrograms(tree);
        // A start that goes for the download page, which needs a signed-in user: the login page opens.
        tree.write(
            QStringLiteral("start.xml"),
            "<?xml version=\"1.0\"?><lorixStart><action><name>DOWNLOAD</name></action></lorixStart>\n");
    }

    // Starts the program on the login page with the keyboard in it.
    std::unique_ptr<Program> startAtLogin() {
        std::unique_ptr<Program> program(
            new Program(tree, journeyDisplay(), {tree.path(QStringLiteral("start.xml"))}));
        EXPECT_TRUE(program->waitForLog("ZorivanLorix::LoginView shown")) << program->log().toStdString();
        EXPECT_TRUE(program->focusMainWindow());
        return program;
    }

    AccountServerFixture server;
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(AccountStartJourney, TheTypedAccountReachesTheRegistrationQueriesAndALaterStartSignsInSilently) {
    {
        std::unique_ptr<Program> program = startAtLogin();
        // The address, Tab to the password, Tab past the options to the save box, tick it, Return.
        ASSERT_TRUE(program->type(kEmail));
        ASSERT_TRUE(program->key(QStringLiteral("Tab")));
        ASSERT_TRUE(program->type(kPassword));
        ASSERT_TRUE(program->key(QStringLiteral("Tab Tab space Return")));
        ASSERT_TRUE(pollUntil([&] {
            return !requestsOf(server, QStringLiteral("updateRegistration")).isEmpty();
        })) << program->log().toStdString();
        EXPECT_EQ(credentials(requestsOf(server, QStringLiteral("authenticate")).value(0)).toStdString(),
                  (kEmail + QLatin1Char('|') + kPassword).toStdString());
        for (const char* cmd : {"getRegistrationList", "updateRegistration"}) {
            const QList<QJsonObject> sent = requestsOf(server, QLatin1String(cmd));
            ASSERT_FALSE(sent.isEmpty()) << cmd;
            for (const QJsonObject& request : sent)
                EXPECT_EQ(credentials(request).toStdString(),
                          (kEmail + QLatin1Char('|') + kPassword).toStdString())
                    << cmd;
        }
        // The registration was matched: its id went back to the server.
        EXPECT_EQ(AccountServerFixture::field(requestsOf(server, QStringLiteral("updateRegistration")).last(),
                                              QStringLiteral("registrationID")),
                  "R2");
        EXPECT_EQ(program->count("Server exception created"), 0) << program->log().toStdString();
        // The save box was ticked: the next start finds the account.
        EXPECT_TRUE(pollUntil([&] {
            return tree.read(tree.userSettingsPath()).contains(kEmail.toUtf8().toBase64());
        })) << tree.read(tree.userSettingsPath()).toStdString()
            << program->log().toStdString();
    }

    server.clearRequests();
    Program second(tree, journeyDisplay());
    ASSERT_TRUE(second.waitForLog("ZorivanLorix::WelcomeView shown")) << second.log().toStdString();
    ASSERT_TRUE(pollUntil([&] {
        return !requestsOf(server, QStringLiteral("updateRegistration")).isEmpty();
    })) << second.log().toStdString();
    EXPECT_EQ(second.count("ZorivanLorix::LoginView shown"), 0) << "silent: no login page";
    for (const char* cmd : {"authenticate", "getRegistrationList", "updateRegistration"}) {
        const QList<QJsonObject> sent = requestsOf(server, QLatin1String(cmd));
        ASSERT_FALSE(sent.isEmpty()) << cmd;
        EXPECT_EQ(credentials(sent.last()).toStdString(),
                  (kEmail + QLatin1Char('|') + kPassword).toStdString())
            << cmd;
    }
    EXPECT_EQ(second.count("Server exception created"), 0) << second.log().toStdString();
}

TEST_F(AccountStartJourney, AWrongPasswordIsRefusedWithTheErrorDialogAndNeverSentAgain) {
    std::unique_ptr<Program> program = startAtLogin();
    ASSERT_TRUE(program->type(kEmail));
    ASSERT_TRUE(program->key(QStringLiteral("Tab")));
    ASSERT_TRUE(program->type(QStringLiteral("wrong")));
    ASSERT_TRUE(program->key(QStringLiteral("Return")));
    // The refusal's error dialog, with the server's code.
    ASSERT_TRUE(program->waitForLog("ZorivanLorix::ErrorHandlerView shown")) << program->log().toStdString();
    EXPECT_EQ(program->count("Server exception created: FS206"), 1) << program->log().toStdString();
    EXPECT_TRUE(program->running());
    // The refusal's report goes out without the dialog waiting for it: the server has it once it came.
    const auto reported = [&] {
        for (const QJsonObject& request : server.requests()) {
            if (AccountServerFixture::fields(request).contains(QStringLiteral("resultCode=FS206")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(pollUntil(reported)) << program->log().toStdString();

    const QList<QJsonObject> all = server.requests();
    const QList<QJsonObject> logins = requestsOf(server, QStringLiteral("authenticate"));
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(credentials(logins[0]).toStdString(), (kEmail + QStringLiteral("|wrong")).toStdString());
    // Nothing after the refused sign-in carries its credentials, nor the account at all: the refusal's
    // own client event goes out without them.
    bool after = false;
    int events = 0;
    for (const QJsonObject& request : all) {
        if (request == logins[0]) {
            after = true;
            continue;
        }
        if (!after)
            continue;
        EXPECT_FALSE(AccountServerFixture::fields(request).contains(QStringLiteral("password=wrong")));
        EXPECT_EQ(AccountServerFixture::field(request, QStringLiteral("email")) == kEmail, false)
            << AccountServerFixture::fields(request).join(QLatin1Char('&')).toStdString();
        events += AccountServerFixture::fields(request).contains(QStringLiteral("resultCode=FS206"));
    }
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(requestsOf(server, QStringLiteral("getRegistrationList")).isEmpty());
    // Not signed in, and nothing of the attempt kept.
    EXPECT_FALSE(tree.read(tree.userSettingsPath()).contains(kEmail.toUtf8().toBase64()));
}

// The shop and the restore's introduction of a start file, in the real program: the shop page is asked
// for by POST below the site the server named, signed in with the saved account, its extras sent once,
// the password never in the log; the restore start opens its introduction page.
TEST_F(AccountStartJourney, TheStartFilesShopPageLoadsSignedInAndTheRestoreStartShowsItsIntroduction) {
    saveAccount(tree, kEmail, kPassword);
    tree.write(QStringLiteral("shop.xml"),
               "<?xml version=\"1.0\"?><lorixStart><action><name>SHOP</name><URL>/lorix/x.html</URL>"
               "<extraStringParams><p><key>campaign</key><value>spring</value></p></extraStringParams>"
               "</action></lorixStart>\n");
    const auto shopRequests = [this]() {
        QList<QJsonObject> result;
        for (const QJsonObject& request : server.requests()) {
            if (request.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/site/lorix/")))
                result << request;
        }
        return result;
    };
    {
        Program program(tree, journeyDisplay(), {tree.path(QStringLiteral("shop.xml"))});
        ASSERT_TRUE(program.waitForLog("LorixShop request ")) << program.log().toStdString();
        ASSERT_TRUE(pollUntil([&] { return !shopRequests().isEmpty(); }));
        const QJsonObject shop = shopRequests().first();
        EXPECT_EQ(shop.value(QStringLiteral("path")).toString(), "/site/lorix/x.html");
        EXPECT_EQ(shop.value(QStringLiteral("method")).toString(), "POST");
        EXPECT_FALSE(shop.contains(QStringLiteral("protocolError")));
        EXPECT_EQ(AccountServerFixture::field(shop, QStringLiteral("email")), kEmail);
        EXPECT_EQ(AccountServerFixture::field(shop, QStringLiteral("campaign")), "spring");
        EXPECT_FALSE(program.log().contains(kPassword.toUtf8())) << "the password stays out of the log";
        EXPECT_TRUE(program.log().contains("password=***"));
        EXPECT_EQ(program.count("Application exception created"), 0) << program.log().toStdString();
        EXPECT_EQ(program.count("Connection lost exception created"), 0) << program.log().toStdString();
    }
    tree.write(QStringLiteral("restore.xml"),
               "<?xml version=\"1.0\"?><lorixStart><action><name>DRF</name></action></lorixStart>\n");
    Program restore(tree, journeyDisplay(), {tree.path(QStringLiteral("restore.xml"))});
    EXPECT_TRUE(restore.waitForLog("ZorivanLorix::MessageView shown")) << restore.log().toStdString();
}

// A shop page that asks again as soon as it is answered, in the real program: each alert shows as a
// dialog of the window titled with the site's origin, the second with the offer to stop the page's
// dialogs; once the user took it the page's questions are answered without a window, so the user leaves
// the shop through the side menu; the page, still asking in its hidden view, shows nothing over the page
// the user went to.
TEST_F(AccountStartJourney, AShopPageThatAlertsInALoopShowsItsQuestionAndTheUserLeavesByTheMenu) {
    saveAccount(tree, kEmail, kPassword);
    QJsonObject scenario = noUpdateScenario(QJsonArray{simulatedDeviceRegistration()});
    // The page asks as soon as it shows, and again at once, for ever.
    scenario[QStringLiteral("page/shop")] = QJsonObject{
        {QStringLiteral("body"),
         "<!DOCTYPE html><html><body><p>shop</p><script>"
         "var n = 0; function ask() { alert('Question ' + (++n) + ' of the shop'); setTimeout(ask, 0); }"
         "function start() { if (document.visibilityState !== 'visible' || n > 0) return; ask(); }"
         "document.addEventListener('visibilitychange', start); start();"
         "</script></body></html>"}};
    server.setScenario(scenario);
    tree.write(QStringLiteral("shop.xml"),
               "<?xml version=\"1.0\"?><lorixStart><action><name>SHOP</name><URL>/lorix/x.html</URL>"
               "</action></lorixStart>\n");
    Program program(tree, journeyDisplay(), {tree.path(QStringLiteral("shop.xml"))});
    ASSERT_TRUE(program.waitForLog("LorixShop request ")) << program.log().toStdString();
    ASSERT_TRUE(pollUntil([&] { return !program.mainWindowId().isEmpty(); }));
    const QByteArray dialogShown = "ZorivanLorix::PageDialogView shown";
    ASSERT_TRUE(program.waitForLog(dialogShown)) << program.log().toStdString();
    // A window over the main window, titled with the site's origin (the stand-in's port is not http's own)
    // and nothing of the page's address.
    const auto dialogWindows = [&] {
        return QString::fromLatin1(
                   program.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"),
                                    QStringLiteral("^127\\.0\\.0\\.1:%1$").arg(server.port())}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const auto dialogWindow = [&] {
        const QStringList windows = dialogWindows();
        return windows.isEmpty() ? QString() : windows.first().trimmed();
    };
    ASSERT_TRUE(pollUntil([&] { return !dialogWindow().isEmpty(); }));
    const QString folder = QStringLiteral(LORIX_BUILD_DIR "/screenshots/journeys");
    QDir().mkpath(folder);
    program.mainWindowScreenshot(folder + QStringLiteral("/AccountStartJourney-shop-alert.png"));
    // The nth dialog, once it is the only one that shows (the one before may still be going).
    const auto shows = [&](int nth) {
        return pollUntil([&] { return program.count(dialogShown) >= nth && dialogWindows().size() == 1; });
    };
    const auto answer = [&](int nth, const QString& keys) {
        ASSERT_TRUE(shows(nth)) << program.log().toStdString();
        program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialogWindow()});
        ASSERT_TRUE(program.key(keys));
    };
    // The user answers the first question, and the second, which comes at once, as well; there the user
    // ticks the offer to stop the page's dialogs (the box before OK) and answers with Enter.
    answer(1, QStringLiteral("Return"));
    ASSERT_TRUE(shows(2)) << program.log().toStdString();
    program.mainWindowScreenshot(folder + QStringLiteral("/AccountStartJourney-shop-alert-offer.png"));
    answer(2, QStringLiteral("shift+Tab space Return"));
    // The page asks on, answered without a window: the side menu is the user's again.
    ASSERT_TRUE(program.waitForLog("Dialog of the page not shown")) << program.log().toStdString();
    const auto left = [&] { return program.count("ZorivanLorix::BackupManagerView shown") > 0; };
    ASSERT_TRUE(repeatUntil([&] { program.clickAt(places::backupMenu.x(), places::backupMenu.y()); }, left))
        << program.log().toStdString();
    // The backups page is the user's: the page's questions go on in the hidden view, without a window.
    EXPECT_TRUE(program.focusMainWindow());
    EXPECT_EQ(program.count(dialogShown), 2);
    EXPECT_FALSE(program.log().contains(kPassword.toUtf8()));
}

} // namespace
} // namespace ZorivanLorix

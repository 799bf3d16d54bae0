// Login, logout and the safe removal as the program runs them: the user-interaction manager in process
// against the stand-in account server, with the built LorixCLI on a simulated device where a device is
// needed. The user's clicks on the login dialog and the error dialogs are scripted; every wait is for a
// condition.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDirIterator>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "gui/core/GuiLogger.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/IsolatedText.h"
#include "gui/server/AccountManager.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/login/LoginView.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

// Keeps the order in which the server lists its requests, so first() and last() on the result mean
// the earliest and latest in that list.
QList<QJsonObject> pageRequests(const AccountServerFixture& server) {
    QList<QJsonObject> result;
    for (const QJsonObject& request : server.requests()) {
        if (request.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/site/lorix/")))
            result << request;
    }
    return result;
}

// Told by the `state` field, not the path: the logout page passes the same path filter in
// pageRequests.
bool isShopRequest(const QJsonObject& request) {
    return AccountServerFixture::field(request, QStringLiteral("state")) == QLatin1String("VALIDATE");
}

// Each login dialog that appears: `act` runs while it is up, then the user leaves it with its quit
// button.
class LoginDialogs : public QObject {
public:
    // `shown` counts the dialogs handled, one for each timer tick that finds one up; `shownAtOnce`
    // keeps the highest number visible in a single tick, so a login opened inside another would
    // make it 2.
    int shown = 0;
    int shownAtOnce = 0;
    // The timer has to fire while the login handler is still running, since the tests read `shown`
    // right after the handler returns. `act` is copied into the slot, but what it captures by
    // reference must outlive this object.
    explicit LoginDialogs(std::function<void(int)> act = {}) {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this, act]() {
            int visible = 0;
            LoginView* up = nullptr;
            for (QWidget* widget : QApplication::allWidgets()) {
                if (auto* dialog = qobject_cast<LoginView*>(widget); dialog && dialog->isVisible()) {
                    ++visible;
                    up = dialog;
                }
            }
            shownAtOnce = std::max(shownAtOnce, visible);
            if (!up)
                return;
            // Counted before `act` runs, so `act` gets 1 for the first dialog.
            ++shown;
            if (act)
                act(shown);
            // Clicked only after `act`, so that whatever `act` asks for is asked while this dialog
            // is still open.
            up->findChild<QAbstractButton*>(QStringLiteral("quitButton"))->click();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Joins every matching log below the tree, in whatever order the folders list them. Use it to
// count or find entries, not to compare their order; the counts take in everything since the
// start.
QByteArray guiLog(const SettingsTestTree& tree) {
    // The log's own thread writes it: what was logged so far first.
    GuiLogger::waitForProcessLog(120000);
    QByteArray text;
    QDirIterator logs(tree.path(QString()), {QStringLiteral("Lorix_*.xml")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly))
            text += log.readAll();
    }
    return text;
}

// Empty while the confirmation view is hidden, so a text left in its label by an earlier message
// does not pass for a new one.
QString messageText(const UserInteractionManager& manager) {
    auto* label = ShellProbe::views(manager).confirmation->findChild<QLabel*>(
        QStringLiteral("confirmationMessageLabel"));
    return ShellProbe::views(manager).confirmation->isVisible() && label ? label->text() : QString();
}

QString deviceName(const UserInteractionManager& manager) {
    auto* label = ShellProbe::views(manager).information->findChild<QLabel*>(QStringLiteral("label_4"));
    return label ? label->text() : QString();
}

// The device's part of the panel, which a removed device takes with it.
bool deviceTableShown(const UserInteractionManager& manager) {
    auto* table =
        ShellProbe::views(manager).information->findChild<QWidget*>(QStringLiteral("deviceInfoToHide"));
    // isVisibleTo asks whether the table would show if the information view did, so the answer
    // does not depend on the view itself being on screen.
    return table && table->isVisibleTo(ShellProbe::views(manager).information);
}

QString deviceButtonText(const UserInteractionManager& manager) {
    auto* button =
        ShellProbe::views(manager).information->findChild<QAbstractButton*>(QStringLiteral("deviceButton"));
    return button ? button->text() : QString();
}

// The machine has no device: the device errors after each login are closed as a user would.
TEST(AccountJourneyTest, TheFirstLoginWaitsForTheShopAndALoginAskedForMeanwhileFollowsIt) {
    ShellFixture shell;
    DialogWatch errors;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    ASSERT_TRUE(pageRequests(shell.server).isEmpty());
    // -1 tells a dialog that never came from one that came before any page was requested (0).
    int shopBeforeFirstLogin = -1;
    // Only the first dialog asks for another login; if each one did, the handler would never run
    // out of logins.
    LoginDialogs logins([&](int count) {
        if (count != 1)
            return;
        shopBeforeFirstLogin = pageRequests(shell.server).size();
        // A second click on the account button while the first login runs.
        manager.slot_loginHandler();
    });
    // Returns only when both logins are over, the one asked for meanwhile included, so the counts
    // below need no wait.
    manager.slot_loginHandler();
    EXPECT_EQ(logins.shown, 2);
    EXPECT_EQ(logins.shownAtOnce, 1) << "the second login came after the first, not inside it";
    ASSERT_EQ(shopBeforeFirstLogin, 1) << "the shop had loaded before the login dialog";
    const QJsonObject shop = pageRequests(shell.server).first();
    EXPECT_TRUE(isShopRequest(shop));
    EXPECT_FALSE(shop.contains(QStringLiteral("protocolError")));
    EXPECT_EQ(AccountServerFixture::field(shop, QStringLiteral("email")), "") << "nobody signed in yet";

    manager.slot_loginHandler();
    EXPECT_EQ(logins.shown, 3);
    EXPECT_EQ(pageRequests(shell.server).size(), 1) << "the shop loads before the first login only";
}

TEST(AccountJourneyTest, ALoginWhoseShopCannotLoadStillComesAfterTheError) {
    ShellFixture shell;
    // The site answer names no site: the shop has nothing to load.
    shell.server.setCommand(QStringLiteral("resolveSite"),
                            QJsonObject{{QStringLiteral("siteUrl"), QString()}});
    DialogWatch errors;
    ASSERT_TRUE(shell.start());
    // The start may log this error too, so only the increase over this count belongs to the login.
    const int siteErrorsAtStart = guiLog(shell.tree).count("Application exception created: CG2006");
    LoginDialogs logins;
    shell.manager->slot_loginHandler();
    EXPECT_EQ(logins.shown, 1);
    EXPECT_EQ(guiLog(shell.tree).count("Application exception created: CG2006"), siteErrorsAtStart + 1);
    EXPECT_TRUE(pageRequests(shell.server).isEmpty());
}

TEST(AccountJourneyTest, LogoutSignsOutAndLoadsTheSitesLogoutPage) {
    ShellFixture shell;
    DialogWatch errors;
    ASSERT_TRUE(shell.start());
    IAccountManager* accounts = AccountManager::instance();
    // Signs in at the account manager directly, without a dialog; the shell's logout below must
    // end this same sign-in.
    ASSERT_EQ(accounts->login(AccountServerFixture::kTestEmail, AccountServerFixture::kTestPassword, false),
              ViewResultOk);
    ASSERT_TRUE(accounts->isLoggedIn());
    shell.manager->Logout();
    EXPECT_FALSE(accounts->isLoggedIn());
    const QList<QJsonObject> pages = pageRequests(shell.server);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(AccountServerFixture::field(pages.last(), QStringLiteral("content_identifier")), "logout");
    // The page request still names the user although the account is signed out by now, so the
    // address has to be taken before the logout clears it.
    EXPECT_EQ(AccountServerFixture::field(pages.last(), QStringLiteral("email")),
              AccountServerFixture::kTestEmail);
    EXPECT_TRUE(ShellProbe::views(*shell.manager).welcome->isVisible());
}

class SafeRemovalJourneyTest : public ::testing::Test {
protected:
    // Starts the program with the device connected (its eject vetoed that often).
    void start(int ejectVetoes = 0) {
        // The program's files, the drives and the device on them must all be in place before
        // shell.start(), which looks for the device.
        fillProgramTree(shell.tree, shell.server.port());
        drives.reset(new SimulatedDrives(shell.tree, QString(), ejectVetoes));
        installDevice(drives->internal());
        ASSERT_TRUE(shell.start());
        ASSERT_EQ(deviceName(*shell.manager),
                  isolatedText(QStringLiteral("NAVI")) + "(" + isolatedText(QStringLiteral("E:")) + ")")
            << "the start found the device";
    }
    bool waitForMessage(const char* text) {
        return QTest::qWaitFor([&] { return messageText(*shell.manager).contains(QLatin1String(text)); },
                               kInProcessPatienceMs);
    }
    // Counts mentions in the log, not completed removals: compare it with an earlier count or with
    // zero.
    int removals() { return guiLog(shell.tree).count("REMOVE_DEVICE"); }

    // Declared before `drives`, which is built on its tree and so is destroyed first.
    ShellFixture shell;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(SafeRemovalJourneyTest, TheDeviceIsEjectedAndTheUserToldToUnplugIt) {
    start();
    shell.manager->RemoveDeviceSlot();
    // The removal goes on after the slot has returned, hence the wait; the panel is checked only
    // once the message is there.
    ASSERT_TRUE(waitForMessage("successfully disconnected")) << guiLog(shell.tree).toStdString();
    EXPECT_EQ(deviceButtonText(*shell.manager), "My ZORIVAN device");
    EXPECT_FALSE(deviceTableShown(*shell.manager));
    EXPECT_GT(removals(), 0);
}

TEST_F(SafeRemovalJourneyTest, AVanishedDriveCollapsesThePanelWithoutACommand) {
    start();
    const int before = removals();
    // The drive's folder goes while the program still shows the device, as when it is pulled out.
    ASSERT_TRUE(QDir(drives->internal()).removeRecursively());
    shell.manager->RemoveDeviceSlot();
    // Checked without a wait: the panel must have collapsed by the time the slot returns.
    EXPECT_FALSE(deviceTableShown(*shell.manager));
    EXPECT_FALSE(ShellProbe::views(*shell.manager).progress->isVisible());
    EXPECT_EQ(removals(), before);
}

TEST_F(SafeRemovalJourneyTest, AVetoedEjectIsShownAndRetriedAsTheUserChooses) {
    // One answer for each error dialog expected. 3 vetoes must fail the first try yet let the
    // retry through: one dialog, then the eject. 6 must fail both tries: two dialogs, the second
    // answered with cancel.
    const struct {
        const char* name;
        int vetoes;
        QStringList answers;
        bool ejected;
    } rows[] = {
        {"the retry succeeds", 3, {"retry"}, true},
        {"the retry fails too, then cancel", 6, {"retry", "cancel"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own server, tree and drives, so vetoes and log entries of one row do
        // not count in the next; the fixture's `shell` is never started here.
        ShellFixture own;
        SettingsTestTree& tree = own.tree;
        fillProgramTree(tree, own.server.port());
        SimulatedDrives vetoing(tree, QString(), row.vetoes);
        installDevice(vetoing.internal());
        ASSERT_TRUE(own.start());
        // Made after the start, so it counts only the dialogs of the removal.
        DialogWatch errors(QString(), row.answers);
        own.manager->RemoveDeviceSlot();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The dialog count alone is reached while a retry may still be working; the hidden
                // progress and wait views show that it has ended.
                return errors.shown == int(row.answers.size()) &&
                       !ShellProbe::views(*own.manager).progress->isVisible() &&
                       !ShellProbe::views(*own.manager).waitView->isVisible();
            },
            kInProcessPatienceMs));
        // After a cancel the message must not come, so it is looked for once, with no patience;
        // after an eject it may still be on its way.
        const bool told = QTest::qWaitFor(
            [&] { return messageText(*own.manager).contains(QLatin1String("successfully disconnected")); },
            row.ejected ? kInProcessPatienceMs : 0);
        EXPECT_EQ(told, row.ejected);
        EXPECT_EQ(guiLog(tree).count("Client exception created: CB1072"), int(row.answers.size()))
            << guiLog(tree).toStdString();
        // The manager has to go before the drives and the tree it works on, which end with this
        // pass of the loop. The pointer is cleared so that the fixture is not left with a
        // destroyed manager.
        UserInteractionManager::destroy();
        own.manager = nullptr;
        // Objects given to deleteLater go only when an event loop handles these events; handled
        // here, they are gone before the next row starts a manager.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace ZorivanLorix

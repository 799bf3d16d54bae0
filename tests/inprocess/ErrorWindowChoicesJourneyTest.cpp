// One choice at a time, in process against the stand-in account server and the built LorixCLI on a
// simulated device: while an error window waits for its answer (the start's report of a restore the
// device did not finish, the download list's lost connection), the menu bar, the side menu, the welcome
// page's panels, the footer and the header take no choice, and the window stands. Once it is answered,
// the flow that raised it goes on as that answer says: after the report's OK the start reads the
// registration, updates it and shows the device; after the list's Retry the list is asked for again and
// shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/settings/SettingsView.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/WindowChoices.h"

namespace ZorivanLorix {
namespace {

// Once an error window shows, tries every way of the window to another choice (see WindowChoices.h) as
// a user would, then answers the window with its button of that name, as the user does next. What the
// window took, and whether the error window still stood after each way, are kept.
class TriesEveryChoiceUnderTheErrorWindow : public QObject {
public:
    QStringList taken;
    QStringList hidden;
    bool stoodThroughout = false;
    bool welcomeUnder = false;
    int shown = 0;
    // Runs just before the answer (the test changes the server's answer for the retry there).
    std::function<void()> beforeTheAnswer;

    // The shell's manager is looked up as the window shows (the start makes it).
    TriesEveryChoiceUnderTheErrorWindow(const ShellFixture& shell, const char* answer)
        : m_shell(shell), m_answer(answer) {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this]() { look(); });
        m_timer.start();
    }

private:
    void look() {
        // A choice the window took runs its flow inside the click: this watch is not entered again.
        ErrorHandlerView* window = shownErrorWindow();
        if (m_trying || !window || !m_shell.manager)
            return;
        m_trying = true;
        ++shown;
        const PageViews& views = ShellProbe::views(*m_shell.manager);
        welcomeUnder = views.welcome->isVisible();
        taken = tryEveryChoice(views, &hidden);
        stoodThroughout = shownErrorWindow() == window;
        if (beforeTheAnswer)
            beforeTheAnswer();
        if (auto* button = window->findChild<QAbstractButton*>(QLatin1String(m_answer)))
            button->click();
        m_trying = false;
    }
    static ErrorHandlerView* shownErrorWindow() {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* window = qobject_cast<ErrorHandlerView*>(widget);
            if (window && window->isVisible())
                return window;
        }
        return nullptr;
    }

    const ShellFixture& m_shell;
    const char* m_answer;
    bool m_trying = false;
    QTimer m_timer;
};

// The signed-in start, with what the tests look at.
struct SignedInWorld : SignedInShell {
    const PageViews& views() const { return ShellProbe::views(manager()); }
    int requestsOf(const char* cmd) const { return int(shell.commands().count(QLatin1String(cmd))); }
    QString panelText(const char* name) const {
        auto* label = views().information->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    }
};

// The ways the user tried that the window took, and those that showed nothing to click.
std::string tried(const TriesEveryChoiceUnderTheErrorWindow& user) {
    return ("taken: " + user.taken.join(QStringLiteral(", ")) +
            "; not shown: " + user.hidden.join(QStringLiteral(", ")))
        .toStdString();
}

TEST(ErrorWindowChoicesJourneyTest, TheStartsReportOfAnUnfinishedRestoreIsAnsweredBeforeAnyChoice) {
    SignedInWorld world;
    ActionRecord record;
    record[QStringLiteral("actionType")] = QStringLiteral("RESTORE_BACKUP");
    record[QStringLiteral("backupName")] = QStringLiteral("Holiday");
    record[QStringLiteral("startDate")] = QStringLiteral("2026-12-16T09:21:08");
    const QString recordPath = world.drives->internal() + QLatin1Char('/') + kPendingActionFileName;
    writeDriveFile(recordPath, writeActionXml(record).toUtf8());
    TriesEveryChoiceUnderTheErrorWindow user(world.shell, "ok");
    int updatesBeforeTheAnswer = -1;
    user.beforeTheAnswer = [&]() { updatesBeforeTheAnswer = world.requestsOf("updateRegistration"); };

    ASSERT_TRUE(world.shell.start());
    EXPECT_EQ(user.shown, 1);
    EXPECT_TRUE(user.taken.isEmpty()) << tried(user);
    EXPECT_TRUE(user.hidden.isEmpty()) << tried(user);
    EXPECT_TRUE(user.stoodThroughout);
    EXPECT_TRUE(user.welcomeUnder);
    EXPECT_FALSE(QFile::exists(recordPath));

    // Its OK: the start goes on, reads the account's registration of the device, updates it and shows it.
    EXPECT_EQ(updatesBeforeTheAnswer, 0);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return world.requestsOf("updateRegistration") == 1; }, 30000))
        << world.shell.commands().join(' ').toStdString();
    EXPECT_FALSE(
        world.views().information->findChild<QWidget*>(QStringLiteral("deviceInfoToHide"))->isHidden());
    EXPECT_EQ(world.panelText("label_4").toStdString(), "My car");
    EXPECT_TRUE(world.views().welcome->isVisible());
    EXPECT_FALSE(world.views().settings->isVisible());
    EXPECT_FALSE(world.views().backupManager->isVisible());
    EXPECT_TRUE(world.views().menu->isEnabled());
}

TEST(ErrorWindowChoicesJourneyTest, TheDownloadListsLostConnectionIsAnsweredBeforeAnyChoice) {
    SignedInWorld world;
    ASSERT_TRUE(world.shell.start());
    QAbstractButton* download = enabledMenuButton(world.manager(), "m_downloadButton");
    ASSERT_NE(download, nullptr);
    QJsonObject lost = SignedInWorld::scenario();
    lost[QStringLiteral("getContentList")] = QJsonObject{{QStringLiteral("notXml"), true}};
    world.shell.server.setScenario(lost);
    world.shell.server.clearRequests();
    TriesEveryChoiceUnderTheErrorWindow user(world.shell, "retry");
    // The server answers again before the user's Retry.
    user.beforeTheAnswer = [&]() { world.shell.server.setScenario(SignedInWorld::scenario()); };

    download->click();
    settle(world.manager());
    EXPECT_EQ(user.shown, 1);
    EXPECT_TRUE(user.taken.isEmpty()) << tried(user);
    EXPECT_TRUE(user.hidden.isEmpty()) << tried(user);
    EXPECT_TRUE(user.stoodThroughout);

    // Its Retry: the list is asked for again and shows.
    EXPECT_EQ(world.requestsOf("getContentList"), 2) << world.shell.commands().join(' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return world.views().downloadContent->isVisible(); }, 30000));
    EXPECT_FALSE(world.views().settings->isVisible());
    EXPECT_FALSE(world.views().backupManager->isVisible());
}

} // namespace
} // namespace ZorivanLorix

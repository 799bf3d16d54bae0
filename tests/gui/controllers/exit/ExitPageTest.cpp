// The way out as a page: the menu's Exit and the window's close request ask (or end the program) as the
// setting says, not a second time while the question is up, and one made while the program is busy once
// the busy state has ended (never lost, acted on once, dropped by a later choice); the flow's end closes
// the window, whose own close request goes through the page's flow for as long as the page lives; the
// work area's reset hides the question.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <string>

#include "gui/controllers/exit/ExitPage.h"
#include "gui/views/common/ExitView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

struct ExitShell {
    ExitShell() {
        // Closing it must not end the test program.
        window.setAttribute(Qt::WA_QuitOnClose, false);
        window.show();
        page.reset(new ExitPage(work, window, question(), removeDeviceQuestion(),
                                {&commands, &progress, &settings, &devices}));
    }
    // The window's form makes both questions; the shell hands them in.
    ExitView* question() const { return window.findChild<ExitView*>(QStringLiteral("exitView")); }
    ExitView* removeDeviceQuestion() const {
        return window.findChild<ExitView*>(QStringLiteral("exitViewRemoveDevice"));
    }
    int disables() const { return work.calls.count(QStringLiteral("busy")); }

    ManagerDouble shell;
    WorkAreaDouble work;
    SettingsDouble settings;
    DeviceManagerDouble devices;
    FeatureProgressDouble progress;
    CommandManagerDouble commands;
    LorixMainWindow window;
    std::unique_ptr<ExitPage> page;
};

TEST(ExitPageTest, TheMenusExitAndTheWindowsCloseAskOrEndAsTheSettingSaysOnceAnyBusyStateHasEnded) {
    const struct {
        const char* name;
        bool ask;
        int busyStates; // running at the request (server exchanges, back-end runs), each starting as the one
                        // before ends
        int requests;
        bool question;
        int disables;
        bool closed;
    } cases[] = {
        {"asks", true, 0, 1, true, 1, false},
        {"after a busy state", true, 1, 1, true, 1, false},
        {"after the last of two busy states in a row, asked for twice", true, 2, 2, true, 1, false},
        {"the question is up already", true, 0, 2, true, 1, false},
        {"without asking", false, 0, 1, false, 0, true},
        {"without asking, after a busy state", false, 1, 1, false, 0, true},
        {"without asking, asked for twice during a busy state", false, 1, 2, false, 0, true},
    };
    const struct {
        const char* name;
        std::function<void(ExitShell&)> request;
    } ways[] = {
        {"File > Exit", [](ExitShell& s) { s.page->open(); }},
        // The window manager's close button: the window's own close, which the exit flow decides on.
        {"the window's close", [](ExitShell& s) { static_cast<QWidget&>(s.window).close(); }},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            ExitShell s;
            EXPECT_EQ(s.page->gate(), IFeaturePage::Gate::None);
            s.settings.user.askOnExit = c.ask;
            s.progress.networkRunning = c.busyStates > 0;
            QSignalSpy closing(&s.window, &LorixMainWindow::closing);
            for (int request = 0; request < c.requests; ++request)
                way.request(s);
            for (int busy = 1; busy <= c.busyStates; ++busy) {
                // Nothing happens before the busy state's end, nor in the middle of it; the wait view says
                // that the program closes once the step ends, and the flows stop there.
                EXPECT_TRUE(s.progress.isExitWaiting());
                EXPECT_FALSE(s.question()->isVisible());
                EXPECT_EQ(s.disables(), 0);
                EXPECT_TRUE(closing.isEmpty());
                s.progress.endBusyState();
                // The next busy state starts where the one before ended.
                s.progress.networkRunning = busy < c.busyStates;
                QCoreApplication::sendPostedEvents();
            }
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(s.question()->isVisible(), c.question);
            EXPECT_EQ(s.disables(), c.disables);
            EXPECT_EQ(s.shell.calls.count(QStringLiteral("exit requested")), c.closed ? 1 : 0);
            EXPECT_EQ(closing.size(), c.closed ? 1 : 0);
            EXPECT_EQ(s.window.isVisible(), !c.closed);
            // A later busy state's end brings nothing more: the request was acted on once.
            s.progress.endBusyState();
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(s.disables(), c.disables);
            EXPECT_EQ(closing.size(), c.closed ? 1 : 0);
        }
    }
}

// A kept close that the user's next choice overtook (the choice takes the wait's word away, as every
// request does) is dropped: it never comes after the choice. One acted on and answered with Cancel leaves
// the flows going again.
TEST(ExitPageTest, AKeptCloseIsDroppedByALaterChoiceAndGivenUpByCancel) {
    ExitShell s;
    s.settings.user.askOnExit = true;
    s.progress.networkRunning = true;
    s.page->open();
    ASSERT_TRUE(s.progress.isExitWaiting());
    s.progress.setExitWaiting(false);
    s.progress.endBusyState();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(s.question()->isVisible());
    EXPECT_EQ(s.disables(), 0);

    // Asked for again during the next busy state: kept anew, and acted on at its end.
    s.progress.networkRunning = true;
    s.page->open();
    s.progress.endBusyState();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(s.question()->isVisible());
    // The exit goes on under the question: the flows stay stopped until it is answered.
    EXPECT_TRUE(s.progress.isExitWaiting());
    s.question()->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_FALSE(s.question()->isVisible());
    EXPECT_FALSE(s.progress.isExitWaiting());
}

TEST(ExitPageTest, TheWindowsCloseRequestTakesThePagesFlowWhileItLivesAndTheResetHidesTheQuestion) {
    ExitShell s;
    EXPECT_EQ(s.window.exitController(), s.page->controller());
    s.settings.user.askOnExit = true;
    s.page->open();
    ASSERT_TRUE(s.question()->isVisible());
    s.page->reset();
    EXPECT_FALSE(s.question()->isVisible());

    s.page.reset();
    EXPECT_EQ(s.window.exitController(), nullptr);
}

} // namespace
} // namespace ZorivanLorix

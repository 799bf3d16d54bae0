// The way out as a page: the menu's Exit asks (or ends the program) as the setting says, never while a
// server exchange runs nor a second time while the question is up; the flow's end closes the window,
// whose own close request goes through the page's flow for as long as the page lives; the work area's
// reset hides the question.
#include <gtest/gtest.h>

#include <memory>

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

TEST(ExitPageTest, TheMenusExitAsksOrEndsAsTheSettingSaysButNeverDuringAServerExchangeOrTwice) {
    const struct {
        const char* name;
        bool ask;
        bool serverExchange;
        int openings;
        bool question;
        int disables;
        bool closed;
    } cases[] = {
        {"asks", true, false, 1, true, 1, false},
        {"a server exchange runs", true, true, 1, false, 0, false},
        {"the question is up already", true, false, 2, true, 1, false},
        {"without asking", false, false, 1, false, 0, true},
        {"without asking, during a server exchange", false, true, 1, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExitShell s;
        EXPECT_EQ(s.page->gate(), IFeaturePage::Gate::None);
        s.settings.user.askOnExit = c.ask;
        s.progress.networkRunning = c.serverExchange;
        for (int opening = 0; opening < c.openings; ++opening)
            s.page->open();
        EXPECT_EQ(s.question()->isVisible(), c.question);
        EXPECT_EQ(s.disables(), c.disables);
        EXPECT_EQ(s.shell.calls.contains(QStringLiteral("exit requested")), c.closed);
        EXPECT_EQ(s.window.isVisible(), !c.closed);
    }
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

// The exit flow in the program's own composition: the window's close request and the Exit action
// ask through the exit question, never while a server query runs and not a second time while the
// question is on screen; Cancel gives the controls back; the window's close marks the program's end.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCloseEvent>

#include "gui/core/IStatusProgress.h"
#include "gui/views/common/ExitView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

TEST(ExitFlowTest, TheCloseRequestAsksOnceAndNeverDuringAServerQuery) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    LorixMainWindow* window = ShellProbe::mainWindow(*shell.manager);
    auto* question = window->findChild<ExitView*>(QStringLiteral("exitView"));
    ASSERT_NE(question, nullptr);
    const auto requestClose = [window]() {
        QCloseEvent event;
        QApplication::sendEvent(window, &event);
        return event.isAccepted();
    };
    const int idle = ShellProbe::disabledButtonsCount(*shell.manager);

    IStatusProgress::instance()->startNetworkOperation();
    EXPECT_FALSE(requestClose());
    Q_EMIT window->exit();
    EXPECT_FALSE(question->isVisible());
    IStatusProgress::instance()->runNetworkOperationFinish();
    QCoreApplication::processEvents();

    EXPECT_FALSE(requestClose());
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(ShellProbe::disabledButtonsCount(*shell.manager), idle + 1);
    // On screen already: neither a second close nor the Exit action asks again.
    EXPECT_FALSE(requestClose());
    Q_EMIT window->exit();
    EXPECT_EQ(ShellProbe::disabledButtonsCount(*shell.manager), idle + 1);

    question->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(ShellProbe::disabledButtonsCount(*shell.manager), idle);
    EXPECT_TRUE(window->isVisible());
}

// The update's Quit and the installer's start end the program through the window's close too: the mark
// comes with the close, whoever calls it.
TEST(ExitFlowTest, TheWindowsCloseMarksTheProgramsEnd) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    LorixMainWindow* window = ShellProbe::mainWindow(*shell.manager);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    EXPECT_FALSE(ShellProbe::exitRequested(*shell.manager));
    window->close();
    EXPECT_TRUE(ShellProbe::exitRequested(*shell.manager));
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace ZorivanLorix

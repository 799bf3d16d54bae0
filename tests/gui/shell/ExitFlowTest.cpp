// The exit flow in the program's own composition: the window's close request and the Exit action
// ask through the exit question, never while a server query or a back-end operation runs (the request
// is kept for its end, unless the user's next choice overtakes it) and not a second time while the
// question is on screen; Cancel gives the controls back; the window's close marks the program's end.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QSignalSpy>

#include "gui/backend/StatusProgress.h"
#include "gui/core/IStatusProgress.h"
#include "gui/views/common/CopyrightView.h"
#include "gui/views/common/ExitView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"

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

bool requestClose(LorixMainWindow* window) {
    QCloseEvent event;
    QApplication::sendEvent(window, &event);
    return event.isAccepted();
}

// The wait view's first lines as the program's English shows them.
const QString kClosingLine = QStringLiteral("Closing when this step ends...");
const QString kPleaseWaitLine = QStringLiteral("Please wait");

QString waitViewFirstLine(const UserInteractionManager& manager) {
    return ShellProbe::views(manager).waitView->findChild<QLabel*>(QStringLiteral("label"))->text();
}

// A back-end operation holds a close as a server query does (the device read, a restore): the wait view
// says at once that the program closes when the step ends, and the question comes at the operation's
// end, whatever follows it.
TEST(ExitFlowTest, ACloseDuringABackEndOperationComesAtItsEnd) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    LorixMainWindow* window = ShellProbe::mainWindow(*shell.manager);
    auto* question = window->findChild<ExitView*>(QStringLiteral("exitView"));
    auto* monitor = qobject_cast<StatusProgress*>(IStatusProgress::instance());
    ASSERT_NE(monitor, nullptr);
    QSignalSpy ended(monitor, &IStatusProgress::operationFinish_signal);
    // The device read, followed with nothing running: its end is the back end's finish.
    monitor->startOperation(1, QString());
    EXPECT_FALSE(requestClose(window));
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(waitViewFirstLine(*shell.manager), kClosingLine);
    monitor->setCommandFinnishedFlag();
    ASSERT_TRUE(ended.wait(30000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(question->isVisible());
    question->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(waitViewFirstLine(*shell.manager), kPleaseWaitLine);
}

// The user's next choice overtakes a close that still waits (About, which stays reachable while the
// program is busy): the question never comes after it.
TEST(ExitFlowTest, AKeptCloseIsDroppedByTheUsersNextChoice) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    LorixMainWindow* window = ShellProbe::mainWindow(*shell.manager);
    auto* question = window->findChild<ExitView*>(QStringLiteral("exitView"));
    IStatusProgress::instance()->startNetworkOperation();
    EXPECT_FALSE(requestClose(window));
    window->findChild<QAction*>(QStringLiteral("actionAbout_ZORIVAN_Lorix"))->trigger();
    EXPECT_EQ(waitViewFirstLine(*shell.manager), kPleaseWaitLine);
    IStatusProgress::instance()->runNetworkOperationFinish();
    QCoreApplication::processEvents();
    EXPECT_FALSE(question->isVisible());
    EXPECT_TRUE(ShellProbe::views(*shell.manager).about->isVisible());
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

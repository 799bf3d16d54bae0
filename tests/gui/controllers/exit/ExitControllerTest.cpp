// The exit flow: with and without the question, with and without a connected device; "don't ask me
// again" kept before the device is ejected; a failed ejection retried or given up with the program
// still running; a refused ejection and a second close while a question is on screen; a flow held before
// its next step while a close waits, and what settles it; one choice at a time beside an error window,
// whichever came first.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <functional>

#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/errors/ErrorWindows.h"
#include "gui/controllers/exit/ExitController.h"
#include "gui/core/CriticalError.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/views/common/ExitView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// Records what the settings said when the ejection was asked for.
class EjectionCommands : public CommandManagerDouble {
public:
    SettingsDouble* settings = nullptr;
    QList<bool> askOnExitAtEjection;
    bool removeDevice() override {
        askOnExitAtEjection << settings->user.askOnExit;
        return CommandManagerDouble::removeDevice();
    }
};

// The error dialog as the real one is: an error window on screen until it answers. `whileShown` runs
// while it is up.
class ErrorWindowDouble : public ErrorDialogDouble {
public:
    std::function<void()> whileShown;
    int handleException(const boost::shared_ptr<ErrorCode>& errorCode) override {
        const ErrorWindows::Open onScreen;
        if (whileShown)
            whileShown();
        return ErrorDialogDouble::handleException(errorCode);
    }
};

// The work area as the page switcher is: an error window stands while the registered count has one open.
class ErrorWindowsWorkArea : public WorkAreaDouble {
public:
    bool errorWindowStands() const override { return ErrorWindows::anyRegisteredOpen(); }
};

class ExitControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        exitView = new ExitView(&window);
        removeView = new ExitView(&window, ExitView::Question::CloseAndRemoveDevice);
        commands.settings = &settings;
        settings.user.askOnExit = true;
        controller.reset(
            new ExitController(work, exitView, removeView, {&commands, &progress, &settings, &devices}));
        window.show();
    }
    void connectDevice() { devices.device.driveLetter = QStringLiteral("E:"); }
    void click(QWidget* view, const char* button) {
        view->findChild<QAbstractButton*>(QLatin1String(button))->click();
    }
    bool exitRequested() const { return shell.calls.contains(QStringLiteral("exit requested")); }

    SettingsTestTree tree;
    SimulatedDrives drives{tree};
    QWidget window;
    ExitView* exitView = nullptr;
    ExitView* removeView = nullptr;
    SettingsDouble settings;
    DeviceManagerDouble devices;
    FeatureProgressDouble progress;
    EjectionCommands commands;
    ManagerDouble shell;
    ErrorWindowsWorkArea work;
    ErrorWindows errorWindows;
    ErrorWindowDouble dialog;
    std::unique_ptr<ExitController> controller;
};

TEST_F(ExitControllerTest, TheQuestionOrTheExitFollowTheSettingAndTheDevice) {
    const struct {
        const char* what;
        bool ask;
        bool device;
        bool exitQuestion;
        bool removeQuestion;
        bool ejected;
    } cases[] = {
        {"ask, no device", true, false, true, false, false},
        {"ask, device", true, true, false, true, false},
        {"no question, no device", false, false, false, false, false},
        {"no question, device", false, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        shell.calls.clear();
        work.calls.clear();
        devices.device.driveLetter = c.device ? QStringLiteral("E:") : QString();
        QSignalSpy quit(controller.get(), &ExitController::exitButton_clicked);
        controller->startExit(c.ask);
        EXPECT_EQ(exitView->isVisible(), c.exitQuestion);
        EXPECT_EQ(removeView->isVisible(), c.removeQuestion);
        EXPECT_EQ(controller->isExitViewHidden(), !c.ask);
        EXPECT_EQ(commands.calls.contains(QStringLiteral("removeDevice")), c.ejected);
        EXPECT_EQ(work.calls.contains(QStringLiteral("busy")), c.ask);
        if (c.ejected) {
            ASSERT_EQ(progress.operations.size(), 1);
            EXPECT_EQ(progress.operations[0].first, 19);
            EXPECT_TRUE(quit.isEmpty()) << "not before the device is out";
            progress.finish();
            EXPECT_EQ(quit.size(), 1);
        }
        // Without the question the program ends through the window's close, like after an ejection.
        EXPECT_EQ(exitRequested(), !c.ask);
        EXPECT_EQ(quit.size(), c.ask ? 0 : 1);
        commands.calls.clear();
        progress.operations.clear();
    }
}

// Ending the program is the window's close: the controller itself never ends the event loop, which
// would also end at once every loop started later (a question's, a wait's) while none runs yet.
TEST_F(ExitControllerTest, AnExitWithoutQuestionLeavesLaterEventLoopsRunning) {
    controller->startExit(false);
    EXPECT_TRUE(exitRequested());
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

TEST_F(ExitControllerTest, DontAskAgainIsKeptBeforeTheDeviceIsEjected) {
    connectDevice();
    controller->startExit(true);
    ASSERT_TRUE(removeView->isVisible());
    removeView->findChild<QCheckBox*>(QStringLiteral("askOnExitCheckBox"))->setChecked(true);
    click(removeView, "okButton");
    EXPECT_EQ(commands.askOnExitAtEjection, QList<bool>{false});
    EXPECT_FALSE(removeView->isVisible());

    // The plain question: the setting kept, then the program quits without touching a device.
    SetUp();
    settings.user.askOnExit = true;
    devices.device.driveLetter.clear();
    QSignalSpy quit(controller.get(), &ExitController::exitButton_clicked);
    controller->startExit(true);
    exitView->findChild<QCheckBox*>(QStringLiteral("askOnExitCheckBox"))->setChecked(true);
    click(exitView, "okButton");
    EXPECT_FALSE(settings.user.askOnExit);
    EXPECT_EQ(quit.size(), 1);
    EXPECT_EQ(commands.askOnExitAtEjection.size(), 1);
}

TEST_F(ExitControllerTest, AFailedEjectionIsRetriedOrGivenUpWithTheProgramRunning) {
    connectDevice();
    QSignalSpy quit(controller.get(), &ExitController::exitButton_clicked);
    // The back end's three tries failed: Retry ejects again, and the second run succeeds.
    progress.outcomes = {{7, 1072}, {0, 1010}};
    dialog.answers = {ViewResultRetry};
    controller->startExit(false);
    progress.finish();
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1072")});
    EXPECT_EQ(commands.calls.count(QStringLiteral("removeDevice")), 2);
    progress.finish();
    EXPECT_EQ(quit.size(), 1);

    // Failed again: Cancel keeps the program running with its controls back.
    shell.calls.clear();
    work.calls.clear();
    dialog.shown.clear();
    progress.outcomes = {{7, 1072}};
    dialog.answers = {ViewResultCancel};
    controller->startExit(true);
    click(removeView, "okButton");
    progress.finish();
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1072")});
    EXPECT_EQ(quit.size(), 1);
    EXPECT_FALSE(exitRequested());
    EXPECT_TRUE(work.calls.contains(QStringLiteral("never busy")));
    EXPECT_TRUE(controller->isExitViewHidden());
}

TEST_F(ExitControllerTest, CancelAndARefusedEjectionLeaveTheProgramRunning) {
    controller->startExit(true);
    EXPECT_FALSE(controller->isExitViewHidden());
    exitView->findChild<QCheckBox*>(QStringLiteral("askOnExitCheckBox"))->setChecked(true);
    click(exitView, "cancelButton");
    EXPECT_TRUE(controller->isExitViewHidden());
    EXPECT_TRUE(settings.user.askOnExit) << "Cancel does not look at the box";

    // Another back-end run refuses the ejection: the question goes, nothing else happens.
    connectDevice();
    commands.refuse = true;
    QSignalSpy quit(controller.get(), &ExitController::exitButton_clicked);
    controller->startExit(true);
    click(removeView, "okButton");
    EXPECT_TRUE(progress.operations.isEmpty());
    EXPECT_TRUE(controller->isExitViewHidden());
    EXPECT_TRUE(quit.isEmpty());
    EXPECT_FALSE(exitRequested());
}

// A flow that reaches its next step while a kept close waits holds there, the close's question on screen:
// it goes on once the close is given up (Cancel, a failed removal not retried, the user's next choice,
// the work area's reset taking the question away), and ends only with the program (OK, a device that
// came out).
TEST_F(ExitControllerTest, AFlowHeldByAWaitingCloseGoesOnWhenItIsGivenUpAndEndsWithTheProgram) {
    using Answer = std::function<void()>;
    const Answer ejectionFails = [this] {
        progress.outcomes = {{7, 1072}};
        dialog.answers = {ViewResultCancel};
        click(removeView, "okButton");
        progress.finish();
    };
    const struct {
        const char* name;
        bool device;
        Answer answer; // once the question is on screen
        bool ends;
    } rows[] = {
        {"Cancel", false, [this] { click(exitView, "cancelButton"); }, false},
        {"OK", false, [this] { click(exitView, "okButton"); }, true},
        {"OK, the device ejected", true,
         [this] {
             click(removeView, "okButton");
             progress.finish();
         },
         true},
        {"OK, the ejection failed and given up", true, ejectionFails, false},
        {"the user's next choice", false, [this] { dropWaitingClose(progress); }, false},
        {"the work area's reset", false, [this] { controller->Hide(); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        work.calls.clear();
        devices.device.driveLetter = row.device ? QStringLiteral("E:") : QString();
        QSignalSpy quit(controller.get(), &ExitController::exitButton_clicked);
        // Kept while the step runs; the step has ended when its flow reaches the next one.
        progress.networkRunning = true;
        controller->requestExit();
        progress.networkRunning = false;
        bool asked = false;
        QTimer::singleShot(0, controller.get(), [&] {
            asked = !controller->isExitViewHidden();
            row.answer();
        });
        EXPECT_EQ(closeStopsFlow(progress, "the next step"), row.ends);
        EXPECT_TRUE(asked) << "the question comes while the flow holds";
        EXPECT_EQ(quit.size(), row.ends ? 1 : 0);
        if (!row.ends) {
            EXPECT_TRUE(controller->isExitViewHidden());
            EXPECT_FALSE(progress.isExitWaiting());
            // The controls the question took are back.
            EXPECT_GE(work.calls.count(QStringLiteral("not busy")) +
                          work.calls.count(QStringLiteral("never busy")),
                      work.calls.count(QStringLiteral("busy")));
        }
        // No close waits: the next step starts at once.
        progress.setExitWaiting(false);
        EXPECT_FALSE(closeStopsFlow(progress, "a later step"));
        progress.outcomes.clear();
        dialog.answers.clear();
    }
}

// One of the program's choices at a time: a close kept for a step whose end brought an error window asks
// once that window is answered; one kept when a critical error ends the program is dropped (the error's
// Quit ends it), and a close asked for under that error asks nothing.
TEST_F(ExitControllerTest, AKeptCloseAsksOnlyWhenNoOtherChoiceWaitsForTheUser) {
    progress.networkRunning = true;
    controller->requestExit();
    progress.networkRunning = false;
    {
        const ErrorWindows::Open errorWindow;
        progress.endBusyState();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(controller->isExitViewHidden());
        EXPECT_FALSE(work.calls.contains(QStringLiteral("busy")));
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(exitView->isVisible());
    click(exitView, "cancelButton");

    work.calls.clear();
    progress.networkRunning = true;
    controller->requestExit();
    progress.networkRunning = false;
    setProgramEnding(true);
    progress.endBusyState();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(controller->isExitViewHidden());
    controller->requestExit();
    EXPECT_TRUE(controller->isExitViewHidden());
    EXPECT_TRUE(work.calls.isEmpty());
    // A flow that would go on under the error holds no more: the program ends.
    EXPECT_TRUE(closeStopsFlow(progress, "the next step"));
    setProgramEnding(false);
    // Dropped, not put off: nothing asks later.
    progress.endBusyState();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(controller->isExitViewHidden());
    EXPECT_TRUE(work.calls.isEmpty());
}

// One of the program's choices at a time also when the error window came first: a close asked for while
// it stands is kept until it is answered and asked then, before the retry's step when the answer is
// Retry; without the question the program ends only then. The report under it is read before anything
// else is asked.
TEST_F(ExitControllerTest, ACloseAskedWhileAnErrorWindowStandsWaitsForItsAnswer) {
    const struct {
        const char* name;
        bool ask;
        int answer;
    } rows[] = {
        {"OK", true, ViewResultOk},
        {"Cancel", true, ViewResultCancel},
        {"Retry", true, ViewResultRetry},
        {"OK, without the question", false, ViewResultOk},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        work.calls.clear();
        settings.user.askOnExit = row.ask;
        QSignalSpy quit(controller.get(), &ExitController::exitButton_clicked);
        bool actedUnderTheWindow = true;
        dialog.whileShown = [&] {
            controller->requestExit();
            QCoreApplication::sendPostedEvents();
            actedUnderTheWindow = !controller->isExitViewHidden() || !quit.isEmpty() || exitRequested() ||
                                  work.calls.contains(QStringLiteral("busy"));
        };
        dialog.answers = {row.answer};
        const int choice = handleException(createApplicationException(QStringLiteral("CG2033"), false));
        dialog.whileShown = nullptr;
        EXPECT_FALSE(actedUnderTheWindow);
        if (choice == ViewResultRetry) {
            // The flow's retry is its next step: the question comes first, and its Cancel lets it go on.
            bool asked = false;
            QTimer::singleShot(0, controller.get(), [&] {
                asked = exitView->isVisible();
                click(exitView, "cancelButton");
            });
            EXPECT_FALSE(closeStopsFlow(progress, "the retry"));
            EXPECT_TRUE(asked);
        } else {
            // The flow that showed it ends with the answer; the close is asked then.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(exitView->isVisible(), row.ask);
            EXPECT_EQ(quit.size(), row.ask ? 0 : 1);
            if (row.ask)
                click(exitView, "cancelButton");
        }
        EXPECT_TRUE(controller->isExitViewHidden());
        // Given up, the flows go on; the program's end stops them.
        EXPECT_EQ(progress.isExitWaiting(), !row.ask);
        progress.setExitWaiting(false);
        shell.calls.clear();
        dialog.answers.clear();
    }
}

// The exit's own removal failed and its error stands: a close asked for then is the same exit, which the
// error's answer settles. Nothing is asked beside it or after it: Cancel leaves the program running, and
// Retry ends it once the device is out.
TEST_F(ExitControllerTest, ACloseAskedUnderTheRemovalsErrorAsksNothingMore) {
    for (const int answer : {int(ViewResultCancel), int(ViewResultRetry)}) {
        SCOPED_TRACE(answer == ViewResultRetry ? "Retry" : "Cancel");
        SetUp();
        connectDevice();
        QSignalSpy quit(controller.get(), &ExitController::exitButton_clicked);
        progress.outcomes = {{7, 1072}, {0, 1010}};
        dialog.answers = {answer};
        bool askedUnderTheWindow = true;
        dialog.whileShown = [&] {
            controller->requestExit();
            QCoreApplication::sendPostedEvents();
            askedUnderTheWindow = !controller->isExitViewHidden();
        };
        controller->startExit(true);
        click(removeView, "okButton");
        progress.finish();
        dialog.whileShown = nullptr;
        if (answer == ViewResultRetry)
            progress.finish();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1072")});
        EXPECT_FALSE(askedUnderTheWindow);
        EXPECT_TRUE(controller->isExitViewHidden());
        EXPECT_EQ(quit.size(), answer == ViewResultRetry ? 1 : 0);
        EXPECT_EQ(commands.calls.count(QStringLiteral("removeDevice")), answer == ViewResultRetry ? 2 : 1);
        commands.calls.clear();
        progress.outcomes.clear();
        dialog.shown.clear();
    }
}

TEST(ExitControllerWithoutViewsTest, NothingCanEndTheProgram) {
    ManagerDouble shell;
    SettingsDouble settings;
    DeviceManagerDouble devices;
    FeatureProgressDouble progress;
    CommandManagerDouble commands;
    WorkAreaDouble work;
    ExitController controller(work, nullptr, nullptr, {&commands, &progress, &settings, &devices});
    controller.startExit(false);
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_TRUE(work.calls.isEmpty());
    EXPECT_TRUE(controller.isExitViewHidden());
}

} // namespace
} // namespace ZorivanLorix

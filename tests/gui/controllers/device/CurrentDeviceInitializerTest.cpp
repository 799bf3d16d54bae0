// The current-device machine over the fake back end's GET_INFO and the simulated drives: which states
// run for one device, two devices, an unfinished operation, a refused GET_INFO and failing queries.
#include <QFileInfo>
#include <QWidget>

#include "gui/controllers/device/CurrentDeviceInitializer.h"
#include "gui/views/features/device/DriveSelectionModel.h"
#include "tests/gui/controllers/device/DeviceMachineFixture.h"
#include "tests/support/gui/KeptClose.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

using CurrentDeviceInitializerTest = DeviceMachineTest;

// The tests script what the fake back end answers, run the machine to its end and compare its
// return value, the device left current in the shared information and the calls that the doubles
// recorded. These records and the doubles' prepared answers belong to the fixture and last for a
// whole test, so a table row first clears the ones it checks. The list below is the full pair of
// queries in the order they are made; a run that stops early leaves a shorter list or an empty
// one.
const QStringList kServerSteps = {QStringLiteral("software version"), QStringLiteral("client info")};

TEST_F(CurrentDeviceInitializerTest, OneDeviceBecomesCurrentWithoutADialog) {
    answerGetInfo({withSoftware("E:", "U1")});
    EXPECT_EQ(machines().createCurrentDeviceInitializerMachine()->run(), ViewResultOk);
    EXPECT_TRUE(views.driveSelection->shown.isEmpty());
    EXPECT_EQ(views.driveSelection->aborted, 1);
    // Looked up in the unfiltered calls, since serverSteps() drops those that begin with "select".
    // Being first, the selection came before both queries.
    EXPECT_EQ(deviceManager->calls.first(), "select device 0");
    EXPECT_EQ(serverSteps(), kServerSteps);
    EXPECT_EQ(information->getCurrentDevice().driveLetter, "E:");
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(CurrentDeviceInitializerTest, TwoDevicesShowTheDriveChoice) {
    struct Row {
        const char* name;
        int answer;
        // The run hands the dialog's answer on: a choice closed with Next ends the whole run with
        // Next, where a single device without a dialog gives Ok.
        int result;
        QString current;
        QStringList steps;
    };
    const Row rows[] = {
        {"cancelled", ViewResultCancel, ViewResultCancel, QString(), {}},
        {"the second chosen", ViewResultNext, ViewResultNext, "F:", kServerSteps},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        information->reset();
        deviceManager->calls.clear();
        views.driveSelection->shown.clear();
        views.driveSelection->result = row.answer;
        // Plays the user, who marks index 1, the F: of the answer below. It does so in the
        // cancelled row too, so the empty current device there shows that a marked drive counts
        // for nothing until the dialog is closed with Next.
        views.driveSelection->onShow = [](Model& model) {
            static_cast<DriveSelectionModel&>(model).selectedIndex = 1;
        };
        answerGetInfo({withSoftware("E:", "U1"), withSoftware("F:", "U2")});
        CurrentDeviceInitializer machine;
        EXPECT_EQ(machine.run(), row.result);
        // Asserted, because the next check looks into the model of the last show.
        ASSERT_EQ(views.driveSelection->shown.size(), 1);
        EXPECT_EQ(views.driveSelection->last<DriveSelectionModel>().devices.size(), 2);
        EXPECT_EQ(information->getCurrentDevice().driveLetter, row.current);
        EXPECT_EQ(serverSteps(), row.steps);
    }
}

TEST_F(CurrentDeviceInitializerTest, AnUnfinishedOperationOnADeviceWithoutSoftwareEndsTheRun) {
    // The record has to lie on the internal drive before the run, which looks for it there,
    // reports it and removes it.
    placePendingAction(QStringLiteral("RESTORE_DEVICE"));
    answerGetInfo({withoutSoftware("E:")});
    CurrentDeviceInitializer machine;
    EXPECT_EQ(machine.run(), ViewResultNone);
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2034")});
    EXPECT_FALSE(QFileInfo::exists(pendingFile()));
    EXPECT_TRUE(views.driveSelection->shown.isEmpty());
    // Not filtered through serverSteps(), so this also rules out a selection: the device without
    // software never became current.
    EXPECT_TRUE(deviceManager->calls.isEmpty());

    // Reported once: nothing usable is left the next time.
    EXPECT_EQ(deviceErrorOf([]() { CurrentDeviceInitializer().run(); }), CG2026);
    // Still the one message of the first run. The second run found no record to report and ended
    // in the device error instead of a dialog.
    EXPECT_EQ(dialog.shown.size(), 1);
}

// A close of the program kept for the step under way holds the machine before its next state until the
// close's question is answered: OK, and the machine gives up (no device read, no further query); Cancel,
// and it goes on from that state as without a close.
TEST_F(CurrentDeviceInitializerTest, ACloseKeptForTheStepUnderWayHoldsTheNextStateUntilItIsAnswered) {
    QWidget window;
    WorkAreaDouble work;
    SettingsDouble settings;
    KeptClose kept(&window, work, {nullptr, &progress, &settings});
    // The flag is up only during requestExit(), which makes the close wait for a running step
    // instead of being handled at once. It is down again on return, so the step counts as finished
    // when the machine comes to its next state.
    const auto keepAClose = [&] {
        progress.networkRunning = true;
        kept.exit.requestExit();
        progress.networkRunning = false;
    };
    const struct {
        const char* name;
        bool before; // else during the software version's query
        CloseAnswer reply;
        int result;
        // Shows where the machine was held. A close from before the run that is answered with OK
        // leaves 0 readings; one raised during the software version comes after the reading, so
        // the count is 1 with either answer.
        int getInfoRuns;
        QStringList steps;
    } rows[] = {
        {"before the run, Cancel", true, CloseAnswer::Cancel, ViewResultOk, 1, kServerSteps},
        {"before the run, OK", true, CloseAnswer::Ok, ViewResultNone, 0, {}},
        {"during the software version, Cancel", false, CloseAnswer::Cancel, ViewResultOk, 1, kServerSteps},
        {"during the software version, OK",
         false,
         CloseAnswer::Ok,
         ViewResultNone,
         1,
         {QStringLiteral("software version")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        answerGetInfo({withSoftware("E:", "U1")});
        // getInfoRuns() counts in this list, so readings of an earlier row would be added to this
        // one's.
        progress.operations.clear();
        deviceManager->calls.clear();
        information->reset();
        kept.answer = row.reply;
        // The first way, the close is already waiting when the machine starts. The second way, it
        // comes up inside the first query, so the machine is held before the client info: OK
        // leaves only "software version" in the steps, Cancel lets both through.
        if (row.before)
            keepAClose();
        else
            deviceManager->onSoftwareVersion = keepAClose;
        EXPECT_EQ(CurrentDeviceInitializer().run(), row.result);
        // The hook refers to locals of this test, while the device manager lives on until
        // TearDown, so it must not stay set.
        deviceManager->onSoftwareVersion = nullptr;
        EXPECT_EQ(getInfoRuns(), row.getInfoRuns);
        EXPECT_EQ(serverSteps(), row.steps);
        EXPECT_EQ(kept.questions, 1);
        // Each row expects exactly one question, so the count and the kept close must not reach
        // the next row.
        kept.forget();
    }
}

TEST_F(CurrentDeviceInitializerTest, ARefusedGetInfoGivesUpAtOnce) {
    // The command stays at the gate and keeps the back end busy, which is why the machine's own
    // GET_INFO is refused.
    script({await(QStringLiteral("refused")), QStringLiteral("exit 0")});
    // Without a running command nothing would be refused, and the checks below would prove
    // nothing.
    ASSERT_TRUE(manager->getBackups());
    CurrentDeviceInitializer machine;
    EXPECT_EQ(machine.run(), ViewResultNone);
    EXPECT_TRUE(deviceManager->calls.isEmpty());
    EXPECT_TRUE(views.driveSelection->shown.isEmpty());
    // Opened only after the checks. The wait that follows lets the command finish before TearDown
    // takes the fixture apart.
    openGate(QStringLiteral("refused"));
    waitUntil([] { return !Command::isBackendBusy(); });
}

TEST_F(CurrentDeviceInitializerTest, AFailingSoftwareQueryEndsQuietlyWithTheDriveChoice) {
    deviceManager->softwareVersionResult = ViewResultCancel;
    struct Row {
        const char* name;
        QList<DeviceEntry> devices;
        // The same as with a query that succeeds: Ok for the single device, Next from the dialog
        // for two. The failure shows only in the steps, where the client info is missing.
        int result;
    };
    const Row rows[] = {
        {"one device", {withSoftware("E:", "U1")}, ViewResultOk},
        {"two devices", {withSoftware("E:", "U1"), withSoftware("F:", "U2")}, ViewResultNext},
    };
    views.driveSelection->result = ViewResultNext;
    views.driveSelection->onShow = [](Model& model) {
        static_cast<DriveSelectionModel&>(model).selectedIndex = 0;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The shared information is not reset here, so the second row starts with E: current. Its
        // result Next can only come from the dialog, so the initializer offers the choice even
        // then.
        deviceManager->calls.clear();
        answerGetInfo(row.devices);
        CurrentDeviceInitializer machine;
        EXPECT_EQ(machine.run(), row.result);
        EXPECT_EQ(serverSteps(), QStringList{QStringLiteral("software version")});
        EXPECT_TRUE(dialog.shown.isEmpty());
    }
}

TEST_F(CurrentDeviceInitializerTest, TheChosenDevicesUnfinishedOperationIsReportedOnce) {
    struct Row {
        const char* name;
        int answer;
        int result;
        QStringList steps;
    };
    // Ok on the message lets the run go on to both queries; Cancel ends it with None before the
    // first one.
    const Row rows[] = {
        {"closed with Ok", ViewResultOk, ViewResultOk, kServerSteps},
        {"closed with Cancel", ViewResultCancel, ViewResultNone, {}},
    };
    // One script serves all four runs, two in each row.
    answerGetInfo({withSoftware("E:", "U1")});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialog.shown.clear();
        deviceManager->calls.clear();
        dialog.result = row.answer;
        placePendingAction(QStringLiteral("INSTALL_PACKAGE"));
        CurrentDeviceInitializer machine;
        EXPECT_EQ(machine.run(), row.result);
        EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2032")});
        EXPECT_EQ(serverSteps(), row.steps);
        EXPECT_FALSE(QFileInfo::exists(pendingFile()));

        // The record is gone whichever way the message was closed, so a second run has nothing to
        // report. In the Cancel row the dialog would still answer Cancel, so the Ok below also
        // shows that it was not asked.
        dialog.shown.clear();
        EXPECT_EQ(CurrentDeviceInitializer().run(), ViewResultOk);
        EXPECT_TRUE(dialog.shown.isEmpty());
    }
}

TEST_F(CurrentDeviceInitializerTest, TheRealBackEndsDeviceBecomesCurrentAndItsUnfinishedOperationIsReported) {
    // Only the reading of the device is real here; the queries to the server still go to the
    // device manager double.
    placeBackend(QStringLiteral(LORIX_BIN_DIR "/LorixCLI"));
    // The program reads this file from the simulated drive, and the platform P1 checked below
    // comes from it.
    writeAt(
        drives->internal() + "/ZORIVAN/version.xml",
        "<config><software><brand>ZORIVAN</brand><platform>P1</platform><version>7.1.0</version></software>"
        "<contents/></config>");
    placePendingAction(QStringLiteral("INSTALL_PACKAGE"));
    CurrentDeviceInitializer machine;
    EXPECT_EQ(machine.run(), ViewResultOk);
    EXPECT_TRUE(views.driveSelection->shown.isEmpty());
    const GETINFORESPONSEFORDRIVE_T device = information->getCurrentDevice();
    EXPECT_EQ(device.driveLetter, "E:");
    EXPECT_EQ(device.software.platform, "P1");
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CG2032")});
    EXPECT_FALSE(QFileInfo::exists(pendingFile()));
    EXPECT_EQ(serverSteps(), kServerSteps);
}

} // namespace
} // namespace ZorivanLorix

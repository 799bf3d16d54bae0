// Establishing the current device with the built back end reading the simulated drives and the stand-in
// account server answering: one device, a choice of two, none, and an operation left unfinished on it.
#include <QFileInfo>

#include "gui/views/features/device/DriveSelectionModel.h"
#include "tests/inprocess/DeviceJourneyFixture.h"

namespace ZorivanLorix {
namespace {

// Compared as a whole list with the commands the server received, so an extra, a missing or a
// reordered query fails the test.
const QStringList kDeviceQueries = {QStringLiteral("getSoftwareVersion2"), QStringLiteral("getClientInfo")};
// The drive choice asks for the names of each offered device's type before it shows.
const QStringList kDriveChoiceQueries = {QStringLiteral("getDeviceInformation"),
                                         QStringLiteral("getDeviceInformation")};

TEST_F(DeviceJourneyTest, OneDeviceBecomesCurrentWithoutADialogAndTheServerIsAskedAboutIt) {
    // Only the version is set by the test. The UID-1 and HW-1 expected below rest on what the
    // simulated device brings by itself, so changing those defaults breaks this test.
    SimulatedDevice device;
    device.version = QStringLiteral("7.6.1");
    installDevice(drives->internal(), device);

    EXPECT_EQ(runDeviceMachine(), ViewResultOk);
    EXPECT_TRUE(views.driveSelection->shown.isEmpty());
    EXPECT_TRUE(dialog.shown.isEmpty());
    const GETINFORESPONSEFORDRIVE_T current = information->getCurrentDevice();
    EXPECT_EQ(current.driveLetter, "E:");
    EXPECT_EQ(current.software.deviceUID, "UID-1");
    EXPECT_EQ(current.software.hardwareID, "HW-1");

    // The offer first, then the media, both for the device the back end described.
    EXPECT_EQ(accountServer.commands(), kDeviceQueries);
    for (const QJsonObject& request : accountServer.requestsOfKind(false)) {
        EXPECT_EQ(AccountServerFixture::field(request, "clientType"), "ZORIVAN_NX4");
        EXPECT_EQ(AccountServerFixture::field(request, "clientVersion"), "7.6.1");
    }
    EXPECT_EQ(deviceManager->getSoftwareUpdateInfo().clientVersion, "7.7.0");
    EXPECT_EQ(deviceManager->getBannerMedia().url, accountServer.address("/files/banner.png"));
    for (const char* call : {"remove action enabled", "file manager enabled"})
        EXPECT_TRUE(userInteraction.calls.contains(call)) << call;
}

TEST_F(DeviceJourneyTest, TwoDevicesOfferTheDriveChoice) {
    SimulatedDevice second;
    second.deviceUID = QStringLiteral("UID-2");
    second.version = QStringLiteral("7.1.0");
    installDevice(drives->internal());
    installDevice(drives->card(), second);
    struct Row {
        const char* name;
        int answer;
        int result;
        QString current;
        QStringList queries;
    };
    // Cancelling leaves just the two name queries and no current drive. Picking goes on to the
    // device queries, so that row expects 2 + 2 = 4 commands, the name queries first.
    const Row rows[] = {
        {"cancelled", ViewResultCancel, ViewResultCancel, QString(), kDriveChoiceQueries},
        {"the second picked", ViewResultNext, ViewResultNext, "F:", kDriveChoiceQueries + kDeviceQueries},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so the current device, the server's log and the list of
        // shown dialogs are emptied before each run. Otherwise the second row would count the
        // first one's queries and dialog as well.
        information->reset();
        accountServer.clearRequests();
        views.driveSelection->shown.clear();
        views.driveSelection->result = row.answer;
        // Index 1 is the second offered drive, F:. It is set in the cancelled row too, which shows
        // that a selection alone makes no device current: the dialog's answer decides.
        views.driveSelection->onShow = [](Model& model) {
            static_cast<DriveSelectionModel&>(model).selectedIndex = 1;
        };

        EXPECT_EQ(runDeviceMachine(), row.result);
        ASSERT_EQ(views.driveSelection->shown.size(), 1);
        QStringList offered;
        for (const GETINFORESPONSEFORDRIVE_T& device :
             views.driveSelection->last<DriveSelectionModel>().devices)
            offered << device.driveLetter;
        EXPECT_EQ(offered, QStringList({"E:", "F:"}));
        EXPECT_EQ(currentDrive(), row.current);
        EXPECT_EQ(accountServer.commands(), row.queries);
        // The chosen device's queries carry its version; the names are asked by type alone.
        for (const QJsonObject& request : accountServer.requestsOfKind(false)) {
            // In the cancelled row every request is a name query, so the version check applies to
            // the second row alone, where 7.1.0 is the version of the device on F:.
            if (AccountServerFixture::field(request, "cmd") != QLatin1String("getDeviceInformation")) {
                EXPECT_EQ(AccountServerFixture::field(request, "clientVersion"), "7.1.0");
            }
        }
        EXPECT_TRUE(dialog.shown.isEmpty());
    }
    // Holds the state the last row left behind, so the row that picks the second device has to
    // stay last.
    EXPECT_EQ(information->getCurrentDevice().software.deviceUID, "UID-2");
}

TEST_F(DeviceJourneyTest, NoDeviceIsCG2026) {
    struct Row {
        const char* name;
        bool plugged; // the drives are there, without the device software
    };
    // The order matters: the second row deletes both drive directories and nothing puts them back,
    // so the row that needs them must run first.
    const Row rows[] = {{"drives without the device software", true}, {"nothing plugged in", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.plugged) {
            QDir(drives->internal()).removeRecursively();
            QDir(drives->card()).removeRecursively();
        }
        EXPECT_EQ(deviceErrorOf([this] { runDeviceMachine(); }), CG2026);
        EXPECT_TRUE(currentDrive().isEmpty());
        EXPECT_TRUE(views.driveSelection->shown.isEmpty());
        EXPECT_TRUE(dialog.shown.isEmpty());
        // The login in SetUp also sent requests. This list can be empty because the fixture clears
        // the log after signing in.
        EXPECT_TRUE(accountServer.requests().isEmpty());
    }
}

TEST_F(DeviceJourneyTest, AnUnfinishedOperationIsReportedOnceAndItsFileIsGone) {
    struct Row {
        const char* name;
        bool software;
        QString actionType;
        QString code;
        int result;
        QStringList queries;
    };
    // The action type decides the code reported: INSTALL_PACKAGE gives CG2032, RESTORE_DEVICE
    // gives CG2034. Without software the run ends with ViewResultNone and asks the server nothing.
    const Row rows[] = {
        {"on the device that becomes current", true, "INSTALL_PACKAGE", "CG2032", ViewResultOk,
         kDeviceQueries},
        {"on a device without software", false, "RESTORE_DEVICE", "CG2034", ViewResultNone, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The drive is emptied and made anew for each row, since the software installed for the
        // first row would otherwise still be there for the row that needs a drive without it.
        QDir(drives->internal()).removeRecursively();
        QDir().mkpath(drives->internal());
        if (row.software)
            installDevice(drives->internal());
        information->reset();
        accountServer.clearRequests();
        dialog.shown.clear();
        // Placed after the drive is rebuilt, which would delete it. The returned path is kept to
        // check that the run removed the file.
        const QString pending = placePendingAction(drives->internal(), row.actionType);

        EXPECT_EQ(runDeviceMachine(), row.result);
        EXPECT_EQ(dialog.shown, QStringList{row.code});
        EXPECT_FALSE(QFileInfo::exists(pending));
        EXPECT_EQ(accountServer.commands(), row.queries);

        // Reported once: the next run finds nothing to report.
        dialog.shown.clear();
        // With nothing left to report, the drive without software counts as no device: the first
        // run returned ViewResultNone after its report, this one ends in the error CG2026.
        if (row.software) {
            EXPECT_EQ(runDeviceMachine(), ViewResultOk);
        } else {
            EXPECT_EQ(deviceErrorOf([this] { runDeviceMachine(); }), CG2026);
        }
        EXPECT_TRUE(dialog.shown.isEmpty());
    }
}

} // namespace
} // namespace ZorivanLorix

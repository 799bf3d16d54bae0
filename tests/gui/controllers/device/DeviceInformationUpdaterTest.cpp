// The updaters over the fake back end's GET_INFO and the shared device information: the same device
// found again, a replaced one, a device without software, and a registration gone from the account.
#include "gui/controllers/device/CurrentDeviceInitializer.h"
#include "gui/controllers/device/CurrentDeviceUpdater.h"
#include "gui/controllers/device/CurrentDeviceWithoutVersionUpdater.h"
#include "gui/views/features/device/DriveSelectionModel.h"
#include "gui/views/features/device/RegisterNewDeviceModel.h"
#include "tests/gui/controllers/device/DeviceMachineFixture.h"

namespace ZorivanLorix {
namespace {

// Checks what the updaters keep and what they drop when the device is read again. Where a test
// needs a current device, establish() makes one with a run of the initializer; the test then
// changes the answer of the back end or of the account and runs an updater. The picture and the
// registration serve as marks: GET_INFO delivers neither, so finding them afterwards means that
// the updater carried them over.
const QString kPicture = QStringLiteral("http://127.0.0.1/navi.png");

class DeviceInformationUpdaterTest : public DeviceMachineTest {
protected:
    // E: with device U1 is current, with its picture and registration R1 of the account.
    void establish() {
        information->reset();
        answerGetInfo({withSoftware("E:", "U1")});
        ASSERT_EQ(CurrentDeviceInitializer().run(), ViewResultOk);
        // A copy, so the picture reaches the shared information only when the changed record is
        // set as the current device.
        GETINFORESPONSEFORDRIVE_T device = information->getCurrentDevice();
        device.pictureUrl = kPicture;
        information->setCurrentDevice(DeviceRecordPtr(new GETINFORESPONSEFORDRIVE_T(device)));
        // The list has to be there first, as the selection below is an index into it.
        information->setRegistrations({registrationOf("R1", "U1")});
        information->selectRegistration(0);
        // From here on the records hold only what the updater does. The progress operations are
        // not cleared, so the initializer's reading still counts in getInfoRuns().
        deviceManager->calls.clear();
        userInteraction.calls.clear();
        views.driveSelection->shown.clear();
    }
    // Only prepares the dialog. The index is captured by value, because the hook runs after this
    // method has returned.
    void pickDrive(int index, int answer) {
        views.driveSelection->result = answer;
        views.driveSelection->onShow = [index](Model& model) {
            static_cast<DriveSelectionModel&>(model).selectedIndex = index;
        };
    }
    int panelRedraws() const { return userInteraction.calls.count(QStringLiteral("device panel refilled")); }
};

TEST_F(DeviceInformationUpdaterTest, TheSameDeviceIsTakenOverWithItsPictureAndRegistration) {
    establish();
    EXPECT_EQ(machines().createCurrentDeviceUpdaterMachine()->run(), ViewResultOk);
    EXPECT_EQ(information->getCurrentDevice().pictureUrl, kPicture);
    ASSERT_EQ(information->getDevices().size(), 1);
    // The picture has to be in the list's record as well as in the current device, although the
    // new answer came without one.
    EXPECT_EQ(information->getDevices().first()->pictureUrl, kPicture);
    EXPECT_EQ(information->getCurrentRegistration().id, "R1");
    EXPECT_TRUE(views.driveSelection->shown.isEmpty());
    EXPECT_EQ(panelRedraws(), 1);
    // One reading by establish() and one by the updater.
    EXPECT_EQ(getInfoRuns(), 2);
}

TEST_F(DeviceInformationUpdaterTest, AReplacedDeviceIsForgottenAndChosenAgain) {
    struct Row {
        const char* name;
        int answer;
        int result;
        QString current;
    };
    const Row rows[] = {
        {"choice cancelled", ViewResultCancel, ViewResultCancel, QString()},
        {"the second chosen", ViewResultNext, ViewResultNext, "F:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        establish();
        // The letter E: is still there but now carries U2 instead of U1, so the updater has to
        // recognise a device by its UID and not by its drive.
        answerGetInfo({withSoftware("E:", "U2"), withSoftware("F:", "U3")});
        pickDrive(1, row.answer);
        CurrentDeviceUpdater updater;
        EXPECT_EQ(updater.run(), row.result);
        ASSERT_EQ(views.driveSelection->shown.size(), 1);
        EXPECT_EQ(views.driveSelection->last<DriveSelectionModel>().devices.size(), 2);
        EXPECT_EQ(information->getCurrentDevice().driveLetter, row.current);
        // Empty in both rows: after Cancel no device is current, and F: is a different device,
        // which must not inherit the picture of the old one.
        EXPECT_TRUE(information->getCurrentDevice().pictureUrl.isEmpty());
        EXPECT_TRUE(information->getCurrentRegistration().id.isEmpty());
    }
}

TEST_F(DeviceInformationUpdaterTest, OnlyTheWithoutVersionUpdaterTakesDevicesWithoutSoftware) {
    answerGetInfo({withoutSoftware("E:"), withoutSoftware("F:")});
    // The ordinary updater ends in a device error on the same answer that the other one accepts
    // below.
    EXPECT_EQ(deviceErrorOf([]() { machines().createCurrentDeviceUpdaterMachine()->run(); }), CG2026);

    pickDrive(1, ViewResultNext);
    EXPECT_EQ(machines().createCurrentDeviceWithoutVersionUpdaterMachine()->run(), ViewResultNext);
    ASSERT_EQ(views.driveSelection->shown.size(), 1);
    EXPECT_EQ(views.driveSelection->last<DriveSelectionModel>().devices.size(), 2);
    EXPECT_EQ(information->getCurrentDevice().driveLetter, "F:");
    EXPECT_EQ(information->getAllDevices().size(), 2);
}

TEST_F(DeviceInformationUpdaterTest, ARefusedReadLeavesTheDevicesAsTheyWere) {
    establish();
    // The waiting command keeps the back end busy, so the updater's reading is refused.
    script({await(QStringLiteral("refused")), QStringLiteral("exit 0")});
    ASSERT_TRUE(manager->getBackups());
    CurrentDeviceWithoutVersionUpdater updater;
    EXPECT_EQ(updater.run(), ViewResultNone);
    // Old devices may be dropped only once a new answer is in; a refused reading brings none, so
    // both lists and the current device stay.
    EXPECT_EQ(information->getDevices().size(), 1);
    EXPECT_EQ(information->getAllDevices().size(), 1);
    EXPECT_EQ(information->getCurrentDevice().driveLetter, "E:");
    EXPECT_TRUE(views.driveSelection->shown.isEmpty());
    // Released after the checks, so that the back end is idle before TearDown.
    openGate(QStringLiteral("refused"));
    waitUntil([] { return !Command::isBackendBusy(); });
}

TEST_F(DeviceInformationUpdaterTest, ARegistrationGoneFromTheAccountLeadsToTheRegistrationChoice) {
    struct Row {
        const char* name;
        QList<RegistrationRecord> list;
        QList<int> listAnswers;
        int result;
        QString registration;
        int lists;
        int registerDialogs;
        int panelRedraws; // the device update's, the check's when the registration is gone, the run's
        // The update step belongs to a newly taken registration; one that is found again goes
        // without it.
        bool updated;
    };
    // R1 still in the list gives 2 redraws and no update. R2 has the same UID U1 and is taken
    // without a dialog, with a third redraw. R0 belongs to U9, so the register dialog comes up and
    // its Cancel ends the run. A failed list also leaves no registration, though R1 is in it,
    // because the entries are not used.
    const Row rows[] = {
        {"still there",
         {registrationOf("R0", "U9"), registrationOf("R1", "U1")},
         {},
         ViewResultOk,
         "R1",
         1,
         0,
         2,
         false},
        {"Retry on the list",
         {registrationOf("R1", "U1")},
         {ViewResultRetry, ViewResultOk},
         ViewResultOk,
         "R1",
         2,
         0,
         2,
         false},
        {"replaced by another of the device",
         {registrationOf("R2", "U1")},
         {},
         ViewResultOk,
         "R2",
         1,
         0,
         3,
         true},
        {"none of the device left", {registrationOf("R0", "U9")}, {}, ViewResultCancel, "", 1, 1, 3, false},
        {"the list failed",
         {registrationOf("R1", "U1")},
         {ViewResultCancel},
         ViewResultCancel,
         "",
         1,
         0,
         2,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        establish();
        // Cleared here because establish() empties only the record of the drive selection.
        views.registerNewDevice->shown.clear();
        deviceManager->registrationList.entries = row.list;
        // An empty list leaves the double to its ordinary result, with which the run goes on.
        deviceManager->registrationListResults = row.listAnswers;
        EXPECT_EQ(machines().createRegistrationInformationUpdaterMachine()->run(), row.result);
        EXPECT_EQ(information->getCurrentRegistration().id, row.registration);
        EXPECT_EQ(deviceManager->calls.count(QStringLiteral("registration list")), row.lists);
        EXPECT_EQ(views.registerNewDevice->shown.size(), row.registerDialogs);
        EXPECT_EQ(panelRedraws(), row.panelRedraws);
        EXPECT_EQ(deviceManager->calls.contains(QStringLiteral("update registration")), row.updated);
        // Holds for every row: losing the registration must not cost the device its picture.
        EXPECT_EQ(information->getCurrentDevice().pictureUrl, kPicture);
    }
}

} // namespace
} // namespace ZorivanLorix

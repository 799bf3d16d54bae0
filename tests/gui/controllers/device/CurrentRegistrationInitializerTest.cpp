// The registration machine as the program's factory makes it (over a current-device machine of its own),
// the fake back end's GET_INFO and the simulated drives: the choice or registration of the device, the
// repeated registration list, the name query, and a device that vanishes between two steps.
#include "gui/views/features/device/RegisterNewDeviceModel.h"
#include "tests/gui/controllers/device/DeviceMachineFixture.h"

namespace ZorivanLorix {
namespace {

// Runs the registration machine and checks which steps it took, in which order, and which
// registration it left current. A run first establishes the device, then asks for the registration
// list and looks for an entry with the device's UID. A match is taken at once; without one the
// register dialog comes up, and only then do the update and upload steps follow. The doubles keep
// their lists and hooks from row to row, so what is set before a loop holds for all its rows.
class CurrentRegistrationInitializerTest : public DeviceMachineTest {
protected:
    int runMachine() { return machines().createCurrentRegistrationInitializerMachine()->run(); }
    // Builds one entry of the server's answer to the name query, the type first and then the text
    // to display.
    static DeviceInfoEntry name(const QString& infoType, const QString& displayName) {
        DeviceInfoEntry entry;
        entry.infoType = infoType;
        entry.displayName = displayName;
        return entry;
    }
};

// The steps of a complete run in order. The first three end with the registration list, so mid(0,
// 3) is what a run leaves that stops at the register dialog, and mid(3) is what follows once a
// registration is there.
const QStringList kToTheEnd = {QStringLiteral("software version"),  QStringLiteral("client info"),
                               QStringLiteral("registration list"), QStringLiteral("update registration"),
                               QStringLiteral("upload address"),    QStringLiteral("upload files")};

TEST_F(CurrentRegistrationInitializerTest, TheOneMatchingRegistrationIsTakenWithoutADialog) {
    answerGetInfo({withSoftware("E:", "U1")});
    // The match stands second on purpose: taking the first entry would give R0, which belongs to
    // U9, while the device is U1.
    deviceManager->registrationList.entries = {registrationOf("R0", "U9"), registrationOf("R1", "U1")};
    EXPECT_EQ(runMachine(), ViewResultOk);
    EXPECT_EQ(serverSteps(), kToTheEnd);
    EXPECT_EQ(information->getCurrentRegistration().id, "R1");
    EXPECT_TRUE(views.deviceSelection->shown.isEmpty());
    EXPECT_TRUE(views.registerNewDevice->shown.isEmpty());
    // No device was current before: nothing vanished, no error.
    EXPECT_TRUE(dialog.shown.isEmpty());
    // The device is read with its maps information.
    EXPECT_TRUE(recorded(QStringLiteral("command.xml")).contains("computeMapsInfo=\"1\""));
}

TEST_F(CurrentRegistrationInitializerTest, AnUnregisteredDeviceGetsTheRegisterDialogWithItsServerName) {
    struct Row {
        const char* name;
        int answer;
        int result;
        QStringList steps;
    };
    // Cancel leaves three steps. Next puts "register Car" between the third and the fourth, seven
    // in all, and the run itself then ends with Ok, not with the dialog's Next.
    const Row rows[] = {
        {"cancelled", ViewResultCancel, ViewResultCancel, kToTheEnd.mid(0, 3)},
        {"registered", ViewResultNext, ViewResultOk,
         kToTheEnd.mid(0, 3) + QStringList{QStringLiteral("register Car")} + kToTheEnd.mid(3)},
    };
    answerGetInfo({withSoftware("E:", "U1")});
    // The entries are told apart by type, not by position: the first becomes the general name of
    // the device, the third the dialog's second line, and the one between them turns up in
    // neither.
    server.deviceInformation.entries = {name(kGeneralDeviceName, "Navi"), name("OTHER_NAME", "x"),
                                        name(kRegistrationDeviceName, "Navi 40")};
    deviceManager->registrationList.entries = {registrationOf("R0", "U9")};
    // Types the name in both rows. In the cancelled one no register step may follow, although a
    // name was entered.
    views.registerNewDevice->onShow = [](Model& model) {
        static_cast<RegisterNewDeviceModel&>(model).newName = QStringLiteral("Car");
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        deviceManager->calls.clear();
        views.registerNewDevice->shown.clear();
        views.registerNewDevice->result = row.answer;
        EXPECT_EQ(runMachine(), row.result);
        EXPECT_EQ(serverSteps(), row.steps);
        ASSERT_EQ(views.registerNewDevice->shown.size(), 1);
        EXPECT_EQ(views.registerNewDevice->last<RegisterNewDeviceModel>().infoLine2, "Navi 40");
        EXPECT_EQ(information->getCurrentDevice().generalDeviceName, "Navi");
        // Brand and platform joined by an underscore. The list grows over the rows, so its last
        // entry belongs to this run.
        EXPECT_EQ(server.deviceInformationClientTypes.last(), "ZORIVAN_P1");
    }
}

TEST_F(CurrentRegistrationInitializerTest, TheRegistrationListIsAskedForAgainWhileTheUserRetries) {
    struct Row {
        const char* name;
        // One answer for each request of the list, used in order.
        QList<int> answers;
        int lists;
        int result;
    };
    // Each Retry costs one more request: two of them and an Ok make 3, one and a Cancel make 2.
    // Cancel then becomes the result of the run.
    const Row rows[] = {
        {"Retry twice", {ViewResultRetry, ViewResultRetry, ViewResultOk}, 3, ViewResultOk},
        {"Retry, then Ok on the error", {ViewResultRetry, ViewResultCancel}, 2, ViewResultCancel},
    };
    answerGetInfo({withSoftware("E:", "U1")});
    deviceManager->registrationList.entries = {registrationOf("R1", "U1")};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        deviceManager->calls.clear();
        deviceManager->registrationListResults = row.answers;
        EXPECT_EQ(runMachine(), row.result);
        EXPECT_EQ(deviceManager->calls.count(QStringLiteral("registration list")), row.lists);
        // The update step is reached exactly when the list was finally obtained, so both sides are
        // true in the first row and false in the second.
        EXPECT_EQ(deviceManager->calls.contains(QStringLiteral("update registration")),
                  row.result == ViewResultOk);
    }
}

TEST_F(CurrentRegistrationInitializerTest, TheNamesAreAskedForOnlyWithBrandAndPlatform) {
    struct Row {
        const char* name;
        QString brand;
        QString platform;
        QStringList asked;
    };
    // A missing brand or platform leaves out the query but does not stop the run, which ends with
    // Ok in all three rows.
    const Row rows[] = {
        {"both", "ZORIVAN", "P1", {"ZORIVAN_P1"}},
        {"no platform", "ZORIVAN", "", {}},
        {"no brand", "", "P1", {}},
    };
    deviceManager->registrationList.entries = {registrationOf("R1", "U1")};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.deviceInformationClientTypes.clear();
        // Comes with brand ZORIVAN and platform P1 as defaults, so the row's values, empty ones
        // included, have to replace both.
        DeviceEntry device = withSoftware("E:", "U1");
        device.brand = row.brand;
        device.platform = row.platform;
        answerGetInfo({device});
        EXPECT_EQ(runMachine(), ViewResultOk);
        EXPECT_EQ(server.deviceInformationClientTypes, row.asked);
    }
}

TEST_F(CurrentRegistrationInitializerTest, AVanishedDeviceIsCG2001AndTheDeviceIsEstablishedAgain) {
    struct Row {
        const char* name;
        int answer;
        int getInfoRuns; // first reading, the updater's after Retry, the new start
        QStringList panelRedraws;
    };
    // With Ok the device is read at the first start and at the new one, which makes 2. Retry adds
    // the updater's reading in between, which makes 3, and the updater also refills the panel
    // once.
    const Row rows[] = {
        {"Ok", ViewResultOk, 2, {}},
        {"Retry", ViewResultRetry, 3, {QStringLiteral("device panel refilled")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        drives.reset(); // before the new one, whose simulation file it would take away
        // The row before removed the internal drive's folder, so each row needs drives of its own.
        drives = std::make_unique<SimulatedDrives>(tree);
        information->reset();
        progress.operations.clear();
        userInteraction.calls.clear();
        dialog.shown.clear();
        dialog.answers = {row.answer};
        // Both devices have a registration from the beginning, so ending with R2 instead of R1
        // depends only on which device is current when the list is matched.
        deviceManager->registrationList.entries = {registrationOf("R1", "U1"), registrationOf("R2", "U2")};
        answerGetInfo({withSoftware("E:", "U1")});
        // While the registrations are asked for, E: is pulled out and F: put in.
        deviceManager->onRegistrationList = [this]() {
            deviceManager->onRegistrationList = nullptr;
            // Both halves are needed: the folder of E: goes away, and from now on GET_INFO
            // describes F: with U2.
            unplug(drives->internal());
            answerGetInfo({withSoftware("F:", "U2")});
        };
        EXPECT_EQ(runMachine(), ViewResultOk);
        EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("device CG2001")});
        EXPECT_EQ(getInfoRuns(), row.getInfoRuns);
        EXPECT_EQ(information->getCurrentDevice().driveLetter, "F:");
        EXPECT_EQ(information->getCurrentRegistration().id, "R2");
        // Filtered by the word "panel" alone, so an unexpected panel call with another text would
        // fail the row as well.
        EXPECT_EQ(userInteraction.calls.filter(QStringLiteral("panel")), row.panelRedraws);
    }
}

} // namespace
} // namespace ZorivanLorix

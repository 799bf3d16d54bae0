// The device restore in the real Lorix program, with its own composition, on a private X server
// against the stand-in account server, the real back end and a simulated device: the user, signed in
// with the saved account, chooses Factory Reset, connects the device (step 1), picks its drive, finds
// the registration that belongs to the device (step 2) and confirms (step 3), after the restore's
// introduction. Where the account has no registration of the device, the device is registered on the
// way. The restore itself is not part of the program yet: its step records the choice in the GUI log.
// Clicks go to the places of the pages' controls in the main window; the page log tells which page is
// shown.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/RealLorixProgram.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

// The work area's place in the main window, and the controls of the wizard's pages in it.
const QPoint kWorkArea(296, 96);
const QPoint kNextButton(610, 531);
// The message pages (the restore's introduction and step 1) are taller: their Next sits lower.
const QPoint kMessagePageNextButton(614, 566);
const QPoint kFirstDriveRow(300, 170);
const QPoint kFirstRegistrationRow(300, 155);
const QPoint kConfirmationBox(64, 450);
// The menu bar's "My ZORIVAN device" title; Factory Reset is the last entry of its menu.
const QPoint kDeviceMenu(275, 9);

// The account's registrations: another device's, and the simulated device's with these further fields.
QJsonArray otherCarAndDevice(const QJsonObject& deviceFields) {
    QJsonObject device = simulatedDeviceRegistration();
    for (auto field = deviceFields.begin(); field != deviceFields.end(); ++field)
        device.insert(field.key(), field.value());
    return QJsonArray{
        QJsonObject{{"id", "R1"}, {"name", "Other car"}, {"deviceUID", "UID-9"}, {"hardwareID", "HW-9"}},
        device};
}

class LorixDeviceRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(x.display().isEmpty()) << "no X server for the program";
        fillProgramTree(tree, server.port());
        // Signed in at the start with the saved account (the file keeps the password: no secret store).
        saveAccount(tree, AccountServerFixture::kTestEmail, AccountServerFixture::kTestPassword);
        drives.reset(new SimulatedDrives(tree));
        ignoreOtherPrograms(tree);
        installDevice(drives->internal());
    }
    void useAccount(const QJsonArray& registrations) { server.setScenario(noUpdateScenario(registrations)); }
    bool click(const Program& program, const QPoint& inPage) {
        const QPoint at = kWorkArea + inPage;
        return program.clickAt(at.x(), at.y());
    }
    // From the welcome page through the three steps to the confirmation's Next.
    void restoreUpToTheConfirmation(Program& program) {
        ASSERT_TRUE(program.waitForLog("ZorivanLorix::WelcomeView shown")) << program.log().toStdString();
        // The start has read the device and matched its registration before the user goes on.
        ASSERT_TRUE(waitUntil([&] {
            return !requestsOf(server, QStringLiteral("updateRegistration")).isEmpty();
        })) << program.log().toStdString();
        ASSERT_TRUE(program.waitForLog("UPDATE_REGISTRATION finish")) << program.log().toStdString();
        ASSERT_TRUE(program.focusMainWindow());
        // The menu's entries stay off while the start is still busy: the choice is made again until
        // the first page of the restore shows.
        bool shown = false;
        for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
            ASSERT_TRUE(program.clickAt(kDeviceMenu.x(), kDeviceMenu.y()));
            ASSERT_TRUE(program.key(QStringLiteral("Up Return")));
            shown = waitUntil([&] { return program.count("ZorivanLorix::MessageView shown") > 0; }, 15000);
            if (!shown)
                program.key(QStringLiteral("Escape"));
        }
        ASSERT_TRUE(shown) << program.log().toStdString();

        // The introduction, then step 1's request to connect the device.
        ASSERT_TRUE(click(program, kMessagePageNextButton));
        ASSERT_TRUE(waitUntil([&] { return program.count("ZorivanLorix::MessageView shown") > 1; }))
            << program.log().toStdString();
        const int getInfos = program.count("GET_INFO");
        ASSERT_TRUE(click(program, kMessagePageNextButton));
        ASSERT_TRUE(program.waitForLog("ZorivanLorix::DeviceRestoreSelectPath shown"))
            << program.log().toStdString();
        EXPECT_GT(program.count("GET_INFO"), getInfos);
        ASSERT_TRUE(click(program, kFirstDriveRow));
        ASSERT_TRUE(click(program, kNextButton));
        ASSERT_TRUE(program.waitForLog("ZorivanLorix::ListSelectionView shown"))
            << program.log().toStdString();
        ASSERT_TRUE(click(program, kFirstRegistrationRow));
        ASSERT_TRUE(click(program, kNextButton));
        ASSERT_TRUE(program.waitForLog("ZorivanLorix::ValidationView shown")) << program.log().toStdString();
        ASSERT_TRUE(click(program, kConfirmationBox));
        ASSERT_TRUE(click(program, kNextButton));
        ASSERT_TRUE(program.waitForLog("DeviceRestoreController::Run: not part of this program yet"))
            << program.log().toStdString();
    }

    XServer x;
    AccountServerFixture server;
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(LorixDeviceRestoreTest, ARegisteredDeviceReachesTheConfirmationWithItsRegistration) {
    useAccount(otherCarAndDevice({{"deviceInfo", "NX4_EU_20"}}));
    Program program(tree, x.display());
    restoreUpToTheConfirmation(program);
    EXPECT_EQ(program.count("Device restore chosen: drive E:, registration R2"), 1)
        << program.log().toStdString();
    // Back on the welcome page; nothing was registered, and every query carried the account.
    EXPECT_TRUE(program.waitForLog("ZorivanLorix::WelcomeView shown", 1));
    EXPECT_TRUE(requestsOf(server, QStringLiteral("registerDevice")).isEmpty());
    const QList<QJsonObject> lists = requestsOf(server, QStringLiteral("getRegistrationList"));
    ASSERT_FALSE(lists.isEmpty());
    EXPECT_EQ(AccountServerFixture::field(lists.last(), QStringLiteral("appendDrfInfo")),
              QStringLiteral("true"));
    EXPECT_EQ(credentials(lists.last()),
              AccountServerFixture::kTestEmail + QLatin1Char('|') + AccountServerFixture::kTestPassword);
    EXPECT_EQ(program.count("Server exception created"), 0) << program.log().toStdString();
}

TEST_F(LorixDeviceRestoreTest, AnUnregisteredDeviceIsRegisteredOnTheWay) {
    // The start still finds the device's registration; it is gone from the account when the restore
    // asks (the stand-in lists it once), so the restore registers the device anew.
    useAccount(otherCarAndDevice({{"listedTimes", 1}}));
    Program program(tree, x.display());
    restoreUpToTheConfirmation(program);
    const QList<QJsonObject> registered = requestsOf(server, QStringLiteral("registerDevice"));
    ASSERT_EQ(registered.size(), 1) << program.log().toStdString();
    EXPECT_EQ(AccountServerFixture::field(registered[0], QStringLiteral("deviceUID")),
              QStringLiteral("UID-1"));
    EXPECT_EQ(AccountServerFixture::field(registered[0], QStringLiteral("exactMatch")),
              QStringLiteral("true"));
    EXPECT_EQ(program.count("Device restore chosen: drive E:, registration R3"), 1)
        << program.log().toStdString();
}

} // namespace
} // namespace ZorivanLorix

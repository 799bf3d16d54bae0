// The real Lorix program's exit on the X server of xvfb-run: closing the window asks first and ends the
// program with exit code 0, its shared-memory segment gone; with the device connected the question says
// the device is removed, "Don't ask me again" is stored before the ejection, a vetoed ejection shows
// its error and Retry ejects the device and ends the program; a failure the user gives up on keeps the
// program running until the user closes it again. The page log tells where the program stands.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "platform/Platform.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/journeys/Journey.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {


class WindowCloseExitJourney : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(journeyDisplay().isEmpty()) << "a journey runs under xvfb-run";
        server.setScenario(QJsonObject{{QStringLiteral("getSoftwareVersion"), serverResult("103")},
                                       {QStringLiteral("getSoftwareVersion2"), serverResult("103")}});
        fillProgramTree(tree, server.port());
    }
    void connectDevice(int ejectVetoes) {
        drives.reset(new SimulatedDrives(tree, QString(), ejectVetoes));
        installDevice(drives->internal());
        ignoreOtherPrograms(tree);
    }
    // The program up and idle on its welcome page, the keyboard in its window.
    void waitForWelcome(const Program& program) {
        ASSERT_TRUE(program.waitForLog("ZorivanLorix::WelcomeView shown")) << program.log().toStdString();
        ASSERT_TRUE(pollUntil([&] { return !program.mainWindowId().isEmpty(); }));
        ASSERT_TRUE(program.focusMainWindow());
    }
    bool click(const Program& program, const QPoint& at) { return program.clickAt(at.x(), at.y()); }
    QByteArray userSettings() const { return tree.read(tree.userSettingsPath()); }

    AccountServerFixture server;
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(WindowCloseExitJourney, ClosingTheWindowAsksAndEndsTheProgramWithExitCodeZero) {
    Program program(tree, journeyDisplay());
    waitForWelcome(program);
    // Cancel keeps the program running; a second close asks again.
    ASSERT_TRUE(program.requestClose());
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::ExitView shown")) << program.log().toStdString();
    program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/exit-question.png"));
    ASSERT_TRUE(click(program, places::exitCancel));
    ASSERT_TRUE(program.requestClose());
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::ExitView shown", 1)) << program.log().toStdString();
    EXPECT_TRUE(program.running());
    ASSERT_TRUE(click(program, places::exitOk));
    EXPECT_EQ(program.waitForExit(), 0) << program.log().toStdString();
    EXPECT_EQ(program.lastEntry().toStdString(), "Log file end!");
    // The program was started under this test run's segment scope.
    const QString segment =
        QStringLiteral("/dev/shm") + QString::fromStdString(platform::segmentObjectName("ZORIVANLorix_tmp"));
    EXPECT_FALSE(QFile::exists(segment)) << segment.toStdString();
    EXPECT_TRUE(userSettings().contains("<askOnExit>true</askOnExit>"));
}

TEST_F(WindowCloseExitJourney, WithTheDeviceTheAnswerIsKeptAndTheDeviceEjectedBeforeTheEnd) {
    // The back end's three tries of the first ejection are refused; Retry's first try succeeds.
    connectDevice(3);
    Program program(tree, journeyDisplay());
    waitForWelcome(program);
    ASSERT_TRUE(program.waitForLog("GET_INFO finish")) << program.log().toStdString();
    ASSERT_TRUE(program.requestClose());
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::ExitViewRemoveDevice shown"))
        << program.log().toStdString();
    program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/exit-remove-question.png"));
    ASSERT_TRUE(click(program, places::removeDoNotAskAgain));
    ASSERT_TRUE(click(program, places::removeOk));
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::ErrorHandlerView shown")) << program.log().toStdString();
    EXPECT_TRUE(userSettings().contains("<askOnExit>false</askOnExit>")) << "stored before the ejection";
    EXPECT_TRUE(program.log().contains("CB1072")) << program.log().toStdString();
    program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/exit-ejection-failed.png"));
    ASSERT_TRUE(click(program, places::errorRetry));
    EXPECT_EQ(program.waitForExit(), 0) << program.log().toStdString();
}

TEST_F(WindowCloseExitJourney, AnEjectionTheUserGivesUpOnKeepsTheProgramRunning) {
    connectDevice(6);
    QByteArray settings = userSettings();
    settings.replace("<askOnExit>true</askOnExit>", "<askOnExit>false</askOnExit>");
    tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
    Program program(tree, journeyDisplay());
    waitForWelcome(program);
    ASSERT_TRUE(program.waitForLog("GET_INFO finish")) << program.log().toStdString();
    // Without the question the ejection starts at once.
    ASSERT_TRUE(program.requestClose());
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::ErrorHandlerView shown")) << program.log().toStdString();
    ASSERT_TRUE(click(program, places::errorRetry));
    ASSERT_TRUE(program.waitForLog("ZorivanLorix::ErrorHandlerView shown", 1)) << program.log().toStdString();
    ASSERT_TRUE(click(program, places::errorCancel));
    // Still running: a new close ejects again, and with the refusals used up the program ends.
    ASSERT_TRUE(program.requestClose());
    EXPECT_EQ(program.waitForExit(), 0) << program.log().toStdString();
    EXPECT_EQ(program.count("ZorivanLorix::ErrorHandlerView shown"), 2);
    EXPECT_EQ(program.count("ZorivanLorix::ExitViewRemoveDevice shown"), 0);
}

} // namespace
} // namespace ZorivanLorix

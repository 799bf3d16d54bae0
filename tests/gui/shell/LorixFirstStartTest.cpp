// The real Lorix program, with its own composition, started for the first time from an empty home on a
// private X server, against the stand-in account server, the real back end and a simulated device: the
// user picks North American English on the language list, agrees to the data transmission and saves the
// first-start settings with the mouse; the settings file then holds the choices, and the server was asked
// for the program version and the site. Where the start goes on to the sign-in, the scenario's account
// signs in. The page log (the detailed GUI log of the tree's app.xml) tells where the program stands.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/LorixProgramRun.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

// Points of the main window (counted from its top left corner) of the controls the user clicks. The
// overlays are centred on the window's 1021 x 720 body below the menu bar, the settings page fills the
// work area beside the side menu.
// The language list: a grid of 163 x 37 in three columns; North American English is the 13th language
// in the order of the names (row 4, column 0).
const QPoint kNorthAmericanEnglish(330, 314);
const QPoint kConsentNext(682, 458);
const QPoint kSettingsSave(903, 653);

class LorixFirstStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(x.display().isEmpty()) << "no X server for the program";
        server.setScenario(QJsonObject{
            {QStringLiteral("getSoftwareVersion"), serverResult("103")},
            {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
            {QStringLiteral("registrations"),
             QJsonArray{QJsonObject{
                 {"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
            {QStringLiteral("displayNames"), true}});
        fillProgramTree(tree, server.port());
        // Nothing of an earlier start: no settings file, no folders of the program's own.
        QFile::remove(tree.userSettingsPath());
        QDir(tree.path(QStringLiteral("data"))).removeRecursively();
        drives.reset(new SimulatedDrives(tree));
        installDevice(drives->internal());
        // A Lorix of another run on this machine is none of the simulated machine's processes.
        QByteArray simulation = tree.read(QStringLiteral("sim/sim.xml"));
        simulation.replace("<platform>", "<platform realProcesses=\"false\">");
        tree.write(QStringLiteral("sim/sim.xml"), simulation);
    }
    // Clicks the point once the page it belongs to has been logged as shown.
    void clickOn(Program& program, const QByteArray& page, const QPoint& point, const QString& picture) {
        ASSERT_TRUE(program.waitForLog(page + " shown")) << program.log().toStdString();
        // The first page logs itself before the window is mapped.
        ASSERT_TRUE(waitUntil([&] { return !program.mainWindowId().isEmpty(); }));
        program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/") + picture + QStringLiteral(".png"));
        ASSERT_TRUE(program.clickAt(point.x(), point.y()));
    }

    XServer x;
    AccountServerFixture server;
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(LorixFirstStartTest, TheFirstStartStoresTheLanguageItsCountryAndTheConsentAndGoesOnToTheSignIn) {
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    Program program(tree, x.display());
    clickOn(program, "ZorivanLorix::LanguageSelectionView", kNorthAmericanEnglish, QStringLiteral("FirstStartLanguage"));
    clickOn(program, "ZorivanLorix::DataTransmissionConfirmationView", kConsentNext,
            QStringLiteral("FirstStartConsent"));
    clickOn(program, "ZorivanLorix::SettingsView", kSettingsSave, QStringLiteral("FirstStartSettings"));

    // The start goes on with the sign-in where the first start interrupted it.
    ASSERT_TRUE(waitUntil([&] {
        return program.count("ZorivanLorix::LoginView shown") > 0 ||
               program.count("UserInteractionManager::ShowLogin: not part of this program yet") > 0;
    })) << program.log().toStdString();
    const bool signInOffered = program.count("ZorivanLorix::LoginView shown") > 0;
    if (signInOffered) {
        ASSERT_TRUE(program.focusMainWindow());
        ASSERT_TRUE(program.type(AccountServerFixture::kTestEmail));
        ASSERT_TRUE(program.key(QStringLiteral("Tab")));
        ASSERT_TRUE(program.type(AccountServerFixture::kTestPassword));
        ASSERT_TRUE(program.key(QStringLiteral("Return")));
        EXPECT_TRUE(waitUntil([&] { return server.commands().contains(QStringLiteral("authenticate")); }))
            << program.log().toStdString();
    }

    const QByteArray settings = tree.read(tree.userSettingsPath());
    for (const char* element : {"<code>0</code>", "<language>21</language>", "<country>US</country>",
                                "<enableFiletransfer>true</enableFiletransfer>"})
        EXPECT_TRUE(settings.contains(element)) << element << "\n" << settings.constData();
    const QStringList commands = server.commands();
    EXPECT_EQ(commands.value(0), QStringLiteral("getSoftwareVersion")) << qPrintable(commands.join(QLatin1Char(' ')));
    bool siteAsked = false;
    for (const QJsonObject& request : server.requests())
        siteAsked |= request.value(QStringLiteral("path")).toString() == QLatin1String("/resolveSite");
    EXPECT_TRUE(siteAsked);
    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.count("Server exception created"), 0) << program.log().toStdString();
}

} // namespace
} // namespace ZorivanLorix

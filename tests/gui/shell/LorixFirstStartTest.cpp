// The real Lorix program, with its own composition, started for the first time from an empty home on a
// private X server, against the stand-in account server, the real back end and a simulated device: with
// the keyboard, the user picks North American English on the language list, agrees to the data
// transmission and saves the first-start settings; the settings file then holds the choices, and the
// server was asked for the program version and the site. Where the start goes on to the sign-in, the
// scenario's account signs in. The page log (the detailed GUI log of the tree's app.xml) tells where the program stands.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/RealLorixProgram.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

// The language list: three entries a row in the order of the names; North American English is the
// 13th, the first of the fifth row, reached from the first entry with four steps down.
const char* const kToNorthAmericanEnglish = "Down Down Down Down Return";

class LorixFirstStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(x.display().isEmpty()) << "no X server for the program";
        server.setScenario(noUpdateScenario(QJsonArray{simulatedDeviceRegistration()}));
        fillProgramTree(tree, server.port());
        // Nothing of an earlier start: no settings file, no folders of the program's own.
        QFile::remove(tree.userSettingsPath());
        QDir(tree.path(QStringLiteral("data"))).removeRecursively();
        drives.reset(new SimulatedDrives(tree));
        installDevice(drives->internal());
        ignoreOtherPrograms(tree);
    }
    // Presses the keys once the page they are meant for has been logged as shown: each page gives the
    // keyboard to its control when it appears.
    void pressOn(Program& program, const QByteArray& page, const char* keys, const QString& picture) {
        ASSERT_TRUE(program.waitForLog(page + " shown")) << program.log().toStdString();
        // The first page logs itself before the window is mapped.
        ASSERT_TRUE(waitUntil([&] { return !program.mainWindowId().isEmpty(); }));
        ASSERT_TRUE(program.focusMainWindow());
        program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/") + picture + QStringLiteral(".png"));
        ASSERT_TRUE(program.key(QString::fromLatin1(keys)));
    }

    XServer x;
    AccountServerFixture server;
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(LorixFirstStartTest, TheFirstStartStoresTheLanguageItsCountryAndTheConsentAndGoesOnToTheSignIn) {
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    Program program(tree, x.display());
    pressOn(program, "ZorivanLorix::LanguageSelectionView", kToNorthAmericanEnglish,
            QStringLiteral("FirstStartLanguage"));
    // Next on the consent notice, Save on the first-start settings.
    pressOn(program, "ZorivanLorix::DataTransmissionConfirmationView", "space", QStringLiteral("FirstStartConsent"));
    pressOn(program, "ZorivanLorix::SettingsView", "space", QStringLiteral("FirstStartSettings"));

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

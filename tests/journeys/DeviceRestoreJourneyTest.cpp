// The device restore in the real Lorix program, with its own composition, on the X server of xvfb-run
// against the stand-in account server, a stand-in download server, the real back end and a simulated
// device with internal memory and card: the user, signed in with the saved account, chooses Factory
// Reset, goes on from the introduction, connects the device (step 1), picks its drive, finds the
// registration that belongs to the device (step 2), confirms (step 3), reads the instructions (step 4)
// and the device is emptied and restored from the delivered packages (step 5). Where the account has no
// registration of the device, the device is registered on the way. Clicks go to the places of the pages'
// controls in the main window; the page log tells which page is shown.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcessEnvironment>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/PackageServerFixture.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

// The account server's restore answer naming the packages, in their order.
QString restoreAnswer(const QList<ServedPackage>& packages) {
    QString elements;
    int index = 0;
    for (const ServedPackage& package : packages)
        elements +=
            package.element(QStringLiteral("installXML"))
                .replace(QStringLiteral("<name>"), QStringLiteral("<index>%1</index><name>").arg(++index));
    return QStringLiteral("<drfPackage><packages>%1</packages><installNotes>Keep the device connected."
                          "</installNotes><releaseNotes>Delivered state</releaseNotes></drfPackage>")
        .arg(elements);
}

// Every file below the folder, by its path relative to it.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

const QByteArray kDeliveredVersion =
    "<?xml version=\"1.0\" "
    "encoding=\"UTF-8\"?>\n<config><software><brand>ZORIVAN</brand><platform>NX4</platform>"
    "<version>7.0</version><id>HW-1</id><productid>UID-1</productid></software></config>\n";

class DeviceRestoreJourney : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(journeyDisplay().isEmpty()) << "a journey runs under xvfb-run";
        fillProgramTree(tree, server.port());
        // Signed in at the start with the saved account (the file keeps the password: no secret store).
        QByteArray settings = tree.read(tree.userSettingsPath());
        settings.replace("<myZorivan><user/><pw/></myZorivan>",
                         "<myZorivan><user>" + AccountServerFixture::kTestEmail.toUtf8().toBase64() +
                             "</user><pw>" + AccountServerFixture::kTestPassword.toUtf8().toBase64() +
                             "</pw></myZorivan>");
        tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
        drives.reset(new SimulatedDrives(tree));
        ignoreOtherPrograms(tree);
        installDevice(drives->internal());
    }
    void useAccount(const QJsonArray& registrations) {
        server.setScenario(QJsonObject{{QStringLiteral("getSoftwareVersion"), serverResult("103")},
                                       {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
                                       {QStringLiteral("registrations"), registrations},
                                       {QStringLiteral("displayNames"), true}});
    }
    bool click(const Program& program, const QPoint& at) { return program.clickAt(at.x(), at.y()); }
    // From the welcome page through the three steps to the confirmation's Next.
    void restoreUpToTheConfirmation(Program& program) {
        ASSERT_TRUE(program.waitForLog("ZorivanLorix::WelcomeView shown")) << program.log().toStdString();
        // The start has read the device and matched its registration before the user goes on.
        ASSERT_TRUE(pollUntil([&] {
            return !requestsOf(server, QStringLiteral("updateRegistration")).isEmpty();
        })) << program.log().toStdString();
        ASSERT_TRUE(program.waitForLog("UPDATE_REGISTRATION finish")) << program.log().toStdString();
        ASSERT_TRUE(program.focusMainWindow());
        // The menu's entries stay off while the start is still busy: the choice is made again until
        // the first page of the restore shows.
        // Factory Reset is the last entry of the device menu; a round whose choice was lost closes the
        // menu it left open.
        bool again = false;
        ASSERT_TRUE(repeatUntil(
            [&] {
                if (again)
                    program.key(QStringLiteral("Escape"));
                again = true;
                click(program, places::deviceMenu);
                program.key(QStringLiteral("Up Return"));
            },
            [&] { return program.count("ZorivanLorix::MessageView shown") > 0; }, 150000, 15000))
            << program.log().toStdString();
        // The introduction, then step 1's request to connect the device.
        ASSERT_TRUE(click(program, places::messagePageNext));
        ASSERT_TRUE(pollUntil([&] { return program.count("ZorivanLorix::MessageView shown") > 1; }))
            << program.log().toStdString();
        const int getInfos = program.count("GET_INFO");
        ASSERT_TRUE(click(program, places::messagePageNext));
        ASSERT_TRUE(program.waitForLog("ZorivanLorix::DeviceRestoreSelectPath shown"))
            << program.log().toStdString();
        EXPECT_GT(program.count("GET_INFO"), getInfos);
        ASSERT_TRUE(click(program, places::restoreFirstDriveRow));
        ASSERT_TRUE(click(program, places::restoreNext));
        ASSERT_TRUE(program.waitForLog("ZorivanLorix::ListSelectionView shown"))
            << program.log().toStdString();
        ASSERT_TRUE(click(program, places::firstRegistrationRow));
        ASSERT_TRUE(click(program, places::restoreNext));
        ASSERT_TRUE(program.waitForLog("ZorivanLorix::ValidationView shown")) << program.log().toStdString();
        ASSERT_TRUE(click(program, places::restoreConfirmationBox));
        ASSERT_TRUE(click(program, places::restoreNext));
        // The restore step asks for the packages of the chosen registration.
        ASSERT_TRUE(pollUntil([&] {
            return !requestsOf(server, QStringLiteral("getDRFPackageForRegistration")).isEmpty();
        })) << program.log().toStdString();
    }
    // The account the restores below run with: the device's registration, the delivered packages, and
    // the server's feature flags that forbid formatting when `formatDisabled`.
    QJsonObject restoreScenario(const QList<ServedPackage>& delivered, bool formatDisabled) const {
        QJsonObject scenario{
            {QStringLiteral("getSoftwareVersion"), serverResult("103")},
            {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
            {QStringLiteral("registrations"),
             QJsonArray{QJsonObject{
                 {"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
            {QStringLiteral("displayNames"), true},
            {QStringLiteral("getDRFPackageForRegistration"),
             QJsonObject{{QStringLiteral("payload"), restoreAnswer(delivered)}}}};
        if (formatDisabled)
            scenario[QStringLiteral("getClientInfo")] = QJsonObject{
                {QStringLiteral("payload"),
                 QStringLiteral("<clientInfo><media></media><featureFlags><featureFlag>DISABLE_FLASH_FORMAT"
                                "</featureFlag><featureFlag>DISABLE_CARD_FORMAT</featureFlag></featureFlags>"
                                "</clientInfo>")}};
        return scenario;
    }
    // The delivered software: a base on the internal memory and maps on the card.
    static QList<ServedPackage> deliveredPackages(PackageServerFixture& packages) {
        return {packages.add(QStringLiteral("D1"), QStringLiteral("restore_base"),
                             {{QStringLiteral("ZORIVAN/version.xml"), kDeliveredVersion},
                              {QStringLiteral("ZORIVAN/App/navi.bin"), QByteArray(5000, 'n')}}),
                packages.add(QStringLiteral("D2"), QStringLiteral("restore_maps"),
                             {{QStringLiteral("Maps/europe.map"), QByteArray(7000, 'm')}},
                             QStringLiteral("storage_for_content"))};
    }
    // The restore's reports to the account server, oldest first.
    QList<QJsonObject> drfEvents() const {
        QList<QJsonObject> events;
        for (const QJsonObject& r : requestsOf(server, QStringLiteral("notifyClientEvent")))
            if (AccountServerFixture::field(r, QStringLiteral("eventKey")) == QLatin1String("DRF"))
                events << r;
        return events;
    }
    // From the instructions (step 4) through the restore to its report and the page that follows it.
    void runTheRestore(Program& program) {
        ASSERT_TRUE(program.waitForLog("GeneralPurposeInformationView shown")) << program.log().toStdString();
        program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/restore-instructions.png"));
        ASSERT_TRUE(click(program, places::resultRightButton));
        ASSERT_TRUE(pollUntil([&] { return !drfEvents().isEmpty(); })) << program.log().toStdString();
    }
    // Exactly the delivered files (and the registries of the installed packages) are on the device, and
    // no record of an unfinished restore.
    void expectTheDeliveredDevice() {
        QMap<QString, QByteArray> internal = filesBelow(drives->internal());
        EXPECT_EQ(internal.take(QStringLiteral("ZORIVAN/version.xml")), kDeliveredVersion);
        EXPECT_EQ(internal.take(QStringLiteral("ZORIVAN/App/navi.bin")), QByteArray(5000, 'n'));
        internal.remove(QStringLiteral("ZORIVAN/updates.xml"));
        EXPECT_TRUE(internal.isEmpty()) << internal.keys().join(QLatin1Char(' ')).toStdString();
        QMap<QString, QByteArray> card = filesBelow(drives->card());
        EXPECT_EQ(card.take(QStringLiteral("Maps/europe.map")), QByteArray(7000, 'm'));
        card.remove(QStringLiteral("ZORIVAN/updates.xml"));
        EXPECT_TRUE(card.isEmpty()) << card.keys().join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFile::exists(drives->internal() + QStringLiteral("/lorix-action.xml")));
    }
    // The finish page's OK ejects the restored device and returns to the welcome page (the simulation
    // keeps the ejected drives).
    void okEjectsTheDevice(Program& program) {
        const int welcomes = program.count("ZorivanLorix::WelcomeView shown");
        ASSERT_TRUE(click(program, places::resultLeftButton));
        EXPECT_TRUE(program.waitForLog("ZorivanLorix::WelcomeView shown", welcomes))
            << program.log().toStdString();
        EXPECT_TRUE(pollUntil([&] { return tree.read(QStringLiteral("sim/sim.xml.state")).contains("E"); }))
            << program.log().toStdString();
    }
    QString askedRegistration() const {
        const QList<QJsonObject> asked = requestsOf(server, QStringLiteral("getDRFPackageForRegistration"));
        return asked.isEmpty() ? QString()
                               : AccountServerFixture::field(asked.last(), QStringLiteral("registrationID"));
    }

    AccountServerFixture server;
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(DeviceRestoreJourney, ARegisteredDeviceReachesTheConfirmationWithItsRegistration) {
    useAccount(QJsonArray{
        QJsonObject{{"id", "R1"}, {"name", "Other car"}, {"deviceUID", "UID-9"}, {"hardwareID", "HW-9"}},
        QJsonObject{{"id", "R2"},
                    {"name", "My car"},
                    {"deviceUID", "UID-1"},
                    {"hardwareID", "HW-1"},
                    {"deviceInfo", "NX4_EU_20"}}});
    Program program(tree, journeyDisplay());
    restoreUpToTheConfirmation(program);
    EXPECT_EQ(askedRegistration(), QStringLiteral("R2"));
    // Nothing was registered, and every query carried the account.
    EXPECT_TRUE(requestsOf(server, QStringLiteral("registerDevice")).isEmpty());
    const QList<QJsonObject> lists = requestsOf(server, QStringLiteral("getRegistrationList"));
    ASSERT_FALSE(lists.isEmpty());
    EXPECT_EQ(AccountServerFixture::field(lists.last(), QStringLiteral("appendDrfInfo")),
              QStringLiteral("true"));
    EXPECT_EQ(credentials(lists.last()),
              AccountServerFixture::kTestEmail + QLatin1Char('|') + AccountServerFixture::kTestPassword);
    EXPECT_EQ(program.count("Server exception created"), 0) << program.log().toStdString();
}

TEST_F(DeviceRestoreJourney, AnUnregisteredDeviceIsRegisteredOnTheWay) {
    // The start still finds the device's registration; it is gone from the account when the restore
    // asks (the stand-in lists it once), so the restore registers the device anew.
    useAccount(QJsonArray{
        QJsonObject{{"id", "R1"}, {"name", "Other car"}, {"deviceUID", "UID-9"}, {"hardwareID", "HW-9"}},
        QJsonObject{{"id", "R2"},
                    {"name", "My car"},
                    {"deviceUID", "UID-1"},
                    {"hardwareID", "HW-1"},
                    {"listedTimes", 1}}});
    Program program(tree, journeyDisplay());
    restoreUpToTheConfirmation(program);
    const QList<QJsonObject> registered = requestsOf(server, QStringLiteral("registerDevice"));
    ASSERT_EQ(registered.size(), 1) << program.log().toStdString();
    EXPECT_EQ(AccountServerFixture::field(registered[0], QStringLiteral("deviceUID")),
              QStringLiteral("UID-1"));
    EXPECT_EQ(AccountServerFixture::field(registered[0], QStringLiteral("exactMatch")),
              QStringLiteral("true"));
    EXPECT_EQ(askedRegistration(), QStringLiteral("R3"));
}

TEST_F(DeviceRestoreJourney, TheDeviceIsEmptiedAndHoldsTheDeliveredPackages) {
    for (const bool formatDisabled : {false, true}) {
        SCOPED_TRACE(formatDisabled ? "formatting disabled by the server" : "formatted");
        drives.reset();
        drives.reset(new SimulatedDrives(tree));
        ignoreOtherPrograms(tree);
        installDevice(drives->internal());
        QFile::remove(tree.path(QStringLiteral("sim/sim.xml.format")));
        QFile::remove(tree.path(QStringLiteral("sim/sim.xml.state")));
        // What the user had on the device goes.
        writeDriveFile(drives->internal() + QStringLiteral("/Favourites/home.fav"), "home");
        writeDriveFile(drives->card() + QStringLiteral("/Music/song.mp3"), "song");
        PackageServerFixture packages;
        ASSERT_TRUE(packages.running());
        const QList<ServedPackage> delivered = deliveredPackages(packages);
        server.clearRequests();
        server.setScenario(restoreScenario(delivered, formatDisabled));

        Program program(tree, journeyDisplay());
        restoreUpToTheConfirmation(program);
        runTheRestore(program);
        // The finish page (step 5).
        ASSERT_TRUE(program.waitForLog("GeneralPurposeInformationView shown", 1))
            << program.log().toStdString();
        program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/restore-finished.png"));
        const QJsonObject event = drfEvents().first();
        EXPECT_EQ(AccountServerFixture::field(event, QStringLiteral("resultCode")), QStringLiteral("CB1010"));
        EXPECT_EQ(AccountServerFixture::field(event, QStringLiteral("registrationID")), QStringLiteral("R2"));
        EXPECT_EQ(AccountServerFixture::field(event, QStringLiteral("downloadPackageIDList")),
                  QStringLiteral("D1;D2"));
        EXPECT_EQ(program.count("DRF: integrity check ENABLE!"), 1);
        expectTheDeliveredDevice();
        // Formatting leaves its mark in the simulation; with the flags the back end only empties.
        const QByteArray formatted = tree.read(QStringLiteral("sim/sim.xml.format"));
        EXPECT_EQ(formatted.contains("drive=\"E\""), !formatDisabled) << formatted.toStdString();
        EXPECT_EQ(formatted.contains("drive=\"F\""), !formatDisabled) << formatted.toStdString();

        okEjectsTheDevice(program);
    }
}

// The user's Cancel that reaches the back end once it has begun to empty the device (the GUI's abort
// request, here put in place as the first of the user's files on the card goes, whatever the machine's
// speed) cannot stop the restore: the back end installs the delivered packages and says it finished. The
// user sees the finish page, the account server hears of a restore that succeeded, and the device is
// whole, with no record of an unfinished restore for the next start to report.
TEST_F(DeviceRestoreJourney, ACancelOnceTheDeviceIsBeingEmptiedEndsInAFinishedRestore) {
    writeDriveFile(drives->card() + QStringLiteral("/Music/song.mp3"), "song");
    writeDriveFile(drives->card() + QStringLiteral("/Music/other.mp3"), "other");
    // The installed files are not checked: the user's settings say never, and the restore is not a small
    // one (the server declares maps of 200 MB), which is always checked. A cancel would cut a check short.
    QByteArray settings = tree.read(tree.userSettingsPath());
    settings.replace("<checkFileHash>always</checkFileHash>", "<checkFileHash>never</checkFileHash>");
    tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
    PackageServerFixture packages;
    ASSERT_TRUE(packages.running());
    QList<ServedPackage> delivered = deliveredPackages(packages);
    delivered[1].fileSizeUncompressed = 200 * 1024 * 1024;
    server.setScenario(restoreScenario(delivered, false));
    QProcessEnvironment cancelling;
    cancelling.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LORIX_STOPPING_REMOVALS));
    // The user's music goes only with the emptying (the reads of the device before it remove other things).
    cancelling.insert(QStringLiteral("LORIX_STOP_BELOW"),
                      QFileInfo(drives->card() + QStringLiteral("/Music")).canonicalFilePath());
    cancelling.insert(QStringLiteral("LORIX_STOP_AFTER_REMOVALS"), QStringLiteral("1"));
    cancelling.insert(QStringLiteral("LORIX_STOP_ABORT_FILE"),
                      tree.path(QStringLiteral("tmp/ZORIVANLorix_tmp/ud_LorixCLI_abort.xml")));

    Program program(tree.path(QStringLiteral("config")), journeyDisplay(), {}, cancelling);
    restoreUpToTheConfirmation(program);
    runTheRestore(program);
    ASSERT_TRUE(program.waitForLog("GeneralPurposeInformationView shown", 1)) << program.log().toStdString();
    program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/restore-finished-after-cancel.png"));
    const QList<QJsonObject> events = drfEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(AccountServerFixture::field(events.first(), QStringLiteral("resultCode")),
              QStringLiteral("CB1010"));
    EXPECT_TRUE(program.log().contains("RESTORE_DEVICE finish. Status 9. Exit code 1010"))
        << program.log().toStdString();
    EXPECT_EQ(program.count("DRF: integrity check DISABLE!"), 1);
    expectTheDeliveredDevice();
    // The page is the finish page: its OK ejects the restored device.
    QFile::remove(tree.path(QStringLiteral("sim/sim.xml.state")));
    okEjectsTheDevice(program);
}

} // namespace
} // namespace ZorivanLorix

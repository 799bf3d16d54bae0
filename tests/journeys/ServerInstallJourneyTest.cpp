// A map and a device software update go from the server onto the device, in the real Lorix program
// with the real back end, on the X server of xvfb-run, against the stand-in account server (signed in with
// the scenario's account) and the stand-in package server serving real packages; the device is a
// simulated one. The page log tells where the program stands, its action log what the result page says;
// clicks go to the places of the pages' controls in the main window.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/ContentListPayload.h"
#include "tests/support/gui/PackageServerFixture.h"
#include "tests/journeys/Journey.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {


QByteArray downloadStartFile(const QString& productKey) {
    return ("<?xml version=\"1.0\"?><lorixStart><action><name>DOWNLOAD</name><extraStringParams>"
            "<p><key>MP_PRODUCT_KEY</key><value>" +
            productKey +
            "</value></p><p><key>CONTENT_ITEM_VERSION</key><value>2012.1</value></p>"
            "<p><key>CLIENT_TYPE</key><value>ZORIVAN_NX4</value></p></extraStringParams></action></lorixStart>\n")
        .toUtf8();
}

// The base64 of an archive whose one entry, the beginning of a description and 64 MiB of zeros, is
// larger than the back end reads (its archive says so in its directory).
QString oversizedDescription() {
    QProcess python;
    python.start(QStringLiteral(LORIX_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import base64, io, sys, zipfile\n"
                                 "out = io.BytesIO()\n"
                                 "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                 "    with z.open('install.xml', 'w', force_zip64=True) as entry:\n"
                                 "        entry.write(b'<install><!--')\n"
                                 "        for _ in range(64):\n"
                                 "            entry.write(bytes(1 << 20))\n"
                                 "sys.stdout.write(base64.b64encode(out.getvalue()).decode())\n")});
    python.waitForFinished(60000);
    return QString::fromLatin1(python.readAllStandardOutput());
}

class ServerInstallJourney : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(packages.running());
        ASSERT_TRUE(server.running());
        ASSERT_FALSE(journeyDisplay().isEmpty()) << "a journey runs under xvfb-run";
        fillProgramTree(tree, server.port());
        drives.reset(new SimulatedDrives(tree));
        installDevice(drives->internal());
        // The simulation lists no process: the program counts none but itself, and the packages are small
        // enough for the back end to fetch before it looks for the program.
        ignoreOtherPrograms(tree);
    }
    QJsonObject scenario() const {
        return QJsonObject{
            {QStringLiteral("getSoftwareVersion"), serverResult("103")},
            {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
            {QStringLiteral("registrations"),
             QJsonArray{QJsonObject{{"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
            {QStringLiteral("displayNames"), true},
            // "100" would say the device has the newest map already.
            {QStringLiteral("checkMapVersion"), QJsonObject{{QStringLiteral("result"), QStringLiteral("101")}}},
        };
    }
    std::unique_ptr<Program> startSignedIn(const QStringList& arguments) {
        std::unique_ptr<Program> program(new Program(tree, journeyDisplay(), arguments));
        signIn(*program, AccountServerFixture::kTestEmail, AccountServerFixture::kTestPassword);
        return program;
    }
    bool click(const Program& program, const QPoint& at) { return program.clickAt(at.x(), at.y()); }
    QByteArray deviceFile(const QString& path) const { return tree.read(QStringLiteral("sim/E/") + path); }
    void screenshot(const Program& program, const QString& name) {
        QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
        program.screenshot(QStringLiteral(LORIX_BUILD_DIR "/screenshots/") + name);
    }

    PackageServerFixture packages;
    AccountServerFixture server{packages.base()};
    SettingsTestTree tree;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(ServerInstallJourney, AMapGoesFromTheServerOntoTheDevice) {
    const ServedPackage map =
        packages.add(QStringLiteral("P5"), QStringLiteral("Alps"),
                     {{QStringLiteral("ZORIVAN/maps/alps.map"), QByteArray("alpine roads ").repeated(2000)},
                      {QStringLiteral("ZORIVAN/maps/alps.idx"), QByteArray("index")}});
    PayloadItem alps{QStringLiteral("C500"), QStringLiteral("Alps")};
    alps.purchaseDate = QStringLiteral("2012-06-01T10:00:00");
    alps.packages = {listedPackage(map)};
    QJsonObject s = scenario();
    s[QStringLiteral("getContentList")] = QJsonObject{{QStringLiteral("payload"), contentListPayload({alps})}};
    s[QStringLiteral("getContentURL")] = QJsonObject{
        {QStringLiteral("payload"), QStringLiteral("<contentURL><packages>%1</packages></contentURL>").arg(map.element())}};
    server.setScenario(s);
    tree.write(QStringLiteral("start.xml"), downloadStartFile(QStringLiteral("PK-C500")));

    std::unique_ptr<Program> program = startSignedIn({tree.path(QStringLiteral("start.xml"))});
    ASSERT_TRUE(program->waitForLog("ZorivanLorix::SelectDownloadView shown")) << program->log().toStdString();
    screenshot(*program, QStringLiteral("download-selected.png"));
    const QList<QJsonObject> addresses = requestsOf(server, QStringLiteral("getContentURL"));
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(AccountServerFixture::field(addresses[0], QStringLiteral("contentInfo")), "C500,P5");
    EXPECT_EQ(credentials(addresses[0]), AccountServerFixture::kTestEmail + "|" + AccountServerFixture::kTestPassword);

    // Next, until the page has taken it (the window may still be busy with the start).
    ASSERT_TRUE(repeatUntil(
        [&] {
            if (requestsOf(server, QStringLiteral("checkMapVersion")).isEmpty())
                click(*program, places::selectedDownloadNext);
        },
        [&] { return program->count("Starting INSTALL_PACKAGE") > 0 || !program->running(); }, kProgramPatienceMs, 5000))
        << program->log().toStdString();
    ASSERT_TRUE(program->waitForLog("Installation result: ")) << program->log().toStdString();
    screenshot(*program, QStringLiteral("download-installed.png"));
    EXPECT_EQ(program->count("Installation result: Alps was installed successfully.\n\nStatus "
                             "Integrity Check: Success"),
              1)
        << program->log().toStdString();
    EXPECT_EQ(program->count("ZorivanLorix::ErrorHandlerView shown"), 0) << program->log().toStdString();

    // The files and the registry entry are on the device, the pending-action file is gone.
    EXPECT_EQ(deviceFile(QStringLiteral("ZORIVAN/maps/alps.map")), QByteArray("alpine roads ").repeated(2000));
    EXPECT_EQ(deviceFile(QStringLiteral("ZORIVAN/maps/alps.idx")), "index");
    EXPECT_TRUE(deviceFile(QStringLiteral("ZORIVAN/updates.xml")).contains("<name>Alps</name>"));
    EXPECT_FALSE(QFile::exists(drives->internal() + QStringLiteral("/lorix-action.xml")));
    EXPECT_TRUE(packages.requests().contains("/Alps.zip"));

    // The server heard the outcome, and the device was read again after it.
    QList<QJsonObject> events;
    for (const QJsonObject& event : server.requestsOfKind(true)) {
        if (AccountServerFixture::field(event, QStringLiteral("eventKey")) == "DOWNLOAD_PACKAGE")
            events << event;
    }
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(AccountServerFixture::field(events[0], QStringLiteral("resultCode")), "CB1010");
    EXPECT_EQ(AccountServerFixture::field(events[0], QStringLiteral("contentItemID")), "C500");
    EXPECT_EQ(AccountServerFixture::field(events[0], QStringLiteral("downloadPackageIDList")), "P5");
    EXPECT_EQ(AccountServerFixture::field(events[0], QStringLiteral("registrationID")), "R2");
    const QByteArray log = program->log();
    EXPECT_GT(log.lastIndexOf("Starting GET_INFO"), log.indexOf("Starting INSTALL_PACKAGE")) << log.toStdString();
}

// A description larger than the back end reads is refused for what it is, before its package is
// downloaded: the user is told the information is too large, not to repeat the action.
TEST_F(ServerInstallJourney, ADescriptionTooLargeIsRefusedByItsCauseBeforeTheDownload) {
    ServedPackage map = packages.add(QStringLiteral("P5"), QStringLiteral("Alps"),
                                     {{QStringLiteral("ZORIVAN/maps/alps.map"), QByteArray("alpine roads")}});
    map.installXML = oversizedDescription();
    ASSERT_FALSE(map.installXML.isEmpty());
    PayloadItem alps{QStringLiteral("C500"), QStringLiteral("Alps")};
    alps.purchaseDate = QStringLiteral("2012-06-01T10:00:00");
    alps.packages = {listedPackage(map)};
    QJsonObject s = scenario();
    s[QStringLiteral("getContentList")] = QJsonObject{{QStringLiteral("payload"), contentListPayload({alps})}};
    s[QStringLiteral("getContentURL")] = QJsonObject{
        {QStringLiteral("payload"), QStringLiteral("<contentURL><packages>%1</packages></contentURL>").arg(map.element())}};
    server.setScenario(s);
    tree.write(QStringLiteral("start.xml"), downloadStartFile(QStringLiteral("PK-C500")));

    std::unique_ptr<Program> program = startSignedIn({tree.path(QStringLiteral("start.xml"))});
    ASSERT_TRUE(program->waitForLog("ZorivanLorix::SelectDownloadView shown")) << program->log().toStdString();
    ASSERT_TRUE(repeatUntil(
        [&] { click(*program, places::selectedDownloadNext); },
        [&] { return program->count("ZorivanLorix::ErrorHandlerView shown") > 0 || !program->running(); },
        kProgramPatienceMs, 5000))
        << program->log().toStdString();
    screenshot(*program, QStringLiteral("download-description-too-large.png"));
    EXPECT_EQ(program->count("Client exception created: CB1237"), 1) << program->log().toStdString();
    EXPECT_EQ(program->count("Client exception created: CB1030"), 0) << program->log().toStdString();
    EXPECT_FALSE(packages.requests().contains("/Alps.zip"));
    EXPECT_FALSE(QFile::exists(drives->internal() + QStringLiteral("/ZORIVAN/maps/alps.map")));
}

TEST_F(ServerInstallJourney, TheDeviceSoftwareIsUpdated) {
    const ServedPackage software =
        packages.add(QStringLiteral("S7"), QStringLiteral("device_software"),
                     {{QStringLiteral("ZORIVAN/bin/navi.bin"), QByteArray("new software ").repeated(1000)}});
    QJsonObject s = scenario();
    s[QStringLiteral("getSoftwareVersion2")] = QJsonObject{
        {QStringLiteral("payload"),
         QStringLiteral("<softwareVersion2><clientType>ZORIVAN_NX4</clientType><clientVersion>7.7.0</clientVersion>"
                        "%1<releaseDate>2012-05-01</releaseDate><installNotes>Keep the device connected"
                        "</installNotes><releaseNotes>Faster routing</releaseNotes></softwareVersion2>")
             .arg(software.element(QStringLiteral("installXML")))}};
    server.setScenario(s);

    // Signed in at the start with the saved account.
    QByteArray settings = tree.read(tree.userSettingsPath());
    settings.replace("<myZorivan><user/><pw/></myZorivan>",
                     "<myZorivan><user>" + AccountServerFixture::kTestEmail.toUtf8().toBase64() + "</user><pw>" +
                         AccountServerFixture::kTestPassword.toUtf8().toBase64() + "</pw></myZorivan>");
    tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
    std::unique_ptr<Program> program(new Program(tree, journeyDisplay()));
    ASSERT_TRUE(program->waitForLog("ZorivanLorix::WelcomeView shown")) << program->log().toStdString();
    // The start signs in with the saved account and matches the device's registration after its first
    // page shows: an offer chosen before would give way to the welcome page again, and the offer's Next
    // would then press what lies under it there. From the match on, the start's last steps hold the
    // window, and the side menu answers once they are over.
    ASSERT_TRUE(program->waitForLog("UPDATE_REGISTRATION finish")) << program->log().toStdString();
    // The offer, by the side menu, once the start has let go of the window.
    ASSERT_TRUE(repeatUntil([&] { click(*program, places::updateMenu); },
                            [&] { return program->count("ZorivanLorix::UpdateSoftwareView shown") > 0; }, kProgramPatienceMs,
                            5000))
        << program->log().toStdString();
    screenshot(*program, QStringLiteral("device-software-offer.png"));
    // Its Next shows the release notes, whose Next installs.
    ASSERT_TRUE(repeatUntil([&] { click(*program, places::updateOfferNext); },
                            [&] { return program->count("ZorivanLorix::SelectDownloadView shown") > 0; }, kProgramPatienceMs,
                            5000))
        << program->log().toStdString();
    ASSERT_TRUE(repeatUntil([&] { click(*program, places::selectedDownloadNext); },
                            [&] { return program->count("Starting INSTALL_PACKAGE") > 0; }, kProgramPatienceMs, 5000))
        << program->log().toStdString();
    ASSERT_TRUE(program->waitForLog("Software update result: ")) << program->log().toStdString();
    screenshot(*program, QStringLiteral("device-software-updated.png"));
    EXPECT_EQ(program->count("Software update result: Installation is complete.\nStatus Integrity Check: Success."
                             "\nThe ZORIVAN software has been updated successfully."),
              1)
        << program->log().toStdString();
    EXPECT_EQ(deviceFile(QStringLiteral("ZORIVAN/bin/navi.bin")), QByteArray("new software ").repeated(1000));
    EXPECT_TRUE(deviceFile(QStringLiteral("ZORIVAN/updates.xml")).contains("<name>device_software</name>"));
    QList<QJsonObject> events;
    for (const QJsonObject& event : server.requestsOfKind(true)) {
        if (AccountServerFixture::field(event, QStringLiteral("eventKey")) == "UPDATE_SOFTWARE")
            events << event;
    }
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(AccountServerFixture::field(events[0], QStringLiteral("resultCode")), "CB1010");
    EXPECT_EQ(AccountServerFixture::field(events[0], QStringLiteral("downloadPackageIDList")), "S7");
    EXPECT_EQ(credentials(events[0]), AccountServerFixture::kTestEmail + "|" + AccountServerFixture::kTestPassword)
        << program->log().toStdString();
    EXPECT_EQ(program->count("ZorivanLorix::ErrorHandlerView shown"), 0) << program->log().toStdString();
}

} // namespace
} // namespace ZorivanLorix

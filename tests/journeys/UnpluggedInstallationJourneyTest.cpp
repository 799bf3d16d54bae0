// An installation the device does not live through: a signed-in user with a registered device starts a
// map installation; while its package is held on the way, the device's drive goes away (its folder is
// moved), then the package comes. The user sees the back end's error; the drive comes back only once the
// back end has ended, so the file of the unfinished operation stays on the device. The user leaves (the
// device is ejected), plugs the device in again and starts the program: the unfinished installation is
// reported once, answered with OK, and its file is gone. The user then leaves by File › Exit.
#include <QJsonArray>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/ContentListPayload.h"
#include "tests/support/gui/PackageServerFixture.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

// Where the package's body waits for the drive to go: well inside the archive.
constexpr int kHoldAfterBytes = 4096;

class UnpluggedInstallationJourney : public Journey {};

TEST_F(UnpluggedInstallationJourney, TheDriveGoesDuringTheDownloadAndTheNextStartReportsTheInstallation) {
    const QString drive = world.path(QStringLiteral("device/internal"));
    const QString away = world.path(QStringLiteral("device/internal-away"));
    const QString pendingAction = drive + QLatin1Char('/') + kPendingActionFileName;
    installDevice(drive);
    const ServedPackage map = buildServedPackage(
        world.path(QStringLiteral("server/package-work")), world.path(QStringLiteral("server/packages")),
        world.packageBase(), QStringLiteral("P9"), QStringLiteral("Alps"),
        {{QStringLiteral("ZORIVAN/MAP/Alps.map"), JourneyWorld::incompressible(256 * 1024)}});
    ASSERT_GT(map.fileSize, 4 * kHoldAfterBytes);
    ServedPackage waiting = map;
    waiting.url += QStringLiteral("&hold=%1").arg(kHoldAfterBytes);
    PayloadItem alps{QStringLiteral("C900"), QStringLiteral("Alps")};
    alps.purchaseDate = QStringLiteral("2012-06-01T10:00:00");
    alps.packages = {listedPackage(map)};
    world.extendScenario(QJsonObject{
        {QStringLiteral("registrations"),
         QJsonArray{QJsonObject{{"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
        {QStringLiteral("displayNames"), true},
        // "100" would say the device has the newest map already.
        {QStringLiteral("checkMapVersion"), QJsonObject{{QStringLiteral("result"), QStringLiteral("101")}}},
        {QStringLiteral("getContentList"), QJsonObject{{QStringLiteral("payload"), contentListPayload({alps})}}},
        {QStringLiteral("getContentURL"),
         QJsonObject{{QStringLiteral("payload"),
                      QStringLiteral("<contentURL><packages>%1</packages></contentURL>").arg(waiting.element())}}},
    });
    ASSERT_FALSE(HasFatalFailure());
    world.saveAccount(QStringLiteral("demo@example.com"), QStringLiteral("demo1234"));

    start();
    reach("ZorivanLorix::WelcomeView");
    ASSERT_NO_FATAL_FAILURE(clickUntil(places::downloadMenu, "ZorivanLorix::DownloadContentView shown"));
    picture(QStringLiteral("download-list"));
    ASSERT_NO_FATAL_FAILURE(clickUntil(places::firstRowDownload, "ZorivanLorix::SelectDownloadView shown"));
    picture(QStringLiteral("selected"));
    ASSERT_NO_FATAL_FAILURE(clickUntil(places::selectedDownloadNext, "Starting INSTALL_PACKAGE"));

    // The drive goes while the package waits on its way, and the package comes after that.
    ASSERT_TRUE(pollUntil([&] { return world.held(QStringLiteral("/Alps.zip")); }, kJourneyPatienceMs));
    picture(QStringLiteral("download-held"));
    EXPECT_TRUE(QFile::exists(pendingAction));
    ASSERT_TRUE(QDir().rename(drive, away));
    ASSERT_TRUE(world.release(QStringLiteral("/Alps.zip")));

    // The back end's error; the drive comes back only after the back end has ended.
    reach("ZorivanLorix::ErrorHandlerView");
    ASSERT_TRUE(pollUntil([&] { return !backEndRunning(); }, kJourneyPatienceMs));
    picture(QStringLiteral("error"));
    ASSERT_TRUE(QDir().rename(away, drive));
    EXPECT_TRUE(QFile::exists(pendingAction)) << "the unfinished installation left no trace on the device";
    // The dialog shows the back end's code, the one the server heard as the installation's outcome.
    const QByteArray firstRun = program->log();
    const qsizetype created = firstRun.indexOf("Client exception created: CB");
    ASSERT_GE(created, 0) << firstRun.constData();
    EXPECT_EQ(firstRun.count("Client exception created: "), 1) << firstRun.constData();
    const QString shown = QString::fromLatin1(firstRun.mid(created + 26, 6));
    QStringList outcomes;
    for (const QJsonObject& request : world.requests()) {
        if (JourneyWorld::field(request, QStringLiteral("eventKey")) == QLatin1String("DOWNLOAD_PACKAGE"))
            outcomes << JourneyWorld::field(request, QStringLiteral("resultCode"));
    }
    EXPECT_EQ(outcomes, QStringList{shown});
    EXPECT_FALSE(world.read(drive + QStringLiteral("/ZORIVAN/updates.xml")).contains("<name>Alps</name>"));
    ASSERT_TRUE(click(places::errorOk));
    exitAsAUser();

    // Plugged in again: the simulation forgets the ejection.
    ASSERT_TRUE(QFile::remove(world.path(QStringLiteral("sim.xml.state"))))
        << "the exit did not eject the device";
    start();
    reach("ZorivanLorix::ErrorHandlerView");
    picture(QStringLiteral("unfinished-installation"));
    EXPECT_EQ(program->count("Client exception created: CG2032"), 1) << program->log().constData();
    EXPECT_FALSE(QFile::exists(pendingAction));
    ASSERT_TRUE(click(places::errorOk));
    // The start goes on with the device: its registration is brought up to date after the report.
    const auto reportedThenRegistered = [&] {
        const QList<QJsonObject> requests = world.requests();
        qsizetype reported = -1;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const QString name = JourneyWorld::nameOf(requests[i]);
            if (name == QLatin1String("notifyClientEvent") &&
                JourneyWorld::field(requests[i], QStringLiteral("resultCode")) == QLatin1String("CG2032"))
                reported = i;
            if (reported >= 0 && i > reported && name == QLatin1String("updateRegistration"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(pollUntil(reportedThenRegistered, kJourneyPatienceMs)) << world.requestNames().join(' ').toStdString();
    picture(QStringLiteral("welcome-device"));
    EXPECT_EQ(program->count("Client exception created: CG2032"), 1);
    EXPECT_EQ(program->count("ZorivanLorix::ErrorHandlerView shown"), 1) << program->log().constData();
    EXPECT_FALSE(QFile::exists(pendingAction));
    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix

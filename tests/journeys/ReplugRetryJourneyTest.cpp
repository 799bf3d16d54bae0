// A retry that outlives the device's absence: a signed-in user with a registered device starts a map
// installation whose package address has expired (the package server answers 404). The user unplugs the
// device (its folder is moved), chooses Retry: new addresses are asked for and the device is looked for,
// but it is gone. The user plugs it in again and chooses Retry: the installation runs to its end. The
// new address query and the installation's outcome both name the registration, and the panel shows it.
#include <QJsonArray>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/ContentListPayload.h"
#include "tests/support/gui/PackageServerFixture.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

// Retry of an error dialog that offers two buttons (window coordinates).
const QPoint kErrorRetry(624, 621);

class ReplugRetryJourney : public Journey {
protected:
    bool backEndRunning() const {
        for (const QString& process : world.leftRunning()) {
            if (process.endsWith(QLatin1String(" LorixCLI")))
                return true;
        }
        return false;
    }
    // Clicks at the point until the log holds the line (the window's controls stay off while the
    // program is busy).
    void clickUntil(const QPoint& at, const QByteArray& line) {
        const qsizetype from = program->log().size();
        const auto logged = [&] { return program->log().indexOf(line, from) >= 0; };
        ASSERT_TRUE(
            waitUntil([&] { return logged() || (click(at) && waitUntil(logged, 3000)); }, kJourneyPatienceMs))
            << "waiting for " << line.constData();
    }
    QList<QJsonObject> requestsOf(const QString& name) const {
        QList<QJsonObject> found;
        for (const QJsonObject& request : world.requests()) {
            if (JourneyWorld::nameOf(request) == name)
                found << request;
        }
        return found;
    }
    static QString contentUrlPayload(const ServedPackage& package) {
        return QStringLiteral("<contentURL><packages>%1</packages></contentURL>").arg(package.element());
    }
};

TEST_F(ReplugRetryJourney, ARetryAfterTheDeviceWasPluggedInAgainKeepsTheRegistration) {
    const QString drive = world.path(QStringLiteral("device/internal"));
    const QString away = world.path(QStringLiteral("device/internal-away"));
    installDevice(drive);
    const ServedPackage map = buildServedPackage(
        world.path(QStringLiteral("server/package-work")), world.path(QStringLiteral("server/packages")),
        world.packageBase(), QStringLiteral("P9"), QStringLiteral("Alps"),
        {{QStringLiteral("ZORIVAN/MAP/Alps.map"), JourneyWorld::incompressible(64 * 1024)}});
    ServedPackage expired = map;
    expired.url += QStringLiteral("&status=404");
    PayloadItem alps{QStringLiteral("C900"), QStringLiteral("Alps")};
    alps.purchaseDate = QStringLiteral("2012-06-01T10:00:00");
    PayloadPackage listed{map.id, map.name, QStringLiteral("true"), map.fileSizeUncompressed};
    listed.md5 = map.md5;
    listed.fileSize = map.fileSize;
    listed.installXML = map.installXML;
    alps.packages = {listed};
    world.extendScenario(QJsonObject{
        {QStringLiteral("registrations"),
         QJsonArray{
             QJsonObject{{"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
        {QStringLiteral("displayNames"), true},
        {QStringLiteral("checkMapVersion"), QJsonObject{{QStringLiteral("result"), QStringLiteral("101")}}},
        {QStringLiteral("getContentList"),
         QJsonObject{{QStringLiteral("payload"), contentListPayload({alps})}}},
        {QStringLiteral("getContentURL"),
         QJsonObject{{QStringLiteral("payload"), contentUrlPayload(expired)}}},
    });
    ASSERT_FALSE(HasFatalFailure());
    world.saveAccount(QStringLiteral("demo@example.com"), QStringLiteral("demo1234"));

    start();
    reach("ZorivanLorix::WelcomeView");
    ASSERT_NO_FATAL_FAILURE(clickUntil(kDownloadMenu, "ZorivanLorix::DownloadContentView shown"));
    ASSERT_NO_FATAL_FAILURE(clickUntil(kFirstRowDownload, "ZorivanLorix::SelectDownloadView shown"));
    ASSERT_NO_FATAL_FAILURE(clickUntil(kSelectedDownloadNext, "Starting INSTALL_PACKAGE"));

    // The address has expired.
    reach("ZorivanLorix::ErrorHandlerView");
    ASSERT_TRUE(waitUntil([&] { return !backEndRunning(); }, kJourneyPatienceMs));
    ASSERT_TRUE(waitUntil([&] { return program->log().contains("Client exception created: CB1142"); },
                          kJourneyPatienceMs))
        << program->log().constData();
    picture(QStringLiteral("expired"));
    ASSERT_EQ(requestsOf(QStringLiteral("getContentURL")).size(), 1);
    world.extendScenario(QJsonObject{
        {QStringLiteral("getContentURL"), QJsonObject{{QStringLiteral("payload"), contentUrlPayload(map)}}}});
    ASSERT_FALSE(HasFatalFailure());

    // Unplugged, then Retry: the device is not found.
    ASSERT_TRUE(QDir().rename(drive, away));
    ASSERT_NO_FATAL_FAILURE(clickUntil(kErrorRetry, "Device exception created: CG2026"));
    reach("ZorivanLorix::ErrorHandlerView");
    picture(QStringLiteral("no-device"));

    // Plugged in again, then Retry: the installation runs to its end.
    ASSERT_TRUE(QDir().rename(away, drive));
    ASSERT_NO_FATAL_FAILURE(clickUntil(kErrorRetry, "Starting INSTALL_PACKAGE"));
    const auto reported = [&] {
        for (const QJsonObject& event : requestsOf(QStringLiteral("notifyClientEvent"))) {
            if (JourneyWorld::field(event, QStringLiteral("resultCode")) == QLatin1String("CB1010"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(reported, kJourneyPatienceMs)) << world.requestNames().join(' ').toStdString();
    reach("ZorivanLorix::OperationalInformationView");
    picture(QStringLiteral("installed"));
    EXPECT_TRUE(world.read(drive + QStringLiteral("/ZORIVAN/updates.xml")).contains("<name>Alps</name>"));

    const QList<QJsonObject> addresses = requestsOf(QStringLiteral("getContentURL"));
    ASSERT_EQ(addresses.size(), 2);
    EXPECT_EQ(JourneyWorld::field(addresses[1], QStringLiteral("registrationID")), QStringLiteral("R2"));
    QStringList outcomes;
    for (const QJsonObject& event : requestsOf(QStringLiteral("notifyClientEvent"))) {
        const QString code = JourneyWorld::field(event, QStringLiteral("resultCode"));
        if (code == QLatin1String("CB1142") || code == QLatin1String("CB1010"))
            outcomes << code + QLatin1Char(' ') +
                            JourneyWorld::field(event, QStringLiteral("registrationID"));
    }
    EXPECT_EQ(outcomes, (QStringList{QStringLiteral("CB1142 R2"), QStringLiteral("CB1010 R2")}));
    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix

// A retry that outlives the device's absence: a signed-in user with a registered device starts a map
// installation whose package address has expired (the package server answers 404). The user unplugs the
// device (its folder is moved) and chooses Retry: new addresses are asked for, then the device is looked
// for, but it is gone. The user plugs it in again and chooses Retry: the installation runs to its end.
// Both address queries and both outcomes of the installation name the registration.
#include <QJsonArray>
#include <functional>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/ContentListPayload.h"
#include "tests/support/gui/PackageServerFixture.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

class ReplugRetryJourney : public Journey {
protected:
    QList<QJsonObject> requestsOf(const QString& name) const {
        QList<QJsonObject> found;
        for (const QJsonObject& request : world.requests()) {
            if (JourneyWorld::nameOf(request) == name)
                found << request;
        }
        return found;
    }
    // Retry on the error dialog shown now, until what it brings has come. A click is made again only when
    // nothing came within a round long enough for any retry to bring it (a click the window did not take
    // yet): a slow program only makes the journey wait longer.
    void retryUntil(const QPoint& retry, const std::function<bool()>& brought) {
        reach("ZorivanLorix::ErrorHandlerView");
        markAction();
        ASSERT_TRUE(repeatUntil([&] { click(retry); }, brought, kJourneyPatienceMs, 15000))
            << world.requestNames().join(QLatin1Char(' ')).toStdString();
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
    alps.packages = {listedPackage(map)};
    world.extendScenario(QJsonObject{
        {QStringLiteral("registrations"),
         QJsonArray{
             QJsonObject{{"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
        {QStringLiteral("displayNames"), true},
        // "100" would say the device has the newest map already.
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
    ASSERT_NO_FATAL_FAILURE(clickUntil(places::downloadMenu, "ZorivanLorix::DownloadContentView shown"));
    ASSERT_NO_FATAL_FAILURE(clickUntil(places::firstRowDownload, "ZorivanLorix::SelectDownloadView shown"));
    ASSERT_NO_FATAL_FAILURE(clickUntil(places::selectedDownloadNext, "Starting INSTALL_PACKAGE"));

    // The address has expired.
    ASSERT_TRUE(pollUntil([&] { return program->log().contains("Client exception created: CB1142"); },
                          kJourneyPatienceMs))
        << program->log().constData();
    ASSERT_TRUE(pollUntil([&] { return !backEndRunning(); }, kJourneyPatienceMs));
    ASSERT_EQ(requestsOf(QStringLiteral("getContentURL")).size(), 1);
    picture(QStringLiteral("expired"));
    world.extendScenario(QJsonObject{
        {QStringLiteral("getContentURL"), QJsonObject{{QStringLiteral("payload"), contentUrlPayload(map)}}}});
    ASSERT_FALSE(HasFatalFailure());

    // Unplugged, then Retry (beside OK on this error): new addresses first, then the device is not found.
    ASSERT_TRUE(QDir().rename(drive, away));
    const qsizetype before = program->log().size();
    ASSERT_NO_FATAL_FAILURE(retryUntil(places::errorRetryBesideOk, [&] {
        return program->log().indexOf("Device exception created: CG2026", before) >= 0;
    }));
    picture(QStringLiteral("no-device"));

    // Plugged in again, then Retry: with the addresses the first Retry asked for, the installation runs
    // to its end.
    ASSERT_TRUE(QDir().rename(away, drive));
    const auto reported = [&] {
        for (const QJsonObject& event : requestsOf(QStringLiteral("notifyClientEvent"))) {
            if (JourneyWorld::field(event, QStringLiteral("resultCode")) == QLatin1String("CB1010"))
                return true;
        }
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(retryUntil(places::errorRetry, reported));
    ASSERT_TRUE(pollUntil(reported, kJourneyPatienceMs)) << world.requestNames().join(' ').toStdString();
    reach("ZorivanLorix::OperationalInformationView");
    picture(QStringLiteral("installed"));
    EXPECT_TRUE(world.read(drive + QStringLiteral("/ZORIVAN/updates.xml")).contains("<name>Alps</name>"));

    // The address queries before and after the device was away, and both outcomes, name the registration.
    QStringList addresses;
    for (const QJsonObject& query : requestsOf(QStringLiteral("getContentURL")))
        addresses << JourneyWorld::field(query, QStringLiteral("registrationID"));
    ASSERT_GE(addresses.size(), 2);
    EXPECT_EQ(addresses.count(QStringLiteral("R2")), addresses.size())
        << addresses.join(QLatin1Char(',')).toStdString();
    QStringList outcomes;
    for (const QJsonObject& event : requestsOf(QStringLiteral("notifyClientEvent"))) {
        // The installation's outcomes; the error dialogs announce themselves in events of their own.
        if (JourneyWorld::field(event, QStringLiteral("eventKey")) != QLatin1String("DOWNLOAD_PACKAGE"))
            continue;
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

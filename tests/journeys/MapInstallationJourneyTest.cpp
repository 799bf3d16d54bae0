// A signed-in user installs a map with one optional country: the start signs in with the saved account
// and finds the device's registration; the user opens the download list from the side menu, picks the
// map, ticks a country on its package page (each change checks the space on the device), goes on to the
// selected-download page and starts the installation, whose progress and result pages follow. The
// files and their entry in the device's update registry are on the simulated device's drive, the
// server heard the outcome, and the user leaves by File › Exit.
#include <QDirIterator>

#include "tests/journeys/Journey.h"

#include "tests/support/gui/ContentListPayload.h"

namespace ZorivanLorix {
namespace {


const QByteArray kBaseMap = QByteArray("european motorways ").repeated(3000);
// The back end reads a download in pieces of 128 KiB and reports its progress after a piece, at most
// once a second: the country's archive is larger than one piece.
constexpr int kDownloadPiece = 128 * 1024;
const QByteArray kAustria = JourneyWorld::incompressible(3 * kDownloadPiece);

using MapInstallationJourney = Journey;

// The map with its required base and four optional countries (the first two served for real), and a
// service that is not bought yet; the device is registered to the account, and the server knows a
// newer map than the device's.
QJsonObject mapScenario(JourneyWorld& world, ServedPackage& base, ServedPackage& austria) {
    base = world.servePackage(QStringLiteral("P30"), QStringLiteral("Europe_base"),
                              {{QStringLiteral("ZORIVAN/MAP/Europe.map"), kBaseMap}});
    austria = world.servePackage(QStringLiteral("P31"), QStringLiteral("Austria"),
                                 {{QStringLiteral("ZORIVAN/MAP/Austria.map"), kAustria},
                                  {QStringLiteral("ZORIVAN/MAP/Austria.idx"), QByteArray("index")}});
    PayloadItem europe{QStringLiteral("C300"), QStringLiteral("Europe 2012.1")};
    europe.purchaseDate = QStringLiteral("2012-06-01T10:00:00");
    europe.description = QStringLiteral("All of Europe with 3D buildings.[BR]Pick the countries you need.");
    for (const ServedPackage* served : {&base, &austria}) {
        europe.packages << listedPackage(*served, served == &base);
    }
    europe.packages << PayloadPackage{QStringLiteral("P32"), QStringLiteral("France"), QStringLiteral("false"), 90000}
                    << PayloadPackage{QStringLiteral("P33"), QStringLiteral("Germany"), QStringLiteral("false"), 120000}
                    << PayloadPackage{QStringLiteral("P34"), QStringLiteral("Switzerland"), QStringLiteral("false"), 30000};
    PayloadItem cameras{QStringLiteral("C200"), QStringLiteral("Speed cameras")};
    cameras.purchased = QStringLiteral("false");
    cameras.packages = {{QStringLiteral("P2"), QStringLiteral("speedcams"), QStringLiteral("true"), 4096}};

    // The country's download starts two seconds after the base's and stops after its first piece until
    // the progress page has been seen: the back end has reported that piece by then, however slowly the
    // machine runs.
    ServedPackage slowAustria = austria;
    slowAustria.url += QStringLiteral("&stall=2&hold=%1").arg(kDownloadPiece + 1);
    QJsonObject scenario = world.scenario();
    scenario[QStringLiteral("registrations")] = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("R1")},
                                                                       {QStringLiteral("name"), QStringLiteral("My car")},
                                                                       {QStringLiteral("deviceUID"), QStringLiteral("UID-123456")},
                                                                       {QStringLiteral("hardwareID"), QStringLiteral("HW-0042")}}};
    scenario[QStringLiteral("getContentList")] =
        QJsonObject{{QStringLiteral("serverTime"), QStringLiteral("2012-10-15T09:00:00")},
                    {QStringLiteral("payload"), contentListPayload({europe, cameras})}};
    scenario[QStringLiteral("getContentURL")] = QJsonObject{
        {QStringLiteral("payload"), QStringLiteral("<contentURL><packages>%1%2</packages></contentURL>")
                                        .arg(base.element(), slowAustria.element())}};
    // "100" would say the device has the newest map already.
    scenario[QStringLiteral("checkMapVersion")] = QJsonObject{{QStringLiteral("result"), QStringLiteral("101")}};
    return scenario;
}

TEST_F(MapInstallationJourney, AMapWithAnOptionalCountryGoesOntoTheDevice) {
    ServedPackage base;
    ServedPackage austria;
    ASSERT_TRUE(world.setScenario(mapScenario(world, base, austria)));
    world.saveAccount(QStringLiteral("demo@example.com"), QStringLiteral("demo1234"));
    start();
    reach("ZorivanLorix::WelcomeView");

    // The side menu's entry stays off while the start still runs: chosen again until the list shows.
    ASSERT_NO_FATAL_FAILURE(
        repeatUntilShown([&] { click(places::downloadMenu); }, "ZorivanLorix::DownloadContentView"));
    picture(QStringLiteral("download-list"));

    markAction();
    ASSERT_TRUE(click(places::firstRowDownload));
    reach("ZorivanLorix::ProductGroupSelectionView");
    // The required base alone is checked first, then with the ticked country.
    const auto checks = [&](int count) {
        return pollUntil([&] { return program->count("CHECK_SIZE finish. Status 11.") >= count; }, kJourneyPatienceMs);
    };
    ASSERT_TRUE(checks(1));
    ASSERT_TRUE(click(places::firstOptionalBox));
    ASSERT_TRUE(checks(2));
    picture(QStringLiteral("product-group"));

    markAction();
    ASSERT_TRUE(click(places::packagePageNext));
    reach("ZorivanLorix::SelectDownloadView");
    picture(QStringLiteral("selected"));
    QList<QJsonObject> addresses;
    for (const QJsonObject& request : world.requests()) {
        if (JourneyWorld::nameOf(request) == QLatin1String("getContentURL"))
            addresses << request;
    }
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(JourneyWorld::field(addresses[0], QStringLiteral("contentInfo")), "C300,P30;C300,P31");

    markAction();
    ASSERT_TRUE(click(places::selectedDownloadNext));
    reach("ZorivanLorix::ProgressView");
    picture(QStringLiteral("progress"));
    ASSERT_TRUE(pollUntil([&] { return world.held(QStringLiteral("/Austria.zip")); }, kJourneyPatienceMs));
    ASSERT_TRUE(world.release(QStringLiteral("/Austria.zip")));
    reach("ZorivanLorix::OperationalInformationView");
    picture(QStringLiteral("result"));
    EXPECT_EQ(program->count("ZorivanLorix::ErrorHandlerView shown"), 0);
    // The log names the item as the server gave it, without the marks that set it apart on the screen.
    EXPECT_EQ(program->count("Installation result: Europe 2012.1 was installed successfully."), 1)
        << program->log().toStdString();
    // Neither the GUI's log nor the back end's holds a mark that sets a value apart on the screen.
    QDirIterator logs(world.settingsFolder() + QStringLiteral("/logs"), QDir::Files,
                      QDirIterator::Subdirectories);
    int logFiles = 0;
    while (logs.hasNext()) {
        const QString path = logs.next();
        ++logFiles;
        const QString text = QString::fromUtf8(world.read(path));
        for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)})
            EXPECT_FALSE(text.contains(mark)) << path.toStdString();
    }
    EXPECT_GE(logFiles, 2);

    // The files and their registry entries are on the device's internal memory.
    const auto device = [&](const char* file) { return world.read(world.path(QStringLiteral("device/internal/")) + QLatin1String(file)); };
    EXPECT_EQ(device("ZORIVAN/MAP/Europe.map"), kBaseMap);
    EXPECT_EQ(device("ZORIVAN/MAP/Austria.map"), kAustria);
    EXPECT_EQ(device("ZORIVAN/MAP/Austria.idx"), "index");
    const QByteArray updates = device("ZORIVAN/updates.xml");
    EXPECT_TRUE(updates.contains("<name>Europe_base</name>") && updates.contains("<name>Austria</name>"))
        << updates.constData();
    // The countries left out are not.
    EXPECT_FALSE(updates.contains("<name>France</name>"));

    // The server heard the outcome of the installation.
    QList<QJsonObject> events;
    for (const QJsonObject& request : world.requests()) {
        if (JourneyWorld::field(request, QStringLiteral("eventKey")) == QLatin1String("DOWNLOAD_PACKAGE"))
            events << request;
    }
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(JourneyWorld::field(events[0], QStringLiteral("resultCode")), "CB1010");
    EXPECT_EQ(JourneyWorld::field(events[0], QStringLiteral("contentItemID")), "C300");
    EXPECT_EQ(JourneyWorld::field(events[0], QStringLiteral("downloadPackageIDList")), "P30;P31");
    EXPECT_EQ(JourneyWorld::field(events[0], QStringLiteral("registrationID")), "R1");
    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix

// The program's end when the desktop session ends (SIGTERM), as a session manager ends it: through the
// normal end, with exit code 0, the log whole to its "Log file end!", the segment gone and nothing it
// started left running (the picture decoder, a back end). An installation under way is asked to stop
// as the user's Cancel asks (its abort file) and is waited for. And when the display itself goes (the X
// server dies), the program ends as a signal ends it, with exit code 1: an installation under way asked
// to stop and waited for (or ended), the segment gone, the log ended with its end entry.
#include <QDomDocument>
#include <QJsonArray>
#include <QProcess>
#include <csignal>

#include "tests/journeys/Journey.h"
#include "tests/support/gui/ContentListPayload.h"
#include "tests/support/gui/PackageServerFixture.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

// Where the package's body waits: well inside the archive.
constexpr int kPackageHeldAfterBytes = 4096;

class SessionEndJourney : public Journey {
protected:
    // An X server of the journey's own for the program, so that the journeys after this one keep theirs
    // when it goes: its display's name.
    void startOwnDisplay(QString& display) {
        xServer.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        ASSERT_TRUE(xServer.waitForStarted(30000));
        // It names its display once it takes connections.
        ASSERT_TRUE(pollUntil([&] { return xServer.canReadLine() || xServer.waitForReadyRead(100); }, 30000));
        display = QLatin1Char(':') + QString::fromLatin1(xServer.readLine().trimmed());
    }
    void endTheDisplay() {
        xServer.kill();
        xServer.waitForFinished(30000);
    }
    // A map for the signed-in account's registered device whose package the package server holds after
    // its first bytes, and the download page's way to its installation.
    void offerAHeldMap() {
        const ServedPackage map = buildServedPackage(
            world.path(QStringLiteral("server/package-work")), world.path(QStringLiteral("server/packages")),
            world.packageBase(), QStringLiteral("P9"), QStringLiteral("Alps"),
            {{QStringLiteral("ZORIVAN/MAP/Alps.map"), JourneyWorld::incompressible(256 * 1024)}});
        ASSERT_GT(map.fileSize, 4 * kPackageHeldAfterBytes);
        ServedPackage waiting = map;
        waiting.url += QStringLiteral("&hold=%1").arg(kPackageHeldAfterBytes);
        PayloadItem alps{QStringLiteral("C900"), QStringLiteral("Alps")};
        alps.purchaseDate = QStringLiteral("2012-06-01T10:00:00");
        alps.packages = {listedPackage(map)};
        world.extendScenario(QJsonObject{
            {QStringLiteral("registrations"),
             QJsonArray{QJsonObject{
                 {"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
            {QStringLiteral("displayNames"), true},
            {QStringLiteral("checkMapVersion"),
             QJsonObject{{QStringLiteral("result"), QStringLiteral("101")}}},
            {QStringLiteral("getContentList"),
             QJsonObject{{QStringLiteral("payload"), contentListPayload({alps})}}},
            {QStringLiteral("getContentURL"),
             QJsonObject{{QStringLiteral("payload"),
                          QStringLiteral("<contentURL><packages>%1</packages></contentURL>")
                              .arg(waiting.element())}}},
        });
        ASSERT_FALSE(HasFatalFailure());
        world.saveAccount(QStringLiteral("demo@example.com"), QStringLiteral("demo1234"));
    }
    // The user starts the map's installation; its package is then held at the server.
    void installTheHeldMap() {
        reach("ZorivanLorix::WelcomeView");
        ASSERT_NO_FATAL_FAILURE(clickUntil(places::downloadMenu, "ZorivanLorix::DownloadContentView shown"));
        ASSERT_NO_FATAL_FAILURE(
            clickUntil(places::firstRowDownload, "ZorivanLorix::SelectDownloadView shown"));
        ASSERT_NO_FATAL_FAILURE(clickUntil(places::selectedDownloadNext, "Starting INSTALL_PACKAGE"));
        ASSERT_TRUE(pollUntil([&] { return world.held(QStringLiteral("/Alps.zip")); }, kJourneyPatienceMs));
    }
    // The back end's log of the journey's one run.
    QByteArray backEndLog() const {
        const QDir logs(world.settingsFolder() + QStringLiteral("/logs"));
        const QStringList files = logs.entryList({QStringLiteral("LorixCLI_*.xml")}, QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
        return files.isEmpty() ? QByteArray() : world.read(logs.filePath(files.first()));
    }

    void endTheSession() { ASSERT_EQ(::kill(pid_t(program->processId()), SIGTERM), 0); }
    // The normal end: what File › Exit leaves, without a question and without the device's removal.
    void expectTheNormalEnd() {
        EXPECT_EQ(program->waitForExit(), 0) << program->log().toStdString();
        EXPECT_EQ(program->lastEntry().toStdString(), "Log file end!");
        EXPECT_EQ(program->count("Signal 15: the program ends"), 1);
        EXPECT_EQ(program->count("REMOVE_DEVICE"), 0);
        EXPECT_FALSE(QFile::exists(world.segment())) << world.segment().toStdString();
        EXPECT_TRUE(pollUntil([&] { return world.leftRunning().isEmpty(); }, 30000))
            << world.leftRunning().join(QLatin1Char(',')).toStdString();
    }

    QProcess xServer; // the journey's own X server, when it has one
};

TEST_F(SessionEndJourney, TheSessionsEndEndsTheProgramInOrder) {
    start();
    ASSERT_NO_FATAL_FAILURE(reach("ZorivanLorix::WelcomeView"));
    ASSERT_TRUE(pollUntil([&] { return QFile::exists(world.segment()); })) << world.segment().toStdString();
    ASSERT_NO_FATAL_FAILURE(endTheSession());
    expectTheNormalEnd();
}

TEST_F(SessionEndJourney, AnInstallationUnderWayIsAskedToStopAndWaitedFor) {
    const QString drive = world.path(QStringLiteral("device/internal"));
    installDevice(drive);
    ASSERT_NO_FATAL_FAILURE(offerAHeldMap());

    start();
    ASSERT_NO_FATAL_FAILURE(installTheHeldMap());

    ASSERT_NO_FATAL_FAILURE(endTheSession());
    // Asked to stop as the user's Cancel asks (its abort file, which the back end checks while it waits
    // for the package too); it stops, or past the end's bound it is ended: either way the program ends the
    // normal way and leaves no back end behind.
    ASSERT_TRUE(program->waitForLog("The back end is asked to stop")) << program->log().toStdString();
    expectTheNormalEnd();
    world.release(QStringLiteral("/Alps.zip"));
    // The map never became the device's.
    EXPECT_FALSE(world.read(drive + QStringLiteral("/ZORIVAN/updates.xml")).contains("<name>Alps</name>"));
}

// Qt's display connection ends the process itself when the X server goes (exit code 1), past the
// program's normal end: the log is finished on the way out all the same, also while a server's answer is
// still on its way (held at the server here).
TEST_F(SessionEndJourney, TheDisplaysLossStillEndsTheLog) {
    world.extendScenario(QJsonObject{
        {QStringLiteral("getSoftwareVersion2"),
         QJsonObject{{QStringLiteral("result"), QStringLiteral("103")}, {QStringLiteral("hold"), true}}}});
    QString display;
    ASSERT_NO_FATAL_FAILURE(startOwnDisplay(display));
    program.reset(new Program(world.settingsFolder(), display));
    ASSERT_TRUE(program->waitForLog("Starting query GET_SOFTWARE_VERSION2")) << program->log().toStdString();
    endTheDisplay();
    EXPECT_EQ(program->waitForExit(), 1) << program->log().toStdString();
    EXPECT_EQ(program->lastEntry().toStdString(), "Log file end!");
    world.extendScenario(QJsonObject{{QStringLiteral("getSoftwareVersion2"),
                                      QJsonObject{{QStringLiteral("result"), QStringLiteral("103")}}}});
    EXPECT_TRUE(pollUntil([&] { return world.leftRunning().isEmpty(); }, 30000))
        << world.leftRunning().join(QLatin1Char(',')).toStdString();
}

// The display goes while the back end installs a map (its package held at the server): the program
// ends as a signal ends it, without a window: the back end is asked to stop as the user's Cancel asks
// and stops (or past the end's bound is ended), the segment goes, the log ends with its end entry and
// the back end's log is whole; exit code 1, as Qt ends a program whose display broke.
TEST_F(SessionEndJourney, TheDisplaysLossDuringAnInstallationEndsItAsASignalDoes) {
    const QString drive = world.path(QStringLiteral("device/internal"));
    installDevice(drive);
    ASSERT_NO_FATAL_FAILURE(offerAHeldMap());
    QString display;
    ASSERT_NO_FATAL_FAILURE(startOwnDisplay(display));
    program.reset(new Program(world.settingsFolder(), display));
    ASSERT_NO_FATAL_FAILURE(installTheHeldMap());

    endTheDisplay();
    EXPECT_EQ(program->waitForExit(), 1) << program->log().toStdString();
    EXPECT_EQ(program->count("The display is lost: the program ends"), 1) << program->log().toStdString();
    EXPECT_EQ(program->count("The back end is asked to stop"), 1);
    EXPECT_EQ(program->lastEntry().toStdString(), "Log file end!");
    EXPECT_FALSE(QFile::exists(world.segment())) << world.segment().toStdString();
    // Nothing of the program goes on: the back end stopped at the request (its own log says so) or was
    // ended once the bound had passed.
    EXPECT_TRUE(pollUntil([&] { return !backEndRunning(); }, 30000))
        << world.leftRunning().join(QLatin1Char(',')).toStdString();
    const QByteArray backEnd = backEndLog();
    EXPECT_TRUE(backEnd.contains("Status changed: statAbort") ||
                program->count("The back end has not stopped in time: it is ended") == 1)
        << backEnd.constData();
    QDomDocument document;
    EXPECT_TRUE(document.setContent(backEnd)) << backEnd.constData();
    world.release(QStringLiteral("/Alps.zip"));
    EXPECT_TRUE(pollUntil([&] { return world.leftRunning().isEmpty(); }, 30000))
        << world.leftRunning().join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(world.read(drive + QStringLiteral("/ZORIVAN/updates.xml")).contains("<name>Alps</name>"));
}

} // namespace
} // namespace ZorivanLorix

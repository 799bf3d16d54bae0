// A restore whose back end is killed part way, as the out-of-memory killer or the end of the session
// would kill it, while it empties the device. The user has created the device's backup (its card holds
// many files) and restores it. The back end formats the internal memory and then the card; it is halted
// once it has removed some of the card's files (a module loaded into it stops it there, whatever the
// machine's speed) and killed. The user sees the program's critical error and nothing else: no success
// message comes, the account server hears of the error and of no restore, and Quit ends the program with
// exit code 1. The device keeps the file of the unfinished restore, and the next start reports it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <csignal>
#include <sys/types.h>

#include "gui/core/Constants.h"
#include "tests/journeys/Journey.h"

namespace ZorivanLorix {
namespace {

// The card's files, and how many of them the back end removes before it halts: the card is half emptied
// when it is killed.
constexpr int kBulkFiles = 400;
constexpr int kRemovedBeforeTheKill = 200;

bool write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

class KilledRestoreJourney : public Journey {
protected:
    QString internal() const { return world.path(QStringLiteral("device/internal")); }
    QString card() const { return world.path(QStringLiteral("device/card")); }

    // The client events the account server was told: event key and result code.
    QStringList toldEvents() const {
        QStringList events;
        for (const QJsonObject& request : world.requests()) {
            if (JourneyWorld::nameOf(request) == QLatin1String("notifyClientEvent"))
                events << JourneyWorld::field(request, QStringLiteral("eventKey")) + QLatin1Char(' ') +
                              JourneyWorld::field(request, QStringLiteral("resultCode"));
        }
        return events;
    }
};

TEST_F(KilledRestoreJourney, TheBackEndKilledWhileItEmptiesTheDeviceEndsTheProgramAndTheNextStartReportsIt) {
    const QString bulkFolder = card() + QStringLiteral("/ZORIVAN/Bulk");
    const QByteArray bulk = JourneyWorld::incompressible(16 * 1024);
    for (int i = 0; i < kBulkFiles; ++i)
        ASSERT_TRUE(write(bulkFolder + QStringLiteral("/part%1.dat").arg(i, 4, 10, QLatin1Char('0')), bulk));

    start({}, haltingAfterRemovals(bulkFolder, kRemovedBeforeTheKill));
    reach("ZorivanLorix::WelcomeView");
    ASSERT_NO_FATAL_FAILURE(createBackupFromWelcome());

    choose(places::backupMenu, "ZorivanLorix::BackupManagerView");
    choose(places::restoreBackup, "ZorivanLorix::DeleteBackupView");
    markAction();
    ASSERT_TRUE(click(places::questionOk));

    // Halted in the middle of the card's emptying, after the internal memory's format: the record of the
    // pending restore is on the device all the same.
    qint64 pid = 0;
    ASSERT_TRUE(pollUntil([&] { return (pid = backEnd()) > 0 && state(pid) == "T"; }, kJourneyPatienceMs))
        << "the back end did not halt while it emptied the card";
    EXPECT_EQ(QDir(bulkFolder).entryList(QDir::Files).size(), kBulkFiles - kRemovedBeforeTheKill);
    EXPECT_FALSE(QFile::exists(internal() + QStringLiteral("/ZORIVAN")));
    EXPECT_TRUE(QFile::exists(internal() + QLatin1Char('/') + kPendingActionFileName));
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(pollUntil([&] { return dead(pid); }, kJourneyPatienceMs));

    // The critical error, shown for real; the monitor stops following the restore under it.
    reach("ZorivanLorix::ErrorHandlerView");
    EXPECT_TRUE(program->waitForLog("RESTORE_BACKUP followed no more: the program ends"))
        << program->log().constData();
    picture(QStringLiteral("killed"));
    EXPECT_TRUE(program->log().contains("Backend exit value -137 for RESTORE_BACKUP"));
    EXPECT_EQ(program->count("Critical application exception created: CG2008"), 1);
    EXPECT_FALSE(pagesSinceLastAction().contains(QStringLiteral("ZorivanLorix::GeneralConfirmationView")))
        << pagesSinceLastAction().join(' ').toStdString();
    EXPECT_FALSE(program->log().contains("RESTORE_BACKUP finish."));
    EXPECT_TRUE(pollUntil([&] { return toldEvents().contains(QStringLiteral("LORIX_GUI CG2008")); },
                          kJourneyPatienceMs))
        << toldEvents().join(',').toStdString();
    for (const QString& event : toldEvents())
        EXPECT_FALSE(event.startsWith(QLatin1String("RESTORE_BACKUP"))) << event.toStdString();
    EXPECT_TRUE(QFile::exists(internal() + QLatin1Char('/') + kPendingActionFileName));

    // Quit ends the program with exit code 1; no back end runs.
    ASSERT_TRUE(click(places::errorQuit));
    EXPECT_EQ(program->waitForExit(), 1);
    EXPECT_FALSE(program->log().contains("ExitView")) << "the exit question came up over the ending program";
    EXPECT_TRUE(pollUntil([&] { return world.leftRunning().isEmpty(); }, kJourneyPatienceMs))
        << world.leftRunning().join(QLatin1Char(',')).toStdString();

    // The next start reports the restore the device did not finish, once, and removes its file.
    const int toldBefore = int(toldEvents().size());
    start();
    reach("ZorivanLorix::ErrorHandlerView");
    picture(QStringLiteral("unfinished-restore"));
    EXPECT_EQ(program->count("exception created: CG2033"), 1) << program->log().constData();
    EXPECT_FALSE(QFile::exists(internal() + QLatin1Char('/') + kPendingActionFileName));
    EXPECT_TRUE(
        pollUntil([&] { return toldEvents().mid(toldBefore).join(',').contains(QStringLiteral("CG2033")); },
                  kJourneyPatienceMs))
        << toldEvents().join(',').toStdString();
    ASSERT_TRUE(click(places::errorOk));
    exitAsAUser();
}

} // namespace
} // namespace ZorivanLorix

// A restore whose back end is killed part way, as the out-of-memory killer or the end of the session
// would kill it. The user has created the device's backup (many files, so the restore takes a while)
// and restores it. Once the back end reports that it restores the emptied device, the journey holds
// the shared segment's lock: the back end stops at its next report, before it can say it succeeded, and
// is killed there. The user sees the program's critical error and nothing else: no success message
// comes, the account server hears of the error and of no restore, and Quit ends the program with exit
// code 1. The device keeps the file of the unfinished restore, and the next start reports it.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/Constants.h"
#include "platform/SharedSegmentLayout.h"
#include "tests/journeys/Journey.h"

namespace ZorivanLorix {
namespace {

// Files the restore copies one by one: enough that it is still at work when the journey looks.
constexpr int kBulkFiles = 3000;

// The program's segment, mapped into the journey to hold its lock as the programs themselves take it.
class SegmentGate {
public:
    explicit SegmentGate(const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return;
        void* mapped = ::mmap(nullptr, segment::kSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (mapped != MAP_FAILED)
            m_base = static_cast<char*>(mapped);
    }
    ~SegmentGate() {
        if (m_held)
            release();
        if (m_base)
            ::munmap(m_base, segment::kSegmentSize);
    }
    bool mapped() const { return m_base != nullptr; }
    // Takes the lock and reads the document under it; the lock stays held.
    bool takeAndRead(QByteArray& text) {
        if (!segment::acquireWithin(lockWord(), 1000))
            return false;
        m_held = true;
        const char* area = m_base + segment::kLockSize;
        text = QByteArray(area, int(::strnlen(area, segment::kTextAreaSize)));
        return true;
    }
    void release() {
        segment::release(lockWord());
        m_held = false;
    }

private:
    segment::LockWord* lockWord() const { return reinterpret_cast<segment::LockWord*>(m_base); }
    char* m_base = nullptr;
    bool m_held = false;
};

bool write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

class KilledRestoreJourney : public Journey {
protected:
    QString internal() const { return world.path(QStringLiteral("device/internal")); }
    QString card() const { return world.path(QStringLiteral("device/card")); }

    void choose(const QPoint& at, const QByteArray& page) {
        markAction();
        const auto shown = [&] { return pagesSinceLastAction().contains(QString::fromLatin1(page)); };
        ASSERT_TRUE(repeatUntil([&] { click(at); }, shown, kJourneyPatienceMs, 5000))
            << "the clicks did not bring " << page.constData();
        reach(page);
    }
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
    // The process id of the program's back end, 0 when none runs.
    qint64 backEnd() const {
        for (const QString& process : world.leftRunning()) {
            if (process.endsWith(QLatin1String(" LorixCLI")))
                return process.section(QLatin1Char(' '), 0, 0).toLongLong();
        }
        return 0;
    }
    // Whether the process is gone or only waits to be reaped.
    static bool dead(qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        return close < 0 || text.mid(close + 2, 1) == "Z";
    }
};

TEST_F(KilledRestoreJourney, TheBackEndKilledDuringARestoreEndsTheProgramAndTheNextStartReportsIt) {
    const QByteArray bulk = JourneyWorld::incompressible(16 * 1024);
    for (int i = 0; i < kBulkFiles; ++i)
        ASSERT_TRUE(
            write(card() + QStringLiteral("/ZORIVAN/Bulk/part%1.dat").arg(i, 4, 10, QLatin1Char('0')), bulk));

    start();
    reach("ZorivanLorix::WelcomeView");
    choose(places::mySystemMenu, "ZorivanLorix::MySystemView");
    choose(places::backupMenu, "ZorivanLorix::BackupManagerView");
    choose(places::createNewBackup, "ZorivanLorix::CreateBackupView");
    markAction();
    ASSERT_TRUE(click(places::createBackupNext));
    reach("ZorivanLorix::GeneralConfirmationView");
    ASSERT_TRUE(program->log().contains("Backend exit value 0 for MAKE_BACKUP"));
    ASSERT_TRUE(click(places::messageOk));

    choose(places::backupMenu, "ZorivanLorix::BackupManagerView");
    choose(places::restoreBackup, "ZorivanLorix::DeleteBackupView");
    SegmentGate gate(world.segment());
    ASSERT_TRUE(gate.mapped()) << world.segment().toStdString();
    markAction();
    ASSERT_TRUE(click(places::questionOk));

    // Under way: the device has been emptied, holds the file of the pending restore and is being
    // restored (5). From here the back end cannot report anything, its success included.
    const QDeadlineTimer patience(kJourneyPatienceMs);
    bool underWay = false;
    QByteArray text;
    while (!underWay && !patience.hasExpired()) {
        if (!gate.takeAndRead(text))
            continue;
        underWay = text.contains("<LorixCLI") && text.contains("<stat>5</stat>");
        if (!underWay)
            gate.release();
    }
    ASSERT_TRUE(underWay) << text.left(400).constData();
    EXPECT_FALSE(text.contains("<stat>9</stat>"));
    const qint64 pid = backEnd();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(pollUntil([&] { return dead(pid); }, kJourneyPatienceMs));
    gate.release();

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
    EXPECT_TRUE(pollUntil([&] { return toldEvents().contains(QStringLiteral("LORIX_GUI CG2008")); }, kJourneyPatienceMs))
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

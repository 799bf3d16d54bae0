// The orderly exit: from the welcome page of a finished first start the user chooses File › Exit and
// answers the exit question with OK; the program ends with exit code 0, its segment is gone, nothing
// it started is left running, and its log is whole to its end, however slow the disk under it.
#include "tests/journeys/Journey.h"

namespace ZorivanLorix {
namespace {

using ExitJourney = Journey;

TEST_F(ExitJourney, FileExitAndOkEndTheProgramInOrder) {
    start();
    ASSERT_NO_FATAL_FAILURE(reach("ZorivanLorix::WelcomeView"));
    // The segment the exit must remove is there while the program runs.
    ASSERT_TRUE(pollUntil([&] { return QFile::exists(world.segment()); })) << world.segment().toStdString();
    exitAsAUser();
    // The question came once: the answer ended the program.
    const QStringList pages = pagesSinceLastAction();
    EXPECT_EQ(pages.count(QStringLiteral("ZorivanLorix::ExitView")) +
                  pages.count(QStringLiteral("ZorivanLorix::ExitViewRemoveDevice")),
              1)
        << pages.join(QLatin1Char(' ')).toStdString();
}

// A slow disk under the log (each of its writes held 50 ms) costs the log nothing at the end: it holds
// the exit's last steps, the device's removal, and then its end entry.
TEST_F(ExitJourney, WithASlowDiskTheLogKeepsEveryEntryToItsEnd) {
    QProcessEnvironment slowDisk;
    slowDisk.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LORIX_SLOW_LOG_DISK));
    slowDisk.insert(QStringLiteral("LORIX_SLOW_LOG_MS"), QStringLiteral("50"));
    start({}, slowDisk);
    ASSERT_NO_FATAL_FAILURE(reach("ZorivanLorix::WelcomeView"));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly) && maps.readAll().contains("lorix_slow_log_disk"))
        << "the program runs without the slow disk";
    exitAsAUser();
    const QStringList entries = program->entries();
    ASSERT_GE(entries.size(), 3);
    const QStringList end = entries.mid(entries.size() - 3);
    EXPECT_TRUE(end[0].startsWith(QLatin1String("REMOVE_DEVICE timer finish")) &&
                end[1].startsWith(QLatin1String("REMOVE_DEVICE finish. Status 9. Exit code 1010.")) &&
                end[2] == QLatin1String("Log file end!"))
        << end.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace ZorivanLorix

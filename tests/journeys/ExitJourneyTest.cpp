// The orderly exit: from the welcome page of a finished first start the user chooses File › Exit and
// answers the exit question with OK; the program ends with exit code 0, its segment is gone and nothing
// it started is left running.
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

} // namespace
} // namespace ZorivanLorix

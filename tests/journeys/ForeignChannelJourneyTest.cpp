// The program meets a segment of another user under its channel's name, closed or open to everybody, or
// another user's link there: it starts no back end, says so with the catalogue's error for a back end
// that could not be started, and writes nothing into that segment (nor into one the link leads to). The
// error offers only Quit: the user's click on it ends the program with exit code 1. (A left-over
// segment of the user's own, whatever its mode, the start replaces with a private one;
// PrivateChannelTest covers that and the refusal of one that takes the name later.)
#include <functional>

#include "tests/journeys/Journey.h"
#include "tests/support/PlantedSegment.h"

namespace ZorivanLorix {
namespace {

using ForeignChannelJourney = Journey;

TEST_F(ForeignChannelJourney, AForeignSegmentStartsNoBackEndAndIsLeftAsItWas) {
    // Started over what holds the name: the error shows, no back end runs, a click on Quit ends the
    // program with exit code 1, and what held the name is as it was all along.
    const auto startRefusedAndQuit = [&](const std::function<bool()>& intact) {
        start();
        ASSERT_NO_FATAL_FAILURE(reach("ZorivanLorix::ErrorHandlerView"));
        EXPECT_EQ(program->count("Critical application exception created: CG2008"), 1)
            << program->log().constData();
        EXPECT_EQ(program->count("Calling backend"), 0) << program->log().constData();
        EXPECT_TRUE(intact());
        // The view is part of the main window, not a dialog of its own: no key presses Quit, a click
        // does (again, should the first land before the window takes input).
        // The wait with no patience lets the process object notice the end (nothing else here runs its
        // events).
        int exitCode = -1;
        const auto ended = [&] {
            exitCode = program->waitForExit(0);
            return exitCode != -1 || !program->running();
        };
        markAction();
        ASSERT_TRUE(repeatUntil([&] { click(places::errorQuit); }, ended)) << program->log().constData();
        EXPECT_EQ(exitCode, 1);
        // The critical error's end ends the log too.
        EXPECT_EQ(program->lastEntry().toStdString(), "Log file end!");
        EXPECT_TRUE(intact());
        EXPECT_TRUE(pollUntil([&] { return world.leftRunning().isEmpty(); }, kJourneyPatienceMs))
            << world.leftRunning().join(QLatin1Char(',')).toStdString();
        program.reset();
    };
    const PlantedKind kinds[] = {kForeignSegments[0], kForeignSegments[1]};
    for (const PlantedKind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        PlantedSegment planted("ZORIVANLorix_tmp", kind);
        ASSERT_TRUE(planted.ok()) << "another user's segment needs the tests to run as root";
        startRefusedAndQuit([&] { return planted.intact() && planted.sameAs(kind); });
    }
    // Another user's link under the name, to a segment that would pass every check: never followed.
    SCOPED_TRACE(kPlantedObjects[0].what);
    PlantedObject link("ZORIVANLorix_tmp", PlantedObject::Link);
    ASSERT_TRUE(link.ok());
    startRefusedAndQuit([&] { return link.intact(); });
}

} // namespace
} // namespace ZorivanLorix

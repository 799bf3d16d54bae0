// The real back end started on a segment that is not its user's private one: it reads no command from
// it, writes no status into it and ends with its channel error (the report still reaches its output).
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/harness/BackendHarness.h"
#include "tests/support/PlantedSegment.h"

using namespace ZorivanLorix;
using namespace ZorivanLorix::harness;

namespace {

TEST(PrivateChannelStartTest, TheBackEndEndsWithItsChannelErrorOnAForeignSegment) {
    TempTree tree;
    BackendRun run{tree};
    const std::string name = "lorix-private-start-" + std::to_string(::getpid());
    for (const PlantedKind& kind : kForeignSegments) {
        SCOPED_TRACE(kind.what);
        PlantedSegment planted(name, kind);
        ASSERT_TRUE(planted.ok()) << "another user's segment needs the tests to run as root";
        const ProcessResult result =
            run.runWithArguments({encodeArgument(name, run.userTempRoot(), run.backupRoot())});
        EXPECT_FALSE(result.signaled);
        EXPECT_EQ(result.exitCode, 255);
        // Every report it tried to store is on its output, the last one with the channel error.
        ASSERT_FALSE(result.documents.empty());
        EXPECT_NE(result.documents.back().find("<exitCode>1247</exitCode>"), std::string::npos)
            << result.output;
        EXPECT_TRUE(planted.intact());
        EXPECT_TRUE(planted.sameAs(kind));
    }
}

} // namespace

// The real back end started on a segment that is not its user's private one: it reads no command from
// it, writes no status into it and ends with its channel error (the report still reaches its output).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Platform.h"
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

// A FIFO under the segment's name is another user's segment too: the back end neither waits on it for a
// writer nor changes it, and ends at once with its channel error.
TEST(PrivateChannelStartTest, AFifoUnderTheSegmentNameEndsTheRunAtOnce) {
    TempTree tree;
    BackendRun run{tree};
    const std::string name = "lorix-private-fifo-" + std::to_string(::getpid());
    const std::string entry = "/dev/shm" + platform::segmentObjectName(name);
    ::unlink(entry.c_str());
    ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
    const ProcessResult result =
        run.runWithArguments({encodeArgument(name, run.userTempRoot(), run.backupRoot())});
    struct stat info {};
    const bool stillFifo = ::lstat(entry.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    ::unlink(entry.c_str());
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(result.signaled);
    EXPECT_EQ(result.exitCode, 255);
    ASSERT_FALSE(result.documents.empty()) << result.output;
    EXPECT_NE(result.documents.back().find("<exitCode>1247</exitCode>"), std::string::npos) << result.output;
    EXPECT_TRUE(stillFifo);
}

} // namespace

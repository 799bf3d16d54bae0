// The back end uses only its user's private segment: one of another owner, or open to group or others,
// is neither opened, written, made anew nor removed, and a report meant for it goes nowhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "tests/support/PlantedSegment.h"

using namespace ZorivanLorix;

namespace {

TEST(PrivateSegmentTest, AForeignSegmentIsNeitherOpenedNorWrittenNorReplaced) {
    const std::string savedName = workFolderName;
    const bool savedMode = useSharedMemory;
    const std::string name = "lorix-private-segment-" + std::to_string(::getpid());
    for (const PlantedKind& kind : kForeignSegments) {
        SCOPED_TRACE(kind.what);
        PlantedSegment planted(name, kind);
        ASSERT_TRUE(planted.ok()) << "another user's segment needs the tests to run as root";
        SharedMemoryChannel channel(name);
        EXPECT_EQ(channel.open(), -1);
        EXPECT_EQ(channel.write("<Status/>"), -1);
        std::string text;
        EXPECT_EQ(channel.read(text), -1);
        EXPECT_EQ(channel.create(), -1);

        // A status report under that name (it would make a missing segment) is refused too.
        useSharedMemory = true;
        workFolderName = name;
        tinyxml2::XMLDocument report;
        report.InsertEndChild(report.NewElement("Status"));
        EXPECT_FALSE(writeXmlToSharedMemory(report));
        workFolderName = savedName;
        useSharedMemory = savedMode;

        EXPECT_TRUE(planted.intact());
        EXPECT_TRUE(planted.sameAs(kind));
    }
}

} // namespace

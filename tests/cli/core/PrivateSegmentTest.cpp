// The back end uses only its user's private segment: one of another owner, or open to group or others,
// is neither opened, written, made anew nor removed, and a report meant for it goes nowhere.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"
#include "platform/SharedSegmentLayout.h"
#include "tests/harness/NoWaitGuard.h"
#include "tests/support/PlantedSegment.h"

using namespace ZorivanLorix;

namespace {

// A status report under the name, as the back end sends each one (it makes a missing segment): true when
// it was stored.
bool reportStoredUnder(const std::string& name) {
    const std::string savedName = workFolderName;
    const bool savedMode = useSharedMemory;
    useSharedMemory = true;
    workFolderName = name;
    tinyxml2::XMLDocument report;
    report.InsertEndChild(report.NewElement("Status"));
    const bool stored = writeXmlToSharedMemory(report);
    workFolderName = savedName;
    useSharedMemory = savedMode;
    return stored;
}

TEST(PrivateSegmentTest, AForeignSegmentIsNeitherOpenedNorWrittenNorReplaced) {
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
        EXPECT_FALSE(reportStoredUnder(name));

        EXPECT_TRUE(planted.intact());
        EXPECT_TRUE(planted.sameAs(kind));
    }
}

// Whatever else holds the name (a FIFO, a link, a folder) counts as another user's segment, and is
// refused at once: a FIFO is never waited on for a writer, a link never followed, nothing removed.
TEST(PrivateSegmentTest, AFifoALinkOrAFolderUnderTheNameIsRefusedAtOnce) {
    const std::string name = "lorix-private-entry-" + std::to_string(::getpid());
    const std::string entry = "/dev/shm" + platform::segmentObjectName(name);
    const std::string target = entry + "-target";
    struct Kind {
        const char* what;
        int (*plant)(const std::string& entry, const std::string& target);
        bool (*stands)(const struct stat& info);
    };
    const Kind kinds[] = {
        {"a FIFO", [](const std::string& e, const std::string&) { return ::mkfifo(e.c_str(), 0600); },
         [](const struct stat& info) { return S_ISFIFO(info.st_mode); }},
        {"a link to a private segment",
         [](const std::string& e, const std::string& t) {
             const int fd = ::open(t.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
             if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(segment::kSegmentSize)) != 0)
                 return -1;
             ::close(fd);
             return ::symlink(t.c_str(), e.c_str());
         },
         [](const struct stat& info) { return S_ISLNK(info.st_mode); }},
        {"a folder", [](const std::string& e, const std::string&) { return ::mkdir(e.c_str(), 0700); },
         [](const struct stat& info) { return S_ISDIR(info.st_mode); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        ::unlink(entry.c_str());
        ::rmdir(entry.c_str());
        ::unlink(target.c_str());
        ASSERT_EQ(kind.plant(entry, target), 0);
        {
            harness::NoWaitGuard guard;
            SharedMemoryChannel channel(name);
            EXPECT_EQ(channel.open(), -1);
            EXPECT_EQ(channel.create(), -1);
            EXPECT_FALSE(reportStoredUnder(name));
        }
        struct stat info {};
        ASSERT_EQ(::lstat(entry.c_str(), &info), 0);
        EXPECT_TRUE(kind.stands(info));
    }
    ::unlink(entry.c_str());
    ::rmdir(entry.c_str());
    ::unlink(target.c_str());
}

} // namespace

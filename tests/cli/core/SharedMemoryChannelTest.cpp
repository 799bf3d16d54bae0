// The back end's side of the shared segment: its creation and rights, the size of its text, the lock
// the other side holds, reports that follow a replaced or renamed segment, and answers in file mode.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/permissions.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"
#include "platform/SharedSegmentLayout.h"
#include "tests/harness/BackendHarness.h"

using namespace ZorivanLorix;
namespace ipc = boost::interprocess;

namespace {

// True while the thread sits in a sleep system call (the system's view of the thread, no timing).
bool sleepsInTheLockBackOff(pid_t thread) {
    // The first field of this file is the number of the system call the thread is blocked in.
    // While the thread runs, the kernel writes the word "running" there instead, so reading a
    // number fails and the answer is false, as it is when the file cannot be opened.
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    // A sleep may reach the kernel through either call, depending on the C library, so both
    // numbers count.
    return static_cast<bool>(file >> number) && (number == SYS_nanosleep || number == SYS_clock_nanosleep);
}

// A segment name of this test process, removed at the end; the process-wide values restored.
class SharedMemoryChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter lives across the tests of one process, so they use names ending in -1, -2
        // and so on, and none meets a segment left by the one before.
        static int counter = 0;
        name = "lorix-channel-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        object = platform::segmentObjectName(name);
        m_savedName = workFolderName;
        m_savedMode = useSharedMemory;
    }
    void TearDown() override {
        // Removal goes by the system object's name, not the plain one. It does no harm when the
        // test made no segment or has already removed it.
        ipc::shared_memory_object::remove(object.c_str());
        workFolderName = m_savedName;
        useSharedMemory = m_savedMode;
    }
    std::string readSegment() {
        SharedMemoryChannel channel(name);
        // The start value tells a segment that could not be opened ("unread") from one that holds
        // an empty text ("").
        std::string text = "unread";
        if (channel.open() == 0)
            channel.read(text);
        return text;
    }
    // Fills the caller's document with a declaration and a root holding one element, as in
    // <First><v>1</v></First>. The returned pointer is to that same document, which stays the
    // caller's.
    static tinyxml2::XMLDocument* smallDocument(tinyxml2::XMLDocument& document, const char* rootName) {
        addUtf8Declaration(document);
        document.InsertEndChild(document.NewElement(rootName))
            ->ToElement()
            ->InsertNewChildElement("v")
            ->SetText("1");
        return &document;
    }

    std::string name;
    std::string object; // the user's system object of the name

private:
    std::string m_savedName;
    bool m_savedMode = true;
};

TEST_F(SharedMemoryChannelTest, ANewSegmentIsEmptyAndPrivate) {
    SharedMemoryChannel channel(name);
    ASSERT_EQ(channel.create(), 0);
    // Starts non-empty, so the check below shows that reading an empty segment clears the string.
    std::string text = "x";
    ASSERT_EQ(channel.read(text), 0);
    EXPECT_EQ(text, "");

    ipc::shared_memory_object segment(ipc::open_only, object.c_str(), ipc::read_only);
    ipc::offset_t size = 0;
    ASSERT_TRUE(segment.get_size(size));
    EXPECT_EQ(size, static_cast<ipc::offset_t>(segment::kSegmentSize));
    struct stat info;
    // The system object carries the user's id, so another user's segment of the same name never meets it.
    EXPECT_EQ(object, "/" + name + "-" + std::to_string(::geteuid()));
    ASSERT_EQ(::stat(("/dev/shm" + object).c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SharedMemoryChannelTest, TheTextAreaHoldsAtMostItsSizeWithTheNul) {
    SharedMemoryChannel channel(name);
    ASSERT_EQ(channel.create(), 0);
    ASSERT_EQ(channel.write("previous"), 0);

    // With its closing NUL this text fills the area to the last byte.
    const std::string fits(segment::kTextAreaSize - 1, 'a');
    ASSERT_EQ(channel.write(fits.c_str()), 0);
    std::string text;
    ASSERT_EQ(channel.read(text), 0);
    EXPECT_EQ(text.size(), fits.size());
    EXPECT_EQ(text, fits);

    ASSERT_EQ(channel.write("previous"), 0);
    // One character more leaves no room for the NUL. The write must be refused before anything is
    // copied, since the earlier text is expected back whole.
    const std::string tooLong(segment::kTextAreaSize, 'b');
    EXPECT_EQ(channel.write(tooLong.c_str()), -1);
    ASSERT_EQ(channel.read(text), 0);
    EXPECT_EQ(text, "previous");
}

TEST_F(SharedMemoryChannelTest, EveryOperationNeedsANameAndAnOpenSegment) {
    std::string text;
    SharedMemoryChannel unnamed("");
    EXPECT_EQ(unnamed.create(), -1);
    EXPECT_EQ(unnamed.open(), -1);
    EXPECT_EQ(unnamed.write("x"), -1);
    EXPECT_EQ(unnamed.read(text), -1);

    SharedMemoryChannel channel(name);
    EXPECT_EQ(channel.write("x"), -1);
    EXPECT_EQ(channel.read(text), -1);
    EXPECT_EQ(channel.open(), -1); // there is none yet
    // A name that cannot be a segment's, such as a document's path, gives the same -1 as a missing
    // segment.
    EXPECT_EQ(SharedMemoryChannel("a/path/with/slashes.xml").open(), -1);
}

TEST_F(SharedMemoryChannelTest, CreateReplacesAStaleSegment) {
    SharedMemoryChannel first(name);
    ASSERT_EQ(first.create(), 0);
    ASSERT_EQ(first.write("stale"), 0);
    SharedMemoryChannel second(name);
    // The first channel is still alive here, so creation has to replace the object under the name
    // even while another channel has it open.
    ASSERT_EQ(second.create(), 0);
    EXPECT_EQ(readSegment(), "");
}

TEST_F(SharedMemoryChannelTest, ASegmentOfAnotherSizeIsNotTouched) {
    // Made under the user's own object name and with private rights, so that open accepts it and
    // only its size is left to make write and read fail.
    ipc::shared_memory_object small(ipc::create_only, object.c_str(), ipc::read_write, ipc::permissions(0600));
    small.truncate(16);
    SharedMemoryChannel channel(name);
    ASSERT_EQ(channel.open(), 0);
    std::string text;
    EXPECT_EQ(channel.write("does not fit in sixteen bytes"), -1);
    EXPECT_EQ(channel.read(text), -1);
}

TEST_F(SharedMemoryChannelTest, AHeldLockMakesTheWriterWaitAndIsNeverBroken) {
    SharedMemoryChannel channel(name);
    ASSERT_EQ(channel.create(), 0);
    ASSERT_EQ(channel.write("old"), 0);

    // The other side holds the lock.
    ipc::shared_memory_object segmentObject(ipc::open_only, object.c_str(), ipc::read_write);
    // A second mapping of the same object: what the channel writes shows here at once. The lock
    // word stands at its start and the text follows after kLockSize bytes.
    ipc::mapped_region region(segmentObject, ipc::read_write);
    auto* lock = reinterpret_cast<segment::LockWord*>(region.get_address());
    const char* area = static_cast<const char*>(region.get_address()) + segment::kLockSize;
    segment::acquire(lock);

    std::atomic<bool> written{false};
    std::atomic<pid_t> writerThread{0};
    std::thread writer([&] {
        // The kernel's thread id is needed, as the folders under /proc/self/task are named by it;
        // the id std::thread gives would not do.
        writerThread = static_cast<pid_t>(::syscall(SYS_gettid));
        SharedMemoryChannel own(name);
        if (own.open() == 0 && own.write("new") == 0)
            written = true;
    });
    // The writer has found the lock held once it sleeps in the lock's back-off (it sleeps nowhere
    // else); from then on only the release lets it write.
    bool waited = false;
    // The time limit only ends a failing run. Otherwise the loop stops as soon as the writer is
    // seen asleep or has written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!waited && !written && std::chrono::steady_clock::now() < deadline) {
        // The id is 0 until the writer has stored its own, and there is no thread to look up
        // before that.
        waited = writerThread != 0 && sleepsInTheLockBackOff(writerThread);
        std::this_thread::yield();
    }
    // These checks must not return early: leaving the test before the join would destroy a running
    // std::thread, which ends the whole process.
    EXPECT_TRUE(waited) << "the writer never waited for the lock";
    EXPECT_FALSE(written.load()) << "written while the lock was held";
    EXPECT_EQ(lock->load(), 1u);
    EXPECT_STREQ(area, "old");

    segment::release(lock);
    // Only after the join is the writer surely done with both the flag and the text area.
    writer.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(lock->load(), 0u);
    EXPECT_STREQ(area, "new");
}

TEST_F(SharedMemoryChannelTest, AReportRecreatesARemovedSegmentAndEchoesTheDocument) {
    workFolderName = name;
    useSharedMemory = true;
    tinyxml2::XMLDocument document;
    smallDocument(document, "LorixCLI");
    const std::string printed = printXml(document);

    ::testing::internal::CaptureStdout();
    // No segment exists under the name yet, so this first report has to make one too.
    const bool stored = writeXmlToSharedMemory(document);
    const std::string echoed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(stored);
    // The echo ends with one NUL byte. It is built by count, because appending the literal "\0"
    // would add nothing.
    EXPECT_EQ(echoed, printed + std::string(1, '\0'));
    EXPECT_EQ(readSegment(), printed);

    // The GUI removed the segment: the next report makes a new one of the same name.
    ipc::shared_memory_object::remove(object.c_str());
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(writeXmlToSharedMemory(document));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(readSegment(), printed);
}

TEST_F(SharedMemoryChannelTest, AReportFollowsTheNameWhenTheSegmentWasReplacedOrTheNameChanged) {
    workFolderName = name;
    useSharedMemory = true;
    tinyxml2::XMLDocument first;
    smallDocument(first, "First");
    tinyxml2::XMLDocument second;
    smallDocument(second, "Second");

    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(writeXmlToSharedMemory(first));
    // Another party removed the segment and made a new one under the same name before the next report.
    ipc::shared_memory_object::remove(object.c_str());
    SharedMemoryChannel replacement(name);
    ASSERT_EQ(replacement.create(), 0);
    // The object of the first report no longer has a name. A mapping kept from it would still take
    // the text, but nobody opening the name would see it, so the report must open the name again.
    ASSERT_TRUE(writeXmlToSharedMemory(second));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(readSegment(), printXml(second));

    // A report under another name goes to that name's segment, never to the one used before.
    const std::string otherName = name + "-other";
    const std::string otherObject = platform::segmentObjectName(otherName);
    SharedMemoryChannel other(otherName);
    ASSERT_EQ(other.create(), 0);
    workFolderName = otherName;
    ::testing::internal::CaptureStdout();
    const bool stored = writeXmlToSharedMemory(first);
    ::testing::internal::GetCapturedStdout();
    std::string otherText;
    other.read(otherText);
    // Removed before the assertion, which returns on failure; TearDown removes only the fixture's
    // own object.
    ipc::shared_memory_object::remove(otherObject.c_str());
    ASSERT_TRUE(stored);
    EXPECT_EQ(otherText, printXml(first));
    EXPECT_EQ(readSegment(), printXml(second));
}

TEST_F(SharedMemoryChannelTest, ADocumentTooLargeIsNotStored) {
    workFolderName = name;
    SharedMemoryChannel channel(name);
    ASSERT_EQ(channel.create(), 0);
    ASSERT_EQ(channel.write("previous"), 0);
    tinyxml2::XMLDocument document;
    // The root's text alone is as long as the whole area, so the printed document with its tags is
    // surely too long.
    document.InsertEndChild(document.NewElement("big"))
        ->ToElement()
        ->SetText(std::string(segment::kTextAreaSize, 'x').c_str());
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(writeXmlToSharedMemory(document));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(readSegment(), "previous");
}

TEST_F(SharedMemoryChannelTest, AnswersGoToFilesInFileMode) {
    harness::TempTree tree;
    const char* tmp = std::getenv("TMP");
    // Copied before setenv, which may invalidate the pointer getenv returned. Later the pointer
    // only tells whether the variable was set.
    const std::string savedTmp = tmp ? tmp : "";
    ::setenv("TMP", tree.root().c_str(), 1);
    workFolderName = name;
    useSharedMemory = false;
    // The answer goes to the folder named by workFolderName under TMP, so that folder is made
    // first.
    const std::string folder = tree.makeFolder(name);

    tinyxml2::XMLDocument document;
    smallDocument(document, "KmlResponse");
    ::testing::internal::CaptureStdout();
    const bool stored = writeAnswerDocument(document);
    const std::string echoed = ::testing::internal::GetCapturedStdout();
    // The environment belongs to the whole process, so it is put back before any assertion can
    // leave the test.
    if (tmp)
        ::setenv("TMP", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMP");

    ASSERT_TRUE(stored);
    EXPECT_EQ(harness::readFile(folder + "/ud_KmlResponse.xml"), printXml(document));
    EXPECT_EQ(echoed, "");
    // File mode leaves no segment behind under the name, and nothing was echoed either.
    EXPECT_EQ(SharedMemoryChannel(name).open(), -1);
}

} // namespace

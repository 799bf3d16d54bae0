// The GUI's side of the shared segment: creation and rights, the text's size, reads held by the back
// end's lock, a stale lock, the owner's life cycle, and a document the real back end reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <boost/interprocess/mapped_region.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/GuiLogger.h"
#include "platform/Platform.h"
#include "platform/SharedSegmentLayout.h"
#include "tests/support/gui/RecordingGuiLogger.h"

namespace ipc = boost::interprocess;

namespace ZorivanLorix {
namespace {

class SharedMemoryChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        name = "lorix-gui-channel-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        m_logger.reset(new RecordingGuiLogger);
        GuiLogger::setInstance(m_logger);
    }
    void TearDown() override {
        SharedMemoryChannel(name).remove();
        SharedMemoryChannel::setBackendRunningCheck([] { return false; });
        GuiLogger::setInstance(boost::shared_ptr<IGuiLogger>());
        qunsetenv("LORIX_TIMEOUT_MS");
    }
    std::string readBack() {
        SharedMemoryChannel channel(name);
        channel.open();
        std::string text;
        EXPECT_TRUE(channel.read(text));
        return text;
    }
    QStringList log() const { return static_cast<RecordingGuiLogger*>(m_logger.get())->entries; }

    std::string name;
    boost::shared_ptr<IGuiLogger> m_logger;
};

TEST_F(SharedMemoryChannelTest, ANewSegmentIsEmptyPrivateAndCarriesTheUserId) {
    SharedMemoryChannel channel(name);
    channel.create();
    channel.write("left over");
    SharedMemoryChannel again(name);
    again.create(); // replaces the segment a previous run left
    EXPECT_EQ(readBack(), "");
    struct stat info {};
    const std::string object = "/dev/shm" + platform::segmentObjectName(name);
    EXPECT_EQ(object.rfind("/dev/shm/" + name + "-" + std::to_string(::geteuid()), 0), 0u) << object;
    ASSERT_EQ(::stat(object.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(static_cast<std::size_t>(info.st_size), segment::kSegmentSize);
}

TEST_F(SharedMemoryChannelTest, TheLongestTextFitsAndALongerOneLeavesTheOldText) {
    SharedMemoryChannel channel(name);
    channel.create();
    const std::string longest(segment::kTextAreaSize - 1, 'a');
    channel.write(longest);
    EXPECT_EQ(readBack(), longest);
    channel.write("short");
    EXPECT_EQ(readBack(), "short");
    channel.write(std::string(segment::kTextAreaSize, 'b'));
    EXPECT_EQ(readBack(), "short");
}

TEST_F(SharedMemoryChannelTest, OpeningAMissingSegmentRaisesAndRemovingItDoesNot) {
    SharedMemoryChannel channel(name);
    EXPECT_THROW(channel.open(), ipc::interprocess_exception);
    EXPECT_FALSE(channel.remove());
    std::string text;
    EXPECT_THROW(channel.read(text), ipc::interprocess_exception);
}

// The other side's lock word, held by the test.
struct HeldLock {
    explicit HeldLock(const std::string& name)
        : object(ipc::open_only, platform::segmentObjectName(name).c_str(), ipc::read_write),
          region(object, ipc::read_write), lock(reinterpret_cast<segment::LockWord*>(region.get_address())) {
        segment::acquire(lock);
    }
    ipc::shared_memory_object object;
    ipc::mapped_region region;
    segment::LockWord* lock;
};

TEST_F(SharedMemoryChannelTest, AHeldLockDelaysTheReadUntilTheWholeTextIsThere) {
    // A short lock wait, so the read asks for the back end (the sign that it waits) soon and often.
    qputenv("LORIX_TIMEOUT_MS", "20");
    SharedMemoryChannel channel(name);
    channel.create();
    channel.write("old");
    HeldLock held(name);
    // The other side finishes its copy only once the read is seen waiting for the lock, so a read that
    // did not wait would have found the old text.
    std::mutex mutex;
    std::condition_variable changed;
    bool readerWaits = false;
    SharedMemoryChannel::setBackendRunningCheck([&] {
        std::lock_guard<std::mutex> lock(mutex);
        readerWaits = true;
        changed.notify_all();
        return true;
    });
    std::thread backend([&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return readerWaits; });
        std::memcpy(static_cast<char*>(held.region.get_address()) + segment::kLockSize, "complete", 9);
        segment::release(held.lock);
    });
    EXPECT_EQ(readBack(), "complete");
    backend.join();
    EXPECT_TRUE(readerWaits);
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(SharedMemoryChannelTest, AStaleLockIsFreedOnlyWhenNoBackendRuns) {
    qputenv("LORIX_TIMEOUT_MS", "20");
    SharedMemoryChannel channel(name);
    channel.create();
    channel.write("text");
    HeldLock held(name);

    // While the back end runs its lock is never broken: the read keeps waiting through three lock
    // timeouts; then the back end has died holding the lock, and the fourth frees it.
    int checks = 0;
    SharedMemoryChannel::setBackendRunningCheck([&checks] { return ++checks <= 3; });
    EXPECT_EQ(readBack(), "text");
    EXPECT_EQ(checks, 4);
    EXPECT_EQ(log().size(), 1);
    EXPECT_EQ(held.lock->load(), 0u); // released after the read
}

TEST_F(SharedMemoryChannelTest, TheOwnerMakesAndRemovesTheSegment) {
    {
        SharedMemoryChannelOwner owner(QString::fromStdString(name));
        EXPECT_EQ(sharedMemorySegmentName(), QString::fromStdString(name));
        ASSERT_NE(sharedMemoryChannel(), nullptr);
        sharedMemoryChannel()->open();
        sharedMemoryChannel()->write("x");
        EXPECT_EQ(readBack(), "x");
    }
    EXPECT_EQ(sharedMemoryChannel(), nullptr);
    EXPECT_THROW(SharedMemoryChannel(name).open(), ipc::interprocess_exception);

    // A name no segment can have: start-up goes on with one log entry.
    SharedMemoryChannelOwner broken(QStringLiteral("a/b"));
    EXPECT_EQ(log(), QStringList(QStringLiteral("INTERPROCESS EXCEPTION 6!")));
}

TEST_F(SharedMemoryChannelTest, TheRealBackendReadsTheDocumentTheGuiWrote) {
    QTemporaryDir tree;
    for (const char* folder : {"tmp", "usertemp", "backups"})
        ASSERT_TRUE(QDir(tree.path()).mkpath(QLatin1String(folder)));
    SharedMemoryChannel channel(name);
    channel.create();
    channel.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CommandSequence>\n"
                  "    <Command CommandName=\"GET_INFO\"/>\n</CommandSequence>\n");
    const QString simulation = tree.filePath(QStringLiteral("sim.xml")); // a machine without devices
    QFile file(simulation);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<platform/>");
    file.close();
    QProcess backend;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMP"), tree.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("LORIX_PLATFORM"), simulation);
    backend.setProcessEnvironment(environment);
    const QString argument = QString::fromStdString(name) + '|' + tree.filePath(QStringLiteral("usertemp")) +
                             '|' + tree.filePath(QStringLiteral("backups"));
    backend.start(QStringLiteral(LORIX_BIN_DIR "/LorixCLI"),
                  {QString::fromLatin1(argument.toUtf8().toBase64())});
    ASSERT_TRUE(backend.waitForFinished(30000));
    // The back end answered in the segment: it found and read the command document there.
    const std::string answer = readBack();
    EXPECT_NE(answer.find("<LorixCLI"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("CommandSequence"), std::string::npos);
}

} // namespace
} // namespace ZorivanLorix

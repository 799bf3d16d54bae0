// The GUI's channel to the back end is its user's alone: a segment under its name that another user
// made, or that group or others may open, is never written, read, removed or handed to a back end.
#include <QFile>

#include "gui/backend/BackendAnswer.h"
#include "gui/backend/SharedMemoryChannel.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/Constants.h"
#include "tests/support/PlantedSegment.h"
#include "tests/support/gui/CommandTestSupport.h"
#include "tests/support/gui/RecordingGuiLogger.h"

namespace ZorivanLorix {
namespace {

bool ownUser(const PlantedKind& kind) {
    return kind.owner == ::geteuid();
}

class PrivateChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        name = "lorix-private-channel-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        logger.reset(new RecordingGuiLogger);
        GuiLogger::setInstance(logger);
    }
    void TearDown() override { GuiLogger::setInstance(boost::shared_ptr<IGuiLogger>()); }
    QStringList log() const { return static_cast<RecordingGuiLogger*>(logger.get())->entries; }

    std::string name;
    boost::shared_ptr<IGuiLogger> logger;
};

TEST_F(PrivateChannelTest, TheStartLeavesAnotherUsersSegmentAloneAndReplacesOnlyItsOwn) {
    for (const PlantedKind& kind : kForeignSegments) {
        SCOPED_TRACE(kind.what);
        static_cast<RecordingGuiLogger*>(logger.get())->entries.clear();
        PlantedSegment planted(name, kind);
        ASSERT_TRUE(planted.ok()) << "another user's segment needs the tests to run as root";
        {
            SharedMemoryChannelOwner owner(QString::fromStdString(name));
            QByteArray text;
            if (ownUser(kind)) {
                // Its own left-over segment goes; the new one is private and empty.
                EXPECT_FALSE(log().contains(QStringLiteral("INTERPROCESS EXCEPTION 6!")));
                ASSERT_TRUE(readBackendAnswer(0, text));
                EXPECT_EQ(text, QByteArray());
                struct stat status {};
                ASSERT_EQ(::stat(("/dev/shm" + platform::segmentObjectName(name)).c_str(), &status), 0);
                EXPECT_EQ(status.st_mode & 0777, 0600u);
                continue;
            }
            EXPECT_TRUE(log().contains(QStringLiteral("INTERPROCESS EXCEPTION 6!")));
            EXPECT_FALSE(readBackendAnswer(0, text));
            EXPECT_EQ(text, QByteArray());
        }
        // The owner's end removes nothing that is not its own.
        EXPECT_TRUE(planted.intact());
        EXPECT_TRUE(planted.sameAs(kind));
    }
}

TEST_F(PrivateChannelTest, EveryUseOfAForeignSegmentIsRefusedAndWritesNothing) {
    for (const PlantedKind& kind : kForeignSegments) {
        SCOPED_TRACE(kind.what);
        PlantedSegment planted(name, kind);
        ASSERT_TRUE(planted.ok());
        SharedMemoryChannel channel(name);
        EXPECT_THROW(channel.open(), ForeignSegmentError);
        // Nothing is open, so a write or read that follows fails too instead of reaching the segment.
        EXPECT_THROW(channel.write("<CommandSequence/>"), boost::interprocess::interprocess_exception);
        std::string text;
        EXPECT_THROW(channel.read(text), boost::interprocess::interprocess_exception);
        if (!ownUser(kind)) {
            EXPECT_THROW(channel.create(), ForeignSegmentError);
            EXPECT_FALSE(channel.remove());
        }
        EXPECT_TRUE(planted.intact());
        EXPECT_TRUE(planted.sameAs(kind));
    }
}

// What is no segment at all under the name is another user's as much: a link is never followed (behind
// it may wait a segment that would pass every check), a FIFO never waited on, and nothing is removed.
TEST_F(PrivateChannelTest, AnObjectThatIsNoSegmentIsAnotherUsersAndIsNeitherFollowedNorRemoved) {
    for (const auto& object : kPlantedObjects) {
        SCOPED_TRACE(object.what);
        static_cast<RecordingGuiLogger*>(logger.get())->entries.clear();
        PlantedObject planted(name, object.kind);
        ASSERT_TRUE(planted.ok()) << "another user's object needs the tests to run as root";
        {
            SharedMemoryChannelOwner owner(QString::fromStdString(name));
            EXPECT_TRUE(log().contains(QStringLiteral(
                "The shared memory segment belongs to another user or is open to others: not used")));
            QByteArray text;
            EXPECT_FALSE(readBackendAnswer(0, text));
            EXPECT_EQ(text, QByteArray());
        }
        SharedMemoryChannel channel(name);
        EXPECT_THROW(channel.open(), ForeignSegmentError);
        EXPECT_THROW(channel.write("<CommandSequence/>"), boost::interprocess::interprocess_exception);
        EXPECT_THROW(channel.create(), ForeignSegmentError);
        EXPECT_FALSE(channel.remove());
        EXPECT_TRUE(planted.intact());
    }
}

class PrivateChannelCommandTest : public CommandTest {};

TEST_F(PrivateChannelCommandTest, AForeignSegmentEndsTheRunWithTheStartErrorAndNoBackEnd) {
    for (const PlantedKind& kind : kForeignSegments) {
        SCOPED_TRACE(kind.what);
        // The segment made at the start went, and one of another kind took its name.
        SharedMemoryChannel(segmentName.toStdString()).remove();
        PlantedSegment taken(segmentName.toStdString(), kind);
        ASSERT_TRUE(taken.ok());
        start(programRoot);
        server.started.clear();
        dialog.shown.clear();
        QFile::remove(tree.path(QStringLiteral("record/arguments")));
        QSignalSpy finished(manager.get(), &CommandManager::commandExecutionFinished);
        try {
            manager->getBackups();
            ADD_FAILURE() << "the program goes on";
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.code, CG2008);
        }
        EXPECT_EQ(dialog.shown, QStringList{CG2008});
        EXPECT_FALSE(Command::isBackendBusy());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("record/arguments"))));
        EXPECT_TRUE(taken.intact());
        EXPECT_TRUE(taken.sameAs(kind));
    }
}

// The same for what is no segment: the user is told with the channel's critical error, which ends the
// program, instead of a device that seems to be missing.
TEST_F(PrivateChannelCommandTest, AnObjectThatIsNoSegmentEndsTheRunWithTheStartErrorAndNoBackEnd) {
    for (const auto& object : kPlantedObjects) {
        SCOPED_TRACE(object.what);
        SharedMemoryChannel(segmentName.toStdString()).remove();
        PlantedObject taken(segmentName.toStdString(), object.kind);
        ASSERT_TRUE(taken.ok());
        start(programRoot);
        server.started.clear();
        dialog.shown.clear();
        QFile::remove(tree.path(QStringLiteral("record/arguments")));
        try {
            manager->getInfo(false);
            ADD_FAILURE() << "the program goes on";
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.code, CG2008);
        }
        EXPECT_EQ(dialog.shown, QStringList{CG2008});
        EXPECT_FALSE(Command::isBackendBusy());
        EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("record/arguments"))));
        EXPECT_TRUE(taken.intact());
    }
}

} // namespace
} // namespace ZorivanLorix

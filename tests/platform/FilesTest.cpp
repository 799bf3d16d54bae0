// The platform's file calls: exchanging two folders, folder locks and their release before an unmount,
// and flushing.
#include "PlatformFixture.h"

namespace ZorivanLorix {
namespace {

using namespace platform;

class FilesTest : public testing_platform::PlatformFixture {
protected:
    std::string readText(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(FilesTest, ExchangeSwapsTwoFoldersAndRefusesAMissingOne) {
    writeFile("old/a.txt", "old");
    writeFile("new/a.txt", "new");
    ASSERT_EQ(exchangePaths(path("new"), path("old")), ExchangeResult::Exchanged);
    EXPECT_EQ(readText(path("old/a.txt")), "new");
    EXPECT_EQ(readText(path("new/a.txt")), "old");
    EXPECT_EQ(exchangePaths(path("new"), path("missing")), ExchangeResult::Failed);
    EXPECT_EQ(readText(path("new/a.txt")), "old");
}

// A folder a lock holds is seen as held, by another holder of this very process as well, until the
// lock goes; a link to a folder is never locked through.
TEST_F(FilesTest, FolderLockIsSeenUntilItIsReleased) {
    makeDir("work");
    std::filesystem::create_directory_symlink(path("work"), path("link"));
    EXPECT_FALSE(isFolderLocked(path("work")));
    {
        FolderLock lock;
        ASSERT_TRUE(lock.lock(path("work")));
        EXPECT_TRUE(isFolderLocked(path("work")));
        FolderLock second;
        EXPECT_FALSE(second.lock(path("work")));
    }
    EXPECT_FALSE(isFolderLocked(path("work")));
    FolderLock throughLink;
    EXPECT_FALSE(throughLink.lock(path("link")));
    EXPECT_FALSE(FolderLock().lock(path("missing")));
}

// An unmount (before a format, a disk check, an ejection) would fail while a lock keeps the volume's
// folder open: the locks on that file system are let go first, the others stay.
TEST_F(FilesTest, LocksOnAFileSystemAreLetGoBeforeItIsUnmounted) {
    makeDir("volume/root");
    makeDir("other");
    FolderLock onVolume, elsewhere;
    ASSERT_TRUE(onVolume.lock(path("volume/root")));
    ASSERT_TRUE(elsewhere.lock(path("other")));
    releaseFolderLocksOn(path("volume"));
    EXPECT_FALSE(isFolderLocked(path("volume/root")));
    EXPECT_TRUE(isFolderLocked(path("other")));
    onVolume.unlock(); // nothing left to close
    EXPECT_TRUE(isFolderLocked(path("other")));
}

TEST_F(FilesTest, FlushesAnswerWhetherThePathResolves) {
    writeFile("f.txt", "x");
    EXPECT_TRUE(flushFile(path("f.txt")));
    EXPECT_TRUE(flushFileSystem(path("")));
    EXPECT_FALSE(flushFile(path("missing")));
    EXPECT_FALSE(flushFileSystem(path("missing")));
}

} // namespace
} // namespace ZorivanLorix

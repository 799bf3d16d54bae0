// The one open of files from outside: whatever stands under the name, the open comes back at once, and
// only a regular file of its kind's size inside its root is handed out.
#include "PlatformFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/harness/AsAnotherUser.h"
#include "tests/harness/NoWaitGuard.h"
#include "tests/harness/RewriteInPlace.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {
namespace {

using namespace platform;

class OutsideFilesTest : public testing_platform::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        makeDir("root/folder");
        writeFile("root/file.txt", "0123456789");
        writeFile("outside/secret.txt", "secret");
        ASSERT_EQ(::mkfifo(path("root/fifo").c_str(), 0600), 0);
        std::filesystem::create_symlink(path("root/file.txt"), path("root/inside-link"));
        std::filesystem::create_symlink(path("outside/secret.txt"), path("root/outside-link"));
        std::filesystem::create_symlink(path("root/gone.txt"), path("root/dangling-link"));
        confinePathsBelow(path("root"));
    }
    void TearDown() override {
        clearConfinementRoots();
        PlatformFixture::TearDown();
    }
    std::string readText(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string readAll(int fd) const {
        std::string text;
        char buffer[64];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }
};

TEST_F(OutsideFilesTest, OnlyARegularFileInsideItsRootWithinItsCapIsHandedOut) {
    struct Row {
        const char* name;
        OpenUse use;
        std::int64_t cap;
        OpenRefusal refusal;
        const char* content; // what a read through the descriptor gives
    };
    const Row rows[] = {
        {"file.txt", OpenUse::Read, -1, OpenRefusal::None, "0123456789"},
        {"file.txt", OpenUse::Read, 10, OpenRefusal::None, "0123456789"},
        {"file.txt", OpenUse::Read, 9, OpenRefusal::TooLarge, ""},
        {"file.txt", OpenUse::Update, -1, OpenRefusal::None, "0123456789"},
        {"fifo", OpenUse::Read, -1, OpenRefusal::NotAFile, ""},
        {"fifo", OpenUse::Update, -1, OpenRefusal::NotAFile, ""},
        {"fifo", OpenUse::Write, -1, OpenRefusal::NotAFile, ""},
        {"folder", OpenUse::Read, -1, OpenRefusal::NotAFile, ""},
        {"folder", OpenUse::Write, -1, OpenRefusal::NotAFile, ""},
        {"missing.txt", OpenUse::Read, -1, OpenRefusal::Missing, ""},
        {"inside-link", OpenUse::Read, -1, OpenRefusal::None, "0123456789"},
        {"outside-link", OpenUse::Read, -1, OpenRefusal::Unresolved, ""},
        {"dangling-link", OpenUse::Write, -1, OpenRefusal::Unresolved, ""},
        {"new.txt", OpenUse::Write, -1, OpenRefusal::None, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        harness::NoWaitGuard guard;
        const OutsideFile file = openOutsideFile(path("root/") + row.name, row.use, row.cap);
        EXPECT_EQ(file.refusal, row.refusal);
        EXPECT_EQ(file.ok(), row.refusal == OpenRefusal::None);
        if (file.ok()) {
            EXPECT_EQ(readAll(file.fd), row.content);
            ::close(file.fd);
        }
    }
    struct stat info {};
    ASSERT_EQ(::lstat(path("root/fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(std::filesystem::exists(path("root/gone.txt")));
    EXPECT_EQ(readText(path("outside/secret.txt")), "secret");
}

// A file is emptied only once it passed the checks: what the open refuses keeps its bytes.
TEST_F(OutsideFilesTest, AWriteEmptiesOnlyWhatItKeeps) {
    const OutsideFile refused = openOutsideFile(path("root/file.txt"), OpenUse::Write, 5);
    EXPECT_EQ(refused.refusal, OpenRefusal::TooLarge);
    EXPECT_EQ(readText(path("root/file.txt")), "0123456789");
    const OutsideFile kept = openOutsideFile(path("root/file.txt"), OpenUse::Write);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.size, 0);
    ASSERT_EQ(::write(kept.fd, "new", 3), 3);
    ::close(kept.fd);
    EXPECT_EQ(readText(path("root/file.txt")), "new");
    EXPECT_EQ(openOutsideFile(path("root/file.txt"), OpenUse::CreateNew).refusal, OpenRefusal::Failed);
}

// The file kept from every write is not emptied or changed by any way a write reaches it (its own name, a
// link to it, another name of it, below a folder descriptor); it is read as any file is, and a file that
// took its name by a rename, or one kept no more, is written as any other.
TEST_F(OutsideFilesTest, TheKeptFileIsNeverWrittenHoweverItIsReached) {
    writeFile("root/record.xml", "the run's record");
    std::filesystem::create_symlink(path("root/record.xml"), path("root/folder/to-record"));
    ASSERT_EQ(::link(path("root/record.xml").c_str(), path("root/folder/second-name").c_str()), 0);
    keepFromWriting(path("root/record.xml"));
    const int folder = openOutsideFolder(path("root/folder"), false);
    ASSERT_GE(folder, 0);
    struct Way {
        const char* what;
        OutsideFile file;
    };
    const Way ways[] = {
        {"its name", openOutsideFile(path("root/record.xml"), OpenUse::Write)},
        {"its name, in place", openOutsideFile(path("root/record.xml"), OpenUse::Update)},
        {"a link to it", openOutsideFile(path("root/folder/to-record"), OpenUse::Write)},
        {"another name of it", openOutsideFile(path("root/folder/second-name"), OpenUse::Write)},
        {"another name, below its folder", openOutsideFileAt(folder, "second-name", OpenUse::Write)},
    };
    ::close(folder);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        EXPECT_EQ(way.file.refusal, OpenRefusal::Kept);
        EXPECT_FALSE(way.file.ok());
    }
    EXPECT_EQ(readText(path("root/record.xml")), "the run's record");
    const OutsideFile read = openOutsideFile(path("root/record.xml"), OpenUse::Read);
    ASSERT_TRUE(read.ok());
    ::close(read.fd);

    writeFile("root/next.xml", "the next record");
    std::filesystem::rename(path("root/next.xml"), path("root/record.xml"));
    const OutsideFile renamedOver = openOutsideFile(path("root/record.xml"), OpenUse::Write);
    EXPECT_TRUE(renamedOver.ok());
    if (renamedOver.ok())
        ::close(renamedOver.fd);
    stopKeepingFromWriting();
    const OutsideFile released = openOutsideFile(path("root/folder/second-name"), OpenUse::Write);
    EXPECT_TRUE(released.ok());
    if (released.ok())
        ::close(released.fd);
}

// The kept file is the file as it was kept, held to the same identity as any file a restore checked: once
// another program has rewritten it in place at its size, even with its write time put back, it is no
// longer the one kept, and a write reaches it as any other file.
TEST_F(OutsideFilesTest, AKeptFileRewrittenInPlaceIsNoLongerTheOneKept) {
    writeFile("root/record.xml", "the run's record");
    keepFromWriting(path("root/record.xml"));
    EXPECT_EQ(openOutsideFile(path("root/record.xml"), OpenUse::Update).refusal, OpenRefusal::Kept);
    harness::rewriteInPlace(path("root/record.xml"), "another program!", true);
    const OutsideFile file = openOutsideFile(path("root/record.xml"), OpenUse::Update);
    EXPECT_TRUE(file.ok());
    if (file.ok())
        ::close(file.fd);
    stopKeepingFromWriting();
}

// Outside every root (a file the user named on the PC, a download folder) a link is read through, but
// nothing is written through one: the file it leads to stays as it was.
TEST_F(OutsideFilesTest, OutsideEveryRootALinkIsReadButNeverWrittenThrough) {
    writeFile("pc/elsewhere.txt", "precious");
    std::filesystem::create_symlink(path("pc/elsewhere.txt"), path("pc/link.txt"));
    const OutsideFile read = openOutsideFile(path("pc/link.txt"), OpenUse::Read);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(readAll(read.fd), "precious");
    ::close(read.fd);
    for (const OpenUse use : {OpenUse::Update, OpenUse::Write, OpenUse::CreateNew})
        EXPECT_FALSE(openOutsideFile(path("pc/link.txt"), use).ok());
    EXPECT_EQ(readText(path("pc/elsewhere.txt")), "precious");
}

// Below a folder opened for it, a name is opened without a second walk of the path; a link in its place
// is left to the caller, and the folder itself is no link.
TEST_F(OutsideFilesTest, FilesBelowAnOpenFolder) {
    harness::NoWaitGuard guard;
    const int folder = openOutsideFolder(path("root"), true);
    ASSERT_GE(folder, 0);
    const OutsideFile file = openOutsideFileAt(folder, "file.txt", OpenUse::Read);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(readAll(file.fd), "0123456789");
    ::close(file.fd);
    EXPECT_EQ(openOutsideFileAt(folder, "fifo", OpenUse::Read).refusal, OpenRefusal::NotAFile);
    EXPECT_EQ(openOutsideFileAt(folder, "inside-link", OpenUse::Read).refusal, OpenRefusal::Link);
    EXPECT_EQ(openOutsideFileAt(folder, "../outside/secret.txt", OpenUse::Read).refusal,
              OpenRefusal::Unresolved);
    ::close(folder);
    std::filesystem::create_directory_symlink(path("root/folder"), path("root/folder-link"));
    EXPECT_LT(openOutsideFolder(path("root/folder-link"), true), 0);
}

// A file made under a fresh name is made there and nowhere else: every name already taken (whatever
// stands there: a file, a link to one, a dangling link, a folder, a FIFO) is passed over, unopened and
// unchanged, for the next name; when no name comes free the call gives up.
TEST_F(OutsideFilesTest, AFreshFileIsMadeOnlyUnderANameNoOneHolds) {
    harness::NoWaitGuard guard;
    const std::vector<std::string> taken = {"file.txt", "inside-link", "dangling-link", "folder", "fifo"};
    const int folder = openOutsideFolder(path("root"), true);
    ASSERT_GE(folder, 0);
    std::vector<std::string> names = taken;
    names.push_back("fresh.part");
    std::size_t next = 0;
    std::string made;
    const OutsideFile file = createFreshFileAt(
        folder, [&] { return names.at(next++); }, made, 0600);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(made, "fresh.part");
    EXPECT_EQ(next, names.size());
    ASSERT_TRUE(writeWholeAt(file.fd, 0, "new", 3));
    ::close(file.fd);
    EXPECT_EQ(readText(path("root/fresh.part")), "new");
    EXPECT_EQ(std::filesystem::status(path("root/fresh.part")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(readText(path("root/file.txt")), "0123456789");
    EXPECT_FALSE(std::filesystem::exists(path("root/gone.txt")));
    EXPECT_TRUE(std::filesystem::is_directory(path("root/folder")));

    // Every name taken: nothing is made, and the caller learns why.
    next = 0;
    const OutsideFile none = createFreshFileAt(
        folder, [&] { return taken[next++ % taken.size()]; }, made);
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.error, EEXIST);
    EXPECT_EQ(next, static_cast<std::size_t>(kFreshNameTries));
    EXPECT_TRUE(made.empty());
    // A name that leads out of the folder is no fresh name of it.
    EXPECT_EQ(createFreshFileAt(
                  folder, [] { return std::string("../outside/new.txt"); }, made)
                  .refusal,
              OpenRefusal::Unresolved);
    EXPECT_FALSE(std::filesystem::exists(path("outside/new.txt")));
    ::close(folder);
}

// A file the user named on the PC is opened at the end of a link in its last part, and judged there as it
// would be under the name itself, at once: only a regular file within its cap is handed out, and the
// writes reach the file the link leads to. Below a root the one open's rules hold.
TEST_F(OutsideFilesTest, AUserFileIsOpenedThroughALinkAndJudgedAtItsEnd) {
    writeFile("pc/real.txt", "0123456789");
    makeDir("pc/folder");
    ASSERT_EQ(::mkfifo(path("pc/fifo").c_str(), 0600), 0);
    for (const auto& link :
         std::vector<std::pair<const char*, std::string>>{{"pc/to-file", path("pc/real.txt")},
                                                          {"pc/to-fifo", path("pc/fifo")},
                                                          {"pc/to-folder", path("pc/folder")},
                                                          {"pc/to-device", "/dev/null"},
                                                          {"pc/dangling", path("pc/gone.txt")}})
        std::filesystem::create_symlink(link.second, path(link.first));
    struct Row {
        const char* name;
        OpenUse use;
        std::int64_t cap;
        OpenRefusal refusal;
    };
    const Row rows[] = {
        {"pc/to-file", OpenUse::Update, -1, OpenRefusal::None},
        {"pc/to-file", OpenUse::Read, 10, OpenRefusal::None},
        {"pc/to-file", OpenUse::Update, 9, OpenRefusal::TooLarge},
        {"pc/to-fifo", OpenUse::Update, -1, OpenRefusal::NotAFile},
        {"pc/to-fifo", OpenUse::Write, -1, OpenRefusal::NotAFile},
        {"pc/to-folder", OpenUse::Update, -1, OpenRefusal::NotAFile},
        {"pc/to-device", OpenUse::Update, -1, OpenRefusal::NotAFile},
        {"pc/dangling", OpenUse::Update, -1, OpenRefusal::Missing},
        {"root/outside-link", OpenUse::Update, -1, OpenRefusal::Unresolved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        harness::NoWaitGuard guard;
        const OutsideFile file = openUserFile(path(row.name), row.use, row.cap);
        EXPECT_EQ(file.refusal, row.refusal);
        if (file.ok()) {
            EXPECT_EQ(readAll(file.fd), "0123456789");
            ::close(file.fd);
        }
    }
    const OutsideFile file = openUserFile(path("pc/to-file"), OpenUse::Update);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(::pwrite(file.fd, "new", 3, 0), 3);
    ::close(file.fd);
    EXPECT_EQ(readText(path("pc/real.txt")), "new3456789");
    EXPECT_TRUE(std::filesystem::is_symlink(path("pc/to-file")));
    EXPECT_TRUE(std::filesystem::is_fifo(path("pc/fifo")));
    EXPECT_FALSE(std::filesystem::exists(path("pc/gone.txt")));
    EXPECT_EQ(readText(path("outside/secret.txt")), "secret");
}

// A file written anew in its own place is opened as it stands, never through a link (what one leads to
// stays as it was), and its look tells its names, so that a file with another name is not emptied. Emptying
// it gives its blocks back at once, although another descriptor still holds it open; the new bytes go
// through the same descriptor.
TEST_F(OutsideFilesTest, AFileWrittenInItsPlaceIsOpenedAsItStands) {
    writeFile("root/only.txt", std::string(100000, 'o'));
    std::filesystem::create_hard_link(path("root/file.txt"), path("root/second-name.txt"));
    struct Row {
        const char* name;
        OpenRefusal refusal;
        std::uint64_t names;
    };
    const Row rows[] = {
        {"only.txt", OpenRefusal::None, 1},    {"file.txt", OpenRefusal::None, 2},
        {"inside-link", OpenRefusal::Link, 0}, {"fifo", OpenRefusal::NotAFile, 0},
        {"folder", OpenRefusal::NotAFile, 0},  {"missing.txt", OpenRefusal::Missing, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        harness::NoWaitGuard guard;
        EntryLook look;
        const OutsideFile file = openFileInPlace(path("root/") + row.name, look);
        EXPECT_EQ(file.refusal, row.refusal);
        EXPECT_EQ(look.names, row.names);
        if (file.ok()) {
            EXPECT_EQ(look.kind, EntryKind::File);
            EXPECT_GT(look.allocated, 0);
            EXPECT_FALSE(readAll(file.fd).empty()); // as it stands
            ::close(file.fd);
        }
    }
    EXPECT_EQ(readText(path("root/file.txt")), "0123456789");

    const int reader = ::open(path("root/only.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EntryLook look;
    const OutsideFile file = openFileInPlace(path("root/only.txt"), look);
    ASSERT_TRUE(file.ok());
    EXPECT_GT(look.allocated, 0);
    EXPECT_TRUE(emptyOpenFile(file.fd));
    struct stat held {};
    ASSERT_EQ(::fstat(reader, &held), 0);
    EXPECT_EQ(held.st_size, 0);
    EXPECT_EQ(held.st_blocks, 0);
    ASSERT_EQ(::write(file.fd, "new", 3), 3);
    ::close(file.fd);
    ::close(reader);
    EXPECT_EQ(readText(path("root/only.txt")), "new");
}

// A read-only file of the user who writes it anew is opened for it, its owner's write permission given
// back as a removal gives it; a file the system keeps as it is (immutable) is refused with the system's
// reason and keeps its bytes.
TEST_F(OutsideFilesTest, AReadOnlyFileOfItsOwnerIsWrittenInItsPlaceAndOneTheSystemKeepsIsLeftAsItIs) {
    constexpr uid_t kUser = testUsers::kUser;
    writeFile("root/read-only.txt", "old");
    ASSERT_EQ(::chown(path("root/read-only.txt").c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chmod(path("root/read-only.txt").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(path("").c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path("root").c_str(), 0711), 0);
    std::string written;
    ASSERT_TRUE(harness::runAsAnotherUser(
        kUser,
        [this](std::ostream& out) {
            EntryLook look;
            const OutsideFile file = openFileInPlace(path("root/read-only.txt"), look);
            out << (file.ok() && emptyOpenFile(file.fd) && ::write(file.fd, "new", 3) == 3);
        },
        written));
    EXPECT_EQ(written, "1");
    EXPECT_EQ(readText(path("root/read-only.txt")), "new");

    writeFile("root/kept.txt", "kept");
    const int fd = ::open(path("root/kept.txt").c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable) {
        if (fd >= 0)
            ::close(fd);
        GTEST_SKIP() << "no immutable files on this file system";
    }
    EntryLook look;
    const OutsideFile file = openFileInPlace(path("root/kept.txt"), look);
    EXPECT_EQ(file.refusal, OpenRefusal::Failed);
    EXPECT_EQ(file.error, EPERM);
    flags &= ~FS_IMMUTABLE_FL;
    EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
    EXPECT_EQ(readText(path("root/kept.txt")), "kept");
}

} // namespace
} // namespace ZorivanLorix

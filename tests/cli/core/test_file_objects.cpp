// File and folder objects over a simulated machine: drive E is a writable device drive, F a
// write-protected card, and one PC folder is write-protected too.

#include "cli/core/File_platformIndependent.h"
#include "cli/core/Utf8Text.h"
#include "files_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ZorivanLorix;
using namespace lorix_files_test;

namespace {

// Tests act through drive letters and check the result in the host folders behind them, so a wrong
// path mapping in the classes cannot hide itself.
class FileObjects : public ::testing::Test {
protected:
    // The folders are made before the simulation is loaded. The one for G is left out on purpose:
    // that drive is described but has no root, like a device that was pulled out. E has
    // 8,000,000,000 bytes in total and 5,000,000,000 free, which the space test relies on.
    void SetUp() override {
        fs::create_directories(tree.path("internal"));
        fs::create_directories(tree.path("card"));
        fs::create_directories(tree.path("pc_ro"));
        tree.simulate("<drive letter=\"E\" root=\"" + tree.path("internal") +
                      "\" total=\"8000000000\" free=\"5000000000\"/>\n"
                      "<drive letter=\"F\" root=\"" +
                      tree.path("card") +
                      "\" readonly=\"true\"/>\n"
                      "<drive letter=\"G\" root=\"" +
                      tree.path("unplugged") +
                      "\"/>\n"
                      "<folder path=\"" +
                      tree.path("pc_ro") + "\" readonly=\"true\"/>\n");
    }

    // Gives the host path behind drive E: internal("a.txt") is the file that the classes know as
    // E:\a.txt.
    std::string internal(const std::string& relative) { return tree.path("internal/" + relative); }
    // Lists one level, hidden names and folders included, so leftover work files show up. The
    // names are sorted because a directory iterator gives them in no fixed order.
    std::vector<std::string> entriesOf(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Built before SetUp runs and destroyed with the fixture, so each test gets an empty tree and
    // its own log.
    TempTree tree;
};

// Listings come in no promised order, so tests compare sorted copies.
std::vector<std::wstring> sorted(std::vector<std::wstring> items) {
    std::sort(items.begin(), items.end());
    return items;
}

} // namespace

TEST_F(FileObjects, ExistsTellsFilesFromFolders) {
    writeAll(internal("a.txt"), "abc");
    fs::create_directories(internal("dir"));

    EXPECT_TRUE(File_platformIndependent(L"E:\\a.txt").exists());
    EXPECT_TRUE(File_platformIndependent(L"e:/a.txt").exists()); // letter case and "/" do not matter
    EXPECT_FALSE(File_platformIndependent(L"E:\\dir").exists());
    EXPECT_TRUE(Directory_new(L"E:\\dir").exists());
    EXPECT_FALSE(Directory_new(L"E:\\a.txt").exists());
    // A bare drive letter stands for the root folder of the drive.
    EXPECT_TRUE(Directory_new(L"E:").exists());

    // PC paths are native; the constructor's "/" to "\" turn must not break them.
    EXPECT_TRUE(File_platformIndependent(wide(internal("a.txt"))).exists());
    EXPECT_TRUE(Directory_new(wide(internal("dir"))).exists());

    // Unknown letter, and a described drive whose folder is missing: nothing there, nothing logged.
    EXPECT_FALSE(File_platformIndependent(L"Q:\\a.txt").exists());
    EXPECT_FALSE(Directory_new(L"G:\\").exists());
    EXPECT_EQ(tree.logText().find("Exception"), std::string::npos);
    // Starting from 1 shows that the call really stores a value. A drive that is not there gives
    // code 0, as it counts as absence and not as an error.
    std::int32_t code = 1;
    File_platformIndependent(L"Q:\\a.txt").getErrorCode(code);
    EXPECT_EQ(code, 0);
}

TEST_F(FileObjects, SizeIsSixtyFourBitAndMinusOneForMissingWithoutLog) {
    writeAll(internal("five.bin"), "12345");
    EXPECT_EQ(File_platformIndependent(L"E:\\five.bin").size(), 5);
    EXPECT_EQ(File_platformIndependent(L"E:\\missing.bin").size(), -1);
    // A drive root is a folder and so has no file size. It gives the same -1 as a missing file.
    EXPECT_EQ(File_platformIndependent(L"E:").size(), -1);
    EXPECT_EQ(File_platformIndependent(L"G:\\x.bin").size(), -1);

    // A sparse file beyond 4 GiB costs no disk space.
    {
        // The temporary stream is closed at the end of this statement, before the file is resized.
        // The 5,000,000,000 bytes lie above 4,294,967,296, so a size cut to 32 bits would come out
        // wrong.
        std::ofstream(internal("huge.bin"));
        fs::resize_file(internal("huge.bin"), 5000000000LL);
    }
    EXPECT_EQ(File_platformIndependent(L"E:\\huge.bin").size(), 5000000000LL);

    EXPECT_EQ(tree.logText().find("size"), std::string::npos);
}

TEST_F(FileObjects, CreateMakesParentsAndEmptiesAnExistingFile) {
    File_platformIndependent file(L"E:\\new\\deeper\\f.bin");
    ASSERT_TRUE(file.create());
    EXPECT_TRUE(fs::is_directory(internal("new/deeper")));
    EXPECT_EQ(file.write("hello", 5), 5);
    // The content is compared only after the close, when the written bytes must have reached the
    // file.
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readAll(internal("new/deeper/f.bin")), "hello");

    File_platformIndependent again(L"E:\\new\\deeper\\f.bin");
    ASSERT_TRUE(again.create());
    EXPECT_TRUE(again.close());
    // Creating over an existing file cuts it to nothing: the 5 bytes of "hello" are gone though
    // nothing new was written.
    EXPECT_EQ(fs::file_size(internal("new/deeper/f.bin")), 0u);
}

TEST_F(FileObjects, CreateFailsWhereNothingMayBeWritten) {
    EXPECT_FALSE(File_platformIndependent(L"F:\\x.bin").create());
    EXPECT_FALSE(File_platformIndependent(L"F:\\sub\\x.bin").create());
    EXPECT_FALSE(fs::exists(tree.path("card/x.bin")));
    // The refusal comes before the parent folders are made, so no empty sub is left on the card.
    EXPECT_FALSE(fs::exists(tree.path("card/sub")));
    EXPECT_FALSE(File_platformIndependent(wide(tree.path("pc_ro/x.bin"))).create());
    EXPECT_FALSE(fs::exists(tree.path("pc_ro/x.bin")));

    // An unplugged drive never gets its root made by a write.
    EXPECT_FALSE(File_platformIndependent(L"G:\\sub\\x.bin").create());
    EXPECT_FALSE(fs::exists(tree.path("unplugged")));
    // The log names the path as the caller gave it, with the drive letter, and not the host folder
    // behind it.
    EXPECT_NE(tree.logText().find("FILE: exception when try to create G:\\sub\\x.bin"), std::string::npos);
}

TEST_F(FileObjects, ReadReportsCountsEndAndUnopenedFile) {
    writeAll(internal("ten.bin"), "0123456789");
    File_platformIndependent file(L"E:\\ten.bin");
    char buffer[100];
    std::int32_t count = 0;
    // Before the file is opened, reads and writes give -1, and read also sets the count to -1, so
    // a stale count cannot pass for data.
    EXPECT_EQ(file.read(buffer, 4, count), -1);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(file.write("x", 1), -1);
    EXPECT_FALSE(file.close());

    ASSERT_TRUE(file.openForRead());
    EXPECT_EQ(file.read(buffer, 4, count), 4);
    EXPECT_EQ(count, 4);
    // A request for more than is left is no error: after the first 4 of 10 bytes, asking for 100
    // gives the remaining 6.
    EXPECT_EQ(file.read(buffer, 100, count), 6);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    // At the end of the file the return value is 1 while the count is 0. A read loop must
    // therefore stop on the count, since the return value alone looks like one byte read.
    EXPECT_EQ(file.read(buffer, 100, count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(file.close());
    // Closing works once per open. The second call finds nothing open and reports false.
    EXPECT_FALSE(file.close());

    EXPECT_FALSE(File_platformIndependent(L"E:\\missing.bin").openForRead());
    EXPECT_FALSE(File_platformIndependent(L"E:").openForRead());
    // A pipe is no file to read: refused at once, never waited on for a writer.
    ASSERT_EQ(::mkfifo(internal("pipe").c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer appears, so either call below
    // could hang the test if pipes were not told apart first.
    File_platformIndependent pipe(L"E:\\pipe");
    pipe.prefetch();
    EXPECT_FALSE(pipe.openForRead());
}

// A copy looks ahead at the next file before it reads the current one, and the read takes over the file
// the look-ahead opened. Whatever the order of look-aheads and reads, each read gets its own file's
// bytes from the start, and look-aheads that no read takes do not pile up open files.
TEST_F(FileObjects, ReadsAfterLookAheadsGetTheirOwnFiles) {
    for (const char* name : {"a", "b", "c", "d"})
        writeAll(internal(std::string("ahead/") + name + ".txt"), std::string("content of ") + name);
    // A file that cannot be opened gives a marker text, so it is not confused with an empty one.
    // The buffer takes 64 bytes, enough for the short contents used here.
    auto readWhole = [](const wchar_t* path) {
        File_platformIndependent file(path);
        if (!file.openForRead())
            return std::string("<not opened>");
        char buffer[64];
        std::int32_t count = 0;
        file.read(buffer, sizeof buffer, count);
        file.close();
        return std::string(buffer, count > 0 ? static_cast<std::size_t>(count) : 0);
    };
    // Counts the descriptors of this process. Listing the folder opens one itself, but that one is
    // in both counts and drops out of the comparison.
    auto openFiles = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    // The steps run in sequence and build on each other: a look-ahead made in one step may be
    // taken by the read of a later one.
    struct Step {
        const wchar_t* lookAhead; // nullptr: none before this read
        const wchar_t* read;
        const char* expected;
    };
    // The last two rows cross over: d is looked ahead while a missing file is read, then a missing
    // file is looked ahead while d is read. Neither miss may disturb the file already opened for
    // d.
    const Step steps[] = {
        {L"E:\\ahead\\b.txt", L"E:\\ahead\\a.txt", "content of a"}, // the copy's order: next, then current
        {L"E:\\ahead\\c.txt", L"E:\\ahead\\b.txt", "content of b"},
        {nullptr, L"E:\\ahead\\c.txt", "content of c"},
        {nullptr, L"E:\\ahead\\c.txt", "content of c"}, // taken once: read again, opened afresh
        {L"E:\\ahead\\d.txt", L"E:\\ahead\\missing.txt", "<not opened>"},
        {L"E:\\ahead\\missing.txt", L"E:\\ahead\\d.txt", "content of d"},
    };
    for (const Step& step : steps) {
        // The object that looks ahead is gone at the end of this statement, and the read uses a
        // new object. The opened file is therefore kept outside the objects and found again by its
        // path.
        if (step.lookAhead)
            File_platformIndependent(step.lookAhead).prefetch();
        EXPECT_EQ(readWhole(step.read), step.expected) << toUtf8(step.read);
    }
    // Look-aheads that no read takes: the oldest are closed as new ones come.
    const auto before = openFiles();
    // Twenty look-aheads alternate between two files and none is taken. If each kept its file
    // open, the count would grow by 20.
    for (int i = 0; i < 20; ++i)
        File_platformIndependent(i % 2 ? L"E:\\ahead\\a.txt" : L"E:\\ahead\\b.txt").prefetch();
    // At most two look-aheads may stay open at a time, so a long copy cannot run the process out
    // of descriptors.
    EXPECT_LE(openFiles(), before + 2);
    EXPECT_EQ(readWhole(L"E:\\ahead\\a.txt"), "content of a");
}

TEST_F(FileObjects, RemoveClearsReadOnlyAndFailsOnProtectedDrive) {
    writeAll(internal("ro.txt"), "x");
    // Without owner write permission the file is read-only, the state that remove() has to
    // overcome.
    fs::permissions(internal("ro.txt"), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(File_platformIndependent(L"E:\\ro.txt").remove());
    EXPECT_FALSE(fs::exists(internal("ro.txt")));
    // Removing a missing file is reported as a failure, whereas removing a missing folder passes
    // quietly.
    EXPECT_FALSE(File_platformIndependent(L"E:\\ro.txt").remove());

    writeAll(tree.path("card/keep.txt"), "x");
    EXPECT_FALSE(File_platformIndependent(L"F:\\keep.txt").remove());
    EXPECT_TRUE(fs::exists(tree.path("card/keep.txt")));
    EXPECT_NE(tree.logText().find("FILE: exception when try to delete F:\\keep.txt"), std::string::npos);
}

TEST_F(FileObjects, FolderRemoveTakesReadOnlyContent) {
    writeAll(internal("old/sub/ro.txt"), "x");
    writeAll(internal("old/.hidden"), "y");
    fs::permissions(internal("old/sub/ro.txt"), fs::perms::owner_read);
    // Without write permission on sub, an ordinary user cannot delete what is in it. The folder's
    // own permissions must be opened up before its content can go.
    fs::permissions(internal("old/sub"), fs::perms::owner_read | fs::perms::owner_exec);
    Directory_new(L"E:\\old").remove();
    EXPECT_FALSE(fs::exists(internal("old")));
    Directory_new(L"E:\\old").remove(); // a missing folder is no failure
    EXPECT_EQ(tree.logText().find("DIRECTORY"), std::string::npos);

    writeAll(tree.path("card/data/keep.txt"), "x");
    Directory_new(L"F:\\data").remove();
    // The failure on the card is judged by the file that is still there, not by a result of the
    // call.
    EXPECT_TRUE(fs::exists(tree.path("card/data/keep.txt")));
}

TEST_F(FileObjects, PathParts) {
    // The parent keeps its separator only directly under the root: E:\x.map gives E:\, but
    // E:\Maps\x.map gives E:\Maps. The root directory is the separator after the colon, so E:x.map
    // has none. A bare E: gives three empty parts, although it names a folder elsewhere.
    const struct {
        std::wstring path;
        std::wstring parent;
        std::wstring root;
        std::wstring name;
    } cases[] = {
        {L"E:\\Maps\\x.map", L"E:\\Maps", L"\\", L"x.map"},
        {L"E:\\x.map", L"E:\\", L"\\", L"x.map"},
        {L"E:\\", L"E:", L"\\", L""},
        {L"E:", L"", L"", L""},
        {L"E:x.map", L"E:", L"", L"x.map"},
        {L"E:/Maps/x.map", L"E:\\Maps", L"\\", L"x.map"}, // turned to "\" by the constructor
        {L"Maps\\x.map", L"Maps", L"", L"x.map"},
        {L"x.map", L"", L"", L"x.map"},
        {L"/tmp/a/b", L"\\tmp\\a", L"\\", L"b"},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        File_platformIndependent file(c.path);
        EXPECT_EQ(file.parentPath(), c.parent) << toUtf8(c.path);
        EXPECT_EQ(file.rootDirectory(), c.root) << toUtf8(c.path);
        EXPECT_EQ(file.fileName(), c.name) << toUtf8(c.path);
    }
    // With false as second argument the constructor leaves "/" as it is, and the parent is then
    // cut from the unchanged text.
    EXPECT_EQ(File_platformIndependent(L"E:/a/b", false).path(), L"E:/a/b");
    EXPECT_EQ(File_platformIndependent(L"E:/a/b", false).parentPath(), L"E:/a");
}

TEST_F(FileObjects, FolderCreate) {
    Directory_new folder(L"E:\\a\\b\\c");
    // The missing parents a and b are made along the way.
    EXPECT_TRUE(folder.create());
    EXPECT_TRUE(fs::is_directory(internal("a/b/c")));
    EXPECT_TRUE(folder.create()); // already there

    EXPECT_FALSE(Directory_new(L"F:\\new").create());
    EXPECT_FALSE(fs::exists(tree.path("card/new")));
    EXPECT_FALSE(Directory_new(L"G:\\new").create());
    // As with files, making a folder on an unplugged drive must not create the drive's root, or
    // the drive would look present from then on.
    EXPECT_FALSE(fs::exists(tree.path("unplugged")));
    EXPECT_NE(tree.logText().find("DIRECTORY: exception when create directory G:\\new"), std::string::npos);

    writeAll(internal("file"), "x");
    // A plain file stands where the parent folder would have to be, so the creation fails.
    EXPECT_FALSE(Directory_new(L"E:\\file\\sub").create());
}

TEST_F(FileObjects, WriteProtection) {
    EXPECT_TRUE(Directory_new(L"F:\\").isWriteProtected());
    EXPECT_TRUE(Directory_new(L"F:").isWriteProtected());
    // A PC folder can be protected on its own, without its drive being so.
    EXPECT_TRUE(Directory_new(wide(tree.path("pc_ro"))).isWriteProtected());

    EXPECT_FALSE(Directory_new(L"E:\\").isWriteProtected());
    EXPECT_FALSE(Directory_new(L"E:").isWriteProtected());
    fs::create_directories(internal("sub"));
    EXPECT_FALSE(Directory_new(L"E:\\sub").isWriteProtected());
    // The one entry allowed is the folder sub made above. Anything more would come from the check
    // itself, which must clean up after trying to write.
    EXPECT_TRUE(entriesOf(internal("")).size() == 1u) << "the write test left a file behind";
    EXPECT_TRUE(entriesOf(internal("sub")).empty()) << "the write test left a file behind";

    // A missing folder is not write-protected.
    EXPECT_FALSE(Directory_new(L"E:\\missing").isWriteProtected());
    // False therefore means only that no protection was found, not that a write would succeed:
    // both of these places do not exist.
    EXPECT_FALSE(Directory_new(L"G:\\").isWriteProtected());
}

TEST_F(FileObjects, SpaceOfTheHoldingVolume) {
    EXPECT_EQ(Directory_new(L"E:\\").freeSpace(), 5000000000LL);
    // Used space is the total less the free space: 8,000,000,000 - 5,000,000,000 = 3,000,000,000.
    EXPECT_EQ(Directory_new(L"E:\\").usedSpace(), 3000000000LL);
    fs::create_directories(internal("maps"));
    // A folder answers for the volume that holds it, not for its own content.
    EXPECT_EQ(Directory_new(L"E:\\maps").freeSpace(), 5000000000LL);
    // The folder must exist, even though its drive does and could give a number. A caller gets -1
    // and must not take it for a full disk.
    EXPECT_EQ(Directory_new(L"E:\\missing").freeSpace(), -1);
    EXPECT_EQ(Directory_new(L"E:\\missing").usedSpace(), -1);
    EXPECT_EQ(Directory_new(L"G:\\").freeSpace(), -1);
    EXPECT_EQ(tree.logText().find("DIRECTORY"), std::string::npos);
}

// Results begin with the folder text the caller passed in, so they can be handed straight back to
// the file objects or compared with paths the caller built.
TEST_F(FileObjects, ListingsKeepTheCallersPathText) {
    writeAll(internal("top.txt"), "t");
    writeAll(internal("root/a.txt"), "a");
    writeAll(internal("root/sub/b.txt"), "b");
    writeAll(internal("root/sub/deeper/c.txt"), "c");
    fs::create_directories(internal("root/empty"));

    std::vector<std::wstring> files;
    Directory_new(L"e:\\root").listFilePaths(false, files);
    // The lower-case letter is kept, and without recursion the files under sub are left out.
    EXPECT_EQ(files, std::vector<std::wstring>{L"e:\\root\\a.txt"});

    files.clear();
    // The constructor has turned "/" into "\" before the listing, so the results show the turned
    // text.
    Directory_new(L"e:/root").listFilePaths(true, files);
    EXPECT_EQ(sorted(files), (std::vector<std::wstring>{L"e:\\root\\a.txt", L"e:\\root\\sub\\b.txt",
                                                        L"e:\\root\\sub\\deeper\\c.txt"}));

    // The listing appends, so the entry already there survives. After sorting it comes last, since
    // "k" sorts after "E".
    std::vector<std::wstring> folders{L"kept"};
    Directory_new(L"E:\\root").listDirectoryPaths(false, folders);
    EXPECT_EQ(sorted(folders), (std::vector<std::wstring>{L"E:\\root\\empty", L"E:\\root\\sub", L"kept"}));

    folders.clear();
    // The trailing separator must not be doubled in the results.
    Directory_new(L"E:\\root\\").listDirectoryPaths(true, folders);
    EXPECT_EQ(sorted(folders),
              (std::vector<std::wstring>{L"E:\\root\\empty", L"E:\\root\\sub", L"E:\\root\\sub\\deeper"}));

    std::vector<std::shared_ptr<Directory_new>> objects;
    // This variant gives folder objects instead of texts, and their paths must be the same as
    // those of the text listing.
    Directory_new(L"E:\\root").listSubdirectories(true, objects);
    std::vector<std::wstring> objectPaths;
    for (const auto& o : objects)
        objectPaths.push_back(o->path());
    EXPECT_EQ(sorted(objectPaths),
              (std::vector<std::wstring>{L"E:\\root\\empty", L"E:\\root\\sub", L"E:\\root\\sub\\deeper"}));

    // A native PC folder gets its own text back too, never another prefix.
    files.clear();
    Directory_new(wide(internal("root/sub")), false).listFilePaths(false, files);
    // With the separators left alone, the caller's part keeps its "/" and only the listed name is
    // joined with "\".
    EXPECT_EQ(files, std::vector<std::wstring>{wide(internal("root/sub")) + L"\\b.txt"});

    files.clear();
    Directory_new(L"E:").listFilePaths(false, files);
    // A separator is put between the bare drive and the name. Without it the result would be
    // E:top.txt, which has no root directory.
    EXPECT_EQ(files, std::vector<std::wstring>{L"E:\\top.txt"});

    files.clear();
    Directory_new(L"E:\\missing").listFilePaths(true, files);
    Directory_new(L"G:\\").listDirectoryPaths(true, files);
    // A missing folder and an unplugged drive both add nothing, so an empty list does not prove
    // that the folder exists.
    EXPECT_TRUE(files.empty());
}

TEST_F(FileObjects, ListingWithSizesFollowsLinksWithoutDescendingThem) {
    writeAll(internal("root/a.bin"), "12345");
    writeAll(internal("root/sub/b.bin"), "123");
    // 5 GiB is 5,368,709,120 bytes, more than 32 bits can hold.
    const std::int64_t large = 5LL * 1024 * 1024 * 1024; // sparse: sizes are 64-bit
    { std::ofstream(internal("root/sub/large.bin")); }
    fs::resize_file(internal("root/sub/large.bin"), static_cast<std::uintmax_t>(large));
    // The tree gets a link to a file, a link to a folder, a link to nothing and a pipe, to tell
    // apart what counts as a file and what is walked into.
    fs::create_symlink(internal("root/a.bin"), internal("root/link.bin"));
    fs::create_directory_symlink(internal("root/sub"), internal("root/linkdir"));
    fs::create_symlink(internal("root/gone.bin"), internal("root/dangling.bin"));
    ASSERT_EQ(::mkfifo(internal("root/pipe").c_str(), 0600), 0);

    std::vector<std::wstring> paths{L"kept"};
    // The two lists run in parallel, sizes[i] belonging to paths[i]. Both start with one entry, so
    // appending to only one of them or clearing one would be noticed.
    std::vector<std::int64_t> sizes{-7};
    Directory_new(L"E:\\root").listFilesWithSizes(true, paths, sizes);
    ASSERT_EQ(paths.size(), sizes.size());
    // Path and size are paired before sorting, as sorting the lists separately would lose which
    // size belongs to which path.
    std::vector<std::pair<std::wstring, std::int64_t>> listed;
    for (std::size_t i = 0; i < paths.size(); ++i)
        listed.emplace_back(paths[i], sizes[i]);
    std::sort(listed.begin(), listed.end());
    const std::vector<std::pair<std::wstring, std::int64_t>> expected{
        {L"E:\\root\\a.bin", 5},
        {L"E:\\root\\link.bin", 5},
        {L"E:\\root\\sub\\b.bin", 3},
        {L"E:\\root\\sub\\large.bin", large},
        {L"kept", -7},
    };
    // The link to a file is listed with its target's 5 bytes. The dangling link and the pipe are
    // left out, and nothing under linkdir appears, so files in sub are not counted twice.
    EXPECT_EQ(listed, expected);

    std::vector<std::wstring> files;
    Directory_new(L"E:\\root").listFilePaths(true, files);
    EXPECT_EQ(sorted(files),
              (std::vector<std::wstring>{L"E:\\root\\a.bin", L"E:\\root\\link.bin", L"E:\\root\\sub\\b.bin",
                                         L"E:\\root\\sub\\large.bin"}));
    std::vector<std::wstring> folders;
    Directory_new(L"E:\\root").listDirectoryPaths(true, folders);
    // The link to a folder is listed as a folder but not entered. Entering links could also send a
    // listing round in a circle.
    EXPECT_EQ(sorted(folders), (std::vector<std::wstring>{L"E:\\root\\linkdir", L"E:\\root\\sub"}));
}

TEST_F(FileObjects, IsEmptyIgnoresEmptySubFolders) {
    fs::create_directories(internal("tree/a/b"));
    fs::create_directories(internal("tree/c"));
    EXPECT_TRUE(Directory_new(L"E:\\tree").isEmpty());
    // The file has no bytes, yet it makes the tree non-empty: what counts is that a file exists at
    // any depth.
    writeAll(internal("tree/a/b/file"), "");
    EXPECT_FALSE(Directory_new(L"E:\\tree").isEmpty());
    // A missing folder is not called empty, so a caller that acts on empty folders is not sent to
    // one that is not there.
    EXPECT_FALSE(Directory_new(L"E:\\missing").isEmpty());
}

TEST_F(FileObjects, CopyFileBuffered) {
    writeAll(internal("empty.bin"), "");
    // The copy makes the target's folder itself, and a source of zero bytes still yields a file.
    EXPECT_EQ(copyFileBuffered(L"E:\\empty.bin", L"E:\\out\\empty.bin"), 0);
    ASSERT_TRUE(fs::exists(internal("out/empty.bin")));
    EXPECT_EQ(fs::file_size(internal("out/empty.bin")), 0u);

    // Several buffers and a partial last one; an existing target is replaced.
    std::string data(3 * 262144 + 1000, '\0');
    // The pattern repeats after 251 bytes, which does not divide 262,144. The second block starts
    // with 48 where the first starts with 0, so a block that is repeated, skipped or swapped
    // changes the result.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 131) % 251);
    writeAll(internal("big.bin"), data);
    writeAll(internal("out/big.bin"), "old contents");
    EXPECT_EQ(copyFileBuffered(L"E:\\big.bin", L"E:\\out\\big.bin"), 0);
    EXPECT_EQ(readAll(internal("out/big.bin")), data);
    // Only the two targets are in the folder, so the copy has left no work file behind.
    EXPECT_EQ(entriesOf(internal("out")), (std::vector<std::string>{"big.bin", "empty.bin"}));

    // Copying a file onto itself leaves it as it was.
    EXPECT_EQ(copyFileBuffered(L"E:\\big.bin", L"E:/big.bin"), 0);
    // The two spellings name one file. Emptying the target before reading the source would destroy
    // the data here.
    EXPECT_EQ(readAll(internal("big.bin")), data);

    // A missing source makes nothing.
    EXPECT_EQ(copyFileBuffered(L"E:\\missing.bin", L"E:\\out\\missing.bin"), -1);
    // The source has to be found before anything is created at the target.
    EXPECT_FALSE(fs::exists(internal("out/missing.bin")));

    // A write-protected target stays as it was.
    writeAll(tree.path("card/t.bin"), "card");
    EXPECT_EQ(copyFileBuffered(L"E:\\big.bin", L"F:\\t.bin"), -1);
    EXPECT_EQ(readAll(tree.path("card/t.bin")), "card");
    EXPECT_EQ(entriesOf(tree.path("card")), std::vector<std::string>{"t.bin"});
}

// The kernel copies neither across file systems nor from /proc (whose files claim to be empty): the
// bytes must still all arrive.
TEST_F(FileObjects, CopyFromAFileTheKernelCannotCopyReadsItsBytes) {
    const std::string expected = readAll("/proc/version");
    // If both sides were empty the comparison below would prove nothing, so the test stops here.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(copyFileBuffered(L"/proc/version", L"E:\\out\\version.txt"), 0);
    EXPECT_EQ(readAll(internal("out/version.txt")), expected);
    // If a first copying method gives up and another takes over, no remains of the first may stay
    // in the folder.
    EXPECT_EQ(entriesOf(internal("out")), std::vector<std::string>{"version.txt"});
}

TEST_F(FileObjects, FailedCopyLeavesTheOldTargetAndNoPartialFile) {
    std::string data(1048576, 'z');
    writeAll(internal("src.bin"), data);
    writeAll(internal("dst/target.bin"), "old contents");

    // The write fails half-way: a file size limit stops it after 300,000 bytes.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error instead, and that is what the copy has to
    // handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit keeps its value, so the process may raise the
    // soft one again without special rights.
    struct rlimit limit = saved;
    limit.rlim_cur = 300000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int result = copyFileBuffered(L"E:\\src.bin", L"E:\\dst\\target.bin");
    // The limit applies to the whole process, so it is lifted right after the copy, before the
    // checks and their output run.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(readAll(internal("dst/target.bin")), "old contents");
    // The 1,048,576 bytes cannot fit under the limit of 300,000, so a part was written somewhere.
    // It must be gone, and it must not have gone into the target itself, whose old text is intact.
    EXPECT_EQ(entriesOf(internal("dst")), std::vector<std::string>{"target.bin"});

    // A new target that fails half-way does not appear at all.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    previous = std::signal(SIGXFSZ, SIG_IGN);
    const int second = copyFileBuffered(L"E:\\src.bin", L"E:\\dst\\new.bin");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(entriesOf(internal("dst")), std::vector<std::string>{"target.bin"});
}

TEST(PathHelpers, FileNameFromPath) {
    EXPECT_EQ(fileNameFromPath(L"E:\\Maps\\x.map", L"\\"), L"x.map");
    EXPECT_EQ(fileNameFromPath(L"E:\\Maps/x.map", L"\\"), L"x.map"); // either separator
    EXPECT_EQ(fileNameFromPath(L"/tmp/x/y.zip", L"/"), L"y.zip");
    EXPECT_EQ(fileNameFromPath(L"name.txt", L"\\"), L"name.txt");
    // A path ending in a separator has an empty name, not the name of its last folder.
    EXPECT_EQ(fileNameFromPath(L"E:\\Maps\\", L"\\"), L"");
    // The separator may be longer than one character and is skipped as a whole.
    EXPECT_EQ(fileNameFromPath(L"a::b::c", L"::"), L"c");
}

// The name is what lies between the last separator and a "?" after it. In the last case the
// earlier "?" does not end the search, because another separator follows it. Where either mark is
// missing or in an unusable place, the result is empty and not a guess.
TEST(PathHelpers, FileNameFromUrl) {
    const struct {
        std::wstring url;
        std::wstring name;
    } cases[] = {
        {L"http://host/path/package.zip?id=1&x=2", L"package.zip"},
        {L"http://host/path/package.zip", L""}, // no "?"
        {L"http://host/a?b=c/d", L""},          // "?" before the last separator
        {L"/package.zip?x", L""},               // separator at position 0
        {L"?x/a", L""},                         // "?" at position 0
        {L"package.zip?x", L""},                // no separator
        {L"http://host/dir/?x", L""},           // nothing between them
        {L"http://host/a?b/file.bin?token=1", L"file.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNameFromUrl(c.url, L"/"), c.name) << toUtf8(c.url);
}

TEST(PathHelpers, DriveOfPath) {
    EXPECT_EQ(driveOfPath(L"E:\\Maps\\x.map"), L"E:");
    EXPECT_EQ(driveOfPath(L"E:/Maps/x.map"), L"E:");
    EXPECT_EQ(driveOfPath(L"E:"), L"E:");
    // Without a drive or a leading separator, the first part of the path is returned, so the
    // result need not be a drive at all.
    EXPECT_EQ(driveOfPath(L"folder\\x"), L"folder");
    // A native path lies on a mount point, never on an empty drive.
    const std::wstring mount = driveOfPath(L"/tmp/some/file");
    ASSERT_FALSE(mount.empty());
    EXPECT_EQ(mount[0], L'/');
}

TEST(PathHelpers, FileDateIsTodayForANewFile) {
    // This test has no fixture, so it makes its own tree, which also keeps the platform layer free
    // of simulated drives.
    TempTree tree;
    writeAll(tree.path("new.txt"), "x");
    const std::wstring date = fileDateString(wide(tree.path("new.txt")));
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char expected[32];
    // tm_year counts from 1900 and tm_mon from 0, so the values 124 and 0 print as 2024-01. The
    // date is in local time, with zeros filling month and day to two digits.
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    EXPECT_EQ(toUtf8(date), expected);
    // A missing file gives an empty date, not today's or a zero one.
    EXPECT_EQ(fileDateString(wide(tree.path("missing.txt"))), L"");
}

TEST(PathHelpers, UniqueNamesAreDigitsAndDiffer) {
    const std::wstring a = makeUniqueName();
    const std::wstring b = makeUniqueName();
    // An empty name would pass the digit check below without a single character being tested.
    ASSERT_FALSE(a.empty());
    // A decimal number, as the leftover work names are recognised by.
    for (wchar_t c : a)
        EXPECT_TRUE(c >= L'0' && c <= L'9') << toUtf8(a);
    // The two calls follow each other directly, so a name taken from a coarse clock alone would
    // not be enough.
    EXPECT_NE(a, b);
}

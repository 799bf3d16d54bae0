// Changes below a root (files made or emptied, folders made, renames and exchanges, removals): what they
// do stays inside the root, also when a folder on the way is swapped for a link to a folder elsewhere
// between the check of the path and its use, and a link that stays inside still works as any folder.
#include "PlatformFixture.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Format.h"
#include "tests/harness/AsAnotherUser.h"
#include "tests/harness/OwnMounts.h"
#include "tests/harness/SwapFolderAtCheck.h"
#include "tests/support/SimulationFile.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {
namespace {

namespace fs = std::filesystem;
using namespace platform;

// Everything below a folder: each entry's relative path with its content, a link's target or "/" for
// a folder, and (with `modes`) its permission bits.
std::map<std::string, std::string> snapshot(const std::string& folder, bool modes = true) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
         it.increment(error)) {
        const fs::path& entry = it->path();
        const std::string name = fs::relative(entry, folder).string();
        const fs::file_status own = fs::symlink_status(entry);
        std::string what;
        if (fs::is_symlink(own)) {
            what = "-> " + fs::read_symlink(entry).string();
        } else if (fs::is_directory(own)) {
            what = "/";
        } else {
            std::ifstream in(entry, std::ios::binary);
            what = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (modes)
            what += " mode " + std::to_string(static_cast<unsigned>(own.permissions()));
        entries[name] = what;
    }
    return entries;
}

// Whether an open for writing made or emptied the file (and handed it out).
bool fileMade(const std::string& path, OpenUse use) {
    const OutsideFile file = openOutsideFile(path, use);
    if (file.ok())
        ::close(file.fd);
    return file.ok();
}

class EntriesTest : public testing_platform::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        simulate(R"(<drive letter="E" root="@DIR@/device"/>)");
        // The device's folder and the victim's hold entries of the same names.
        for (const std::string top : {"device/ZORIVAN/Tracks", "victim"}) {
            writeFile(top + "/tour.kml", "track");
            writeFile(top + "/tour.kml.5.lorixpart", "part");
            writeFile(top + "/a/inner.txt", "a");
            writeFile(top + "/b/inner.txt", "b");
        }
        // Read-only, as a removal would not leave them.
        for (const char* file : {"victim/tour.kml", "victim/tour.kml.5.lorixpart"})
            fs::permissions(path(file), fs::perms::owner_read, fs::perm_options::replace);
    }
    void TearDown() override {
        setEntryCheckedHook(nullptr);
        clearConfinementRoots();
        PlatformFixture::TearDown();
    }
};

struct Change {
    const char* name;
    EntryChange kind;
    std::function<bool()> change; // true when it says it changed something
};

std::vector<Change> everyChangeBelowTracks() {
    const std::string tracks = "E:\\ZORIVAN\\Tracks\\";
    return {
        {"file emptied", EntryChange::File, [=] { return fileMade(tracks + "tour.kml", OpenUse::Write); }},
        {"file made", EntryChange::File, [=] { return fileMade(tracks + "new.kml", OpenUse::Write); }},
        {"new file made", EntryChange::File,
         [=] { return fileMade(tracks + "new.kml", OpenUse::CreateNew); }},
        {"folders made", EntryChange::Folder, [=] { return makeFolderPath(tracks + "c\\d"); }},
        {"file renamed into place", EntryChange::Rename,
         [=] { return renameEntry(tracks + "tour.kml.5.lorixpart", tracks + "tour.kml"); }},
        {"folders exchanged", EntryChange::Rename,
         [=] { return exchangePaths(tracks + "a", tracks + "b") == ExchangeResult::Exchanged; }},
        {"work file removed", EntryChange::Removal,
         [=] { return removeEntry(tracks + "tour.kml.5.lorixpart"); }},
        {"folder removed", EntryChange::Removal, [=] { return removeFolderTree(tracks + "a"); }},
    };
}

// The device's folder becomes a link to the victim's between the check and the use: the change refuses,
// and nothing in the victim's folder is made, emptied, renamed or removed.
TEST_F(EntriesTest, AFolderSwappedForALinkAfterTheCheckGetsNothingOutside) {
    for (const Change& row : everyChangeBelowTracks()) {
        SCOPED_TRACE(row.name);
        fs::remove_all(path("device/ZORIVAN/Tracks.aside"));
        const auto victim = snapshot(path("victim"));
        {
            harness::SwapFolderAtCheck swap(path("device/ZORIVAN/Tracks"), path("victim"), row.kind);
            EXPECT_FALSE(row.change());
            EXPECT_TRUE(swap.swapped());
        }
        EXPECT_EQ(snapshot(path("victim")), victim);
        // The device's folder as it was before the swap, for the next row.
        fs::remove(path("device/ZORIVAN/Tracks"));
        fs::rename(path("device/ZORIVAN/Tracks.aside"), path("device/ZORIVAN/Tracks"));
    }
}

// A folder missing at the check: a link put where it is about to be made is not made into.
TEST_F(EntriesTest, ALinkPutWhereAFolderIsAboutToBeMadeGetsNothing) {
    const auto victim = snapshot(path("victim"));
    harness::SwapFolderAtCheck swap(path("device/ZORIVAN/POI"), path("victim"), EntryChange::Folder);
    EXPECT_FALSE(makeFolderPath("E:\\ZORIVAN\\POI\\region\\x"));
    EXPECT_TRUE(swap.swapped());
    EXPECT_FALSE(fileMade("E:\\ZORIVAN\\POI\\region\\x\\a.poi", OpenUse::Write));
    EXPECT_EQ(snapshot(path("victim")), victim);
}

// A link on the way whose target stays inside the root is a folder like any other for every change.
TEST_F(EntriesTest, ALinkThatStaysInsideWorksForEveryChange) {
    fs::rename(path("device/ZORIVAN/Tracks"), path("device/Real"));
    fs::create_directory_symlink(path("device/Real"), path("device/ZORIVAN/Tracks"));
    const std::string tracks = "E:\\ZORIVAN\\Tracks\\";
    EXPECT_TRUE(fileMade(tracks + "new.kml", OpenUse::CreateNew));
    EXPECT_TRUE(makeFolderPath(tracks + "c\\d"));
    EXPECT_TRUE(renameEntry(tracks + "tour.kml.5.lorixpart", tracks + "tour.kml"));
    EXPECT_EQ(exchangePaths(tracks + "a", tracks + "b"), ExchangeResult::Exchanged);
    EXPECT_TRUE(removeFolderTree(tracks + "b"));
    EXPECT_EQ(snapshot(path("device/Real"), false),
              (std::map<std::string, std::string>{{"a", "/"},
                                                  {"a/inner.txt", "b"},
                                                  {"c", "/"},
                                                  {"c/d", "/"},
                                                  {"new.kml", ""},
                                                  {"tour.kml", "part"}}));
}

// A removal takes a link as a link: in a folder removed whole, in the folder's place, in a file's place.
// What the links lead to stays.
TEST_F(EntriesTest, RemovalsTakeLinksAsLinks) {
    fs::create_directory_symlink(path("victim"), path("device/ZORIVAN/Tracks/a/out"));
    fs::create_symlink(path("victim/tour.kml"), path("device/ZORIVAN/Tracks/b/out.kml"));
    fs::create_directory_symlink(path("victim/a"), path("device/ZORIVAN/Tracks/c"));
    fs::permissions(path("device/ZORIVAN/Tracks/a/inner.txt"), fs::perms::owner_read);
    const auto victim = snapshot(path("victim"));
    EXPECT_TRUE(removeFolderTree("E:\\ZORIVAN\\Tracks\\a"));
    EXPECT_TRUE(removeFolderTree("E:\\ZORIVAN\\Tracks\\c"));
    EXPECT_TRUE(removeEntry("E:\\ZORIVAN\\Tracks\\b\\out.kml"));
    EXPECT_FALSE(removeEntry("E:\\ZORIVAN\\Tracks\\b"));
    EXPECT_EQ(snapshot(path("victim")), victim);
    EXPECT_EQ(
        snapshot(path("device/ZORIVAN/Tracks"), false),
        (std::map<std::string, std::string>{
            {"b", "/"}, {"b/inner.txt", "b"}, {"tour.kml", "track"}, {"tour.kml.5.lorixpart", "part"}}));
}

// A folder reached once is found again by its path: one replaced since (renamed away, or removed and
// made anew) is not written into any more, the new one at the path is.
TEST_F(EntriesTest, AFolderReplacedSinceItWasReachedIsReachedAnew) {
    const std::string tracks = "E:\\ZORIVAN\\Tracks\\";
    for (const bool renamedAway : {true, false}) {
        SCOPED_TRACE(renamedAway ? "renamed away" : "removed");
        ASSERT_TRUE(fileMade(tracks + "first.kml", OpenUse::Write));
        if (renamedAway)
            fs::rename(path("device/ZORIVAN/Tracks"), path("device/ZORIVAN/Old"));
        else
            fs::remove_all(path("device/ZORIVAN/Tracks"));
        fs::create_directory(path("device/ZORIVAN/Tracks"));
        EXPECT_TRUE(fileMade(tracks + "second.kml", OpenUse::Write));
        EXPECT_TRUE(fs::exists(path("device/ZORIVAN/Tracks/second.kml")));
        EXPECT_FALSE(fs::exists(path("device/ZORIVAN/Old/second.kml")));
    }
}

// No clearing leaves the device's own mount: another file system, or a folder or file from elsewhere bound
// into the device (of the same file system too), at a name or anywhere below it, stays with all it holds,
// its modes too, and the clearing (of the name, of a folder tree, the simulated format's emptying) says
// it failed. A look at the name foretells it: the name cannot be taken away whole. A folder of the
// device's own in the same place goes, and the look says so.
TEST_F(EntriesTest, NoClearingCrossesIntoAnotherMount) {
    simulate(R"(<drive letter="E" root="@DIR@/device" filesystem="FAT32"/>)" +
             harness::nodeXml(harness::deviceTree("SN0001", "E")));
    const std::string name = path("device/ZORIVAN/MAP/f.bin.lorix-new");
    const std::string diskName = "E:\\ZORIVAN\\MAP\\f.bin.lorix-new";
    const std::string outside = path("outside");
    const struct {
        const char* what;
        std::string mountPoint;      // empty: no mount
        std::function<bool()> plant; // false: the mount could not be made
        std::string watched;         // what must stay as it is
    } rows[] = {
        {"an outside folder bound at the name", name, [&] { return harness::bindAt(outside, name); },
         outside},
        {"an outside folder bound deeper below the name", name + "/sub/deeper",
         [&] {
             writeFile("device/ZORIVAN/MAP/f.bin.lorix-new/own.bin", "the device's own");
             makeDir("device/ZORIVAN/MAP/f.bin.lorix-new/sub/deeper");
             return harness::bindAt(outside, name + "/sub/deeper");
         },
         outside},
        {"an outside file bound at a file below the name", name + "/inner.bin",
         [&] {
             writeFile("device/ZORIVAN/MAP/f.bin.lorix-new/inner.bin", "");
             return harness::bindAt(outside + "/thesis.odt", name + "/inner.bin");
         },
         outside},
        {"a tmpfs below the name", name + "/sub",
         [&] {
             if (!harness::mountTmpfsAt(name + "/sub"))
                 return false;
             harness::writeUsersFiles(name + "/sub");
             return true;
         },
         name + "/sub"},
        {"a folder of the device's own", "",
         [&] {
             harness::writeUsersFiles(name + "/sub/deeper");
             return true;
         },
         name + "/sub/deeper"},
    };
    const struct {
        const char* what;
        std::function<bool()> act; // true when it says it did it all
    } acts[] = {
        {"cleared", [&] { return clearEntry(diskName); }},
        {"removed as a folder tree", [&] { return removeFolderTree(diskName); }},
        {"formatted",
         [&] {
             std::string error;
             return formatVolume('E', kFormatFat32, "ZORIVAN", error) == 0;
         }},
        {"looked at",
         [&] {
             EntryLook look;
             std::vector<std::pair<std::string, EntryLook>> below;
             bool whole =
                 lookAtEntry(diskName, look) && look.removable && lookAtEntriesBelow(diskName, below);
             for (const auto& entry : below)
                 whole = whole && entry.second.removable;
             return whole;
         }},
    };
    // A look leaves everything, the device's own folder too.
    std::string expected;
    for (const auto& row : rows) {
        for (const auto& act : acts) {
            const bool looked = std::string(act.what) == "looked at";
            const bool mount = !row.mountPoint.empty();
            expected += std::string(row.what) + ": " + act.what + " " + (mount ? "0" : "1") + ", " +
                        (mount || looked ? "kept" : "gone") + "\n";
        }
    }
    const std::optional<std::string> written = harness::writtenInOwnMounts([&](std::ostream& out) {
        for (const auto& row : rows) {
            for (const auto& act : acts) {
                fs::remove_all(path("device/ZORIVAN"));
                fs::remove_all(outside);
                harness::writeUsersFiles(outside);
                makeDir("device/ZORIVAN/MAP/f.bin.lorix-new");
                if (!row.plant())
                    return false;
                const std::string before = harness::treeWithModes(row.watched);
                const bool done = act.act();
                const bool kept = fs::exists(row.watched) && harness::treeWithModes(row.watched) == before;
                out << row.what << ": " << act.what << " " << done << ", " << (kept ? "kept" : "gone")
                    << "\n";
                if (!row.mountPoint.empty())
                    ::umount2(row.mountPoint.c_str(), MNT_DETACH);
            }
        }
        return true;
    });
    if (!written)
        GTEST_SKIP() << "no mount namespace with mounts of its own here";
    EXPECT_EQ(*written, expected);
}

// A path that ends in a separator names a folder: an open for writing there makes no file in its place,
// whether the folder stands already, only the one above it does, or neither; the folder it names then
// takes files.
TEST_F(EntriesTest, APathEndingInASeparatorNeverBecomesAFile) {
    struct Row {
        const char* what;
        std::function<void()> prepare;
    };
    const Row rows[] = {
        {"the folder exists", [this] { makeDir("device/ZORIVAN/POI"); }},
        {"its parent exists", [] {}},
        {"neither exists", [this] { fs::remove_all(path("device/ZORIVAN")); }},
    };
    for (const Row& row : rows) {
        for (const OpenUse use : {OpenUse::Write, OpenUse::CreateNew}) {
            SCOPED_TRACE(std::string(row.what) +
                         (use == OpenUse::Write ? ", made or emptied" : ", made new"));
            fs::remove_all(path("device/ZORIVAN/POI"));
            makeDir("device/ZORIVAN");
            row.prepare();
            const bool folderBefore = fs::is_directory(path("device/ZORIVAN/POI"));
            for (const char* form : {"E:\\ZORIVAN\\POI\\", "E:/ZORIVAN/POI/"}) {
                const OutsideFile file = openOutsideFile(form, use);
                EXPECT_FALSE(file.ok()) << form;
                EXPECT_EQ(file.refusal, OpenRefusal::NotAFile) << form;
                if (file.ok())
                    ::close(file.fd);
            }
            EXPECT_FALSE(fs::is_regular_file(path("device/ZORIVAN/POI")));
            EXPECT_EQ(fs::is_directory(path("device/ZORIVAN/POI")), folderBefore);
            ASSERT_TRUE(makeFolderPath("E:\\ZORIVAN\\POI\\"));
            EXPECT_TRUE(fileMade("E:\\ZORIVAN\\POI\\a.poi", use));
            EXPECT_TRUE(fs::is_regular_file(path("device/ZORIVAN/POI/a.poi")));
        }
    }
}

// What a look at an entry says this process may take away, as the kernel would let it: here as a user who
// owns the device's folders but not every entry in them. A name in another user's folder stays, reached by
// its folder's name or through a link to that folder; in a sticky folder only one's own goes; another
// user's folder cannot be emptied, one's own read-only one can (its write permission is given back).
TEST_F(EntriesTest, WhatThisProcessMayTakeAwayIsJudgedAsTheKernelWould) {
    constexpr uid_t kRunner = testUsers::kUser;
    constexpr uid_t kOther = testUsers::kAnotherUser;
    const auto owned = [this](const std::string& relative, uid_t owner, unsigned mode) {
        ASSERT_EQ(::lchown(path(relative).c_str(), owner, owner), 0);
        if (!fs::is_symlink(fs::symlink_status(path(relative)))) {
            ASSERT_EQ(::chmod(path(relative).c_str(), mode), 0);
        }
    };
    writeFile("device/own/a.bin", "a");
    writeFile("device/others/a.bin", "a");
    fs::create_directory_symlink("others", path("device/LNK"));
    writeFile("device/sticky/mine.bin", "m");
    writeFile("device/sticky/theirs.bin", "t");
    writeFile("device/own/theirs/inside.bin", "i");
    writeFile("device/own/readonly/inside.bin", "i");
    for (const auto& entry : fs::recursive_directory_iterator(path("device")))
        ASSERT_EQ(::lchown(entry.path().c_str(), kRunner, kRunner), 0);
    ASSERT_EQ(::lchown(path("device").c_str(), kRunner, kRunner), 0);
    owned("device/others", kOther, 0755);
    owned("device/sticky", kOther, 01777);
    owned("device/sticky/theirs.bin", kOther, 0644);
    owned("device/own/theirs", kOther, 0755);
    owned("device/own/readonly", kRunner, 0555);
    const struct {
        const char* name;
        bool removable;
    } rows[] = {
        {"own/a.bin", true},       {"others/a.bin", false},      {"LNK/a.bin", false},
        {"sticky/mine.bin", true}, {"sticky/theirs.bin", false}, {"own/theirs", false},
        {"own/readonly", true},
    };
    // The test's folder is the administrator's: the other user passes through it to the device.
    ASSERT_EQ(::chmod(path(".").c_str(), 0755), 0);
    std::string written;
    ASSERT_TRUE(harness::runAsAnotherUser(
        kRunner,
        [&](std::ostream& out) {
            for (const auto& row : rows) {
                EntryLook look;
                out << row.name << " "
                    << (lookAtEntry("E:\\" + std::string(row.name), look) && look.removable) << "\n";
            }
            std::vector<std::pair<std::string, EntryLook>> below;
            out << "below the read-only folder " << lookAtEntriesBelow("E:\\own\\readonly", below);
            for (const auto& [name, look] : below)
                out << " " << name << " " << look.removable;
            out << "\n";
        },
        written));
    std::string expected;
    for (const auto& row : rows)
        expected += std::string(row.name) + " " + (row.removable ? "1" : "0") + "\n";
    expected += "below the read-only folder 1 inside.bin 1\n";
    EXPECT_EQ(written, expected);
    ASSERT_EQ(::chmod(path("device/own/readonly").c_str(), 0755), 0);
}

} // namespace
} // namespace ZorivanLorix

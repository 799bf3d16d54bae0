// The real LorixCLI given a package that is not what its description says: an entry that inflates past
// the size its description declares or its archive gives it, or files that together pass the room the
// space check found because the description let it count less. Each ends as a damaged package before
// more is written, and its file is not left on the device; a copy it was to replace stays.

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/install/UpdateDistributor.h"
#include "tests/e2e/HeldFileSupport.h"
#include "tests/e2e/InstallRunSupport.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using packagetest::md5Of;
namespace fs = std::filesystem;

class InstallSizesRunTest : public installrun::InstallRunFixture {
protected:
    // One file of the update: the archive entry `name` goes to ZORIVAN/POI/`name` with the size the
    // description declares for it and its update flag.
    struct DescribedFile {
        std::string name;
        std::int64_t declared;
        int flag = 0;
    };
    struct Description {
        std::vector<DescribedFile> files;
        std::int64_t updateSize = 0;
        bool temporary = false;
    };

    // INSTALL_PACKAGE of a local package to the primary storage, with or without a storage card named.
    std::string command(const std::string& zip, const Description& described, bool withCard = false) {
        std::string description =
            "<install version=\"1\"><update install_location=\"storage_for_software\" update_size=\"" +
            std::to_string(described.updateSize) + "\"" + (described.temporary ? " temporary=\"true\"" : "") +
            "><company>Zorivan</company><name>Big</name><version>1.0</version>";
        for (const DescribedFile& file : described.files)
            description += "<file file_size=\"" + std::to_string(file.declared) + "\"><client updateflag=\"" +
                           std::to_string(file.flag) + "\">ZORIVAN/POI/" + file.name + "</client><local>" +
                           file.name + "</local></file>";
        description += "</update></install>";
        const std::string bytes = readFile(zip);
        const std::string packed =
            packagetest::zipBytes(tree.path("description.zip"), {{"install.xml", description}});
        const std::string content =
            "<content><fileSize>" + std::to_string(bytes.size()) + "</fileSize><fileSizeUncompressed>" +
            std::to_string(described.updateSize) + "</fileSizeUncompressed><md5>" + md5Of(bytes) +
            "</md5><url>" + installrun::escaped(zip) + "</url><name>Big</name><installXML>" + base64(packed) +
            "</installXML><id>Big-id</id></content>";
        return installCommand({content}, true, false, withCard);
    }
    // A small file, then `big.bin` with the sizes its description declares for it and for the update.
    std::string command(const std::string& zip, std::int64_t declaredBig, std::int64_t updateSize) {
        return command(zip, Description{{{"a.poi", 4}, {"big.bin", declaredBig}}, updateSize});
    }
    // The space check of the same command.
    static std::string checkSizeOf(std::string install) {
        const std::string name = "CommandName=\"INSTALL_PACKAGE\"";
        install.replace(install.find(name), name.size(), "CommandName=\"CHECK_SIZE\"");
        return install;
    }

    // The back end run as another user than the test's, who owns the test's folder (ownTree).
    static constexpr uid_t kRunner = testUsers::kUser;
    bool ownTree(uid_t user) const { return handTreeTo(tree.root(), user); }
    std::uintmax_t bytesOnDevice() const {
        std::uintmax_t total = 0;
        for (const auto& item : fs::recursive_directory_iterator(device))
            if (item.is_regular_file())
                total += item.file_size();
        return total;
    }
};

// Where the archive's own directory already shows an entry past its declared size or past the room, the
// package is refused before anything is written or removed: the user's copies of the files it would
// replace stay as they were. An archive that understates the entry is found out only while it inflates,
// beside the user's copy of that file, which stays too.
TEST_F(InstallSizesRunTest, AnEntryOrPackageLargerThanDeclaredEndsAsDamagedBeforeItIsWritten) {
    const std::string inflated(3 << 20, '\0'); // a few kilobytes in the archive
    const std::string small = "poi\n";
    const std::string honest = tree.path("packages/honest.zip");
    const std::string lying = tree.path("packages/lying.zip");
    packagetest::writeZip(honest, {{"a.poi", small}, {"big.bin", inflated}});
    // The archive says the entry holds 11 bytes; its data inflates to 3 MiB.
    ASSERT_TRUE(packagetest::writeLyingZip(lying, "big.bin", inflated, 11, packagetest::crcOf(inflated),
                                           {{"a.poi", small}}));
    struct Row {
        const char* what;
        std::string zip;
        Description described;
        bool withCard;
        const char* freeOnDevice; // empty: the folder's own
        bool directoryShowsIt;
    };
    const std::vector<Row> rows = {
        {"the description declares 11 bytes of 3 MiB",
         honest,
         {{{"a.poi", 4}, {"big.bin", 11}}, 15},
         false,
         "",
         true},
        {"the archive says 11 bytes of 3 MiB",
         lying,
         {{{"a.poi", 4}, {"big.bin", 3 << 20}}, 4 + (3 << 20)},
         false,
         "",
         false},
        // The check counts 4 bytes and finds 12 MB free, 10 MB of which it keeps: 2 MB for the files.
        {"the description lets the check count 4 bytes of 3 MiB",
         honest,
         {{{"a.poi", 4}, {"big.bin", 3 << 20}}, 4},
         false,
         "12000000",
         true},
        {"a replacement of an existing file declares 11 bytes of 3 MiB",
         honest,
         {{{"a.poi", 4, 3}, {"big.bin", 11, 3}}, 15},
         true,
         "",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(device + "/ZORIVAN/POI");
        tree.writeFile("device/ZORIVAN/POI/a.poi", "old a");
        tree.writeFile("device/ZORIVAN/POI/big.bin", "old big");
        simulate(row.freeOnDevice, "");
        const ProcessResult result = run.runFileMode(command(row.zip, row.described, row.withCard));
        EXPECT_EQ(result.exitCode, 255);
        XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.description(0), "100");
        EXPECT_EQ(status.exitCode(), "1126");
        EXPECT_NE(status.text("FILE").find("ZORIVAN/POI/big.bin"), std::string::npos);
        // The file before it, whole, is in place where the archive did not show the damage.
        EXPECT_EQ(readFile(device + "/ZORIVAN/POI/a.poi"), row.directoryShowsIt ? "old a" : "poi\n");
        EXPECT_EQ(readFile(device + "/ZORIVAN/POI/big.bin"), "old big");
        EXPECT_EQ(std::distance(fs::directory_iterator(device + "/ZORIVAN/POI"), fs::directory_iterator()), 2)
            << "no temporary file";
        EXPECT_LT(bytesOnDevice(), 64u * 1024u);
    }
}

// What the space check accepts, the installation writes: the check lowers its margin for a temporary
// update and lets a replacement of an existing file count only what it adds (the copy it replaces is
// removed first), and the room the installation's files may take is that same figure.
TEST_F(InstallSizesRunTest, APackageTheSpaceCheckAcceptsIsInstalled) {
    constexpr std::int64_t M = 10485760;
    const std::string temporary(12000000, '\0');
    const std::string replacement(2000000, 'n');
    struct Row {
        const char* what;
        std::string data;
        Description described;
        bool withCard;
        std::string freeOnDevice;
        const char* before; // the device's copy; null: none
    };
    const std::vector<Row> rows = {
        {"a temporary update of 12,000,000 bytes with 12,100,000 free",
         temporary,
         {{{"big.bin", 12000000}}, 12000000, true},
         false,
         "12100000",
         nullptr},
        {"a 2,000,000-byte file replaced with the margin and 100,000 bytes free, a card named",
         replacement,
         {{{"big.bin", 2000000, 3}}, 2000000},
         true,
         std::to_string(M + 100000),
         "old"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(device + "/ZORIVAN/POI");
        if (row.before)
            tree.writeFile("device/ZORIVAN/POI/big.bin", std::string(2000000, 'o'));
        const std::string zip = tree.path("packages/fits.zip");
        packagetest::writeZip(zip, {{"big.bin", row.data}});
        simulate(row.freeOnDevice, "");
        const std::string install = command(zip, row.described, row.withCard);

        ASSERT_EQ(run.runFileMode(checkSizeOf(install)).exitCode, 0);
        EXPECT_EQ(run.status().exitCode(), "1159");

        const ProcessResult result = run.runFileMode(install);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(run.status().exitCode(), "1010");
        EXPECT_TRUE(readFile(device + "/ZORIVAN/POI/big.bin") == row.data);
    }
}

// The room is counted per entry and per file: a file with a second name that stays frees nothing, however
// many spellings of its other name the package removes (here its folder's name and a link to that folder).
// The check counts no room for it, so the package that only that room would let in is refused before
// anything changes: the file it was to replace and the files it was to remove stay.
TEST_F(InstallSizesRunTest, ANameRemovedUnderTwoSpellingsIsCountedOnce) {
    constexpr std::int64_t M = 10485760;
    tree.writeFile("device/ZORIVAN/POI/f.bin", std::string(2000000, 'o'));
    tree.writeFile("device/ZORIVAN/POI/MAP/user.map", std::string(12500000, 'u'));
    fs::create_directories(device + "/ZORIVAN/POI/KEEP");
    fs::create_hard_link(device + "/ZORIVAN/POI/MAP/user.map", device + "/ZORIVAN/POI/KEEP/user.map");
    fs::create_directory_symlink("MAP", device + "/ZORIVAN/POI/LNK");
    const std::string zip = tree.path("packages/f.zip");
    packagetest::writeZip(zip, {{"f.bin", std::string(14000000, 'n')}});
    // 1,000 bytes more than the package needs, were the removed file's 12,500,000 bytes counted.
    const std::int64_t need = 14000000 + clusterSlackOf(14000000);
    simulate(std::to_string(M + need - 2000000 - 12500000 + 1000), "");
    const ProcessResult result = run.runFileMode(command(
        zip, Description{{{"f.bin", 14000000}, {"MAP/user.map", 0, 4}, {"LNK/user.map", 0, 4}}, 14000000}));
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 10);
    EXPECT_EQ(status.exitCode(), "1100");
    EXPECT_EQ(readFile(device + "/ZORIVAN/POI/f.bin"), std::string(2000000, 'o'));
    EXPECT_EQ(fs::hard_link_count(device + "/ZORIVAN/POI/KEEP/user.map"), 2u);
}

// What stands at a beside name and the run's user cannot take away (a folder of another owner holding
// 12.5 MB, on a device whose files keep their owners) is neither room nor in the way of the user's file: the
// installation is refused before anything on the device changes, naming the place, and the file it was to
// replace stays.
TEST_F(InstallSizesRunTest, WhatCannotBeClearedAtABesideNameRefusesTheInstallationBeforeAnyChange) {
    constexpr uid_t kOther = testUsers::kAnotherUser;
    tree.writeFile("device/ZORIVAN/POI/f.bin", std::string(2000000, 'o'));
    const std::string zip = tree.path("packages/f.zip");
    packagetest::writeZip(zip, {{"f.bin", std::string(14000000, 'n')}});
    const std::string install = command(zip, Description{{{"f.bin", 14000000}}, 14000000});
    ASSERT_TRUE(ownTree(kRunner));
    const std::string beside = device + "/ZORIVAN/POI/f.bin.lorix-new";
    tree.writeFile("device/ZORIVAN/POI/f.bin.lorix-new/left.bin", std::string(12500000, 'l'));
    ASSERT_EQ(::chown((beside + "/left.bin").c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chown(beside.c_str(), kOther, kOther), 0);
    if (userLauncher(kRunner).empty())
        GTEST_SKIP() << "no setpriv here to run the back end as another user";
    const ProcessResult result = run.runFileMode(install, asUser(kRunner));
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1234");
    EXPECT_NE(status.text("FILE").find("f.bin.lorix-new"), std::string::npos);
    EXPECT_EQ(readFile(device + "/ZORIVAN/POI/f.bin"), std::string(2000000, 'o'));
    EXPECT_EQ(fs::file_size(beside + "/left.bin"), 12500000u);
    EXPECT_FALSE(fileExists(device + "/lorix-action.xml"));
}

// A description that gives a file no size declares none: the file is installed from its archive, within the
// room the check found, as descriptions without sizes have always been.
TEST_F(InstallSizesRunTest, AFileGivenNoSizeIsInstalledAsItsArchiveHoldsIt) {
    const std::string inflated(3 << 20, '\0');
    const std::string honest = tree.path("packages/honest.zip");
    packagetest::writeZip(honest, {{"a.poi", "poi\n"}, {"big.bin", inflated}});
    simulate("", "");
    const ProcessResult result = run.runFileMode(command(honest, 0, 4 + (3 << 20)));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_EQ(readFile(device + "/ZORIVAN/POI/big.bin"), inflated);
}

// The installation acts on the room that is there, measured on a real file system (a tmpfs of the test's own,
// in a mount namespace of a child process): a removal or a clearing that frees nothing (a file another
// process holds open, of the same user or another; a file the kernel keeps; a folder that takes no
// removal; a file on another file system mounted inside the device) is no room. The user's copy of a file
// the package replaces goes only on room that is there: the installation stops with the lack of space
// before it goes, its pending action kept. A file of the user's held open is written anew in its place,
// and no installation ends with the device under its margin.
class MeasuredRoomRunTest : public InstallSizesRunTest {
protected:
    static constexpr int kCannotMount = 77;
    static constexpr int kCannotFlag = 78;
    static constexpr std::int64_t M = 10485760;
    static constexpr uid_t kOtherUser = testUsers::kAnotherUser;

    // Who holds the row's file open: nobody, a reader (of the same user or another), or a writer of the
    // same user (appending, or at its own offset).
    enum class Hold { nobody, sameUser, otherUser, appending, atOffset };
    struct Row {
        const char* what;
        // Files on the device before (below ZORIVAN/POI), each of its bytes.
        std::vector<std::pair<std::string, std::string>> before;
        // The package's files: name below ZORIVAN/POI, bytes (empty for a removal), code.
        std::vector<std::tuple<std::string, std::string, int>> package;
        std::string held; // held open while the installation runs
        Hold holder = Hold::nobody;
        std::string flagged; // given `flag` (FS_IOC_SETFLAGS)
        int flag = 0;
        std::string mounted; // a folder that is a tmpfs of its own, made before `before`
        bool backendAsOtherUser = false;
        // What the run ends with: "<stat> <exitCode>", then the files after it.
        std::string expected;
    };

    // The device's free bytes as the space check reads them.
    static std::int64_t freeBytes(const std::string& folder) {
        struct statvfs info {};
        return ::statvfs(folder.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.f_bfree) * info.f_frsize
                                                     : -1;
    }
    // What removing the file gives back, as the space check counts it.
    static std::int64_t countedRoom(const std::string& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return 0;
        return std::min<std::int64_t>(info.st_size, static_cast<std::int64_t>(info.st_blocks) * 512);
    }
    // In a child with a mount namespace of its own: the device folder a 24 MiB tmpfs, the row's files on it
    // and its free room brought to the margin, what the package writes and 40,000 bytes more, once what it
    // removes and replaces is counted as given back; then the installation, noted in `notes`.
    int runRow(const Row& row, const std::string& notes) {
        const auto poi = [&](const std::string& name) { return device + "/ZORIVAN/POI/" + name; };
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("lorix-room", device.c_str(), "tmpfs", 0, "size=24m") != 0)
            return kCannotMount;
        tree.writeFile("device/ZORIVAN/version.xml",
                       "<config><software><version>1</version></software><contents/></config>");
        tree.writeFile("device/lorix-action.xml", kIndicator);
        if (!row.mounted.empty()) {
            fs::create_directories(poi(row.mounted));
            if (::mount("lorix-inside", poi(row.mounted).c_str(), "tmpfs", 0, "size=16m") != 0)
                return kCannotMount;
        }
        for (const auto& [name, bytes] : row.before)
            tree.writeFile("device/ZORIVAN/POI/" + name, bytes);

        std::vector<packagetest::ZipEntry> entries;
        Description described;
        std::int64_t need = 0, given = 0;
        for (const auto& [name, bytes, code] : row.package) {
            const auto size = static_cast<std::int64_t>(bytes.size());
            described.files.push_back({name, size, code});
            if (code == 4) {
                given += countedRoom(poi(name));
                continue;
            }
            entries.push_back({name, bytes});
            described.updateSize += size;
            need += size + clusterSlackOf(size);
            given += countedRoom(poi(name)) + countedRoom(poi(name) + ".lorix-new");
        }
        const std::string zip = tree.path("packages/room.zip");
        packagetest::writeZip(zip, entries);
        const std::int64_t wanted = M + need - given + 40000;
        const std::int64_t filler = (freeBytes(device) - wanted + 4095) / 4096 * 4096;
        if (filler > 0)
            tree.writeFile("device/filler.bin", std::string(static_cast<std::size_t>(filler), 'f'));
        if (!row.flagged.empty() && !setInodeFlag(poi(row.flagged), row.flag, true))
            return kCannotFlag;

        if (row.backendAsOtherUser && !ownTree(kRunner))
            return 1;
        // Another user reaches the device's files through the test's folder.
        if (row.holder == Hold::otherUser && ::chmod(tree.root().c_str(), 0711) != 0)
            return 1;
        const OpenFor how = row.holder == Hold::appending  ? OpenFor::appending
                            : row.holder == Hold::atOffset ? OpenFor::writingAtOffset
                                                           : OpenFor::reading;
        const pid_t holder =
            row.held.empty() ? 0
                             : holdOpen(poi(row.held), how, row.holder == Hold::otherUser ? kOtherUser : 0);
        if (holder < 0)
            return 1;
        run.runFileMode(command(zip, described), row.backendAsOtherUser ? asUser(kRunner) : ChildFaults());
        const XmlSummary status = run.status();
        std::ofstream out(notes);
        out << status.stat() << " " << status.exitCode();
        // A copy left because another program writes it is named as in use, for the user to close that
        // program; the device is not at fault.
        if (status.has("IN_USE"))
            out << " in use "
                << (status.text("IN_USE") == status.text("FILE") ? "FILE" : status.text("IN_USE"));
        for (const auto& [name, bytes, code] : row.package) {
            // Whether the removal of a file on another file system goes is not this test's question.
            if (!row.mounted.empty() && name.rfind(row.mounted + "/", 0) == 0)
                continue;
            const std::string now = fileExists(poi(name)) ? readFile(poi(name)) : std::string();
            std::string before = "missing";
            for (const auto& [standing, old] : row.before)
                if (standing == name)
                    before = old;
            out << ", " << name << " "
                << (!fileExists(poi(name)) ? "missing"
                    : now == before        ? "old"
                    : now == bytes         ? "new"
                                           : "other");
        }
        out << ", record " << (fileExists(device + "/lorix-action.xml") ? "kept" : "gone");
        // An installation that ends leaves the margin free, whatever is held open.
        if (status.stat() == 9)
            out << ", margin " << (freeBytes(device) >= M ? "kept" : "passed");
        out << "\n";
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
        // The next rows' back end is the test's own user again.
        return row.backendAsOtherUser && !ownTree(0) ? 1 : 0;
    }
};

TEST_F(MeasuredRoomRunTest, TheUsersCopyGoesOnlyOnRoomThatIsThere) {
    // The room a removal of the map would give passes the margin: counted and not there, it is missing.
    const std::string f(200000, 'o');
    const std::string fNew = packagetest::noise(3000000, 7);
    const std::string map(12500000, 'u');
    // The user's f.bin replaced by a larger one, with the room the removal of a map gives.
    const std::vector<std::pair<std::string, std::string>> userFiles = {{"f.bin", f}, {"MAP/user.map", map}};
    const std::vector<std::tuple<std::string, std::string, int>> replaceAndRemove = {{"f.bin", fNew, 0},
                                                                                     {"MAP/user.map", "", 4}};
    // a.bin replaced by a larger one, which needs the room of x.bin's copy; x.bin replaced by a small one.
    const std::vector<std::pair<std::string, std::string>> laterFiles = {{"a.bin", std::string(100000, 'a')},
                                                                         {"x.bin", map}};
    const std::vector<std::tuple<std::string, std::string, int>> replaceBoth = {
        {"a.bin", fNew, 0}, {"x.bin", std::string(100000, 'n'), 0}};
    const std::vector<Row> rows = {
        {"nothing held", userFiles, replaceAndRemove, "", Hold::nobody, "", 0, "", false,
         "9 1010, f.bin new, MAP/user.map missing, record gone, margin kept"},
        {"the map held open by the same user", userFiles, replaceAndRemove, "MAP/user.map", Hold::sameUser,
         "", 0, "", false, "10 1100, f.bin old, MAP/user.map missing, record kept"},
        {"the map held open by another user", userFiles, replaceAndRemove, "MAP/user.map", Hold::otherUser,
         "", 0, "", false, "10 1100, f.bin old, MAP/user.map missing, record kept"},
        {"the map held open, the back end another user", userFiles, replaceAndRemove, "MAP/user.map",
         Hold::sameUser, "", 0, "", true, "10 1100, f.bin old, MAP/user.map missing, record kept"},
        {"the map immutable", userFiles, replaceAndRemove, "", Hold::nobody, "MAP/user.map", FS_IMMUTABLE_FL,
         "", false, "10 1100, f.bin old, MAP/user.map old, record kept"},
        {"the map's folder append-only", userFiles, replaceAndRemove, "", Hold::nobody, "MAP", FS_APPEND_FL,
         "", false, "10 1100, f.bin old, MAP/user.map old, record kept"},
        {"the map on a file system of its own", userFiles, replaceAndRemove, "", Hold::nobody, "", 0, "MAP",
         false, "10 1100, f.bin old, record kept"},
        {"a left beside copy held open",
         {{"f.bin", f}, {"f.bin.lorix-new", map}},
         {{"f.bin", fNew, 0}},
         "f.bin.lorix-new",
         Hold::sameUser,
         "",
         0,
         "",
         false,
         "10 1100, f.bin old, record kept"},
        {"a package that only adds a file, the map held open",
         {{"MAP/user.map", map}},
         {{"new.bin", fNew, 0}, {"MAP/user.map", "", 4}},
         "MAP/user.map",
         Hold::sameUser,
         "",
         0,
         "",
         false,
         "10 1100, new.bin missing, MAP/user.map missing, record kept"},
        {"the replaced file immutable", userFiles, replaceAndRemove, "", Hold::nobody, "f.bin",
         FS_IMMUTABLE_FL, "", false, "7 1234, f.bin old, MAP/user.map missing, record kept"},
        {"the replaced file held open", userFiles, replaceAndRemove, "f.bin", Hold::sameUser, "", 0, "",
         false, "9 1010, f.bin new, MAP/user.map missing, record gone, margin kept"},
        // A copy another program writes is never emptied: it would take that program's writes.
        {"the replaced file written by another program, appending", userFiles, replaceAndRemove, "f.bin",
         Hold::appending, "", 0, "", false,
         "7 1234 in use FILE, f.bin old, MAP/user.map missing, record kept"},
        {"the replaced file written by another program at its own offset", userFiles, replaceAndRemove,
         "f.bin", Hold::atOffset, "", 0, "", false,
         "7 1234 in use FILE, f.bin old, MAP/user.map missing, record kept"},
        {"the copy of a later file written by another program, whose room an earlier one needs", laterFiles,
         replaceBoth, "x.bin", Hold::appending, "", 0, "", false,
         "10 1100, a.bin old, x.bin old, record kept"},
        {"the copy of a later file held open, whose room an earlier one needs", laterFiles, replaceBoth,
         "x.bin", Hold::sameUser, "", 0, "", false, "9 1010, a.bin new, x.bin new, record gone, margin kept"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.backendAsOtherUser && userLauncher(kRunner).empty()) {
            std::cout << "[   NOTE   ] " << row.what
                      << ": no setpriv here to run the back end as another user\n";
            continue;
        }
        const std::string notes = tree.path("notes.txt");
        fs::remove(notes);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(runRow(row, notes));
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kCannotMount)
            GTEST_SKIP() << "no mount namespace with a tmpfs of its own here";
        if (WEXITSTATUS(status) == kCannotFlag) {
            std::cout << "[   NOTE   ] " << row.what << ": no file flags on a tmpfs here\n";
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(readFile(notes), std::string(row.expected) + "\n");
    }
}

// A replacement where the storage holds one copy only (a tmpfs of the test's own, measured), cut off while
// a new copy is written beside its name: killed, or a write failing as on a full or failing device
// (injected by strace at one write of the beside file). A name whose copy went then holds no file, never an
// emptied or a partial one, and the record stays; the same installation run again, whatever its update
// flags ask of a missing file, puts the package's files in place and leaves none of the installation's own
// names behind.
class CutOffReplacementTest : public MeasuredRoomRunTest {
protected:
    // One file below ZORIVAN/POI: its bytes on the device before (empty: none), and in the package.
    struct Replaced {
        std::string name;
        std::string old;
        std::string fresh;
    };
    struct Cut {
        const char* what;
        std::string fault;          // strace's inject= for the writes of the cut file's beside copy
        std::vector<int> flags;     // the files' update flags in the run cut off
        std::vector<int> rerunFlag; // and in the run after
        std::string expected;
    };

    // The state of each file, the record and the folder's other names, as one line.
    std::string noteDevice(const std::vector<Replaced>& files) {
        std::string line;
        for (const Replaced& file : files) {
            const std::string path = device + "/ZORIVAN/POI/" + file.name;
            const std::string now = fileExists(path) ? readFile(path) : std::string();
            line += file.name +
                    (!fileExists(path)   ? " missing"
                     : now == file.old   ? " old"
                     : now == file.fresh ? " new"
                     : now.empty()       ? " empty"
                                         : " partial") +
                    ", ";
        }
        line += std::string("record ") + (fileExists(device + "/lorix-action.xml") ? "kept" : "gone");
        std::vector<std::string> others;
        for (const auto& item : fs::directory_iterator(device + "/ZORIVAN/POI")) {
            const std::string name = item.path().filename().string();
            if (std::none_of(files.begin(), files.end(),
                             [&](const Replaced& file) { return file.name == name; }))
                others.push_back(name);
        }
        std::sort(others.begin(), others.end());
        for (const std::string& name : others)
            line += ", " + name;
        return line;
    }

    // In a child with a mount namespace of its own: the files on a 24 MiB tmpfs whose free room holds the
    // new copies once the old ones are counted as given back, and no more; the package installed with the
    // row's flags under its fault at the beside copy of `cut`, then installed again with the rerun's flags;
    // both noted in `notes`.
    int runCut(const std::vector<Replaced>& files, const std::string& cut, const Cut& row,
               const std::string& notes) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("lorix-room", device.c_str(), "tmpfs", 0, "size=24m") != 0)
            return kCannotMount;
        tree.writeFile("device/ZORIVAN/version.xml",
                       "<config><software><version>1</version></software><contents/></config>");
        std::vector<packagetest::ZipEntry> entries;
        std::int64_t need = 0, given = 0, updateSize = 0;
        for (const Replaced& file : files) {
            const auto size = static_cast<std::int64_t>(file.fresh.size());
            tree.writeFile("device/ZORIVAN/POI/" + file.name, file.old);
            entries.push_back({file.name, file.fresh});
            updateSize += size;
            need += size + clusterSlackOf(size);
            given += countedRoom(device + "/ZORIVAN/POI/" + file.name);
        }
        const std::string zip = tree.path("packages/room.zip");
        packagetest::writeZip(zip, entries);
        const std::int64_t filler = (freeBytes(device) - (M + need - given + 40000) + 4095) / 4096 * 4096;
        if (filler > 0)
            tree.writeFile("device/filler.bin", std::string(static_cast<std::size_t>(filler), 'f'));
        const auto described = [&](const std::vector<int>& flags) {
            Description description{{}, updateSize};
            for (std::size_t i = 0; i < files.size(); ++i)
                description.files.push_back(
                    {files[i].name, static_cast<std::int64_t>(files[i].fresh.size()), flags[i]});
            return description;
        };

        const std::string beside =
            fs::weakly_canonical(device + "/ZORIVAN/POI").string() + "/" + cut + ".lorix-new";
        ChildFaults faults;
        faults.launcher = straceLauncher(
            {"-P", beside, "-e", "trace=write", "-e", "inject=write:" + row.fault}, tree.path("strace.log"));
        if (faults.launcher.empty())
            return kCannotTrace;
        const ProcessResult first = run.runFileMode(command(zip, described(row.flags)), faults);
        std::ofstream out(notes);
        out << (first.signaled ? std::string("killed")
                               : std::to_string(run.status().stat()) + " " + run.status().exitCode())
            << ", " << noteDevice(files) << "\n";
        run.runFileMode(command(zip, described(row.rerunFlag)));
        out << run.status().stat() << " " << run.status().exitCode() << ", " << noteDevice(files) << "\n";
        return 0;
    }
    static constexpr int kCannotTrace = 79;

    // Each row in a child of its own, its notes compared with what it expects.
    void expectRows(const std::vector<Replaced>& files, const std::string& cut,
                    const std::vector<Cut>& rows) {
        for (const Cut& row : rows) {
            SCOPED_TRACE(row.what);
            const std::string notes = tree.path("notes.txt");
            fs::remove(notes);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0)
                ::_exit(runCut(files, cut, row, notes));
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == kCannotMount)
                GTEST_SKIP() << "no mount namespace with a tmpfs of its own here";
            if (WEXITSTATUS(status) == kCannotTrace)
                GTEST_SKIP() << "strace is missing or cannot trace here";
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(readFile(notes), row.expected);
        }
    }
};

// The user's copy of the file itself goes for want of room beside its new copy (f.bin, replaced with flag 3).
TEST_F(CutOffReplacementTest, TheSameInstallationFinishesAReplacementCutOff) {
    const std::vector<Replaced> files = {{"f.bin", std::string(200000, 'o'), packagetest::noise(3000000, 7)}};
    const std::string after = "9 1010, f.bin new, record gone\n";
    expectRows(
        files, "f.bin",
        {
            {"killed at the new copy's first write, then flag 3",
             "signal=SIGKILL:when=1",
             {3},
             {3},
             "killed, f.bin missing, record kept, f.bin.lorix-new, f.bin.lorix-new.lorix-new\n" + after},
            {"killed at a later write, then flag 0",
             "signal=SIGKILL:when=3",
             {3},
             {0},
             "killed, f.bin missing, record kept, f.bin.lorix-new, f.bin.lorix-new.lorix-new\n" + after},
            {"the first write meets ENOSPC, then flag 1",
             "error=ENOSPC:when=1",
             {3},
             {1},
             "7 1234, f.bin missing, record kept, f.bin.lorix-new.lorix-new\n" + after},
            {"a later write meets EIO, then flag 3",
             "error=EIO:when=3",
             {3},
             {3},
             "7 1234, f.bin missing, record kept, f.bin.lorix-new.lorix-new\n" + after},
        });
}

// The copy of a later file (x.bin, replaced with flag 3 by a small one) goes to give its room to an earlier
// one (a.bin), whose new copy is cut off: the later file is owed too.
TEST_F(CutOffReplacementTest, TheSameInstallationFinishesAFileWhoseCopyGaveItsRoom) {
    const std::vector<Replaced> files = {{"a.bin", std::string(100000, 'a'), packagetest::noise(3000000, 7)},
                                         {"x.bin", std::string(12500000, 'u'), std::string(100000, 'n')}};
    const std::string after = "9 1010, a.bin new, x.bin new, record gone\n";
    expectRows(files, "a.bin",
               {
                   {"killed at a later write, then the same flags",
                    "signal=SIGKILL:when=3",
                    {0, 3},
                    {0, 3},
                    "killed, a.bin old, x.bin missing, record kept, a.bin.lorix-new, "
                    "x.bin.lorix-new.lorix-new\n" +
                        after},
                   {"a later write meets EIO, then the same flags",
                    "error=EIO:when=3",
                    {0, 3},
                    {0, 3},
                    "7 1234, a.bin old, x.bin missing, record kept, x.bin.lorix-new.lorix-new\n" + after},
               });
}

} // namespace
} // namespace ZorivanLorix

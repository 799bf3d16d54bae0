// The real LorixCLI given a package that is not what its description says: an entry that inflates past
// the size its description declares or its archive gives it, or files that together pass the room the
// space check found because the description let it count less. Each ends as a damaged package before
// more is written, and its file is not left on the device; a copy it was to replace stays.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/install/UpdateDistributor.h"
#include "tests/e2e/InstallRunSupport.h"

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
    constexpr uid_t kRunner = 4242;
    constexpr uid_t kOther = 4243;
    tree.writeFile("device/ZORIVAN/POI/f.bin", std::string(2000000, 'o'));
    const std::string zip = tree.path("packages/f.zip");
    packagetest::writeZip(zip, {{"f.bin", std::string(14000000, 'n')}});
    const std::string install = command(zip, Description{{{"f.bin", 14000000}}, 14000000});
    for (const auto& item : fs::recursive_directory_iterator(tree.root()))
        ASSERT_EQ(::lchown(item.path().c_str(), kRunner, kRunner), 0);
    ASSERT_EQ(::lchown(tree.root().c_str(), kRunner, kRunner), 0);
    const std::string beside = device + "/ZORIVAN/POI/f.bin.lorix-new";
    tree.writeFile("device/ZORIVAN/POI/f.bin.lorix-new/left.bin", std::string(12500000, 'l'));
    ASSERT_EQ(::chown((beside + "/left.bin").c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chown(beside.c_str(), kOther, kOther), 0);
    ChildFaults asAnotherUser;
    asAnotherUser.launcher = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kRunner),
                              "--regid=" + std::to_string(kRunner), "--clear-groups"};
    if (!fileExists(asAnotherUser.launcher.front()))
        GTEST_SKIP() << "no setpriv here to run the back end as another user";
    const ProcessResult result = run.runFileMode(install, asAnotherUser);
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

} // namespace
} // namespace ZorivanLorix

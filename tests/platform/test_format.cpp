// Formatting a device volume: on a simulated machine, and on a recorded real one with stub tools on
// PATH that record their arguments and answer with scripted exit statuses.

#include "PlatformFixture.h"

#include <linux/fs.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <iostream>

#include "platform/Format.h"
#include "tests/e2e/HeldFileSupport.h"
#include "tests/support/SimulationFile.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {
namespace {

using namespace platform;
namespace fs = std::filesystem;

std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SimulatedFormatTest : public testing_platform::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        for (const char* folder : {"E", "F", "G"}) {
            makeDir(folder);
        }
        simulate(R"(
  <drive letter="E" root="@DIR@/E" label="NAVI" filesystem="FAT32"/>
  <drive letter="F" root="@DIR@/F" label="CARD" format="3"/>
  <drive letter="G" root="@DIR@/G" label="LOOSE"/>
)" + harness::nodeXml(harness::deviceTree("SN0001", "E", "F")));
        for (const char* drive : {"E", "F", "G"}) {
            writeFile(std::string(drive) + "/ZORIVAN/version.xml", "v");
            writeFile(std::string(drive) + "/.hidden", "h");
        }
    }

    VolumeInformation volume(char letter) const {
        VolumeInformation info;
        EXPECT_TRUE(volumeInformation(letter, info));
        return info;
    }
};

TEST_F(SimulatedFormatTest, FormatEmptiesTheDriveAndGivesItTheNewLabelAndFileSystem) {
    std::string error;
    ASSERT_EQ(formatVolume('e', kFormatFat, "ZORIVAN", error), 0) << error;
    EXPECT_TRUE(fs::is_directory(path("E")));
    EXPECT_TRUE(fs::is_empty(path("E")));
    EXPECT_EQ(volume('E').label, "ZORIVAN");
    EXPECT_EQ(volume('E').fileSystem, "FAT");
    // The drive keeps its letter and identity.
    EXPECT_EQ(nativePath("E:\\x"), path("E") + "/x");

    // A later process reads the same state; a second format replaces it.
    reloadForTests();
    EXPECT_EQ(volume('E').label, "ZORIVAN");
    ASSERT_EQ(formatVolume('E', kFormatFat32, "ROREVAVID", error), 0);
    EXPECT_EQ(volume('E').label, "ROREVAVID");
    EXPECT_EQ(volume('E').fileSystem, "FAT32");
}

// The file a caller keeps (a run's record of itself) stays where it is through a simulated format, the
// same file, never taken away and made again; under its name only a regular file is kept.
TEST_F(SimulatedFormatTest, AKeptFileStaysThroughTheFormatAndOnlyAFile) {
    std::string error;
    writeFile("E/record.xml", "the record");
    const auto inode = [&] {
        struct stat own {};
        return ::lstat(path("E/record.xml").c_str(), &own) == 0 ? own.st_ino : 0;
    };
    const auto before = inode();
    ASSERT_EQ(formatVolume('E', kFormatFat, "ZORIVAN", error, "record.xml"), 0) << error;
    EXPECT_EQ(readText(path("E/record.xml")), "the record");
    EXPECT_EQ(inode(), before);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(path("E")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"record.xml"});

    for (const char* what : {"folder", "link"}) {
        SCOPED_TRACE(what);
        fs::remove_all(path("E/record.xml"));
        writeFile("E/ZORIVAN/version.xml", "v");
        if (std::string(what) == "folder")
            writeFile("E/record.xml/inside.txt", "inside");
        else
            fs::create_symlink(path("E/ZORIVAN/version.xml"), path("E/record.xml"));
        ASSERT_EQ(formatVolume('E', kFormatFat, "ZORIVAN", error, "record.xml"), 0) << error;
        EXPECT_TRUE(fs::is_empty(path("E")));
    }
}

TEST_F(SimulatedFormatTest, FailingOrRefusedFormatsChangeNothing) {
    struct Case {
        char letter;
        const char* fileSystem;
        int expected;
        const char* folder;
    };
    for (const Case& c : {Case{'F', kFormatFat32, 3, "F"}, Case{'G', kFormatFat32, -1, "G"},
                          Case{'E', "NTFS", -1, "E"}, Case{'Q', kFormatFat, -1, nullptr}}) {
        SCOPED_TRACE(std::string(1, c.letter) + " " + c.fileSystem);
        std::string error;
        EXPECT_EQ(formatVolume(c.letter, c.fileSystem, "ZORIVAN", error), c.expected);
        EXPECT_FALSE(error.empty());
        if (c.folder) {
            EXPECT_EQ(readText(path(std::string(c.folder) + "/ZORIVAN/version.xml")), "v");
            EXPECT_NE(volume(c.letter).label, "ZORIVAN");
        }
    }
    EXPECT_TRUE(isDeviceVolume('E'));
    EXPECT_TRUE(isDeviceVolume('f'));
    EXPECT_FALSE(isDeviceVolume('G')); // a drive, but of no device
    EXPECT_FALSE(isDeviceVolume('Q'));
}

// A real volume that something holds cannot be unmounted, and so is not formatted. A simulated one where
// anything would stay (a file another program holds open, has mapped or keeps by a descriptor of its bare
// path, whoever's the program, one the system keeps) is refused the same way, before anything on it
// changes, and the format names what holds it; let go, it formats.
TEST_F(SimulatedFormatTest, ABusyVolumeIsRefusedBeforeAnythingChanges) {
    const std::string map = "ZORIVAN/MAP/big.map";
    writeFile("E/" + map, "map");
    enum class Hold { open, mapped, barePath, immutable };
    const struct {
        const char* what;
        Hold hold;
        uid_t user; // the holder's; 0 the test's own
    } rows[] = {
        {"held open by another program", Hold::open, 0},
        {"mapped by another program", Hold::mapped, 0},
        {"held by a bare path by another program", Hold::barePath, 0},
        {"held by a bare path by a program of another user", Hold::barePath, testUsers::kAnotherUser},
        {"kept by the system", Hold::immutable, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        pid_t holder = 0;
        if (row.user != 0 && ::geteuid() != 0) {
            std::cout << "[   NOTE   ] " << row.what << ": only root starts a program as another user\n";
            continue;
        }
        if (row.hold == Hold::immutable) {
            if (!harness::setInodeFlag(path("E/" + map), FS_IMMUTABLE_FL, true)) {
                std::cout << "[   NOTE   ] the file system of " << dir() << " keeps no immutable files\n";
                continue;
            }
        } else {
            // The other user reaches the map through the test's folder.
            ASSERT_EQ(::chmod(dir().c_str(), 0711), 0);
            holder = harness::holdOpen(path("E/" + map),
                                       row.hold == Hold::open     ? harness::OpenFor::reading
                                       : row.hold == Hold::mapped ? harness::OpenFor::mapped
                                                                  : harness::OpenFor::barePath,
                                       row.user);
            ASSERT_GT(holder, 0);
        }
        const BusyEntry busy = entryKeepingVolumeBusy('E');
        EXPECT_EQ(busy.relative, map);
        EXPECT_EQ(busy.fate, row.hold == Hold::immutable ? Emptied::Unremovable : Emptied::Held);
        std::string error;
        EXPECT_EQ(formatVolume('E', kFormatFat32, "ZORIVAN", error), -1);
        EXPECT_NE(error.find(map), std::string::npos) << error;
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
        harness::setInodeFlag(path("E/" + map), FS_IMMUTABLE_FL, false);
        EXPECT_EQ(readText(path("E/" + map)), "map");
        EXPECT_EQ(readText(path("E/ZORIVAN/version.xml")), "v");
        EXPECT_EQ(readText(path("E/.hidden")), "h");
        EXPECT_EQ(volume('E').label, "NAVI");
    }
    EXPECT_EQ(entryKeepingVolumeBusy('E').relative, "");
    std::string error;
    EXPECT_EQ(formatVolume('E', kFormatFat32, "ZORIVAN", error), 0) << error;
    EXPECT_TRUE(fs::is_empty(path("E")));
}

// A format cannot be undone: when its state cannot be kept beside the simulation's file (here a folder
// stands where the state goes, which stops even an administrator), the drive keeps its data.
TEST_F(SimulatedFormatTest, AFormatWhoseStateCannotBeKeptLeavesTheDataInPlace) {
    makeDir("sim.xml.format/in-the-way");
    std::string error;
    EXPECT_EQ(formatVolume('E', kFormatFat32, "ZORIVAN", error), -1);
    EXPECT_NE(error.find("sim.xml.format"), std::string::npos) << error;
    EXPECT_EQ(readText(path("E/ZORIVAN/version.xml")), "v");
    EXPECT_EQ(readText(path("E/.hidden")), "h");
    EXPECT_EQ(volume('E').label, "NAVI");
    EXPECT_TRUE(fs::is_directory(path("sim.xml.format/in-the-way")));
}

// tests/data/sysfs copied to the test's folder: D is the device's internal memory (sdb1, serial
// 1A2B-3C4D), E its card (sdc1), F a stick of another device; the root file system is no device's.
class RealFormatTest : public testing_platform::RecordedMachineFixture {
protected:
    RealFormatTest() : RecordedMachineFixture({"udisksctl", "mkfs.fat"}) {}
};

TEST_F(RealFormatTest, FormatUnmountsMakesTheFileSystemKeepingTheSerialAndMountsAgain) {
    std::string error;
    ASSERT_EQ(formatVolume('D', kFormatFat32, "ZORIVAN", error), 0) << error;
    EXPECT_EQ(toolLog(), "udisksctl unmount --no-user-interaction -b /dev/sdb1\n"
                         "mkfs.fat -F 32 -n ZORIVAN -i 1A2B3C4D /dev/sdb1\n"
                         "udisksctl mount --no-user-interaction -b /dev/sdb1\n");

    fs::remove(path("tools.log"));
    ASSERT_EQ(formatVolume('E', kFormatFat, "ROREVAVID", error), 0) << error;
    EXPECT_NE(toolLog().find("mkfs.fat -F 16 -n ROREVAVID -i 00C0FFEE /dev/sdc1\n"), std::string::npos);
}

TEST_F(RealFormatTest, FailuresAreTheFormatsOwn) {
    std::string error;
    // mkfs.fat fails: its status is the answer, and the volume is mounted again.
    script("mkfs.fat", "1\n");
    EXPECT_EQ(formatVolume('D', kFormatFat32, "ZORIVAN", error), 1);
    EXPECT_FALSE(error.empty());
    EXPECT_NE(toolLog().find("udisksctl mount"), std::string::npos);

    // A volume that stays in use is not formatted.
    fs::remove(path("tools.log"));
    script("udisksctl", "1\n");
    EXPECT_EQ(formatVolume('D', kFormatFat32, "ZORIVAN", error), -1);
    EXPECT_EQ(toolLog(), "udisksctl unmount --no-user-interaction -b /dev/sdb1\n");

    // No tool is ever run for a letter that is no device volume.
    fs::remove(path("tools.log"));
    EXPECT_EQ(formatVolume('C', kFormatFat32, "ZORIVAN", error), -1);
    EXPECT_EQ(formatVolume('Q', kFormatFat32, "ZORIVAN", error), -1);
    EXPECT_FALSE(fs::exists(path("tools.log")));

    // A missing tool fails the format.
    fs::remove(path("bin/mkfs.fat"));
    EXPECT_NE(formatVolume('D', kFormatFat32, "ZORIVAN", error), 0);
}

} // namespace
} // namespace ZorivanLorix

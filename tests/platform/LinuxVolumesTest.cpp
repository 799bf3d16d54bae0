// The real machine's drive table over a fake sysfs, /dev/disk and mount table: which volumes are found,
// what is read of them, and the drive letters remembered for them.
#include "PlatformFixture.h"

#include "platform/LinuxVolumes.h"

#include <tinyxml2.h>

namespace ZorivanLorix {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// Builds a machine out of plain files, symbolic links and mount table text in the fixture's
// folder, then asks the platform's drive functions what they make of it. SetUp lays out the disks
// and reloads the platform; the tests then compare drive letters, paths, labels and serials with
// that layout. State that outlives a reload sits in the XML file of remembered letters, which the
// tests write through one helper and read back through another. A test that alters the tree or
// that file has to reload before it asks again.
struct Partition {
    std::string name;
    int number;
    std::string dev;
};

// A fake sysfs, /dev/disk and mount table: the real machine as the drive table reads it.
class LinuxVolumesTest : public testing_platform::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // A USB stick with two FAT partitions, the second mounted read-only.
        addDisk("sdb", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", "1", "15000000",
                "8:16", {{"sdb1", 1, "8:17"}, {"sdb2", 2, "8:18"}});
        // The second unit of a card reader with no card in it.
        addDisk("sdc", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:1", "1", "0", "8:32",
                {});
        // A device below a USB port that is known by its subsystem link only; no partition table.
        addDisk("sdd", "platform/soc/hub/1-2/1-2:1.0/host7/target7:0:0/7:0:0:0", "1", "2000", "8:48", {});
        // This has to follow the addDisk call above: the folder 1-2 comes into being only with the
        // disk's files below it, and a link cannot be made in a folder that is not there.
        fs::create_directory_symlink("../../../../bus/usb",
                                     path("sys/devices/platform/soc/hub/1-2/subsystem"));
        // Not for us: the internal disk, an optical drive on SATA, a loop device.
        addDisk("sda", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0", "0", "500000000", "8:0",
                {{"sda1", 1, "8:1"}});
        // Its removable flag is 1, just as for the sticks, so the flag alone must not make a
        // volume; its device path has no USB part.
        addDisk("sr0", "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0", "1", "2000", "11:0", {});
        addDisk("loop0", "virtual", "0", "2000", "7:0", {});

        link("by-uuid/1A2B-3C4D", "sdb1");
        link("by-uuid/5E6F-7A8B", "sdb2");
        link("by-uuid/0011-2233", "sdd");
        link("by-uuid/0123456789ABCDEF", "sda1");
        // The doubled backslash puts the four characters \x20 into the link's name, the escape for
        // a space, so the label has to come out as "NAVI DATA".
        link("by-label/NAVI\\x20DATA", "sdb1");
        link("by-label/SYSTEM", "sda1");

        makeDir("media/NAVI DATA/Maps");
        makeDir("media/card");
        makeDir("media/other");
        // The device numbers tie a line to a volume: 8:17 is what addDisk wrote for sdb1. Only
        // that line carries the extra field shared:5, so the file system type has to be found from
        // the lone dash and not by counting fields. \040 is the table's escape for a space. The
        // empty reader, 8:32, has no line.
        writeFile("mountinfo", "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                               "40 22 8:17 / " +
                                   path("media/NAVI\\040DATA") +
                                   " rw,nosuid shared:5 - vfat /dev/sdb1 rw,uid=0\n"
                                   "41 22 8:18 / " +
                                   path("media/card") +
                                   " ro,nosuid - vfat /dev/sdb2 ro\n"
                                   "42 22 8:48 / " +
                                   path("media/other") + " rw - exfat /dev/sdd rw\n");
        ::setenv("LORIX_MOUNTINFO", path("mountinfo").c_str(), 1);
        // Comes last, so that the platform reads the finished tree and mount table.
        platform::reloadForTests();
    }

    // With no partitions given, the disk itself stands as the volume, as sdd does. A size of "0"
    // is how a reader without a card is told from one with a medium.
    void addDisk(const std::string& name, const std::string& parent, const std::string& removable,
                 const std::string& size, const std::string& dev, const std::vector<Partition>& partitions) {
        const std::string folder = "sys/devices/" + parent + "/block/" + name;
        writeFile(folder + "/removable", removable + "\n");
        writeFile(folder + "/size", size + "\n");
        writeFile(folder + "/dev", dev + "\n");
        for (const Partition& partition : partitions) {
            writeFile(folder + "/" + partition.name + "/partition", std::to_string(partition.number) + "\n");
            writeFile(folder + "/" + partition.name + "/dev", partition.dev + "\n");
        }
        // The link is relative to sys/block, so its target is the device folder just written; the
        // USB part of the path shows only once the link is followed. A name still linked makes
        // this throw, so a disk must be unplugged before it is added again.
        fs::create_directory_symlink("../devices/" + parent + "/block/" + name, path("sys/block/" + name));
    }

    // The name carries its folder, as in "by-uuid/0011-2233". The target is relative to that
    // folder and leads to dev/sdd, which this class does not create: only the link's text counts.
    void link(const std::string& name, const std::string& block) {
        makeDir("dev/disk/by-uuid");
        makeDir("dev/disk/by-label");
        fs::create_symlink("../../" + block, path("dev/disk/" + name));
    }

    // A file that cannot be loaded gives an empty map, so a comparison fails instead of the test
    // crashing. The map sorts by UUID, which keeps the order of the file's entries out of the
    // comparisons.
    std::map<std::string, std::string> rememberedLetters() {
        std::map<std::string, std::string> letters;
        tinyxml2::XMLDocument document;
        if (document.LoadFile(driveLetterMemoryFile().c_str()) != tinyxml2::XML_SUCCESS) {
            return letters;
        }
        for (auto* volume = document.RootElement()->FirstChildElement("volume"); volume;
             volume = volume->NextSiblingElement("volume")) {
            letters[volume->Attribute("uuid")] = volume->Attribute("letter");
        }
        return letters;
    }

    // Replaces the whole file. Letters go in exactly as given, so a test can store a lower-case
    // one.
    void remember(const std::map<std::string, std::string>& letters) {
        std::string text = "<driveLetters>\n";
        for (const auto& [uuid, letter] : letters) {
            text += "<volume uuid=\"" + uuid + "\" letter=\"" + letter + "\"/>\n";
        }
        writeFile("config/ZORIVAN Lorix/driveletters.xml", text + "</driveLetters>\n");
        platform::reloadForTests();
    }

    // Unplugs a disk: its sysfs entry and its mounts go.
    void unplug(const std::string& disk) {
        // Removes only the link. The device folder and the mount table's lines stay, so linking
        // the same folder again is enough to plug the disk back in.
        fs::remove(path("sys/block/" + disk));
        platform::reloadForTests();
    }
};

TEST_F(LinuxVolumesTest, FindsRemovableUsbVolumesInStableOrder) {
    std::vector<UsbVolume> volumes = usbVolumes();
    // An assertion, because the loop below indexes the four names by the volumes' count.
    ASSERT_EQ(volumes.size(), 4u);
    const char* names[] = {"sdb1", "sdb2", "sdc", "sdd"};
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        EXPECT_EQ(volumes[i].name, names[i]);
    }
    EXPECT_EQ(volumes[0].disk, "sdb");
    EXPECT_EQ(volumes[0].partition, 1);
    EXPECT_EQ(volumes[0].device, "8:17");
    EXPECT_NE(volumes[0].diskDevice.find("/usb2/2-1/"), std::string::npos);
    EXPECT_FALSE(volumes[2].media);
    EXPECT_EQ(volumes[2].mountPoint, "");

    // Letters start at D and follow the volume order; the empty reader takes F although it has no
    // medium.
    EXPECT_EQ(driveLetters(), (std::vector<char>{'D', 'E', 'F', 'G'}));
    EXPECT_EQ(driveRoot('d'), path("media/NAVI DATA"));
    EXPECT_EQ(nativePath("D:\\Maps\\x.map"), path("media/NAVI DATA/Maps/x.map"));
    EXPECT_EQ(driveLetterOf(path("media/card/x")), 'E');
    EXPECT_EQ(nativePath("F:\\x"), ""); // no medium, nothing resolves
    EXPECT_EQ(driveType('D'), DriveType::Removable);
    EXPECT_EQ(driveType('F'), DriveType::Removable);
    EXPECT_EQ(driveType('H'), DriveType::NoRootDir);
}

TEST_F(LinuxVolumesTest, VolumeInformationFromDevDiskAndTheMountTable) {
    struct Case {
        char letter;
        bool readable;
        std::string label;
        std::uint32_t serial;
        std::string fileSystem;
    };
    // A volume without a label link, such as E, is still readable and has an empty label. The
    // serial is the UUID's eight hex digits without the dash: 0011-2233 gives 0x00112233. The
    // table's vfat is reported as FAT32.
    const Case cases[] = {
        {'D', true, "NAVI DATA", 0x1A2B3C4Du, "FAT32"},
        {'E', true, "", 0x5E6F7A8Bu, "FAT32"},
        {'F', false, "", 0, ""},
        {'G', true, "", 0x00112233u, "exFAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        VolumeInformation info;
        ASSERT_EQ(volumeInformation(c.letter, info), c.readable);
        if (c.readable) {
            EXPECT_EQ(info.label, c.label);
            EXPECT_EQ(info.serial, c.serial);
            EXPECT_EQ(info.fileSystem, c.fileSystem);
        }
    }
    EXPECT_EQ(serialFromUuid("0123456789ABCDEF"), 0x89ABCDEFu); // NTFS: the low half
    EXPECT_EQ(serialFromUuid("1a2b-3c4d"), 0x1A2B3C4Du);
    // The right form but too few digits gives 0, as does the right length without hex digits
    // below.
    EXPECT_EQ(serialFromUuid("12-34"), 0u);
    EXPECT_EQ(serialFromUuid("zzzz-zzzz"), 0u);
}

TEST_F(LinuxVolumesTest, ReadOnlyMountsProtectWrites) {
    EXPECT_TRUE(isWriteProtected("E:\\Maps"));
    EXPECT_TRUE(isWriteProtected(path("media/card/x")));
    EXPECT_FALSE(isWriteProtected("D:\\Maps"));
    // "cardx" merely begins like the read-only mount "card". Mount points must match whole path
    // parts, so this path falls to the writable root mount.
    EXPECT_FALSE(isWriteProtected(path("media/cardx")));
    EXPECT_TRUE(isWriteProtected("F:\\")); // no medium

    DiskSpace space;
    EXPECT_TRUE(diskSpace("D:\\Maps", space));
    // The numbers come from the real file system under the test folder, so only their being
    // positive can be checked.
    EXPECT_GT(space.total, 0);
    EXPECT_FALSE(diskSpace("F:\\", space));
}

TEST_F(LinuxVolumesTest, LettersAreRememberedPerVolume) {
    ASSERT_EQ(driveLetters(), (std::vector<char>{'D', 'E', 'F', 'G'}));
    const std::map<std::string, std::string> first = {
        {"1A2B-3C4D", "D"}, {"5E6F-7A8B", "E"}, {"0011-2233", "G"}};
    EXPECT_EQ(rememberedLetters(), first); // the empty card reader has no volume to remember

    // Without the stick, the others keep their letters and nobody takes the stick's.
    unplug("sdb");
    // D and E stay reserved for the absent stick; otherwise the reader would move up to D.
    EXPECT_EQ(driveLetters(), (std::vector<char>{'F', 'G'}));
    EXPECT_EQ(nativePath("G:\\"), path("media/other"));
    EXPECT_EQ(rememberedLetters(), first);

    // A new stick gets a letter nobody has had.
    addDisk("sde", "pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host8/target8:0:0/8:0:0:0", "1", "100", "8:64",
            {});
    link("by-uuid/AAAA-BBBB", "sde");
    makeDir("media/new");
    // The temporary stream closes at the end of this statement, so the new line is in the file
    // before the reload.
    std::ofstream(path("mountinfo"), std::ios::app)
        << "43 22 8:64 / " << path("media/new") << " rw - vfat /dev/sde rw\n";
    platform::reloadForTests();
    EXPECT_EQ(driveLetters(), (std::vector<char>{'F', 'G', 'H'}));
    EXPECT_EQ(nativePath("H:\\"), path("media/new"));

    // The stick comes back under its own letters.
    fs::create_directory_symlink(
        "../devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb",
        path("sys/block/sdb"));
    platform::reloadForTests();
    EXPECT_EQ(driveLetters(), (std::vector<char>{'D', 'E', 'F', 'G', 'H'}));
    EXPECT_EQ(driveLetterOf(path("media/NAVI DATA")), 'D');
    EXPECT_EQ(rememberedLetters().at("AAAA-BBBB"), "H");
}

TEST_F(LinuxVolumesTest, RememberedLettersComeFirst) {
    // The lower-case "d" must count as D and is expected back in upper case below.
    remember({{"0011-2233", "K"}, {"5E6F-7A8B", "d"}});
    // sdb2 keeps D; sdb1 may not take K (remembered for another volume) and gets E; the card reader F.
    EXPECT_EQ(driveLetters(), (std::vector<char>{'D', 'E', 'F', 'K'}));
    EXPECT_EQ(driveLetterOf(path("media/card")), 'D');
    EXPECT_EQ(driveLetterOf(path("media/NAVI DATA")), 'E');
    EXPECT_EQ(driveLetterOf(path("media/other")), 'K');
    const std::map<std::string, std::string> expected = {
        {"1A2B-3C4D", "E"}, {"5E6F-7A8B", "D"}, {"0011-2233", "K"}};
    EXPECT_EQ(rememberedLetters(), expected);
}

TEST_F(LinuxVolumesTest, AbsentVolumesGiveUpTheirLettersWhenNoneIsLeft) {
    std::map<std::string, std::string> absent;
    // Promises all 23 letters from D to Z to volumes that are not plugged in, so no letter is free
    // for the four present ones.
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        absent["GONE-" + std::string(1, letter)] = std::string(1, letter);
    }
    remember(absent);
    EXPECT_EQ(driveLetters(), (std::vector<char>{'D', 'E', 'F', 'G'}));
    std::map<std::string, std::string> now = rememberedLetters();
    EXPECT_EQ(now.at("1A2B-3C4D"), "D");
    EXPECT_EQ(now.count("GONE-D"), 0u);
    EXPECT_EQ(now.count("GONE-F"), 1u); // the card reader remembers nothing, so F stays promised
    EXPECT_EQ(now.count("GONE-H"), 1u);
}

TEST_F(LinuxVolumesTest, UnreadableMemoryIsStartedAfresh) {
    writeFile("config/ZORIVAN Lorix/driveletters.xml", "not xml");
    platform::reloadForTests();
    EXPECT_EQ(driveLetters(), (std::vector<char>{'D', 'E', 'F', 'G'}));
    // Three entries, for sdb1, sdb2 and sdd, show that the broken file was replaced; had it
    // stayed, the helper would return an empty map.
    EXPECT_EQ(rememberedLetters().size(), 3u);
}

} // namespace
} // namespace ZorivanLorix

// The simulated machine: its drives and their attributes, space and read-only folders, the device tree,
// a file it cannot read never reached on the real machine, and its processes beside the real ones.
#include "PlatformFixture.h"

#include "tests/support/SimulationFile.h"

#include <csignal>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace {

using namespace platform;

// Describes machines in XML through the fixture's simulate(), which writes sim.xml, points
// LORIX_PLATFORM at it and reloads the platform, and then compares what the platform functions or
// activeSimulation() report. Tests that set a variable or rewrite the file by hand have to call
// reloadForTests() themselves before asking again. Where a value is not described, the expected
// one comes from the real file system through measured(). The fixture's TearDown puts the
// environment back, so a description does not reach the next test.
class SimulationTest : public testing_platform::PlatformFixture {};

// Sizes in bytes as the real file system reports them. Free counts every unused block, available
// only those a process without privileges may use.
struct Measured {
    std::int64_t total, free, available;
};

// The block counts are in units of f_frsize, so that is the factor, not f_bsize. The function
// returns a value and so cannot use ASSERT; a failed call is recorded and the zeroed structure is
// still used.
Measured measured(const std::string& folder) {
    struct statvfs info {};
    EXPECT_EQ(::statvfs(folder.c_str(), &info), 0);
    auto unit = static_cast<std::int64_t>(info.f_frsize);
    return {static_cast<std::int64_t>(info.f_blocks) * unit, static_cast<std::int64_t>(info.f_bfree) * unit,
            static_cast<std::int64_t>(info.f_bavail) * unit};
}

// Holds even when the tests are started with LORIX_PLATFORM set, because the fixture's SetUp
// removes it first.
TEST_F(SimulationTest, NoSimulationWithoutTheVariable) {
    EXPECT_EQ(activeSimulation(), nullptr);
}

// With only a letter and a root given, the drive is removable and FAT32, its label is the root
// folder's name and its serial is derived from the root path, so two drives get different serials.
TEST_F(SimulationTest, DriveDefaults) {
    makeDir("Navi Disk");
    makeDir("other");
    simulate(R"(<drive letter="E" root="@DIR@/Navi Disk"/><drive letter="F" root="@DIR@/other"/>)");

    EXPECT_EQ(driveType('E'), DriveType::Removable);
    VolumeInformation info;
    ASSERT_TRUE(volumeInformation('e', info));
    EXPECT_EQ(info.label, "Navi Disk");
    EXPECT_EQ(info.fileSystem, "FAT32");
    EXPECT_EQ(info.serial, defaultSerialFor(path("Navi Disk")));
    VolumeInformation other;
    ASSERT_TRUE(volumeInformation('F', other));
    EXPECT_NE(info.serial, other.serial);

    DiskSpace space;
    ASSERT_TRUE(diskSpace("E:\\", space));
    Measured real = measured(path("Navi Disk"));
    EXPECT_EQ(space.total, real.total);
    // Free space moves with everything else on the machine; it is the root's, within a margin.
    EXPECT_NEAR(static_cast<double>(space.free), static_cast<double>(real.free), 64.0 * 1024 * 1024);
    // Maps is not created: the answer comes from the drive the path lies on, and a drive without a
    // readonly attribute is writable.
    EXPECT_FALSE(isWriteProtected("E:\\Maps"));
}

TEST_F(SimulationTest, DriveAttributes) {
    for (const char* folder : {"a", "b", "c", "d", "e", "f", "g"}) {
        makeDir(folder);
    }
    // Nine elements leave six letters. "f" and "F" describe the same letter, "G" has no root and
    // the last one has no letter. E stays in the list although it has no medium.
    simulate(R"(
        <drive letter="A" root="@DIR@/a" type="fixed" label="NAVI" serial="00C0FFEE" filesystem="FAT32"
               total="8000000000" free="5000000000"/>
        <drive letter="B" root="@DIR@/b" type="cdrom" filesystem=""/>
        <drive letter="C" root="@DIR@/c" type="remote" serial="FFFFFFFF"/>
        <drive letter="D" root="@DIR@/d" type="ramdisk" label=""/>
        <drive letter="E" root="@DIR@/e" type="tape" media="false"/>
        <drive letter="f" root="@DIR@/f" free="1000"/>
        <drive letter="F" root="@DIR@/g" label="SECOND"/>
        <drive letter="G"/>
        <drive root="@DIR@/g"/>)");

    EXPECT_EQ(driveLetters(), (std::vector<char>{'A', 'B', 'C', 'D', 'E', 'F'}));
    // "tape" is not a type the platform knows and gives Unknown, while F has no type at all and
    // gets the default Removable. Q is not described anywhere.
    const std::pair<char, DriveType> types[] = {{'A', DriveType::Fixed},    {'B', DriveType::CdRom},
                                                {'C', DriveType::Remote},   {'D', DriveType::RamDisk},
                                                {'E', DriveType::Unknown},  {'F', DriveType::Removable},
                                                {'Q', DriveType::NoRootDir}};
    for (const auto& [letter, type] : types) {
        EXPECT_EQ(driveType(letter), type) << letter;
    }

    VolumeInformation info;
    ASSERT_TRUE(volumeInformation('A', info));
    EXPECT_EQ(info.label, "NAVI");
    // Serials are read as hexadecimal. The FFFFFFFF of drive C below needs all 32 bits, so it must
    // not pass through a signed 32-bit value.
    EXPECT_EQ(info.serial, 0x00C0FFEEu);
    ASSERT_TRUE(volumeInformation('B', info));
    EXPECT_EQ(info.fileSystem, ""); // a volume without a recognisable file system still reads
    ASSERT_TRUE(volumeInformation('C', info));
    EXPECT_EQ(info.serial, 0xFFFFFFFFu);
    ASSERT_TRUE(volumeInformation('D', info));
    // An empty label is kept as empty. Only an absent one falls back to the folder's name, which
    // would be "d" here.
    EXPECT_EQ(info.label, "");
    EXPECT_FALSE(volumeInformation('E', info)); // no medium
    EXPECT_FALSE(volumeInformation('Q', info));
    ASSERT_TRUE(volumeInformation('F', info));
    EXPECT_EQ(info.label, "f"); // the first description of a letter holds

    DiskSpace space;
    ASSERT_TRUE(diskSpace("A:\\Maps\\x.map", space));
    EXPECT_EQ(space.total, 8000000000);
    EXPECT_EQ(space.free, 5000000000);
    EXPECT_EQ(space.available, 5000000000);
    ASSERT_TRUE(diskSpace(path("f/sub"), space)); // a native path on the drive counts too
    // Total and free are settled separately: F describes only free, so free is the 1000 from the
    // file and total is still the real file system's.
    EXPECT_EQ(space.free, 1000);
    EXPECT_EQ(space.total, measured(path("f")).total);
    EXPECT_FALSE(diskSpace("E:\\", space));
    EXPECT_FALSE(diskSpace("Q:\\", space));
}

// Total and free are each looked up on their own, from the nearest enclosing folder that gives
// them outwards to the drive. For F:\Backup\b1 the folder gives free 77 and no total, so the total
// is the drive's 4000000000.
TEST_F(SimulationTest, FolderSpaceAppliesToEverythingBelow) {
    makeDir("ut/inner");
    makeDir("card/Backup");
    simulate(R"(
        <drive letter="F" root="@DIR@/card" total="4000000000" free="3000000000"/>
        <folder path="@DIR@/ut" free="1048576" total="2000000000"/>
        <folder path="@DIR@/ut/inner" free="5"/>
        <folder path="@DIR@/card/Backup" free="77"/>)");

    struct Case {
        std::string path;
        std::int64_t total, free;
    };
    // The paths need not exist, and a backslash in a native path separates folders: "ut\x" lies
    // below ut and is not a sibling with an odd name.
    const Case cases[] = {
        {path("ut"), 2000000000, 1048576},
        {path("ut/not/yet/created"), 2000000000, 1048576},
        {path("ut\\x"), 2000000000, 1048576},
        {path("ut/inner/x"), 2000000000, 5}, // the nearer folder's free, the outer one's total
        {"F:\\Maps", 4000000000, 3000000000},
        {"F:\\Backup\\b1", 4000000000, 77},
        {path("card/Backup"), 4000000000, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DiskSpace space;
        ASSERT_TRUE(diskSpace(c.path, space));
        EXPECT_EQ(space.total, c.total);
        EXPECT_EQ(space.free, c.free);
        EXPECT_EQ(space.available, c.free);
    }
    // A sibling that only shares the name's beginning is not below the folder.
    DiskSpace space;
    // The folder has to exist, because measured() calls statvfs on it and that fails for a missing
    // path.
    makeDir("utx");
    ASSERT_TRUE(diskSpace(path("utx"), space));
    EXPECT_EQ(space.total, measured(path("utx")).total);
}

TEST_F(SimulationTest, ReadOnlyDrivesAndFolders) {
    makeDir("card");
    makeDir("internal");
    makeDir("pc/locked/deep");
    makeDir("pc/open");
    simulate(R"(
        <drive letter="E" root="@DIR@/internal" readonly="false"/>
        <drive letter="F" root="@DIR@/card" readonly="true"/>
        <folder path="@DIR@/pc/locked" readonly="true"/>)");

    const std::pair<std::string, bool> cases[] = {
        {"F:\\", true},
        {"f:\\Maps\\x.map", true},
        {path("card/x"), true},
        {"E:\\Maps", false},
        {path("pc/locked"), true},
        {path("pc/locked/deep/x"), true},
        {path("pc/open"), false},
        {path("pc/lockedx"), false},
        {"Q:\\x", true}, // nothing can be written where nothing resolves
        {"\\Maps", true},
    };
    for (const auto& [target, expected] : cases) {
        EXPECT_EQ(isWriteProtected(target), expected) << target;
    }
}

TEST_F(SimulationTest, DeviceTreeHandlesAndLinks) {
    // This builds a root with one USB device, which carries two disks with one volume each. The
    // last argument shows up as the USB device's ejectVetoes.
    harness::SimNode root = harness::deviceTree("SN0001", "E", "F", 2);
    // A volume may name its drive in lower case.
    root.children[0].children[1].children[0].drive = "f";
    simulate(harness::nodeXml(root) + harness::nodeXml(harness::simNode("SECOND")));

    // Held for the whole test, since node() hands out plain pointers.
    std::shared_ptr<const Simulation> simulation = activeSimulation();
    ASSERT_NE(simulation, nullptr);
    ASSERT_EQ(simulation->nodes.size(), 7u);
    struct Expected {
        const char* id;
        std::uint32_t parent;
        std::vector<std::uint32_t> children;
        char drive;
        int vetoes;
    };
    // Handles count from 1 in depth-first order, a parent before its children, and parent 0 means
    // there is none. The USB device is 2 and its first disk 3; that disk's volume takes 4, so the
    // second disk is 5 and the device's children are {3, 5}. The second top-level node follows the
    // whole first tree as 7. The volume given "f" above is handle 6 and comes back as 'F'.
    const Expected expected[] = {
        {"ROOT", 0, {2}, 0, 0},
        {"USB\\VID_1D2E&PID_0001\\SN0001", 1, {3, 5}, 0, 2},
        {"USBSTOR\\DISK&VEN_ZORIVAN&PROD_NAVI&REV_1.00\\SN0001&0", 2, {4}, 0, 0},
        {"STORAGE\\VOLUME\\1&E", 3, {}, 'E', 0},
        {"USBSTOR\\DISK&VEN_ZORIVAN&PROD_CARD&REV_1.00\\SN0001&1", 2, {6}, 0, 0},
        {"STORAGE\\VOLUME\\1&F", 5, {}, 'F', 0},
        {"SECOND", 0, {}, 0, 0},
    };
    for (std::uint32_t handle = 1; handle <= 7; ++handle) {
        SCOPED_TRACE(handle);
        const DeviceNode* node = simulation->node(handle);
        ASSERT_NE(node, nullptr);
        const Expected& e = expected[handle - 1];
        EXPECT_EQ(node->handle, handle);
        EXPECT_EQ(node->id, e.id);
        EXPECT_EQ(node->parent, e.parent);
        EXPECT_EQ(node->children, e.children);
        EXPECT_EQ(node->drive, e.drive);
        EXPECT_EQ(node->ejectVetoes, e.vetoes);
    }
    // Handles just outside 1 to 7 give null, so 0 can serve as "no parent" without ever naming a
    // node.
    EXPECT_EQ(simulation->node(0), nullptr);
    EXPECT_EQ(simulation->node(8), nullptr);
}

TEST_F(SimulationTest, DeviceStateAttributesAreKept) {
    makeDir("card");
    // F sets the three state attributes and G leaves them out, which shows both that values are
    // kept and that they default to false and 0. The folder card2 is never made.
    simulate(R"(<drive letter="F" root="@DIR@/card" dirty="true" chkdsk="2" format="5"/>
                <drive letter="G" root="@DIR@/card2"/>)");
    std::shared_ptr<const Simulation> simulation = activeSimulation();
    const SimulatedDrive* card = simulation->drive('f');
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->dirty);
    EXPECT_EQ(card->chkdsk, 2);
    EXPECT_EQ(card->format, 5);
    const SimulatedDrive* other = simulation->drive('G');
    ASSERT_NE(other, nullptr); // described, though its root is missing now
    EXPECT_FALSE(other->dirty);
    EXPECT_EQ(other->chkdsk, 0);
    EXPECT_EQ(other->format, 0);
}

TEST_F(SimulationTest, UnreadableFileNeverFallsThroughToTheRealMachine) {
    // A fake real machine with one USB stick mounted...
    makeDir("stick");
    makeDir("sys/devices/usb1/1-1/host0/block/sdb");
    writeFile("sys/devices/usb1/1-1/host0/block/sdb/removable", "1\n");
    writeFile("sys/devices/usb1/1-1/host0/block/sdb/size", "100\n");
    // The device number is what ties the disk to its mount: 8:16 appears again as the third field
    // of the mountinfo line below.
    writeFile("sys/devices/usb1/1-1/host0/block/sdb/dev", "8:16\n");
    // The link's target is relative to sys/block, so "../devices" leads to sys/devices inside the
    // test's folder.
    std::filesystem::create_directory_symlink("../devices/usb1/1-1/host0/block/sdb", path("sys/block/sdb"));
    writeFile("mountinfo", "40 1 8:16 / " + path("stick") + " rw - vfat /dev/sdb rw\n");
    ::setenv("LORIX_MOUNTINFO", path("mountinfo").c_str(), 1);
    platform::reloadForTests();
    // The stick has to be visible first, or the empty drive lists further down would prove
    // nothing.
    ASSERT_EQ(driveLetters().size(), 1u);

    // ...and a simulation file that is not XML.
    writeFile("broken.xml", "<platform><drive letter=");
    ::setenv("LORIX_PLATFORM", path("broken.xml").c_str(), 1);
    platform::reloadForTests();
    ::testing::internal::CaptureStderr();
    // A file that cannot be parsed still gives a simulation, one without drives. Null would mean
    // that no simulation is set and would let the stick through. The capture starts after the
    // reload, so the message is expected when the file is first asked for.
    ASSERT_NE(activeSimulation(), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(driveLetters().empty());

    ::setenv("LORIX_PLATFORM", path("missing.xml").c_str(), 1);
    platform::reloadForTests();
    ::testing::internal::CaptureStderr();
    // A missing file behaves like a broken one, and the message must name it.
    EXPECT_TRUE(driveLetters().empty());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("missing.xml"), std::string::npos);
}

TEST_F(SimulationTest, SimulatedProcessesJoinTheRealOnes) {
    simulate(R"(<process name="Lorix"/><process name="Helper.bin"/>)");
    // Names compare as a whole and without regard to case: "Lori" does not match "Lorix", and an
    // empty name matches nothing.
    const std::pair<const char*, bool> cases[] = {
        {"Lorix", true}, {"lorix", true}, {"LORIX", true}, {"helper.BIN", true}, {"Lori", false}, {"", false},
    };
    for (const auto& [name, running] : cases) {
        EXPECT_EQ(isProcessRunning(name), running) << name;
    }
    // The test program itself still shows.
    std::string self = programPath().substr(programPath().rfind('/') + 1);
    EXPECT_TRUE(isProcessRunning(self));
}

// The name of a real process's executable; empty when it cannot be read.
std::string executableOf(long id) {
    // With an error code, a process that has gone or whose link may not be read gives an empty
    // name instead of an exception.
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink("/proc/" + std::to_string(id) + "/exe", error);
    return error ? std::string() : target.filename().string();
}

TEST_F(SimulationTest, WithoutRealProcessesOnlyTheProgramAndWhatItStartedJoinTheSimulatedOnes) {
    // A child of its own name, and a real process that is not this program's: its parent.
    std::filesystem::copy_file("/bin/sleep", path("OwnChild"));
    // The child runs a copy of sleep under its own name, so it can be told apart from any other
    // sleep on the machine. If exec fails, _exit ends the child without running the test program's
    // exit handlers.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(path("OwnChild").c_str(), "OwnChild", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until exec has happened the child's link still names the test program. The wait is about ten
    // seconds at most (1000 times 10 ms), well within the child's 30 seconds of sleep.
    for (int i = 0; i < 1000 && executableOf(child) != "OwnChild"; ++i)
        ::usleep(10000);
    ASSERT_EQ(executableOf(child), "OwnChild");
    const std::string parent = executableOf(::getppid());
    const std::string self = programPath().substr(programPath().rfind('/') + 1);

    // The question is asked by name, so the parent is only of use when its name is readable and
    // differs from those of the program and the child. Otherwise the checks on it are skipped.
    const bool parentApart = !parent.empty() && parent != self && parent != "OwnChild";

    simulate(R"(<process name="Lorix"/>)");
    // By default the parent is seen, so its absence later comes from realProcesses="false" and not
    // from a name that could never be found.
    if (parentApart) {
        EXPECT_TRUE(isProcessRunning(parent)) << parent;
    }

    // Written directly because simulate() wraps its text in a <platform> without attributes.
    // LORIX_PLATFORM already points at sim.xml, so the reload is enough.
    writeFile("sim.xml", R"(<platform realProcesses="false"><process name="Lorix"/></platform>)");
    platform::reloadForTests();
    EXPECT_TRUE(isProcessRunning("Lorix"));
    EXPECT_TRUE(isProcessRunning(self));
    EXPECT_TRUE(isProcessRunning("OwnChild"));
    if (parentApart) {
        EXPECT_FALSE(isProcessRunning(parent)) << parent;
    }
    std::vector<ProcessEntry> processes;
    ASSERT_TRUE(readableProcesses(processes));
    bool childListed = false;
    for (const ProcessEntry& process : processes) {
        if (parentApart) {
            EXPECT_NE(process.name, parent);
        }
        // Matched by process id and parent id, which shows that the real child is listed with its
        // true parent and not merely something of the same name.
        childListed = childListed || (process.id == child && process.parentId == processId());
    }
    EXPECT_TRUE(childListed);
    // Simulated processes come after the real ones in the list.
    EXPECT_EQ(processes.back().name, "Lorix");

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace
} // namespace ZorivanLorix

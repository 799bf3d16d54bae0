// The device side of the platform layer: the device tree, ejection and volume checks, on a simulated
// machine and on a recorded real one with stub tools on PATH.

#include "PlatformFixture.h"

#include "platform/Devices.h"
#include "platform/LinuxVolumes.h"
#include "tests/support/SimulationFile.h"

#include <algorithm>

namespace ZorivanLorix {
namespace {

using namespace platform;
namespace fs = std::filesystem;

bool hasLetter(char letter) {
    const std::vector<char> letters = driveLetters();
    return std::find(letters.begin(), letters.end(), letter) != letters.end();
}

// ---- Simulated machine -----------------------------------------------------------------------------

class SimulatedDevicesTest : public testing_platform::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        for (const char* folder : {"E", "F", "G", "R"}) {
            makeDir(folder);
        }
        // The maker's device and another maker's with a stick (H, unplugged) and a network drive (R).
        harness::SimNode tree = harness::deviceTree("SN0001", "E", "F", 2);
        tree.children.push_back(
            harness::simNode("USB\\VID_0A5C&PID_6300\\X1",
                             {harness::simNode("USBSTOR\\DISK&VEN_GENERIC&PROD_STICK&REV_1\\X1&0",
                                               {harness::simVolume("STORAGE\\VOLUME\\1&H", "H")}),
                              harness::simNode("USBSTOR\\DISK&VEN_GENERIC&PROD_NET&REV_1\\X1&1",
                                               {harness::simVolume("STORAGE\\VOLUME\\1&R", "R")})}));
        simulate(R"(
  <drive letter="E" root="@DIR@/E"/>
  <drive letter="F" root="@DIR@/F" dirty="true" chkdsk="0"/>
  <drive letter="G" root="@DIR@/G" dirty="true" chkdsk="2"/>
  <drive letter="H" root="@DIR@/H"/>
  <drive letter="R" root="@DIR@/R" type="remote"/>
)" + harness::nodeXml(tree));
    }
};

TEST_F(SimulatedDevicesTest, TreeFollowsDocumentOrderAndShowsOnlyPresentDrives) {
    const DeviceTree tree = deviceTree();
    ASSERT_EQ(tree.nodes.size(), 11u);
    EXPECT_EQ(tree.root(), 1u);
    EXPECT_EQ(tree.node(2)->id, "USB\\VID_1D2E&PID_0001\\SN0001");
    EXPECT_EQ(tree.node(4)->id, "STORAGE\\VOLUME\\1&E");
    EXPECT_EQ(tree.node(4)->drive, 'E');
    EXPECT_EQ(tree.node(6)->drive, 'F');
    // H has no root folder: its volume node shows no drive.
    EXPECT_EQ(tree.node(9)->id, "STORAGE\\VOLUME\\1&H");
    EXPECT_EQ(tree.node(9)->drive, 0);

    EXPECT_EQ(tree.firstChild(1), 2u);
    EXPECT_EQ(tree.nextSibling(2), 7u);
    EXPECT_EQ(tree.nextSibling(3), 5u);
    EXPECT_EQ(tree.nextSibling(5), 0u);
    EXPECT_EQ(tree.nextSibling(1), 0u);
    EXPECT_EQ(tree.parent(4), 3u);
    EXPECT_EQ(tree.parent(1), 0u);
    EXPECT_EQ(tree.firstChild(4), 0u);
    EXPECT_EQ(tree.node(12), nullptr);
}

TEST_F(SimulatedDevicesTest, EjectIsVetoedAsOftenAsDescribedThenTheDevicesDrivesAreGone) {
    // The request goes to the device above the disk, for either of its volumes.
    EXPECT_EQ(ejectableDeviceOf('e'), 2u);
    EXPECT_EQ(ejectableDeviceOf('F'), 2u);

    std::string reason;
    EXPECT_FALSE(requestDeviceEject(2, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(requestDeviceEject(2, reason));
    EXPECT_TRUE(hasLetter('E'));

    // The count of requests survives the process: the next one starts where this one stopped.
    reloadForTests();
    std::string native;
    ASSERT_TRUE(toNativePathOfExisting("E:\\x", native));
    EXPECT_TRUE(requestDeviceEject(2, reason));
    // Nothing this process saw of the drive before the ejection answers for it afterwards.
    EXPECT_FALSE(toNativePathOfExisting("E:\\x", native));
    EXPECT_FALSE(hasLetter('E'));
    EXPECT_FALSE(hasLetter('F'));
    EXPECT_TRUE(hasLetter('G'));
    EXPECT_EQ(driveRoot('E'), "");
    EXPECT_EQ(deviceTree().node(4)->drive, 0);
    EXPECT_EQ(ejectableDeviceOf('E'), 0u);

    reloadForTests();
    EXPECT_FALSE(hasLetter('E'));
    EXPECT_TRUE(fs::exists(path("sim.xml.state")));
}

TEST_F(SimulatedDevicesTest, OnlyDrivesOfTheTreeWithAnEjectableTypeHaveADeviceToEject) {
    EXPECT_EQ(ejectableDeviceOf('G'), 0u); // no node carries it
    EXPECT_EQ(ejectableDeviceOf('R'), 0u); // a network drive
    EXPECT_EQ(ejectableDeviceOf('H'), 0u); // unplugged
    EXPECT_EQ(ejectableDeviceOf('Q'), 0u);
    std::string reason;
    EXPECT_FALSE(requestDeviceEject(99, reason));
}

TEST_F(SimulatedDevicesTest, DirtyFlagIsClearedOnlyByARepairThatSucceeded) {
    std::string error;
    EXPECT_EQ(volumeDirtyState('E', error), 0);
    EXPECT_EQ(volumeDirtyState('F', error), 1);
    EXPECT_EQ(volumeDirtyState('Q', error), -1);
    EXPECT_FALSE(error.empty());

    // A check without repair changes nothing.
    EXPECT_EQ(checkVolume('F', false, false, false, error), 0);
    EXPECT_EQ(volumeDirtyState('F', error), 1);
    EXPECT_EQ(checkVolume('F', true, false, false, error), 0);
    EXPECT_EQ(volumeDirtyState('f', error), 0);

    // A repair that fails leaves the volume dirty.
    EXPECT_EQ(checkVolume('G', true, false, false, error), 2);
    EXPECT_EQ(volumeDirtyState('G', error), 1);

    reloadForTests();
    EXPECT_EQ(volumeDirtyState('F', error), 0);
    EXPECT_EQ(checkVolume('H', true, false, false, error), -1);
}

// ---- Recorded real machine -------------------------------------------------------------------------

// tests/data/sysfs copied to the test's folder, its mount table pointing at folders there, and stub
// tools first on PATH that record their arguments and answer with scripted exit statuses.
class RealDevicesTest : public testing_platform::RecordedMachineFixture {
protected:
    RealDevicesTest() : RecordedMachineFixture({"udisksctl", "fsck.fat"}) {}
};

TEST_F(RealDevicesTest, TreeHoldsTheUsbStorageVolumesWithWindowsFormIdentifiers) {
    const DeviceTree tree = deviceTree();
    std::vector<std::string> lines;
    for (const DeviceNode& node : tree.nodes) {
        lines.push_back(std::to_string(node.handle) + " " + std::to_string(node.parent) + " " + node.id +
                        " " + (node.drive ? std::string(1, node.drive) : "-"));
    }
    const std::string disk = "{53F56307-B6BF-11D0-94F2-00A0C91EFB8B}";
    const std::vector<std::string> expected = {
        "1 0 HTREE\\ROOT\\0 -",
        "2 1 USB\\VID_1D2E&PID_0001\\SN0001 -",
        "3 2 USBSTOR\\DISK&VEN_ZORIVAN&PROD_NAVI&REV_1.00\\SN0001&0 -",
        "4 3 STORAGE\\VOLUME\\_??_USBSTOR#DISK&VEN_ZORIVAN&PROD_NAVI&REV_1.00#SN0001&0#" + disk + " D",
        "5 2 USBSTOR\\DISK&VEN_ZORIVAN&PROD_CARD&REV_1.00\\SN0001&1 -",
        "6 5 STORAGE\\VOLUME\\_??_USBSTOR#DISK&VEN_ZORIVAN&PROD_CARD&REV_1.00#SN0001&1#" + disk + " E",
        "7 1 USB\\VID_0A5C&PID_6300\\4C5300011234 -",
        "8 7 USBSTOR\\DISK&VEN_GENERIC&PROD_USB_STICK&REV_PMAP\\4C5300011234&0 -",
        "9 8 STORAGE\\VOLUME\\_??_USBSTOR#DISK&VEN_GENERIC&PROD_USB_STICK&REV_PMAP#4C5300011234&0#" + disk +
            " F",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(RealDevicesTest, EjectLetsGoOfEveryVolumeOfTheDeviceThenPowersItOff) {
    EXPECT_EQ(ejectableDeviceOf('E'), 2u);
    std::string reason;
    ASSERT_TRUE(requestDeviceEject(ejectableDeviceOf('d'), reason)) << reason;
    EXPECT_EQ(toolLog(), "udisksctl unmount --no-user-interaction -b /dev/sdb1\n"
                         "udisksctl unmount --no-user-interaction -b /dev/sdc1\n"
                         "udisksctl power-off --no-user-interaction -b /dev/sdb\n");
}

TEST_F(RealDevicesTest, AVolumeInUseOrAMissingToolRefusesTheEject) {
    script("udisksctl", "0\n1\n");
    std::string reason;
    EXPECT_FALSE(requestDeviceEject(2, reason));
    EXPECT_NE(reason.find("/dev/sdc1"), std::string::npos) << reason;
    // The device keeps its power while a volume is held.
    EXPECT_EQ(toolLog().find("power-off"), std::string::npos);

    fs::remove(path("bin/udisksctl"));
    EXPECT_FALSE(requestDeviceEject(2, reason));
    EXPECT_FALSE(requestDeviceEject(0, reason));
}

TEST_F(RealDevicesTest, DirtyQueryReadsTheVolumeWithoutChangingIt) {
    struct Case {
        const char* status;
        int expected;
    };
    for (const Case& c : {Case{"0\n", 0}, Case{"1\n", 1}, Case{"8\n", -1}}) {
        script("fsck.fat", c.status);
        std::string error;
        EXPECT_EQ(volumeDirtyState('E', error), c.expected) << c.status;
    }
    EXPECT_EQ(toolLog(), "fsck.fat -n /dev/sdc1\nfsck.fat -n /dev/sdc1\nfsck.fat -n /dev/sdc1\n");
    std::string error;
    EXPECT_EQ(volumeDirtyState('Q', error), -1);
}

TEST_F(RealDevicesTest, RepairUnmountsChecksAndMountsAgain) {
    std::string error;
    EXPECT_EQ(checkVolume('D', true, true, true, error), 0) << error;
    EXPECT_EQ(toolLog(), "udisksctl unmount --no-user-interaction -b /dev/sdb1 --force\n"
                         "fsck.fat -a -w -t /dev/sdb1\n"
                         "udisksctl mount --no-user-interaction -b /dev/sdb1\n");

    fs::remove(path("tools.log"));
    script("fsck.fat", "1\n"); // errors found and repaired
    EXPECT_EQ(checkVolume('D', true, false, false, error), 0);
    script("fsck.fat", "4\n");
    EXPECT_EQ(checkVolume('D', true, false, false, error), 2);
    EXPECT_EQ(toolLog().find("--force"), std::string::npos);

    // A volume that stays in use is not checked at all.
    fs::remove(path("tools.log"));
    script("udisksctl", "1\n");
    EXPECT_EQ(checkVolume('D', true, false, false, error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(toolLog(), "udisksctl unmount --no-user-interaction -b /dev/sdb1\n");
}

} // namespace
} // namespace ZorivanLorix

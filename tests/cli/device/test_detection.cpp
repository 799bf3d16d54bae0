// Device detection: which drives are the maker's, internal memory or card, merged per device.

#include "test_detection_support.h"

#include <utility>

#include "cli/core/Utf8Text.h"
#include "cli/device/usbDiskIdentifier.h"

namespace {

using namespace ZorivanLorix;
using devicetest::makerDevice;
using devicetest::SimNode;
using harness::simNode;
using harness::simVolume;

// Flattens every compared field into one string, so a failing test shows the whole record at once.
// An unset letter leaves nothing after its "=", as in "ext= l0=", and the expected strings in the
// tests must follow this field order and spacing exactly.
std::string summary(const DiskInfo& info) {
    return "int=" + toUtf8(info.internalLetter) + " ext=" + toUtf8(info.externalLetter) +
           " l0=" + toUtf8(info.lun0ExternalLetter) + " l1=" + toUtf8(info.lun1ExternalLetter) +
           " has=" + std::to_string(info.hasExternal) + " rep=" + std::to_string(info.externalReplaced) +
           " lun=" + std::to_string(info.lunType);
}

// The constructor does the whole detection, so the simulated or recorded machine must be set up
// before this call. The lines keep the order of diskInfos(), which the expected lists depend on.
std::vector<std::string> detect(bool windows7) {
    // The constructor prints a trace while it walks. Capturing keeps it out of the test output,
    // and the capture has to be ended because googletest allows only one at a time.
    testing::internal::CaptureStdout();
    usbDiskIdentifier devices(std::wstring(), windows7);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    for (const DiskInfo& info : devices.diskInfos())
        lines.push_back(summary(info));
    return lines;
}

// A maker's volume in the form Windows 7 gives it: the disk identifier embedded with "#" separators.
SimNode windows7Volume(const std::string& serial, int lun, const std::string& letter) {
    // The unit number is followed by "#" and not at the end of the identifier: serial SN0001 with
    // lun 1 gives "...REV_1.00#SN0001&1#{...}". This is the form that windows7 mode searches for.
    return simVolume("STORAGE\\VOLUME\\_??_USBSTOR#DISK&VEN_ZORIVAN&PROD_NAVI&REV_1.00#" + serial + "&" +
                         std::to_string(lun) + "#{53F56307-B6BF-11D0-94F2-00A0C91EFB8B}",
                     letter);
}

class DetectionTest : public devicetest::SimulatedMachine {};

// A drive with a version description becomes the internal letter; one without counts as a card,
// even on unit 0. So E and F without descriptions give "int= ext=F l0=E l1=F", while E alone gives
// "ext=E l0=E".
TEST_F(DetectionTest, TableOfSimulatedTrees) {
    struct Case {
        const char* name;
        std::vector<SimNode> devices;
        std::vector<char> internalDrives; // drives holding a version description
        bool windows7;
        // One summary per device, in the order of detection; an empty list means that no drive may
        // be taken for the maker's.
        std::vector<std::string> expected;
    };
    SimNode cardFirst = makerDevice("SN1", "E", "F");
    // The card's disk now precedes the internal memory in the tree. The expected line is the same
    // as for the usual order, so merging must not depend on which volume is met first.
    std::swap(cardFirst.children[0], cardFirst.children[1]);
    // Here the identifier begins with the vendor word instead of carrying it further in, and such
    // a device is not accepted.
    const SimNode vendorFirst =
        simNode("USB\\X", {simNode("ZORIVAN\\DISK\\SN1&0", {simVolume("ZORIVAN_VOLUME&0", "E")})});
    const SimNode lowerCase =
        simNode("USB\\X", {simNode("USBSTOR\\DISK&VEN_zorivan\\SN1&0", {simVolume("V", "E")})});
    // All three volumes hang directly under one node, so the tree does not tell which belong
    // together; only the serial in the identifier does. SN0002 stands between the two SN0001
    // volumes, so E must still be joined with F and G must stay on its own.
    const SimNode volumeManager =
        simNode("ROOT\\VOLMGR\\0000", {windows7Volume("SN0001", 0, "E"), windows7Volume("SN0002", 0, "G"),
                                       windows7Volume("SN0001", 1, "F")});
    // Outside windows7 mode only the last character counts: "&0#{...}" ends in "}".
    const std::vector<Case> cases = {
        {"internal and card",
         {makerDevice("SN1", "E", "F")},
         {'E'},
         false,
         {"int=E ext=F l0= l1=F has=1 rep=0 lun=0"}},
        {"card met first", {cardFirst}, {'E'}, false, {"int=E ext=F l0= l1=F has=1 rep=0 lun=0"}},
        {"internal only", {makerDevice("SN1", "E")}, {'E'}, false, {"int=E ext= l0= l1= has=0 rep=0 lun=0"}},
        {"two devices",
         {makerDevice("SN1", "E", "F"), makerDevice("SN2", "G")},
         {'E', 'G'},
         false,
         {"int=E ext=F l0= l1=F has=1 rep=0 lun=0", "int=G ext= l0= l1= has=0 rep=0 lun=0"}},
        {"no version description anywhere",
         {makerDevice("SN1", "E", "F")},
         {},
         false,
         {"int= ext=F l0=E l1=F has=1 rep=0 lun=0"}},
        {"lone volume without description is a card",
         {makerDevice("SN1", "E")},
         {},
         false,
         {"int= ext=E l0=E l1= has=1 rep=0 lun=0"}},
        {"vendor word at the start", {vendorFirst}, {'E'}, false, {}},
        {"vendor word in lower case", {lowerCase}, {'E'}, false, {}},
        {"windows7 merges by revision",
         {volumeManager},
         {'E', 'G'},
         true,
         {"int=E ext=F l0= l1=F has=1 rep=0 lun=0", "int=G ext= l0= l1= has=0 rep=0 lun=0"}},
        {"windows7 identifiers outside windows7 mode", {volumeManager}, {'E', 'G'}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run within one test, so descriptions written for an earlier case would still
        // be on the drives. Without this, E would keep its description and the cases that expect
        // none would find an internal drive.
        for (char letter : {'E', 'F', 'G'})
            devicetest::fs::remove_all(drive(letter));
        for (char letter : c.internalDrives)
            giveVersionFile(letter);
        // E, F and G exist in every case, even when the tree names fewer. A drive that no maker's
        // volume points to must not show up in the result.
        simulate(driveXml('E') + driveXml('F') + driveXml('G'), c.devices);
        EXPECT_EQ(detect(c.windows7), c.expected);
    }
}

// Kind 1 is an internal drive whose device has a card, and kind 2 is a card. Kind 0 covers the
// rest, including G, which is internal but has no card. The unit type tells G from an unknown
// drive: G gives 0, H gives -1. Letters are case sensitive, so "e" is unknown.
TEST_F(DetectionTest, QueriesAnswerForEveryFormOfTheDrive) {
    giveVersionFile('E', "QX6");
    giveVersionFile('G');
    simulate(driveXml('E') + driveXml('F') + driveXml('G'),
             {makerDevice("SN1", "E", "F"), makerDevice("SN2", "G")});
    testing::internal::CaptureStdout();
    usbDiskIdentifier devices(std::wstring(), false);
    testing::internal::GetCapturedStdout();

    struct Case {
        const wchar_t* drive;
        int kind;
        int lunType;
    };
    for (const Case& c :
         {Case{L"E", 1, 0}, Case{L"E:", 1, 0}, Case{L"E:\\", 1, 0}, Case{L"F", 2, -1}, Case{L"F:\\", 2, -1},
          Case{L"G:", 0, 0}, Case{L"H", 0, -1}, Case{L"e", 0, -1}, Case{L"", 0, -1}}) {
        SCOPED_TRACE(toUtf8(c.drive));
        EXPECT_EQ(devices.classifyDrive(c.drive), c.kind);
        EXPECT_EQ(devices.lunTypeOfDrive(c.drive), c.lunType);
    }
    // The first device's card is enough for this answer, although the device on G has none.
    EXPECT_TRUE(devices.hasExternalDisk());
    EXPECT_EQ(devices.externalDriveOf(L"E"), L"F");
    EXPECT_EQ(devices.externalDriveOf(L"E:"), L""); // one form only
    EXPECT_EQ(devices.internalDriveOf(L"F"), L"E");
    // G is itself an internal letter, not a card, so it has no internal partner.
    EXPECT_EQ(devices.internalDriveOf(L"G"), L"");
    EXPECT_EQ(devices.internalDriveOf(L""), L"");
    EXPECT_EQ(devices.lunTypeOfDrive(L"G"), 0);
}

TEST_F(DetectionTest, NoDeviceAnswersEmptyEverywhere) {
    // A USB storage disk with a mounted volume, differing from a maker's device by its vendor. It
    // must leave no record, and the queries below must give their "not found" answers instead of
    // failing.
    simulate(driveXml('E'),
             {simNode("USB\\X", {simNode("USBSTOR\\DISK&VEN_OTHER\\1&0", {simVolume("V", "E")})})});
    testing::internal::CaptureStdout();
    usbDiskIdentifier devices(std::wstring(), false);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(devices.diskInfos().empty());
    EXPECT_FALSE(devices.hasExternalDisk());
    EXPECT_EQ(devices.classifyDrive(L"E"), 0);
    EXPECT_EQ(devices.lunTypeOfDrive(L"E"), -1);
    EXPECT_EQ(devices.externalDriveOf(L"E"), L"");
}

// The same tree without a hint is the table's "no version description anywhere" case, where E ends
// up as l0 and int stays empty. The hint alone moves E to the internal letter.
TEST_F(DetectionTest, HintMakesADriveInternalWithoutDescription) {
    simulate(driveXml('E') + driveXml('F'), {makerDevice("SN1", "E", "F")});
    testing::internal::CaptureStdout();
    usbDiskIdentifier devices(L"E:\\", false);
    const std::string trace = testing::internal::GetCapturedStdout();
    // Stops the test here if the count is wrong, since the next line indexes the first record.
    ASSERT_EQ(devices.diskInfos().size(), 1u);
    EXPECT_EQ(summary(devices.diskInfos()[0]), "int=E ext=F l0= l1=F has=1 rep=0 lun=0");
    // This trace line belongs to the hint; a drive recognised by its description prints "Found
    // version!" instead, as in WalkPrintsItsTrace.
    EXPECT_NE(trace.find("internal \n"), std::string::npos);
}

TEST_F(DetectionTest, ACardLetterWhoseDriveIsGoneIsReplacedAndFlagged) {
    giveVersionFile('E');
    // F is an empty card slot (its letter stays, its folder cannot be entered); G the card now.
    // The card's disk carries both letters.
    SimNode device = makerDevice("SN1", "E", "F");
    // children[1] is the card's disk, so F and G share one parent and one unit number. G is
    // appended after F and therefore comes as the second letter for the same card.
    device.children[1].children.push_back(simVolume("STORAGE\\VOLUME\\1&G", "G"));
    // Both runs use the same tree, so the only difference between them is whether F has media.
    const std::vector<SimNode> nodes = {device};
    simulate(driveXml('E') + driveXml('F', "media=\"false\"") + driveXml('G'), nodes);
    EXPECT_EQ(detect(false), std::vector<std::string>{"int=E ext=G l0= l1=G has=1 rep=1 lun=0"});

    // Both card drives answer: nothing was replaced.
    simulate(driveXml('E') + driveXml('F') + driveXml('G'), nodes);
    // G still takes over as the card letter, but rep stays 0. The flag depends on the earlier
    // letter's drive being gone, not on the letter having changed.
    EXPECT_EQ(detect(false), std::vector<std::string>{"int=E ext=G l0= l1=G has=1 rep=0 lun=0"});
}

// Outside windows7 mode the last character decides: "SN10" ends in "0" and gives 0, a trailing "&"
// also gives 0, and "2" gives -1. In windows7 mode "&0#" or "&1#" must follow the vendor word, so
// "SN&0" without the closing "#" gives -1. Without a vendor match the unit is -1.
TEST_F(DetectionTest, VendorAndLunTest) {
    struct Case {
        const wchar_t* id;
        bool windows7;
        bool vendor;
        int lun;
    };
    for (const Case& c : {
             Case{L"USBSTOR\\DISK&VEN_ZORIVAN&PROD_NAVI\\SN&0", false, true, 0},
             Case{L"USBSTOR\\DISK&VEN_ZORIVAN&PROD_NAVI\\SN&1", false, true, 1},
             Case{L"USBSTOR\\DISK&VEN_ZORIVAN\\SN10", false, true, 0},
             Case{L"USBSTOR\\DISK&VEN_ZORIVAN\\SN&", false, true, 0},
             Case{L"USBSTOR\\DISK&VEN_ZORIVAN\\SN&2", false, true, -1},
             Case{L"ZORIVAN\\DISK\\SN&0", false, false, -1},
             Case{L"USBSTOR\\DISK&VEN_zorivan\\SN&0", false, false, -1},
             Case{L"X#SN&0#ZORIVAN#&1#", true, true, 1}, // "&0#" before the vendor word does not count
             Case{L"X#ZORIVAN#SN&0#{G}", true, true, 0},
             Case{L"X#ZORIVAN#SN&0", true, true, -1},
         }) {
        SCOPED_TRACE(toUtf8(c.id));
        // Both outputs start with values that no case expects, so a call that leaves one of them
        // unset fails.
        bool vendor = !c.vendor;
        int lun = 7;
        usbDiskIdentifier::vendorAndLun(c.id, c.windows7, vendor, lun);
        EXPECT_EQ(vendor, c.vendor);
        EXPECT_EQ(lun, c.lun);
    }
}

// Two identifiers match when they agree up to the serial and differ in the unit number, as
// SN0001&0 and SN0001&1 do. An identifier does not match itself, and SN0002 is another device. The
// last check shows that serial and unit without the preceding revision text are not enough.
TEST_F(DetectionTest, SameDeviceByRevision) {
    const std::wstring lun0 = L"STORAGE\\VOLUME\\_??_USBSTOR#DISK&VEN_ZORIVAN&REV_1.00#SN0001&0#{G}";
    const std::wstring lun1 = L"STORAGE\\VOLUME\\_??_USBSTOR#DISK&VEN_ZORIVAN&REV_1.00#SN0001&1#{G}";
    const std::wstring other = L"STORAGE\\VOLUME\\_??_USBSTOR#DISK&VEN_ZORIVAN&REV_1.00#SN0002&1#{G}";
    EXPECT_TRUE(usbDiskIdentifier::sameDeviceByRevision(lun0, lun1));
    EXPECT_FALSE(usbDiskIdentifier::sameDeviceByRevision(lun0, lun0));
    EXPECT_FALSE(usbDiskIdentifier::sameDeviceByRevision(lun0, other));
    EXPECT_FALSE(usbDiskIdentifier::sameDeviceByRevision(lun0, L""));
    EXPECT_FALSE(usbDiskIdentifier::sameDeviceByRevision(L"SN0001&0#", L"SN0001&1#"));
}

TEST_F(DetectionTest, WalkPrintsItsTrace) {
    giveVersionFile('E');
    simulate(driveXml('E') + driveXml('F'), {makerDevice("SN1", "E", "F")});
    testing::internal::CaptureStdout();
    usbDiskIdentifier devices(std::wstring(), false);
    const std::string trace = testing::internal::GetCapturedStdout();
    // Text, order and blank lines are all compared exactly. Both volumes have grandparent 2, and
    // the second one is added to the existing record instead of opening a new one. The type
    // printed is the last digit of the parent identifier.
    EXPECT_EQ(trace, "Disk identification start!!!!!!\n"
                     "\n\nProcessing drive: E:\nDevice id: 4\nIndent: 4\nParent id: 3\nGrand parent id: 2\n"
                     "Device id str: STORAGE\\VOLUME\\1&E\n"
                     "Parent id str: USBSTOR\\DISK&VEN_ZORIVAN&PROD_NAVI&REV_1.00\\SN1&0\n"
                     "Found Zorivan! Type 0\nFound version!\nNew disk info added!\n"
                     "\n\nProcessing drive: F:\nDevice id: 6\nIndent: 4\nParent id: 5\nGrand parent id: 2\n"
                     "Device id str: STORAGE\\VOLUME\\1&F\n"
                     "Parent id str: USBSTOR\\DISK&VEN_ZORIVAN&PROD_CARD&REV_1.00\\SN1&1\n"
                     "Found Zorivan! Type 1\nexternal !\nExisting disk info added!\n"
                     "Disk identification ended!!!!!!\n\n\n\n\n\n");
}

// The real machine: a recorded sysfs tree with the device's volumes mounted in the test's folder.
TEST_F(DetectionTest, RealMachineFindsTheDeviceInARecordedSysfsTree) {
    ::unsetenv("LORIX_PLATFORM");
    // overwrite_existing replaces regular files only; a symbolic link that is already there makes
    // the copy fail. The old tree therefore has to go first.
    devicetest::fs::remove_all(dir() + "/sys");
    devicetest::fs::copy(std::string(LORIX_SOURCE_DIR) + "/tests/data/sysfs", dir(),
                         devicetest::fs::copy_options::recursive |
                             devicetest::fs::copy_options::copy_symlinks |
                             devicetest::fs::copy_options::overwrite_existing);
    std::string table = readFile(dir() + "/mountinfo.in");
    // The recorded mount table holds a marker where the test's folder belongs. Each pass replaces
    // the first one left, five characters long, and the loop ends because the folder's path does
    // not contain the marker.
    for (std::size_t at = table.find("@DIR@"); at != std::string::npos; at = table.find("@DIR@"))
        table.replace(at, 5, dir());
    writeFile(dir() + "/mountinfo", table);
    // Only NAVI gets a description, which makes it the internal memory. An empty config element is
    // enough, as detection needs the file and not its contents.
    writeFile(dir() + "/media/NAVI/ZORIVAN/version.xml", "<config/>");
    devicetest::fs::create_directories(dir() + "/media/CARD");
    devicetest::fs::create_directories(dir() + "/media/STICK");
    ::setenv("LORIX_SYSFS_ROOT", (dir() + "/sys").c_str(), 1);
    ::setenv("LORIX_DEVDISK_ROOT", (dir() + "/dev/disk").c_str(), 1);
    ::setenv("LORIX_MOUNTINFO", (dir() + "/mountinfo").c_str(), 1);
    // Has to come after the environment variables are set, so that the reload sees the recorded
    // tree.
    ZorivanLorix::platform::reloadForTests();

    // Letters from D in disk order: the device's memory D, its card E, the stick F.
    EXPECT_EQ(detect(false), std::vector<std::string>{"int=D ext=E l0= l1=E has=1 rep=0 lun=0"});
    // The windows7 flag must not change the result here, and in both modes the stick stays out of
    // the list.
    EXPECT_EQ(detect(true), std::vector<std::string>{"int=D ext=E l0= l1=E has=1 rep=0 lun=0"});
}

} // namespace

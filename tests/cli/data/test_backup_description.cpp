// The description file and the rules every backup reader shares: the stored form, same-device test,
// upgrade of old identity elements, confinement of stored paths and names.

#include "test_backup_support.h"

#include "cli/core/XmlPath.h"
#include "cli/data/BackupDescription.h"
#include "cli/data/BackupJob.h"

namespace ZorivanLorix {
namespace {

using namespace backuptest;

// Calls the description writer and reader, the identity comparison and the name, path and order
// helpers directly, without running a backup. The TEST_F cases work on real files under tree,
// because the functions they call take a file path. The plain TEST cases pass values in memory and
// mostly walk a table, adding the row to the failure message so that a broken rule can be traced
// to its input. Paths and names cross between UTF-8 and wide strings through fromUtf8 and toUtf8.
class BackupDescriptionTest : public BackupTest {};

TEST_F(BackupDescriptionTest, WritesTheStoredFormByteForByte) {
    DeviceSoftwareInfo info;
    info.name = fromUtf8("Ürlaub & Co");
    info.brand = L"Zorivan";
    info.platform = L"NX";
    info.version = L"5.2";
    info.creationdate = L"2012-05-07";
    info.size = 5000000123LL; // beyond 32 bits
    info.personalBackup = L"false";
    info.hardwareID = L"HW-1";
    info.converted = L"false"; // deviceUID stays empty: its element is still written
    // The two sizes add up to info.size: 300000 + 4999700123 = 5000000123. The second one alone
    // exceeds 4294967295, so a 32-bit size would show in the file entry as well as in the total.
    std::vector<BackupFileEntry> files = {{L"storage_for_content\\Music\\song.mp3", 300000},
                                          {L"storage_for_software\\ZORIVAN\\version.xml", 4999700123LL}};
    const fs::path written = tree / "out.xml";
    ASSERT_TRUE(saveBackupDescription(info, files, fromUtf8(written.string())));
    // The fixture pins the exact bytes, so a change of element order, indentation or escaping in
    // the writer fails here even if the XML still means the same.
    EXPECT_EQ(readText(written),
              readText(fs::path(LORIX_SOURCE_DIR) / "tests/cli/data/fixtures/backup_description.xml"));

    // What the readers take back from it.
    StoredDescription description;
    ASSERT_TRUE(readStoredDescriptionFile(fromUtf8(written.string()), description));
    const DeviceSoftwareInfo& stored = description.info;
    EXPECT_EQ(stored.brand, L"Zorivan");
    EXPECT_EQ(stored.hardwareID, L"HW-1");
    EXPECT_EQ(stored.deviceUID, L"");
    EXPECT_EQ(stored.personalBackup, L"false");
}

// A different personalBackup value outweighs equal identifiers. Otherwise one equal, non-empty
// identifier is enough. With U1 against U2 and both hardware ids empty, the two empty ids do not
// count as a match. The platform decides once a side has no identifiers at all; the brand is equal
// in every row.
TEST(BackupSameDevice, FollowsTheIdentifierRules) {
    struct Case {
        const char* what;
        const wchar_t* uidA;
        const wchar_t* hwA;
        const wchar_t* uidB;
        const wchar_t* hwB;
        const wchar_t* platformB;
        const wchar_t* personalB;
        bool same;
    };
    const Case cases[] = {
        {"equal device UID", L"U1", L"H1", L"U1", L"H9", L"NX", L"false", true},
        {"equal hardware id", L"U1", L"H1", L"U9", L"H1", L"NX", L"false", true},
        {"equal UID, other kind", L"U1", L"H1", L"U1", L"H1", L"NX", L"true", false},
        {"both identified, different", L"U1", L"H1", L"U2", L"H2", L"NX", L"false", false},
        {"identifiers differ, brand and platform equal", L"U1", L"", L"U2", L"", L"NX", L"false", false},
        {"stored without identifiers", L"U1", L"H1", L"", L"", L"NX", L"false", true},
        {"stored without identifiers, other platform", L"U1", L"H1", L"", L"", L"MX", L"false", false},
        {"neither identified", L"", L"", L"", L"", L"NX", L"false", true},
        {"neither identified, other kind", L"", L"", L"", L"", L"NX", L"true", false},
    };
    for (const Case& c : cases) {
        DeviceSoftwareInfo a, b;
        a.deviceUID = c.uidA;
        a.hardwareID = c.hwA;
        b.deviceUID = c.uidB;
        b.hardwareID = c.hwB;
        a.brand = b.brand = L"Zorivan";
        a.platform = L"NX";
        b.platform = c.platformB;
        a.personalBackup = L"false";
        b.personalBackup = c.personalB;
        a.version = L"5.2";
        b.version = L"6.0"; // takes no part
        EXPECT_EQ(BackupJob::isSameDevice(a, b), c.same) << c.what;
    }
}

TEST(BackupNames, OnlySinglePathComponentsNameABackup) {
    // Dots matter only when they are the whole name: "a..b" and a leading dot pass, while "." and
    // ".." are refused below.
    for (const wchar_t* good : {L"Mine", L"My backup 2", L"Ürlaub", L".hidden-name", L"a..b"}) {
        EXPECT_TRUE(isSingleName(good)) << toUtf8(good);
    }
    // Both slash forms count as separators whatever the host system, and a colon is refused
    // because "C:x" would read as a drive path.
    for (const wchar_t* bad :
         {L"", L".", L"..", L"../x", L"..\\x", L"/abs", L"a/b", L"a\\b", L"E:", L"C:x", L"a\nb"}) {
        EXPECT_FALSE(isSingleName(bad)) << toUtf8(bad);
    }
}

// An accepted path comes back with forward slashes and without its "." parts, so
// "storage_for_software\.\a" becomes "storage_for_software/a". ".." parts, a leading separator and
// a drive prefix are refused, also for "E:x", which has no separator after the colon.
TEST(BackupStoredPaths, StayInsideTheBackupFolder) {
    struct Case {
        const wchar_t* stored;
        bool accepted;
        const wchar_t* relative;
    };
    const Case cases[] = {
        {L"storage_for_software\\ZORIVAN\\version.xml", true, L"storage_for_software/ZORIVAN/version.xml"},
        {L"storage_for_content/Music/a.mp3", true, L"storage_for_content/Music/a.mp3"},
        {L"Mine.xml", true, L"Mine.xml"},
        {L"storage_for_software\\.\\a", true, L"storage_for_software/a"},
        {L"", false, L""},
        {L"..\\..\\etc\\passwd", false, L""},
        {L"storage_for_software\\..\\..\\x", false, L""},
        {L"\\etc\\passwd", false, L""},
        {L"/etc/passwd", false, L""},
        {L"C:\\Windows\\x", false, L""},
        {L"E:x", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring relative;
        EXPECT_EQ(confineStoredPath(c.stored, relative), c.accepted) << toUtf8(c.stored);
        // Refused rows expect relative to be still empty, so no partly converted path reaches the
        // caller.
        EXPECT_EQ(relative, c.relative) << toUtf8(c.stored);
    }
}

// id becomes hardwareID and productid becomes deviceUID, each keeping its position and its text.
TEST_F(BackupDescriptionTest, UpgradesOldIdentityElementsInPlace) {
    const fs::path file = tree / "old.xml";
    writeText(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupContents><backup><name>Old</name>"
                    "<brand>Zorivan</brand><id>HW-7</id><productid/><personalBackup>false</personalBackup>"
                    "</backup><BackupFiles/></BackupContents>\n");
    EXPECT_EQ(BackupJob::upgradeDescriptionIds(fromUtf8(file.string())), 0);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.LoadFile(file.string().c_str()), tinyxml2::XML_SUCCESS);
    std::vector<std::string> names;
    // Collecting the names in document order catches an upgrade that removes the old elements and
    // appends new ones at the end.
    for (auto* e = document.RootElement()->FirstChildElement("backup")->FirstChildElement(); e;
         e = e->NextSiblingElement()) {
        names.push_back(e->Name());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"name", "brand", "hardwareID", "deviceUID", "personalBackup"}));
    auto* backup = document.RootElement()->FirstChildElement("backup");
    EXPECT_STREQ(backup->FirstChildElement("hardwareID")->GetText(), "HW-7");
    // productid was empty, and tinyxml2 returns null rather than "" for an element without text.
    EXPECT_EQ(backup->FirstChildElement("deviceUID")->GetText(), nullptr);
}

// The upgrade needs both id and productid; with id alone the file must keep its exact bytes.
TEST_F(BackupDescriptionTest, LeavesADescriptionWithOnlyOneOldElementAlone) {
    const fs::path file = tree / "half.xml";
    const std::string text = "<BackupContents><backup><id>HW-7</id></backup><BackupFiles/></BackupContents>";
    writeText(file, text);
    EXPECT_EQ(BackupJob::upgradeDescriptionIds(fromUtf8(file.string())), 0);
    EXPECT_EQ(readText(file), text);
    // A missing file gives 0 too, so 0 does not tell the caller that something was upgraded.
    EXPECT_EQ(BackupJob::upgradeDescriptionIds(fromUtf8((tree / "missing.xml").string())), 0);
}

TEST(BackupFileOrder, ComparesUtf16CodeUnits) {
    Utf16Less less;
    // U+1F600 is a surrogate pair in UTF-16 and sorts before U+E000, unlike by code point.
    EXPECT_TRUE(less(L"a\U0001F600", L"a\uE000"));
    EXPECT_FALSE(less(L"a\uE000", L"a\U0001F600"));
    // U+1F600 starts with the unit D83D, which lies between D7FF and E000.
    EXPECT_TRUE(less(L"a\uD7FF", L"a\U0001F600"));
    // Letter case counts: "A" (0x41) sorts before "a" (0x61).
    EXPECT_TRUE(less(L"E:\\A", L"E:\\a"));
    EXPECT_TRUE(less(L"ab", L"abc"));
}

TEST(BackupHiddenFiles, AreJudgedBelowTheSourceFolderOnly) {
    // The backup root itself may lie below a dot-folder (~/.local/share): that must not hide anything.
    const std::wstring base = L"/home/u/.local/share/Backup/Mine";
    std::vector<std::wstring> in = {
        base + L"\\storage_for_software\\a.txt", base + L"\\storage_for_software\\.Trashes\\x",
        base + L"\\storage_for_software\\.DeviceConfigurationBackupFile\\version_bkp", base + L"\\.hidden"};
    std::vector<std::wstring> out;
    BackupJob::dropHiddenPaths(base, in, out);
    // in[1] goes because of its .Trashes folder, though the file's own name has no dot. in[2]
    // stays: .DeviceConfigurationBackupFile is the exception to the dot rule.
    EXPECT_EQ(out, (std::vector<std::wstring>{in[0], in[2]}));

    std::vector<std::wstring> drive;
    // With a bare drive as base, the rest is judged whether or not a separator follows the colon,
    // so "E:ZORIVAN\.x" is dropped as well.
    BackupJob::dropHiddenPaths(L"E:", {L"E:\\.Spotlight\\x", L"E:\\ZORIVAN\\version.xml", L"E:ZORIVAN\\.x"},
                               drive);
    EXPECT_EQ(drive, (std::vector<std::wstring>{L"E:\\ZORIVAN\\version.xml"}));
}

} // namespace
} // namespace ZorivanLorix

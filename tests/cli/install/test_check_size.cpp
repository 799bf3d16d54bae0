// CHECK_SIZE: verdicts and the six space figures with free space from the simulation file, the map-move
// decision, the one-storage placement and the errors. Each expected figure is written as the arithmetic
// that gives it (M the 10 MB margin; a 1000-byte file brings 32768 - 1000 bytes of rounding allowance).

#include <functional>

#include "cli/core/WorkFolders.h"
#include "cli/install/SpaceCheck.h"
#include "cli/install/UpdateDistributor.h"
#include "tests/cli/install/test_distribution_support.h"

namespace installtest {
namespace {

using ZorivanLorix::clusterSlackOf;
using ZorivanLorix::CommandRecord;

// One package with a single file. updateSize and fileSize go into the install XML, while
// uncompressed goes into the record's content entry and never appears in the XML.
struct PackageSpec {
    std::string location; // "" for none
    std::int64_t updateSize;
    std::string client;
    std::int64_t fileSize;
    std::int64_t uncompressed;
};

// Builds the smallest install XML for a spec. An empty location leaves the install_location
// attribute out altogether rather than writing it empty. The texts are inserted without escaping,
// so a spec must not hold quotes, ampersands or angle brackets.
std::string description(const PackageSpec& p) {
    const std::string location = p.location.empty() ? "" : " install_location=\"" + p.location + "\"";
    return "<install version=\"1\"><update" + location + " update_size=\"" + std::to_string(p.updateSize) +
           "\"><company>Z</company><name>N</name><version>1</version><file file_size=\"" +
           std::to_string(p.fileSize) + "\"><local>x</local><client updateflag=\"0\">" + p.client +
           "</client></file></update></install>";
}

// The rows of Verdicts fill this by position, so a field added or moved here shifts the figures of
// each row. The last six are the expected space figures, in the order available and needed for
// software, available and needed for content, then what is left on each.
struct CheckCase {
    const char* name;
    std::int64_t freePrimary;
    std::int64_t freeCard; // < 0: no card
    std::vector<PackageSpec> packages;
    bool notRunMoveMap;
    std::size_t mapOnPrimary; // 0: none
    int stat;
    std::string exitCode;
    std::int64_t availableSoftware, neededSoftware, availableContent, neededContent, postSoftware,
        postContent;
};

class CheckSizeTest : public DeviceTest {
protected:
    // Builds a command for primary drive E: and, when asked, card F:; an empty second drive stands
    // for no card. Each package downloads 1000 bytes whatever its spec says, and the temp folder
    // case in Errors counts on that. The XML load uses EXPECT because ASSERT can't be used in a
    // function that returns a value.
    CommandRecord record(const std::vector<PackageSpec>& packages, bool withCard) {
        CommandRecord r;
        r.commandName = L"CHECK_SIZE";
        r.storageCardDrive = L"E:";
        r.secondDrive = withCard ? L"F:" : L"";
        for (const PackageSpec& p : packages) {
            ZorivanLorix::InstallPackageEntry entry;
            entry.content.fileSize = 1000;
            entry.content.fileSizeUncompressed = p.uncompressed;
            entry.installXml = std::make_shared<ZorivanLorix::InstallXml>();
            EXPECT_EQ(entry.installXml->load(wide(description(p))), 0);
            r.packages.push_back(entry);
        }
        return r;
    }
    std::string value(const ReportedStatus& s, const std::string& key) const {
        auto it = s.values.find(key);
        return it == s.values.end() ? "<none>" : it->second;
    }
};

const PackageSpec kSoftware{"storage_for_software", 1000, "ZORIVAN/a.bin", 1000, 0};
const PackageSpec kContent{"storage_for_content", 3000, "ZORIVAN/c.bin", 3000, 0};
// Same sizes as kSoftware; only the client path differs, so a different verdict in the same space
// comes from the map it brings.
const PackageSpec kBringsMap{"storage_for_software", 1000, "ZORIVAN/map/new.map", 1000, 0};
// Without a location the uncompressed size counts: with M + 1000000 bytes free it just fits and
// leaves exactly M. Its 10-byte file size and zero update size add nothing to the expected
// figures.
const PackageSpec kAnywhere{"", 0, "ZORIVAN/x.bin", 10, 1000000};

// The rows sit close to the limits. With M + need - 5000 bytes free the primary storage lacks
// 5000: a 6000-byte map there turns the verdict into success, but one of exactly 5000 does not.
// Once a storage is short, the other's needed figure is reported too and may be negative, as M -
// 60000000 for a card with nothing to take.
TEST_F(CheckSizeTest, Verdicts) {
    // The 3000-byte content package comes to the same total, 3000 + (32768 - 3000) = 32768, which
    // is why the rows for a short card subtract need there as well.
    const std::int64_t need = 1000 + (32768 - 1000); // one 1000-byte update: 32768
    const std::vector<CheckCase> cases = {
        {"fits on both storages",
         50000000,
         60000000,
         {kSoftware, kContent},
         false,
         0,
         11,
         "1159",
         50000000,
         0,
         60000000,
         0,
         50000000 - need,
         60000000 - (3000 + (32768 - 3000))},
        {"a map on the primary storage can make room",
         M + need - 5000,
         60000000,
         {kSoftware},
         false,
         6000,
         11,
         "1159",
         M + need - 5000,
         5000,
         60000000,
         M - 60000000,
         M + need - 5000 - need,
         60000000},
        {"no map move when the command forbids it",
         M + need - 5000,
         60000000,
         {kSoftware},
         true,
         6000,
         10,
         "1042",
         M + need - 5000,
         5000,
         60000000,
         M - 60000000,
         M + need - 5000 - need,
         60000000},
        {"no map move when the packages bring a map",
         M + need - 5000,
         60000000,
         {kBringsMap},
         false,
         6000,
         10,
         "1042",
         M + need - 5000,
         5000,
         60000000,
         M - 60000000,
         M + need - 5000 - need,
         60000000},
        {"no map move when no map is large enough",
         M + need - 5000,
         60000000,
         {kSoftware},
         false,
         5000,
         10,
         "1042",
         M + need - 5000,
         5000,
         60000000,
         M - 60000000,
         M + need - 5000 - need,
         60000000},
        {"both storages short",
         M + need - 5000,
         M + need - 7,
         {kSoftware, kContent},
         true,
         0,
         10,
         "1271",
         M + need - 5000,
         5000,
         M + need - 7,
         7,
         M + need - 5000 - need,
         M + need - 7 - need},
        {"only the card short",
         50000000,
         M + need - 7,
         {kSoftware, kContent},
         false,
         0,
         10,
         "1270",
         50000000,
         M + need - 50000000,
         M + need - 7,
         7,
         50000000 - need,
         M + need - 7 - need},
        {"without a card the content figures are 0",
         50000000,
         -1,
         {kSoftware},
         false,
         0,
         11,
         "1159",
         50000000,
         0,
         0,
         0,
         50000000 - need,
         0},
        {"anywhere: on the primary storage",
         M + 1000000,
         M,
         {kAnywhere},
         false,
         0,
         11,
         "1160",
         M + 1000000,
         0,
         M,
         0,
         M + 1000000 - 1000000,
         M},
        {"anywhere: on the card",
         M,
         M + 1000000,
         {kAnywhere},
         false,
         0,
         11,
         "1160",
         M,
         0,
         M + 1000000,
         0,
         M,
         M + 1000000 - 1000000},
        {"anywhere: neither",
         M + 10,
         M + 20,
         {kAnywhere},
         false,
         0,
         10,
         "1281",
         M + 10,
         M + 1000000 - (M + 10),
         M + 20,
         M + 1000000 - (M + 20),
         M + 10,
         M + 20},
        {"anywhere without a card", M, -1, {kAnywhere}, false, 0, 10, "1044", M, M + 1000000 - M, 0, 0, M, 0},
        {"a package without location stops the walk",
         M + 1000000,
         M,
         {kAnywhere, kSoftware},
         false,
         0,
         11,
         "1160",
         M + 1000000,
         0,
         M,
         0,
         M + 1000000 - 1000000,
         M},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The cases share one device folder, so a map planted for an earlier row would otherwise
        // still be there to be moved in a later one.
        fs::remove_all(device / "ZORIVAN", ignored);
        if (c.mapOnPrimary)
            put('E', "ZORIVAN/map/old.map", c.mapOnPrimary);
        // A negative card figure goes to the simulation as it is, and the next line derives the
        // missing second drive from the same value, so the two can't disagree.
        simulate(c.freePrimary, c.freeCard);
        CommandRecord r = record(c.packages, c.freeCard >= 0);
        r.notRunMoveMap = c.notRunMoveMap;
        // Drops the previous row's report, so the figures compared below can't be left over from
        // it.
        clearStatus();
        // Too little room is still a completed check: it returns true and tells the outcome
        // through stat 10. False is for the cases in Errors.
        EXPECT_TRUE(ZorivanLorix::runSpaceCheck(r));
        ReportedStatus s = lastStatus();
        EXPECT_EQ(s.stat, c.stat);
        EXPECT_EQ(s.exitCode(), c.exitCode);
        EXPECT_EQ(value(s, "availableSpaceSoftwareStorage"), std::to_string(c.availableSoftware));
        EXPECT_EQ(value(s, "neededSpaceSoftwareStorage"), std::to_string(c.neededSoftware));
        EXPECT_EQ(value(s, "availableSpaceContentStorage"), std::to_string(c.availableContent));
        EXPECT_EQ(value(s, "neededSpaceContentStorage"), std::to_string(c.neededContent));
        EXPECT_EQ(value(s, "availableSpacePostInstSoftwareStorage"), std::to_string(c.postSoftware));
        EXPECT_EQ(value(s, "availableSpacePostInstContentStorage"), std::to_string(c.postContent));
        // The drive names and description 110 go only with a shortage; a success carries neither.
        if (c.stat == 10) {
            EXPECT_EQ(s.descriptions, std::vector<std::string>{"110"});
            EXPECT_EQ(value(s, "DriveName"), "E:");
            EXPECT_EQ(value(s, "DriveNameExternal"), c.freeCard >= 0 ? "F:" : "");
        } else {
            EXPECT_TRUE(s.descriptions.empty());
            EXPECT_EQ(value(s, "DriveName"), "<none>");
        }
        EXPECT_TRUE(fs::exists(device / "ZORIVAN/map/old.map") == (c.mapOnPrimary != 0)); // nothing moved
    }
    // Looked up once after the loop, so these lines show that some row logged each message, not
    // which one.
    EXPECT_TRUE(logged("START CHECKING IF MOVE MAP CAN BE APPLY"));
    EXPECT_TRUE(logged("MOVE MAP CAN BE PERFORM. MAP: E:\\ZORIVAN\\map\\old.map"));
    EXPECT_TRUE(logged("MOVE MAP DOES NOT APPLY"));
}

// What a removal or a replacement is credited with, as the figures the GUI is shown tell it: what taking
// the name away really frees. A link frees its own blocks, never what it leads to; a file frees its room
// once, however many of its names go, and nothing while a name it has elsewhere stays; an ordinary file
// frees its size (not the rest of its last block); what stands at the beside name of a file the package
// writes is the program's own and goes, counted the same way.
TEST_F(CheckSizeTest, ARemovalOrReplacementIsCreditedWithWhatItFrees) {
    // The flag becomes the file's updateflag: the rows use 0 for a file the package writes and 4
    // for one it removes. Removals are listed with size 0, so their credit can't come from the XML
    // and has to be found on the device.
    struct Listed {
        int flag;
        std::int64_t size;
        std::string client;
    };
    const fs::path big = device / "ZORIVAN/big.bin";
    // The beside name is the written file's name plus .lorix-new. Each row writes ZORIVAN/new.bin,
    // so whatever is planted here is in that file's way.
    const fs::path beside = device / "ZORIVAN/new.bin.lorix-new";
    const auto bigFile = [&](std::size_t size) { put('E', "ZORIVAN/big.bin", size, 'b'); };
    // Makes a hard link, so the big file must exist before this is called. The parent folders are
    // created first because KEEP and Backup aren't there yet.
    const auto secondName = [&](const fs::path& name) {
        fs::create_directories(name.parent_path());
        fs::create_hard_link(big, name);
    };
    // The first entry is the big file itself and the other 39 are its hard links. Crediting each
    // name would give 80,000,000 bytes instead of 2,000,000.
    std::vector<Listed> fortyNames;
    for (int i = 0; i < 40; ++i)
        fortyNames.push_back(
            {4, 0, i == 0 ? "ZORIVAN/big.bin" : "ZORIVAN/big-" + std::to_string(i) + ".bin"});
    // The credit is a function because some rows ask the planted link or folder for its blocks,
    // which exist only after plant has run.
    const struct Row {
        const char* what;
        std::function<void()> plant;
        std::vector<Listed> listed; // besides ZORIVAN/new.bin, written
        std::function<std::int64_t()> credited;
    } rows[] = {
        {"a second name of a big file removed",
         [&] {
             bigFile(2000000);
             secondName(device / "ZORIVAN/link.bin");
         },
         {{4, 0, "ZORIVAN/link.bin"}},
         [] { return 0; }},
        {"a link to a big file removed",
         [&] {
             // Unlike the hard link of the row before, a symbolic link has blocks of its own, so
             // removing it frees a little rather than nothing.
             bigFile(2000000);
             fs::create_symlink("big.bin", device / "ZORIVAN/link.bin");
         },
         {{4, 0, "ZORIVAN/link.bin"}},
         [&] { return blocksOf(device / "ZORIVAN/link.bin"); }},
        {"a file of 40 names, each removed once",
         [&] {
             bigFile(2000000);
             for (int i = 1; i < 40; ++i)
                 secondName(device / ("ZORIVAN/big-" + std::to_string(i) + ".bin"));
         },
         fortyNames, [] { return 2000000; }},
        {"a file removed by its name and through a link to its folder",
         [&] {
             // LNK leads back to ZORIVAN itself, so both listed paths lead to one directory entry.
             // Its 2,000,000 bytes may be credited only once.
             bigFile(2000000);
             fs::create_directory_symlink(".", device / "ZORIVAN/LNK");
         },
         {{4, 0, "ZORIVAN/big.bin"}, {4, 0, "ZORIVAN/LNK/big.bin"}},
         [] { return 2000000; }},
        {"a file with a second name kept, removed by two spellings of one name",
         [&] {
             // The file has two names, and the two listed paths are spellings of just one of them.
             // Counting the spellings as two removed names would match the link count and wrongly
             // credit 2,000,000 bytes, although the name in KEEP still holds the data.
             bigFile(2000000);
             secondName(device / "ZORIVAN/KEEP/big.bin");
             fs::create_directory_symlink(".", device / "ZORIVAN/LNK");
         },
         {{4, 0, "ZORIVAN/big.bin"}, {4, 0, "ZORIVAN/LNK/big.bin"}},
         [] { return 0; }},
        {"a replaced file with a second name elsewhere",
         [&] {
             // The other name lies outside ZORIVAN and isn't listed by the package, so replacing
             // big.bin leaves the old data in place.
             bigFile(2000000);
             secondName(device / "Backup/big.bin");
         },
         {{0, 2000000, "ZORIVAN/big.bin"}},
         [] { return 0; }},
        {"a replaced file of 1,000,000 bytes",
         [&] { bigFile(1000000); },
         {{0, 1000000, "ZORIVAN/big.bin"}},
         [] { return 1000000; }},
        {"a copy of 2.6 MB left at the beside name",
         [&] { writeFile(beside, std::string(2600000, 'p')); },
         {},
         [] { return 2600000; }},
        {"a second name of a big file at the beside name",
         [&] {
             // Clearing the beside name only drops a link; big.bin keeps the data, so nothing is
             // credited.
             bigFile(2000000);
             secondName(beside);
         },
         {},
         [] { return 0; }},
        {"a folder at the beside name",
         [&] { writeFile(beside / "inside.bin", std::string(1000000, 'i')); },
         {},
         [&] { return blocksOf(beside) + 1000000; }},
    };
    const std::int64_t written = 5000000;
    // Ample for each row, so the exit code stays 1159 throughout and a wrong credit shows only in
    // the space left afterwards.
    const std::int64_t free = 50000000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::error_code ignored;
        fs::remove_all(device / "ZORIVAN", ignored);
        // Backup isn't under ZORIVAN and needs its own removal.
        fs::remove_all(device / "Backup", ignored);
        row.plant();
        std::vector<Listed> files = {{0, written, "ZORIVAN/new.bin"}};
        files.insert(files.end(), row.listed.begin(), row.listed.end());
        std::string text = "<install version=\"1\"><update install_location=\"storage_for_software\"";
        std::int64_t updateSize = 0, slack = 0;
        std::string listing;
        for (const Listed& file : files) {
            listing += "<file file_size=\"" + std::to_string(file.size) +
                       "\"><local>x</local><client updateflag=\"" + std::to_string(file.flag) + "\">" +
                       file.client + "</client></file>";
            // Only written files count towards the update size and the rounding allowance.
            if (file.flag == 0) {
                updateSize += file.size;
                slack += clusterSlackOf(file.size);
            }
        }
        // Put together after the loop, because the update_size attribute stands before the files
        // but is their sum.
        text += " update_size=\"" + std::to_string(updateSize) +
                "\"><company>Z</company><name>N</name><version>1</version>" + listing + "</update></install>";
        // Starts with no packages and adds one by hand, since a PackageSpec can describe only a
        // single file.
        CommandRecord r = record({}, false);
        r.packages.emplace_back();
        r.packages.back().content.fileSize = 1000;
        r.packages.back().installXml = std::make_shared<ZorivanLorix::InstallXml>();
        ASSERT_EQ(r.packages.back().installXml->load(wide(text)), 0);
        simulate(free, -1);
        clearStatus();
        ASSERT_TRUE(ZorivanLorix::runSpaceCheck(r));
        const ReportedStatus status = lastStatus();
        EXPECT_EQ(status.exitCode(), "1159");
        // The credit is taken off what the package needs. Removing the 40-name file, for instance,
        // leaves 50,000,000 - (5,000,000 + slack - 2,000,000), that is 47,000,000 - slack.
        EXPECT_EQ(value(status, "availableSpacePostInstSoftwareStorage"),
                  std::to_string(free - (updateSize + slack - row.credited())));
    }
}

// Positive amounts are missing bytes; zero or less means no shortage. The code depends on which
// side is positive, and on the flag: false gives the column for separate storages, true the one
// for a package that may go on either. With one side zero and the other negative, or both
// negative, the code is empty. Two zeros are special: they count as a primary shortage, and the
// reported amount becomes M, whereas in the other rows the primary amount comes back unchanged.
TEST(CheckSizeExitCode, FromTheMissingAmounts) {
    struct Row {
        std::int64_t primary, card;
        const wchar_t* both;
        const wchar_t* one;
        std::int64_t reportedPrimary;
    };
    const Row rows[] = {
        {0, 0, L"1042", L"1044", M},  {5, 5, L"1271", L"1281", 5}, {5, 0, L"1042", L"1044", 5},
        {5, -3, L"1042", L"1044", 5}, {0, 5, L"1270", L"1280", 0}, {-2, 5, L"1270", L"1280", -2},
        {-2, 0, L"", L"", -2},        {0, -1, L"", L"", 0},        {-1, -1, L"", L"", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.primary) + "/" + std::to_string(row.card));
        std::int64_t reported = 0;
        EXPECT_EQ(ZorivanLorix::notEnoughSpaceExitCode(row.primary, row.card, false, reported), row.both);
        EXPECT_EQ(reported, row.reportedPrimary);
        EXPECT_EQ(ZorivanLorix::notEnoughSpaceExitCode(row.primary, row.card, true, reported), row.one);
    }
}

// One record is reused, and each step spoils one thing. These failures return false, unlike the
// shortages in Verdicts.
TEST_F(CheckSizeTest, Errors) {
    ZorivanLorix::setUserTempRoot(wide((root / "usertemp").string()));
    CommandRecord r = record({kSoftware}, true);

    // The card drive F: is still valid here, so the error comes from the primary drive alone.
    r.storageCardDrive = L"G:";
    EXPECT_FALSE(ZorivanLorix::runSpaceCheck(r));
    ReportedStatus s = lastStatus();
    EXPECT_EQ(s.stat, 7);
    EXPECT_EQ(s.descriptions, std::vector<std::string>{"100"});
    EXPECT_EQ(s.exitCode(), "1066");

    // The primary drive is put right again so that the check gets as far as the second one.
    r.storageCardDrive = L"E:";
    r.secondDrive = L"H:";
    EXPECT_FALSE(ZorivanLorix::runSpaceCheck(r));
    s = lastStatus();
    EXPECT_EQ(s.descriptions, (std::vector<std::string>{"100", "Storage card drive does not exists!"}));
    EXPECT_EQ(s.exitCode(), "1156");
    EXPECT_EQ(value(s, "PATH"), "H:");
    EXPECT_EQ(value(s, "DRIVE"), "H:");

    // One byte of download too many for the temp folder, whatever room the device has.
    r.secondDrive = L"F:";
    // The third figure is the free space for the temp folder: 999 bytes against the 1000 that
    // record gives the package to download.
    simulate(8000000000LL, 4000000000LL, 1000 - 1);
    EXPECT_FALSE(ZorivanLorix::runSpaceCheck(r));
    s = lastStatus();
    EXPECT_EQ(s.descriptions.at(1),
              "The selected components would not fit to your temporary folder. Please "
              "delete files that are no longer needed or select less components and then "
              "try again.");
    EXPECT_EQ(s.exitCode(), "1016");
    EXPECT_EQ(value(s, "PATH"), (root / "usertemp").string());
    // Here the drive is a path starting with a slash, not a letter such as the H: reported above.
    EXPECT_EQ(value(s, "DRIVE").front(), '/');
}

} // namespace
} // namespace installtest

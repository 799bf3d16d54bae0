// The distributor: where each update goes and the space figures, with free space from the simulation
// file. Every expected figure is written as the arithmetic that gives it (M is the 10 MB margin; a file
// of s bytes brings 32768 - s % 32768 bytes of rounding allowance; a file on the device of s bytes gives
// back the smaller of its size and what its blocks take, givenBack(s)).

#include <algorithm>
#include <set>

#include "cli/core/WorkFolders.h"
#include "cli/install/UpdateDistributor.h"
#include "tests/cli/install/test_distribution_support.h"

namespace installtest {
namespace {

using ZorivanLorix::clusterSlackOf;
using ZorivanLorix::InstallFile;
using ZorivanLorix::InstallUpdate;
using ZorivanLorix::UpdateDistributor;

// A file laid down before the distributor runs, so that it finds a copy to replace, keep or
// remove. put takes 'E' for the primary storage and sends any other letter to the card.
struct Present {
    char storage;
    std::string client;
    std::size_t size;
};

// One row of FiguresAndPlacements. The inputs are the free bytes, the two primary adjustments, the
// files already present and the updates; the rest is what distribute must answer. The missing
// figures are shortages against the room, while the net figures are what the updates take on each
// storage, without margin, extra space or temporary size.
struct DistributionCase {
    const char* name;
    bool card;
    std::int64_t freePrimary;
    // Read only when card is true; the rows without a card hold -1 here.
    std::int64_t freeCard;
    // Room to be kept free on the primary storage besides the margin. It raises what must be free
    // but does not show in netPrimary.
    std::int64_t extraPrimary;
    // Taken off the safety margin, which stops at 0. With 4000000 the margin falls from 10485760
    // to 6485760; with 20000000 it is 0, not negative.
    std::int64_t temporaryPrimary;
    std::vector<Present> present;
    std::vector<UpdateSpec> updates;
    bool fits;
    std::int64_t missingPrimary; // kUntouched where the result fits
    std::int64_t missingCard;
    std::int64_t netPrimary;
    std::int64_t netCard;
    std::string placements; // per update: P primary storage, C card
};

// Owns the updates that the distributor changes through pointers: it sets their storage flags and
// edits their file lists. The tests therefore read the results from this vector after the call.
class DistributionTest : public DeviceTest {
protected:
    std::vector<InstallUpdate> updates;
    // Builds the list anew on each call because the addresses are those of the vector's elements.
    // A list taken before updates is refilled or reassigned would dangle, so call this only once
    // the vector is complete.
    std::vector<InstallUpdate*> pointers() {
        std::vector<InstallUpdate*> result;
        for (InstallUpdate& update : updates)
            result.push_back(&update);
        return result;
    }
};

// An exact multiple of the unit brings a whole further unit and not 0, so the allowance runs from
// 1 to 32768. The last size is beyond 32 bits: 5000000000 % 32768 is 29184, which leaves 3584.
TEST(ClusterSlack, AllocationUnitEdges) {
    EXPECT_EQ(clusterSlackOf(32768), 32768);
    EXPECT_EQ(clusterSlackOf(32767), 1);
    EXPECT_EQ(clusterSlackOf(32769), 32767);
    EXPECT_EQ(clusterSlackOf(0), 32768);
    EXPECT_EQ(clusterSlackOf(5000000000LL), 32768 - 5000000000LL % 32768);
}

// Runs distribute on one set of updates per row and compares the verdict, both shortages, both net
// figures and the placements. Most free figures sit exactly on a limit or one byte off it, so a
// changed comparison or a forgotten term turns a row over.
TEST_F(DistributionTest, FiguresAndPlacements) {
    // In the first row the need is 100000 + 32768 + 32767 + 32768 = 198303 and the room is the
    // same, which fits; one byte less gives a shortage of 1. An update for any location is
    // stricter: its need of 32768 stays on the primary storage with a room of 32769 but goes to
    // the card with 32768. For code 1 the size taken off is the listed one, 4000, and not the 5000
    // bytes on the device.
    const std::vector<DistributionCase> cases = {
        {"slack of 32768, 32769 and empty files; need equal to room fits",
         false,
         M + 100000 + 32768 + 32767 + 32768,
         -1,
         0,
         0,
         {},
         {{"software", 100000, {{0, 32768, "a"}, {2, 32769, "b"}, {0, 0, "c"}}}},
         true,
         kUntouched,
         kUntouched,
         100000 + 32768 + 32767 + 32768,
         0,
         "P"},
        {"one byte less than the need",
         false,
         M + 100000 + 32768 + 32767 + 32768 - 1,
         -1,
         0,
         0,
         {},
         {{"software", 100000, {{0, 32768, "a"}, {2, 32769, "b"}, {0, 0, "c"}}}},
         false,
         1,
         0,
         100000 + 32768 + 32767 + 32768,
         0,
         "P"},
        {"without a card a content update goes to the primary storage",
         false,
         M,
         -1,
         0,
         0,
         {},
         {{"content", 5000, {{0, 5000, "m"}}}},
         false,
         5000 + (32768 - 5000),
         0,
         5000 + (32768 - 5000),
         0,
         "P"},
        {"any location: strictly below the primary room goes there",
         true,
         M + 1000 + (32768 - 1000) + 1,
         50000000,
         0,
         0,
         {},
         {{"any", 1000, {{0, 1000, "x"}}}},
         true,
         kUntouched,
         kUntouched,
         1000 + (32768 - 1000),
         0,
         "P"},
        {"any location: a need equal to the room sends it to the card",
         true,
         M + 1000 + (32768 - 1000),
         50000000,
         0,
         0,
         {},
         {{"any", 1000, {{0, 1000, "x"}}}},
         true,
         kUntouched,
         kUntouched,
         0,
         1000 + (32768 - 1000),
         "C"},
        {"a storage that receives nothing never fails",
         true,
         0,
         M + 1000 + (32768 - 1000),
         0,
         0,
         {},
         {{"content", 1000, {{0, 1000, "x"}}}},
         true,
         kUntouched,
         kUntouched,
         0,
         1000 + (32768 - 1000),
         "C"},
        {"both storages short: both missing amounts",
         true,
         M + 100,
         M + 200,
         0,
         0,
         {},
         {{"software", 1000, {{0, 1000, "x"}}}, {"content", 3000, {{0, 3000, "y"}}}},
         false,
         M + 32768 - (M + 100),
         M + 32768 - (M + 200),
         32768,
         32768,
         "PC"},
        {"a temporary size above the margin lowers it to 0, never below",
         false,
         32768,
         -1,
         0,
         20000000,
         {},
         {{"software", 1000, {{0, 1000, "x"}}}},
         true,
         kUntouched,
         kUntouched,
         32768,
         0,
         "P"},
        {"extra space adds, a smaller temporary size subtracts itself",
         false,
         M + 500000 - 4000000 + 32768 - 1,
         -1,
         500000,
         4000000,
         {},
         {{"software", 1000, {{0, 1000, "x"}}}},
         false,
         1,
         0,
         32768,
         0,
         "P"},
        {"code 1: an existing file lowers the need by its size, a missing one adds slack",
         false,
         M + (10000 - 4000) + (32768 - 3000),
         -1,
         0,
         0,
         {{'E', "ZORIVAN/keep.bin", 5000}},
         {{"software", 10000, {{1, 4000, "ZORIVAN/keep.bin"}, {1, 3000, "ZORIVAN/new.bin"}}}},
         true,
         kUntouched,
         kUntouched,
         (10000 - 4000) + (32768 - 3000),
         0,
         "P"},
        {"code 3 without a card: the existing file's blocks come back, a missing one lowers the need",
         false,
         M + (8000 - 2000) + (32768 - 8000) - givenBack(5000),
         -1,
         0,
         0,
         {{'E', "ZORIVAN/r.bin", 5000}},
         {{"software", 8000, {{3, 8000, "ZORIVAN/r.bin"}, {3, 2000, "ZORIVAN/absent.bin"}}}},
         true,
         kUntouched,
         kUntouched,
         (8000 - 2000) + (32768 - 8000) - givenBack(5000),
         0,
         "P"},
        {"code 3 with a card: the primary need drops by the existing file's blocks",
         true,
         M + (8000 - givenBack(5000)) + (32768 - 8000),
         50000000,
         0,
         0,
         {{'E', "ZORIVAN/r.bin", 5000}},
         {{"software", 8000, {{3, 8000, "ZORIVAN/r.bin"}}}},
         true,
         kUntouched,
         kUntouched,
         (8000 - givenBack(5000)) + (32768 - 8000),
         0,
         "P"},
        {"code 4 gives room back; one that another update writes (other case and slash) is dropped",
         false,
         M + 3000 + (32768 - 3000) - givenBack(7000) - 1,
         -1,
         0,
         0,
         {{'E', "ZORIVAN/old.bin", 7000}, {'E', "ZORIVAN/Data/x.bin", 3000}},
         {{"software", 0, {{4, 0, "ZORIVAN/old.bin"}, {4, 0, "ZORIVAN/Data/x.bin"}}},
          {"software", 3000, {{0, 3000, "zorivan\\data\\X.BIN"}}}},
         false,
         1,
         0,
         3000 + (32768 - 3000) - givenBack(7000),
         0,
         "PP"},
    };
    // The rows share one device folder and one updates vector, so each pass rebuilds both before
    // it runs the distributor.
    for (const DistributionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // A file left by the previous row would be taken for an existing copy and change the need.
        // The error code overload keeps a failed removal from throwing.
        fs::remove_all(device / "ZORIVAN", ignored);
        // A negative card figure leaves drive F out of the simulation file. The files put
        // afterwards do not alter the free figures, because these are fixed numbers in that file.
        simulate(c.freePrimary, c.card ? c.freeCard : -1);
        for (const Present& p : c.present)
            put(p.storage, p.client, p.size);
        // The vector is refilled completely before pointers() is called, since push_back may move
        // the elements.
        updates.clear();
        for (const UpdateSpec& wanted : c.updates)
            updates.push_back(makeUpdate(wanted));

        // A new distributor per row keeps the rooms, credited copies and adjustments of one row
        // out of the next.
        UpdateDistributor distributor;
        // An empty second path stands for a device without a card.
        ASSERT_EQ(distributor.setPaths(L"E:", c.card ? L"F:" : L""), 0);
        distributor.extraSpacePrimary = c.extraPrimary;
        distributor.temporaryPrimary = c.temporaryPrimary;
        // Starts as the opposite of the expected answer, so a call that never sets it fails the
        // check.
        bool fits = !c.fits;
        // The marker shows which figures distribute writes. When the updates fit, both missing
        // figures must still hold -777; when they do not, both are written, with 0 for a storage
        // that is not short.
        std::int64_t missingPrimary = kUntouched, missingCard = kUntouched, netPrimary = kUntouched,
                     netCard = kUntouched;
        ASSERT_EQ(distributor.distribute(pointers(), fits, missingPrimary, missingCard, netPrimary, netCard),
                  0);
        EXPECT_EQ(fits, c.fits);
        EXPECT_EQ(missingPrimary, c.missingPrimary);
        EXPECT_EQ(missingCard, c.missingCard);
        EXPECT_EQ(netPrimary, c.netPrimary);
        EXPECT_EQ(netCard, c.netCard);
        std::string placements;
        for (const InstallUpdate& update : updates) {
            // Exactly one flag may be set afterwards. For an update that allowed any location this
            // means that flag was cleared when a storage was chosen; if it were still set, the
            // placement would read '?' and the row would fail.
            const int flags = update.toSoftwareStorage() + update.toContentStorage() + update.toAnyStorage();
            EXPECT_EQ(flags, 1);
            placements += update.toSoftwareStorage() ? 'P' : update.toContentStorage() ? 'C' : '?';
        }
        EXPECT_EQ(placements, c.placements);
    }
}

// What the installation may write on each storage is the room the check compared the need with, so that
// whatever the check lets through the installation can write: the margin as lowered for a temporary
// update, the extra room kept, what removals and replacements give back (a replacement with a card
// named lowers the need instead, and its copy's size comes back to the files here), never below 0.
TEST_F(DistributionTest, TheRoomForFilesIsTheRoomTheCheckCompared) {
    // Like DistributionCase, but with a single update and with the rooms the distributor leaves in
    // its fields for the installation as the expected values.
    struct Case {
        const char* name;
        bool card;
        std::int64_t freePrimary;
        std::int64_t extraPrimary;
        std::int64_t temporaryPrimary;
        std::vector<Present> present;
        UpdateSpec update;
        bool fits;
        // Bytes the installation may write on the primary storage: free space less the lowered
        // margin and the extra space, plus what existing copies give back, and 0 where that would
        // be negative.
        std::int64_t filesRoomPrimary;
        // The card's free bytes less the margin, or -1 when no card is named.
        std::int64_t filesRoomCard;
    };
    const std::int64_t cardFree = 50000000;
    // First row: the temporary size of 12000000 exceeds the margin, so the margin is 0 and all
    // 12100000 free bytes are room; the need is 12000000 + 25856 of allowance, which fits. Second
    // row: the margin falls by 400000 and 500000 are held back, so 2000000 becomes 1900000. The
    // two replacement rows reach the same primary room, with and without a card. In the last row
    // 1000 free bytes lie below the margin, and the room is 0 rather than negative.
    const std::vector<Case> cases = {
        {"a temporary update of 12,000,000 bytes with 12,100,000 free",
         false,
         12100000,
         0,
         12000000,
         {},
         {"software", 12000000, {{0, 12000000, "ZORIVAN/t.bin"}}},
         true,
         12100000,
         -1},
        {"extra room kept, a smaller temporary size given",
         false,
         M + 2000000,
         500000,
         400000,
         {},
         {"software", 1000, {{0, 1000, "ZORIVAN/x.bin"}}},
         true,
         2000000 - 500000 + 400000,
         -1},
        {"a replacement with a card named: the copy it replaces comes back",
         true,
         M + 100000,
         0,
         0,
         {{'E', "ZORIVAN/r.bin", 2000000}},
         {"software", 2000000, {{3, 2000000, "ZORIVAN/r.bin"}}},
         true,
         100000 + givenBack(2000000),
         cardFree - M},
        {"a replacement without a card: the copy it replaces is room given back",
         false,
         M + 100000,
         0,
         0,
         {{'E', "ZORIVAN/r.bin", 2000000}},
         {"software", 2000000, {{3, 2000000, "ZORIVAN/r.bin"}}},
         true,
         100000 + givenBack(2000000),
         -1},
        {"less free than the margin",
         false,
         1000,
         0,
         0,
         {},
         {"software", 1000, {{0, 1000, "ZORIVAN/x.bin"}}},
         false,
         0,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The replacement rows use the same file name, so a copy from an earlier row must be gone
        // before the next is set up.
        fs::remove_all(device / "ZORIVAN", ignored);
        simulate(c.freePrimary, c.card ? cardFree : -1);
        for (const Present& p : c.present)
            put(p.storage, p.client, p.size);
        updates = {makeUpdate(c.update)};

        UpdateDistributor distributor;
        ASSERT_EQ(distributor.setPaths(L"E:", c.card ? L"F:" : L""), 0);
        distributor.extraSpacePrimary = c.extraPrimary;
        distributor.temporaryPrimary = c.temporaryPrimary;
        // Begins opposite to the expected verdict, as in the table test above.
        bool fits = !c.fits;
        std::int64_t missingPrimary = 0, missingCard = 0, netPrimary = 0, netCard = 0;
        ASSERT_EQ(distributor.distribute(pointers(), fits, missingPrimary, missingCard, netPrimary, netCard),
                  0);
        EXPECT_EQ(fits, c.fits);
        // The room is set whether or not the updates fit, as the last row shows with a verdict of
        // false and a room of 0.
        EXPECT_EQ(distributor.filesRoomPrimary, c.filesRoomPrimary);
        EXPECT_EQ(distributor.filesRoomCard, c.filesRoomCard);
    }
}

// A copy on the device gives its room back once, however often and however spelt the updates list it,
// and by what its blocks take: a package that fits only by counting a removal again, or a sparse file by
// its size, does not fit, and the copies counted are the ones the installation may hold to.
TEST_F(DistributionTest, ACopyGivesBackItsBlocksOnce) {
    // Each row lists the same device file in a different way. The free space is then set so that
    // crediting the copy a second time would make the package fit.
    struct Case {
        const char* name;
        std::vector<std::string> present; // files of 300,000 bytes on E
        bool sparse;                      // the first one instead 20 MiB with no data
        std::vector<FileSpec> listed;     // besides the written file
        // Expected length of creditedCopies, which is 1 even where the file is listed 40 times.
        std::size_t counted;              // copies counted
        const char* folderLink = nullptr; // a link to the files' folder
    };
    const std::vector<FileSpec> removalOnce = {{4, 0, "ZORIVAN/old.map"}};
    // Counted per entry, these removals would give back forty times the file's room instead of
    // once.
    std::vector<FileSpec> removalFortyTimes;
    for (int i = 0; i < 40; ++i)
        removalFortyTimes.push_back({4, 0, "ZORIVAN/old.map"});
    const std::vector<Case> cases = {
        {"a removal listed once", {"ZORIVAN/old.map"}, false, removalOnce, 1},
        {"a removal listed 40 times", {"ZORIVAN/old.map"}, false, removalFortyTimes, 1},
        {"a removal in two spellings",
         {"ZORIVAN/old.map"},
         false,
         {{4, 0, "ZORIVAN/old.map"}, {4, 0, "ZORIVAN\\old.map"}},
         1},
        // Two names the device's FAT file system takes for one file: one entry of its folder.
        {"a removal in two letter cases",
         {"ZORIVAN/old.map", "ZORIVAN/OLD.MAP"},
         false,
         {{4, 0, "ZORIVAN/old.map"}, {4, 0, "ZORIVAN/OLD.MAP"}},
         1},
        // One entry reached by its folder's name and through a link to that folder.
        {"a removal through a folder link",
         {"ZORIVAN/old.map"},
         false,
         {{4, 0, "ZORIVAN/old.map"}, {4, 0, "ZORIVAN/LNK/old.map"}},
         1,
         "ZORIVAN/LNK"},
        {"a replacement listed twice and removed",
         {"ZORIVAN/old.map"},
         false,
         {{3, 1000, "ZORIVAN/old.map"}, {0, 1000, "ZORIVAN\\old.map"}, {4, 0, "ZORIVAN/old.map"}},
         1},
        {"a sparse file removed", {"ZORIVAN/old.map"}, true, removalOnce, 1},
    };
    // Large enough that the need stays positive after the credit. Its allowance is 13504, so with
    // a copy that gives back 300000 the need is 4713504, the room is set to 4713503 and the
    // shortage is 1.
    const std::int64_t written = 5000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Both spellings are cleared because they are two separate folders on a file system that
        // tells letter case apart.
        fs::remove_all(device / "ZORIVAN", ignored);
        fs::remove_all(device / "zorivan", ignored);
        for (const std::string& client : c.present)
            put('E', client, 300000);
        // The target "." is resolved from the folder that holds the link, so ZORIVAN/LNK leads
        // back to ZORIVAN itself and both listed paths reach one file. It comes after put because
        // the folder must exist by then.
        if (c.folderLink)
            fs::create_directory_symlink(".", device / c.folderLink);
        // Extending a file normally allocates no blocks for the added part, so its size of
        // 20971520 bytes is far more than its removal frees.
        if (c.sparse)
            fs::resize_file(device / c.present.front(), 20 * 1024 * 1024);
        // Measured after the resize, because the credit expected for the sparse file is its blocks
        // and not its size. The local name hides the fixture's givenBack method here.
        const std::int64_t givenBack = givenBackBy(device / c.present.front());
        // The new file comes first, which puts the first listed entry at index 1; the check of the
        // credited entry below relies on that.
        std::vector<FileSpec> files = {{0, written, "ZORIVAN/new.map"}};
        files.insert(files.end(), c.listed.begin(), c.listed.end());
        // Every written file brings its rounding allowance (code 3 too: its copy is there).
        std::int64_t slack = 0;
        // Removals add no allowance. In the row with a replacement listed twice, the two writing
        // entries of 1000 bytes bring 31768 each, although they name one file and its copy is
        // credited once.
        for (const FileSpec& file : files)
            if (file.flag == 0 || file.flag == 3)
                slack += clusterSlackOf(file.size);
        // One byte short of what the new file needs once the copy is counted once.
        simulate(M + written + slack - givenBack - 1, -1);
        // The update size stays at the new file's size in every row, so the listed entries act on
        // the need only through their allowance and the credit.
        updates = {makeUpdate({"software", written, files})};
        UpdateDistributor distributor;
        ASSERT_EQ(distributor.setPaths(L"E:", L""), 0);
        bool fits = true;
        std::int64_t missingPrimary = kUntouched, missingCard = kUntouched, netPrimary = 0, netCard = 0;
        ASSERT_EQ(distributor.distribute(pointers(), fits, missingPrimary, missingCard, netPrimary, netCard),
                  0);
        EXPECT_FALSE(fits);
        // A second credit would turn this shortage into a surplus.
        EXPECT_EQ(missingPrimary, 1);
        EXPECT_EQ(netPrimary, written + slack - givenBack);
        // Stops here on a wrong count, so that the index 0 below is valid.
        ASSERT_EQ(distributor.creditedCopies.size(), c.counted);
        EXPECT_EQ(distributor.creditedCopies[0].bytes, givenBack);
        // The credit belongs to the first entry that names the copy. The stored pointer leads into
        // the update's own list, so it holds only as long as that list is not changed.
        EXPECT_EQ(distributor.creditedCopies[0].file, &updates[0].fileList()[1]);
    }
}

// Calls the dropping step alone. No files are put on the device, so the outcome rests on comparing
// the listed names across updates, without regard to letter case or slash direction.
TEST_F(DistributionTest, ARemovalOfAWrittenFileLeavesTheList) {
    // Written with "\" and removed with "/", and the other way round; codes 0, 2 and 3 write, 1 does not.
    updates = {makeUpdate({"software",
                           0,
                           {{4, 0, "ZORIVAN/old.bin"},
                            {4, 0, "ZORIVAN/Data/x.bin"},
                            {4, 0, "ZORIVAN\\Data\\y.bin"},
                            {4, 0, "ZORIVAN/z.bin"},
                            {4, 0, "ZORIVAN/once.bin"}}}),
               makeUpdate({"software",
                           3000,
                           {{0, 3000, "zorivan\\data\\X.BIN"},
                            {2, 3000, "zorivan/data/Y.bin"},
                            {3, 3000, "ZORIVAN/Z.bin"},
                            {1, 3000, "ZORIVAN/once.bin"}}})};
    UpdateDistributor distributor;
    ASSERT_EQ(distributor.setPaths(L"E:", L""), 0);
    distributor.dropRemovalsOfWrittenFiles(pointers());
    // Of the five removals, x.bin, y.bin and z.bin go because codes 0, 2 and 3 write them. What
    // remains is old.bin, which no entry writes, and once.bin, whose other entry has code 1. They
    // keep their order.
    ASSERT_EQ(updates[0].fileList().size(), 2u);
    EXPECT_EQ(updates[0].fileList()[0].client(), L"ZORIVAN/old.bin");
    EXPECT_EQ(updates[0].fileList()[1].client(), L"ZORIVAN/once.bin");
    // The writing entries are left alone; only removals leave a list.
    EXPECT_EQ(updates[1].fileList().size(), 4u);
}

// Checks how one entry of code 8 becomes single removals: the files and sub-folders of the primary
// storage, then those of the card, then the named folder.
TEST_F(DistributionTest, FolderTreeRemovalExpandsOnBothStorages) {
    // Primary: Old/a.bin, Old/b.bin, Old/Sub/c.bin. Card: Old/version.xml, Old/d.bin.
    put('E', "ZORIVAN/Old/a.bin", 10);
    put('E', "ZORIVAN/Old/b.bin", 10);
    put('E', "ZORIVAN/Old/Sub/c.bin", 10);
    put('F', "ZORIVAN/Old/version.xml", 10);
    // The second entry is an ordinary file, there to show that the expansion leaves its neighbours
    // in place.
    updates = {makeUpdate({"software", 0, {{8, 0, "ZORIVAN\\Old"}, {0, 5, "ZORIVAN\\keep.bin"}}})};
    UpdateDistributor distributor;
    ASSERT_EQ(distributor.setPaths(L"E:", L"F:"), 0);
    distributor.expandFolderRemovals(pointers());

    const std::vector<InstallFile>& list = updates[0].fileList();
    // Two original entries, three primary files, one sub-folder, two entries from the card and the
    // folder itself make 9. The fixed indices below depend on this count.
    ASSERT_EQ(list.size(), 2u + 3 + 1 + 2 + 1);
    // The code 8 entry stays in the list, and the new entries are appended behind the original
    // ones.
    EXPECT_EQ(list[0].updateFlag(), 8);
    EXPECT_EQ(list[1].client(), L"ZORIVAN\\keep.bin");
    // Primary: three file removals in listing order, then the sub-folder.
    std::set<std::wstring> primaryFiles;
    // Collected in a set because the order in which a folder lists its files is not fixed; only
    // the range 2 to 4 is.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(list[i].updateFlag(), 4);
        primaryFiles.insert(list[i].client());
        // A removal brings no package file, so the generated entries carry no local path, hash or
        // size.
        EXPECT_TRUE(list[i].local().empty());
        EXPECT_TRUE(list[i].hashKey().empty());
        EXPECT_EQ(list[i].fileSize(), 0);
    }
    EXPECT_EQ(primaryFiles, (std::set<std::wstring>{L"ZORIVAN\\Old\\a.bin", L"ZORIVAN\\Old\\b.bin",
                                                    L"ZORIVAN\\Old\\Sub\\c.bin"}));
    // The sub-folder follows the files, including the one inside it, so it is listed for removal
    // after its contents.
    EXPECT_EQ(list[5].updateFlag(), 7);
    EXPECT_EQ(list[5].client(), L"ZORIVAN\\Old\\Sub");
    // Card: the version description, then the device's backup copy of it.
    EXPECT_EQ(list[6].updateFlag(), 4);
    EXPECT_EQ(list[6].client(), L"ZORIVAN\\Old\\version.xml");
    EXPECT_EQ(list[7].updateFlag(), 4);
    EXPECT_EQ(list[7].client(), L".DeviceConfigurationBackupFile\\version_bkp");
    // Finally the folder itself.
    EXPECT_EQ(list[8].updateFlag(), 7);
    // The named folder is listed once for both storages, after the contents found on either.
    EXPECT_EQ(list[8].client(), L"ZORIVAN\\Old");
}

// No call of expandFolderRemovals is made here: distribute has to expand the code 8 entry itself
// before it works out the figures.
TEST_F(DistributionTest, ExpandedRemovalsGiveTheirRoomBack) {
    put('E', "ZORIVAN/Old/a.bin", 4000);
    put('E', "ZORIVAN/Old/Sub/c.bin", 6000);
    // Need: M + 0 (update size) - the blocks of both freed: fits in exactly that less than M free bytes.
    const std::int64_t freed = givenBack(4000) + givenBack(6000);
    // Free space lies below the margin on purpose. If the two files give back 4000 and 6000 bytes,
    // 10475760 free bytes are enough, because the freed 10000 make up the rest of the margin.
    simulate(M - freed, -1);
    updates = {makeUpdate({"software", 0, {{8, 0, "ZORIVAN/Old"}}})};
    UpdateDistributor distributor;
    ASSERT_EQ(distributor.setPaths(L"E:", L""), 0);
    bool fits = false;
    std::int64_t missingPrimary = kUntouched, missingCard = kUntouched, netPrimary = 0, netCard = 0;
    ASSERT_EQ(distributor.distribute(pointers(), fits, missingPrimary, missingCard, netPrimary, netCard), 0);
    EXPECT_TRUE(fits);
    // The net figure may be negative: the updates leave more room than they found.
    EXPECT_EQ(netPrimary, 0 - freed);
}

// Goes through the refusals in turn with one distributor, and clears the reported status before a
// step that would otherwise see the previous one.
TEST_F(DistributionTest, Failures) {
    UpdateDistributor distributor;
    bool fits = true;
    std::int64_t a = kUntouched, b = kUntouched, c = kUntouched, d = kUntouched;
    updates = {makeUpdate({"software", 10, {{0, 10, "x"}}})};
    // Without paths the answer is 1, unlike the -1 of the later failures, and the update is left
    // as it was: its allowance is still 0.
    EXPECT_EQ(distributor.distribute(pointers(), fits, a, b, c, d), 1);
    EXPECT_EQ(updates[0].info().clusterSlack(), 0);

    // A card alone is not enough; the primary path is required.
    EXPECT_EQ(distributor.setPaths(L"", L"F:"), -1);
    EXPECT_FALSE(distributor.pathsSet);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.descriptions, (std::vector<std::string>{"100", "The primary path provided to the update "
                                                                    "distributor is empty!"}));
    EXPECT_EQ(status.exitCode(), "1045");

    // An update that names no install location.
    clearStatus();
    // The valid update comes first, so the failure is met on the second one, after the first has
    // been handled.
    updates = {makeUpdate({"software", 10, {}}), makeUpdate({"", 10, {}})};
    ASSERT_EQ(distributor.setPaths(L"E:", L""), 0);
    EXPECT_EQ(distributor.distribute(pointers(), fits, a, b, c, d), -1);
    status = lastStatus();
    EXPECT_EQ(status.descriptions.at(1), "!!!UNDEFINED BEHAVIOR!!!");
    EXPECT_EQ(status.exitCode(), "1046");
    EXPECT_TRUE(updates[0].toSoftwareStorage()); // placed before the failure

    // A primary storage whose free space cannot be read.
    clearStatus();
    // Drive G is not in the simulation file. setPaths accepts it all the same, so an unreadable
    // storage shows only when distribute asks for its free space.
    ASSERT_EQ(distributor.setPaths(L"G:", L""), 0);
    EXPECT_EQ(distributor.distribute(pointers(), fits, a, b, c, d), -1);
    // Both missing figures become -1 when the primary space cannot be read, which tells this apart
    // from a real shortage.
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    // The updates still include the one without a location, yet nothing is reported: the free
    // space is read before that update is reached.
    EXPECT_FALSE(lastStatus().present);
}

TEST_F(DistributionTest, CardGoneDuringTheComputation) {
    updates = {makeUpdate({"content", 10, {{0, 10, "ZORIVAN/x.bin"}}})};
    UpdateDistributor distributor;
    // The paths are set while the card still answers, so the failure falls into distribute and not
    // into setPaths.
    ASSERT_EQ(distributor.setPaths(L"E:", L"F:"), 0);
    fs::remove_all(card); // the card's volume no longer answers
    bool fits = true;
    std::int64_t missingPrimary = kUntouched, missingCard = kUntouched, netPrimary = 0, netCard = 0;
    EXPECT_EQ(distributor.distribute(pointers(), fits, missingPrimary, missingCard, netPrimary, netCard), -1);
    // Here -1 marks a card whose space could not be read, not an amount.
    EXPECT_EQ(missingCard, -1);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.descriptions.at(1), "Device disconnected error!!!");
    EXPECT_EQ(status.exitCode(), "1249");
}

// One row for distributeAsOne, which puts everything on a single storage instead of placing each
// update.
struct AsOneCase {
    const char* name;
    bool card;
    std::int64_t freePrimary;
    std::int64_t freeCard;
    std::vector<Present> present;
    // The need as the caller gives it; existing copies on the storage are taken off it.
    std::int64_t total;
    // 0 is the primary storage, 1 the card and -1 neither.
    int placement;
    std::int64_t missingPrimary;
    std::int64_t missingCard;
    std::int64_t netPrimary;
    std::int64_t netCard;
};

TEST_F(DistributionTest, EverythingOnOneStorage) {
    // The primary storage is tried first and takes a need equal to its room. One byte less, 999999
    // against 1000000, sends everything to the card. If neither is enough, the shortages are
    // written, 1000000 and 1 in the fourth row, and both net figures stay untouched; otherwise
    // only the chosen storage gets its net figure.
    const std::vector<AsOneCase> cases = {
        {"primary storage, need equal to room",
         true,
         M + 1000000,
         M,
         {},
         1000000,
         0,
         kUntouched,
         kUntouched,
         1000000,
         kUntouched},
        {"a replaced file's room counts",
         true,
         M + 1000000 - givenBack(4000),
         0,
         {{'E', "ZORIVAN/big.bin", 4000}},
         1000000,
         0,
         kUntouched,
         kUntouched,
         1000000 - givenBack(4000),
         kUntouched},
        {"the card when the primary storage is short",
         true,
         M + 999999,
         M + 1000000,
         {},
         1000000,
         1,
         kUntouched,
         kUntouched,
         kUntouched,
         1000000},
        {"neither",
         true,
         M,
         M + 999999,
         {},
         1000000,
         -1,
         M + 1000000 - M,
         M + 1000000 - (M + 999999),
         kUntouched,
         kUntouched},
        {"neither, no card",
         false,
         M,
         0,
         {},
         1000000,
         -1,
         M + 1000000 - M,
         kUntouched,
         kUntouched,
         kUntouched},
    };
    for (const AsOneCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(device / "ZORIVAN", ignored);
        simulate(c.freePrimary, c.card ? c.freeCard : -1);
        for (const Present& p : c.present)
            put(p.storage, p.client, p.size);
        // The update size is 0, the file has 1 byte and no location is named. The expected need is
        // still the passed total without a rounding allowance, so the list serves only to find
        // copies that would be replaced.
        updates = {makeUpdate({"", 0, {{0, 1, "ZORIVAN/big.bin"}}})};
        UpdateDistributor distributor;
        ASSERT_EQ(distributor.setPaths(L"E:", c.card ? L"F:" : L""), 0);
        // 7 is not one of the expected answers, so a placement that was never written shows up.
        int placement = 7;
        std::int64_t missingPrimary = kUntouched, missingCard = kUntouched, netPrimary = kUntouched,
                     netCard = kUntouched, freePrimary = 0, freeCard = 0;
        ASSERT_EQ(distributor.distributeAsOne(pointers(), placement, missingPrimary, missingCard, netPrimary,
                                              netCard, freePrimary, freeCard, c.total),
                  0);
        EXPECT_EQ(placement, c.placement);
        EXPECT_EQ(missingPrimary, c.missingPrimary);
        EXPECT_EQ(missingCard, c.missingCard);
        EXPECT_EQ(netPrimary, c.netPrimary);
        EXPECT_EQ(netCard, c.netCard);
        // The free figures are the raw ones, before the margin is taken off.
        EXPECT_EQ(freePrimary, c.freePrimary);
        EXPECT_EQ(freeCard, c.card ? c.freeCard : 0);
        // The storage flags are the caller's business here.
        EXPECT_FALSE(updates[0].toSoftwareStorage() || updates[0].toContentStorage());
    }
}

// The packages' sizes are added up and compared with the free bytes of the temp folder, without a
// margin: 1000 free bytes hold 600 + 400, and 999 do not.
TEST_F(DistributionTest, DownloadsAgainstTheTempFolder) {
    std::vector<ZorivanLorix::InstallPackageEntry> packages(2);
    packages[0].content.fileSize = 600;
    packages[1].content.fileSize = 400;
    UpdateDistributor distributor;
    // Starts true to show that the refused call below sets it to false as well as returning -1.
    bool fits = true;
    EXPECT_EQ(distributor.downloadsFit(packages, fits), -1); // paths not set
    EXPECT_FALSE(fits);
    ASSERT_EQ(distributor.setPaths(L"E:", L""), 0);
    simulate(M, -1, 600 + 400);
    EXPECT_EQ(distributor.downloadsFit(packages, fits), 0);
    EXPECT_TRUE(fits);
    simulate(M, -1, 600 + 400 - 1);
    EXPECT_EQ(distributor.downloadsFit(packages, fits), 0);
    EXPECT_FALSE(fits);
    // A folder that does not exist has no readable free space, so the answer is an error and not a
    // plain "does not fit". It comes last because the setting stays in force for later calls;
    // SetUp sets the folder again for the next test.
    ZorivanLorix::setTempFolder(wide((root / "missing").string()));
    EXPECT_EQ(distributor.downloadsFit(packages, fits), -1);
    EXPECT_FALSE(fits);
}

} // namespace
} // namespace installtest

// The device restore's space check: where each update goes on the emptied storages and the figures of
// the CHECK_SIZE_RESTORE_DEVICE answer. Capacities come from the simulation file.

#include "test_device_restore_support.h"

namespace packagetest {
namespace {

using namespace ZorivanLorix;

const std::int64_t MB = 1048576;
// Ten times 1048576 bytes, which the check wants left over beyond the updates.
const std::int64_t kMargin = 10485760;

class RestoreSpaceTest : public RestoreJobTest {};

TEST_F(RestoreSpaceTest, ClusterSlackCountsTheLastClusterOfEveryExtractedFile) {
    // Both storages are far larger than the update, so only the computed need matters here.
    deviceSimulation("8000000000", "8000000000");
    UpdateSpec update;
    // The third value is the file's operation. Operations 0 and 2 count for slack here; 3 and 4
    // add none, although the five bytes of "d" still count towards the need.
    update.files = {{"a", "a", 0, std::string(1, 'a'), ""},
                    {"b", "b", 2, std::string(32768, 'b'), ""},
                    {"c", "c", 0, std::string(32769, 'c'), ""},
                    {"d", "d", 3, std::string(5, 'd'), ""},
                    {"e", "", 4, "", ""}};
    DeviceRestoreJob job;
    ASSERT_EQ(job.init(restoreRecord({localPackage("p.zip", {update})})), 0);
    // init takes the command and preparePackages has to follow before the space can be worked out
    // for the updates.
    ASSERT_EQ(job.preparePackages(), 0);
    std::int64_t missingPrimary = 0, missingCard = 0;
    ASSERT_EQ(job.checkStorageSpace(missingPrimary, missingCard), 0);
    ASSERT_EQ(job.updates().size(), 1u);
    // Slack is 32768 minus the size modulo 32768. One byte leaves 32767, 32769 bytes leave 32767
    // in the second cluster, and a file of exactly 32768 bytes is charged a whole further cluster.
    EXPECT_EQ(job.updates()[0]->info().clusterSlack(), 32767 + 32768 + 32767);
    // File sizes of 65543 plus slack of 98302 make 163845 bytes.
    EXPECT_EQ(job.neededPrimary(), 1 + 32768 + 32769 + 5 + 32767 + 32768 + 32767);
}

// The answer's figures, worked out by hand. Updates carry one file whose operation adds no slack, so the
// needs are the update sizes.
TEST_F(RestoreSpaceTest, AnswerFiguresFollowThePlacement) {
    struct Case {
        const char* what;
        std::string capacityE, capacityF;                                         // empty F: no card
        std::vector<std::pair<std::optional<std::string>, std::int64_t>> updates; // location, size
        // 11 stands for an update set that fits, 10 for one that does not.
        int stat;
        std::string exitCode;
        // Available is the plain capacity, because a restore starts from emptied storages; it is 0
        // for a card that is not there.
        std::int64_t availableSoftware, neededSoftware, availableContent, neededContent;
        // Capacity minus the updates placed on that storage, without the margin. It goes negative
        // when the updates are larger than the storage.
        std::int64_t postSoftware, postContent;
    };
    const std::optional<std::string> software = std::string("storage_for_software");
    const std::optional<std::string> content = std::string("storage_for_content");
    // An update without a location leaves the choice of storage to the job.
    const std::optional<std::string> any = std::nullopt;
    // The capacities are 700 MB and 1000 MB. For a storage that is short, the needed figure is
    // need plus margin minus capacity: 800 + 10 - 700 gives 110 MB. When only the card is short,
    // the same sum for the primary goes negative, 10 - 700 = -690 MB. The card's figure is 0
    // unless the card is short. Without a card its capacity enters as -1, so 5 MB come to 15728641
    // bytes.
    const std::vector<Case> cases = {
        {"fits",
         "734003200",
         "1048576000",
         {{software, 100 * MB}, {content, 50 * MB}},
         11,
         "1264",
         734003200,
         kMargin,
         1048576000,
         0,
         734003200 - 100 * MB,
         1048576000 - 50 * MB},
        {"three free updates: two on the primary, the third on the card",
         "734003200",
         "1048576000",
         {{any, 300 * MB}, {any, 300 * MB}, {any, 300 * MB}},
         11,
         "1264",
         734003200,
         kMargin,
         1048576000,
         0,
         734003200 - 600 * MB,
         1048576000 - 300 * MB},
        {"primary short",
         "734003200",
         "1048576000",
         {{software, 800 * MB}},
         10,
         "1263",
         734003200,
         800 * MB + kMargin - 734003200,
         1048576000,
         0,
         734003200 - 800 * MB,
         1048576000},
        {"card short",
         "734003200",
         "1048576000",
         {{content, 1000 * MB}},
         10,
         "1272",
         734003200,
         kMargin - 734003200,
         1048576000,
         1000 * MB + kMargin - 1048576000,
         734003200,
         1048576000 - 1000 * MB},
        {"both short",
         "734003200",
         "1048576000",
         {{software, 700 * MB}, {content, 1000 * MB}},
         10,
         "1273",
         734003200,
         700 * MB + kMargin - 734003200,
         1048576000,
         1000 * MB + kMargin - 1048576000,
         734003200 - 700 * MB,
         1048576000 - 1000 * MB},
        {"need plus margin equal to the capacity does not fit",
         "734003200",
         "1048576000",
         {{software, 734003200 - kMargin}},
         10,
         "1263",
         734003200,
         kMargin,
         1048576000,
         0,
         kMargin,
         1048576000},
        {"no card: a free update stays on the primary even when short",
         "734003200",
         "",
         {{any, 800 * MB}},
         10,
         "1263",
         734003200,
         800 * MB + kMargin - 734003200,
         0,
         0,
         734003200 - 800 * MB,
         0},
        {"no card: an update for the card",
         "734003200",
         "",
         {{content, 5 * MB}},
         10,
         "1272",
         734003200,
         kMargin - 734003200,
         0,
         5 * MB + kMargin + 1,
         734003200,
         -5 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulated card keeps a capacity of 1 byte even in the rows without a card; that the
        // command has none is said by the last argument of restoreRecord below.
        deviceSimulation(c.capacityE, c.capacityF.empty() ? "1" : c.capacityF);
        std::vector<UpdateSpec> updates;
        for (const auto& [location, size] : c.updates) {
            UpdateSpec update;
            // Gives the updates of one package distinct names: U0, U1 and so on.
            update.name = "U" + std::to_string(updates.size());
            update.location = location;
            update.size = size;
            update.files = {{"gone.txt", "", 4, "", ""}};
            updates.push_back(update);
        }
        DeviceRestoreJob job;
        ASSERT_EQ(job.init(restoreRecord({localPackage("p.zip", updates)}, !c.capacityF.empty())), 0);
        // Whatever init may have reported must not be taken for the answer of the check.
        clearStatus();
        // The return value tells only whether all fits; which storage is short is told by the exit
        // code in the status.
        EXPECT_EQ(job.checkSize(), c.stat == 11 ? 0 : -1);
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, c.stat);
        EXPECT_EQ(status.exitCode(), c.exitCode);
        EXPECT_EQ(status.values["availableSpaceSoftwareStorage"], std::to_string(c.availableSoftware));
        EXPECT_EQ(status.values["neededSpaceSoftwareStorage"], std::to_string(c.neededSoftware));
        EXPECT_EQ(status.values["availableSpaceContentStorage"], std::to_string(c.availableContent));
        EXPECT_EQ(status.values["neededSpaceContentStorage"], std::to_string(c.neededContent));
        EXPECT_EQ(status.values["availableSpacePostInstSoftwareStorage"], std::to_string(c.postSoftware));
        EXPECT_EQ(status.values["availableSpacePostInstContentStorage"], std::to_string(c.postContent));
        // Description and drive names are checked for refusals only, and without a card the
        // external name has to be empty.
        if (c.stat == 10) {
            EXPECT_EQ(status.descriptions, (std::vector<std::string>{"110"}));
            EXPECT_EQ(status.values["DriveName"], "E:");
            EXPECT_EQ(status.values["DriveNameExternal"], c.capacityF.empty() ? "" : "F:");
        }
    }
}

// With 700 MB on the primary, the first update needs 300 + 10 MB and the second brings it to 600 +
// 10 MB, which both fit. The third would make 900 + 10 MB and moves to the card.
TEST_F(RestoreSpaceTest, FreeUpdatesArePlacedGreedilyInListOrder) {
    deviceSimulation("734003200", "1048576000");
    std::vector<UpdateSpec> updates(3);
    for (UpdateSpec& update : updates) {
        update.location = std::nullopt;
        update.size = 300 * MB;
        update.files = {{"gone.txt", "", 4, "", ""}};
    }
    DeviceRestoreJob job;
    ASSERT_EQ(job.init(restoreRecord({localPackage("p.zip", updates)})), 0);
    ASSERT_EQ(job.preparePackages(), 0);
    std::int64_t missingPrimary = 0, missingCard = 0;
    ASSERT_EQ(job.checkStorageSpace(missingPrimary, missingCard), 0);
    std::vector<std::string> placed;
    for (const InstallUpdate* update : job.updates()) {
        // The check settles each free update on exactly one storage and stores that choice in the
        // update itself.
        EXPECT_FALSE(update->toAnyStorage());
        EXPECT_NE(update->toSoftwareStorage(), update->toContentStorage());
        placed.push_back(update->toSoftwareStorage() ? "primary" : "card");
    }
    EXPECT_EQ(placed, (std::vector<std::string>{"primary", "primary", "card"}));
}

// The GUI's space check names no package addresses (it downloads nothing); a restore needs them.
TEST_F(RestoreSpaceTest, TheSpaceCheckOfDownloadsNeedsNoAddresses) {
    deviceSimulation("8000000000", "8000000000");
    UpdateSpec update;
    update.files = {{"a.txt", "a.txt", 0, "aaaa", ""}};
    CommandRecord command = restoreRecord({localPackage("p.zip", {update})});
    // As a download, the package would have to be fetched from its url, which the next line
    // empties.
    command.localInstall = false;
    command.packages[0].content.url.clear();
    DeviceRestoreJob check;
    // init accepts the missing address. It is refused only in preparePackages, a step whose
    // failure below shows that a restore cannot get past it.
    ASSERT_EQ(check.init(command), 0);
    clearStatus();
    EXPECT_EQ(check.checkSize(), 0);
    EXPECT_EQ(lastStatus().exitCode(), "1264");

    DeviceRestoreJob restore;
    ASSERT_EQ(restore.init(command), 0);
    EXPECT_EQ(restore.preparePackages(), -1);
}

// Free room equal to the package size is refused and one byte more is accepted, unlike the
// program's own update, where exactly enough room will do.
TEST_F(RestoreSpaceTest, DownloadsMustFitStrictlyIntoTheTempFolder) {
    UpdateSpec update;
    update.files = {{"a.txt", "a.txt", 0, "aaaa", ""}};
    InstallPackageEntry package = localPackage("p.zip", {update});
    const std::int64_t size = package.content.fileSize;
    for (const auto& [free, fits] : {std::make_pair(size, false), std::make_pair(size + 1, true)}) {
        deviceSimulation("8000000000", "8000000000", std::to_string(free));
        DeviceRestoreJob job;
        ASSERT_EQ(job.init(restoreRecord({package})), 0);
        clearStatus();
        job.checkSize();
        ReportedStatus status = lastStatus();
        if (fits) {
            EXPECT_EQ(status.exitCode(), "1264");
            continue;
        }
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(status.descriptions, (std::vector<std::string>{"104"}));
        EXPECT_EQ(status.exitCode(), "1262");
        EXPECT_EQ(status.values["PATH"], root.string());
        EXPECT_EQ(status.values["UNIT"], "MB");
        // The package holds a single file of four bytes, so its size in MB comes to 0.00 at two
        // decimals.
        EXPECT_EQ(status.values["PATH_SIZE"], "0.00");
    }
}

TEST_F(RestoreSpaceTest, ExitCodesOfBothCommands) {
    struct Case {
        std::int64_t primary, card;
        int restore, check;
    };
    // The two amounts are the bytes missing on each storage; zero or less means enough room, so -5
    // counts like 0. The code depends on which amounts are positive, and on the last argument,
    // which picks the codes of the check instead of those of the restore.
    for (const Case& c :
         {Case{1, 1, 1277, 1273}, Case{1, 0, 1254, 1263}, Case{1, -5, 1254, 1263}, Case{0, 1, 1276, 1272},
          Case{-3, 1, 1276, 1272}, Case{0, -1, 0, 0}, Case{-1, 0, 0, 0}}) {
        EXPECT_EQ(restoreSpaceExitCode(c.primary, c.card, false), c.restore) << c.primary << " " << c.card;
        EXPECT_EQ(restoreSpaceExitCode(c.primary, c.card, true), c.check) << c.primary << " " << c.card;
    }
}

} // namespace
} // namespace packagetest

// The installation job on a simulated device with local packages: placement, registration, validation,
// the failures of its checks, the lack-of-space report, packages of the older kind and the map move.

#include "InstallJobTestSupport.h"

#include <fstream>
#include <functional>
#include <grp.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/core/MD5.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/device/UpdatesXml.h"
#include "cli/install/InstallPackageJob.h"
#include "cli/install/UpdateDistributor.h"
#include "tests/harness/AsAnotherUser.h"
#include "tests/harness/SwapFolderAtCheck.h"
#include "tests/support/TestUsers.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

// Every file below a folder, relative, with its bytes.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
    // The map sorts by path, so two trees compare equal whatever order the folder lists its
    // entries in. Empty folders leave no trace in the result, a link to a file counts with the
    // bytes it leads to, and links to folders are not entered. A folder that does not exist makes
    // the iterator throw, so it has to be there before the call.
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files[fs::relative(item.path(), folder).string()] = readFile(item.path());
    return files;
}

// Adds to the shared fixture a one-call run of the job and two ready updates, one for each
// storage. In these tests the drive E: is the folder `device` and F: is the folder `card`, so a
// test plants files there, runs the job and then reads the folders, the registry and the last
// reported status.
class InstallPackageJobTest : public InstallJobTest {
protected:
    // Takes the job through its two steps in the order it needs, init and then installPackages,
    // and hands back the second result. The job is gone on return, so a test that wants its lists
    // of files afterwards has to hold its own InstallPackageJob.
    int runJob(const CommandRecord& parameters) {
        InstallPackageJob job;
        const int initResult = job.init(parameters);
        // The offset keeps a failed init apart from the results of the installation: an init that
        // returns -1 comes out as 99, while the tests below expect -1, 0, 2 or 3 from the
        // installation itself.
        if (initResult != 0)
            return 100 + initResult;
        return job.installPackages();
    }

    // An update for the primary storage with one file and one change to version.xml. The hash is
    // computed from the same data that goes into the package, so a test may pass other data and
    // the hash still matches. Tests that need an older package call reset() on its location.
    UpdateSpec poiUpdate(const std::string& data = "poi data") {
        UpdateSpec update;
        update.name = "Poi";
        update.files = {{"ZORIVAN/POI/a.poi", "a.poi", 0, data, md5Of(data)}};
        update.changes = {{"ZORIVAN/version.xml", 3, "config/contents/content", "name/Poi", {"version/1.0"}}};
        return update;
    }
    // The location sends this update to the card, where poiUpdate leaves its files on the device.
    // It carries no XML change, so placing the file and registering it are its whole effect.
    UpdateSpec cardUpdate(const std::string& data = "card data") {
        UpdateSpec update;
        update.name = "Europe";
        update.location = std::string("storage_for_content");
        update.files = {{"ZORIVAN/MAP/europe.dat", "europe.dat", 0, data, md5Of(data)}};
        return update;
    }
};

// One package holds an update for each storage, so a single run shows that the location is decided
// by the update and not by the package.
TEST_F(InstallPackageJobTest, LocalInstallPlacesRegistersValidatesAndLeavesThePackage) {
    CommandRecord parameters = record({localPackage("bundle.zip", {poiUpdate(), cardUpdate()})});
    parameters.checkHashFile = true;
    // The job is kept here instead of going through runJob, because its lists of validated and
    // downloaded files are read after the run.
    InstallPackageJob job;
    ASSERT_EQ(job.init(parameters), 0);
    EXPECT_EQ(job.installPackages(), 0);

    EXPECT_EQ(readFile(device / "ZORIVAN/POI/a.poi"), "poi data");
    EXPECT_EQ(readFile(card / "ZORIVAN/MAP/europe.dat"), "card data");
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/MAP/europe.dat"));
    const auto entries = registry();
    // The registry lists the updates in the order of the package, with the storage each went to.
    // Both entries are expected in the one registry, the card's update included.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(std::string("Poi"), std::string("storage_for_software")));
    EXPECT_EQ(entries[1], std::make_pair(std::string("Europe"), std::string("storage_for_content")));
    EXPECT_NE(readFile(device / "ZORIVAN/version.xml").find("<name>Poi</name>"), std::string::npos);
    EXPECT_EQ(job.validatedFiles().size(), 2u);
    EXPECT_TRUE(job.downloadedFiles().empty());
    EXPECT_TRUE(fs::exists(root / "packages/bundle.zip")); // a local package is the user's

    // The tests of this file tell the endings apart by stat: 9 with exit code 1010 for an
    // installation that went through, 7 for a failure, 8 for an abort and 10 for a lack of space.
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 9);
    EXPECT_EQ(status.exitCode(), "1010");
}

// Another user who can write the device's folders swaps the folder of a package's files for a link to a
// folder of the victim's right after the check of a file the installation makes or removes there, or of
// the folder it makes: the installation makes, empties and removes nothing in the victim's folder.
TEST_F(InstallPackageJobTest, AFolderSwappedForALinkDuringAnInstallGetsNothingOutside) {
    const fs::path victim = root / "victim";
    // A row names the kind of checked entry that sets off the swap, and whether the POI folder
    // exists beforehand. The row for the making of the folder needs it absent, since a folder that
    // is there would not have to be made.
    struct Row {
        const char* what;
        platform::EntryChange kind;
        bool folderThere;
    };
    const Row rows[] = {
        {"the making of a file", platform::EntryChange::File, true},
        {"the making of its folder", platform::EntryChange::Folder, false},
        {"the removal of a file", platform::EntryChange::Removal, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows reuse the same names, so what the row before left goes first. By then POI
        // itself may be a link to the victim's folder; remove_all takes away a link without
        // following it.
        fs::remove_all(device / "ZORIVAN/POI");
        fs::remove_all(device / "ZORIVAN/POI.aside");
        fs::remove_all(victim);
        // Two of the victim's files bear the names the package writes and removes, so a write or a
        // removal that went through the link would change them. The third is named nowhere in the
        // package and would show that the folder had been emptied.
        writeFile(victim / "a.poi", "the victim's");
        writeFile(victim / "gone.poi", "the victim's too");
        writeFile(victim / "other.txt", "the victim's as well");
        if (row.folderThere)
            writeFile(device / "ZORIVAN/POI/gone.poi", "removed by the package");
        // The update both writes a.poi and removes gone.poi in the same folder, so one package
        // serves all three rows.
        UpdateSpec update = poiUpdate();
        update.files.push_back({"ZORIVAN/POI/gone.poi", "", 4, "", ""});
        const auto before = treeOf(victim);
        {
            // The block limits the life of the swap to the run. What the run returns is left open,
            // as the rule is about the victim's folder and not about whether the installation
            // succeeds; swapped() makes sure that the swap really took place, without which an
            // untouched victim would prove nothing.
            harness::SwapFolderAtCheck swap((device / "ZORIVAN/POI").string(), victim.string(), row.kind);
            runJob(record({localPackage("p.zip", {update})}));
            EXPECT_TRUE(swap.swapped());
        }
        EXPECT_EQ(treeOf(victim), before);
    }
}

// The copies on the card matter as much as those on the device: the update belongs to the primary
// storage, yet an old copy left on the card would leave two versions of the same file, or bring
// back one the package meant to remove.
TEST_F(InstallPackageJobTest, ReplacedAndRemovedFilesGoFromBothStorages) {
    writeFile(device / "ZORIVAN/POI/a.poi", "old");
    writeFile(card / "ZORIVAN/POI/a.poi", "old copy on the card");
    writeFile(device / "ZORIVAN/POI/gone.poi", "x");
    writeFile(card / "ZORIVAN/POI/gone.poi", "x");
    writeFile(device / "ZORIVAN/POI/kept.poi", "only created when missing");
    UpdateSpec update = poiUpdate("new");
    // The number after the two names decides what happens to the file. With 4 the device file is
    // removed, so the entry has no name in the package and no data. With 1, on the next line, a
    // file that exists is left alone, and so kept.poi must not end up with the package's bytes.
    update.files.push_back({"ZORIVAN/POI/gone.poi", "", 4, "", ""});
    update.files.push_back({"ZORIVAN/POI/kept.poi", "kept.poi", 1, "from the package", ""});
    ASSERT_EQ(runJob(record({localPackage("p.zip", {update})})), 0);

    EXPECT_EQ(readFile(device / "ZORIVAN/POI/a.poi"), "new");
    EXPECT_FALSE(fs::exists(card / "ZORIVAN/POI/a.poi"));
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/POI/gone.poi"));
    EXPECT_FALSE(fs::exists(card / "ZORIVAN/POI/gone.poi"));
    EXPECT_EQ(readFile(device / "ZORIVAN/POI/kept.poi"), "only created when missing");
}

// The beside name of a file the installation puts in place is the program's own: whatever stands there
// (what a run cut off left, a link or second name of another device file, a link that leads nowhere, a
// folder, a FIFO, a link put there the moment the copy is made) goes before the file is written, its room
// counts, and nothing is ever written through it, whether the storage holds both copies (the new one
// written beside the old and renamed over it) or only one (the old one goes once the entry is read whole,
// and the new one is written beside its name all the same).
TEST_F(InstallPackageJobTest, WhateverStandsAtTheBesideNameGoesAndNothingIsWrittenThroughIt) {
    // The new and the old map have the same length, so the room for one copy comes down to the
    // margin and the rounding alone, and different bytes, so the file's content tells which of the
    // two is in place.
    const std::string fresh = noise(300000, 6);
    const std::string old(300000, 'o');
    const std::string others = "the user's other file";
    const fs::path map = device / "ZORIVAN/MAP/europe.map";
    const fs::path beside = device / "ZORIVAN/MAP/europe.map.lorix-new";
    const fs::path other = device / "ZORIVAN/other.bin";
    // givesBack is the room that clearing the beside name frees and that the budget further down
    // relies on. The links give nothing back: a symbolic link holds no file data, and the data of
    // a second name stay under the first. The FIFO is a case of its own because opening one to
    // write can wait for a reader that never comes.
    const struct Planted {
        const char* what;
        std::function<void()> plant; // nothing: a link put there as the copy is made
        std::int64_t givesBack;
    } planted[] = {
        {"a copy of 2.6 MB a run cut off left", [&] { writeFile(beside, noise(2600000, 7)); }, 2600000},
        {"a link to another device file", [&] { fs::create_symlink("../other.bin", beside); }, 0},
        {"another device file's second name", [&] { fs::create_hard_link(other, beside); }, 0},
        {"a link that leads nowhere", [&] { fs::create_symlink("nowhere.bin", beside); }, 0},
        {"a folder", [&] { writeFile(beside / "inside.bin", "inside"); }, 0},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(beside.c_str(), 0644), 0); }, 0},
        {"a link put there as the copy is made", nullptr, 0},
    };
    UpdateSpec update;
    update.name = "Europe";
    update.files = {{"ZORIVAN/MAP/europe.map", "europe.map", 0, fresh, md5Of(fresh)}};
    // Both ways of putting the file in place meet every planted entry: with room for two copies
    // the old map may stay until the rename, with room for one it has to go first.
    for (const bool roomy : {true, false}) {
        for (const Planted& row : planted) {
            SCOPED_TRACE(std::string(row.what) + (roomy ? ", room for both copies" : ", room for one"));
            // Clearing the whole folder also clears what stood at the beside name in the row
            // before. The other file is written anew as well, so damage from one row cannot show
            // up as a failure of the next.
            fs::remove_all(device / "ZORIVAN/MAP");
            writeFile(map, old);
            writeFile(other, others);
            if (row.plant)
                row.plant();
            // One copy: the margin and the new map with its rounding allowance, less what the old map and
            // what stands beside it give back.
            const std::int64_t oneCopy =
                10485760 + 300000 + (32768 - 300000 % 32768) - 300000 - row.givesBack;
            // 300000 leaves 5088 over whole units of 32768, so the rounding allowance is 27680 and
            // the budget is 10485760 + 27680 = 10513440 bytes. The row with the 2.6 MB copy gets
            // 2600000 less, 7913440, which is enough only if the room of that copy is counted as
            // given back.
            writeSimulation(roomy ? "1000000000" : std::to_string(oneCopy), "", "");
            bool besideMade = false;
            // The hook is called when the program has checked an entry and is about to change it.
            // Other kinds of change and other file names are passed over, so what remains is the
            // making of the new copy at its beside name.
            platform::setEntryCheckedHook([&](platform::EntryChange change, const std::string& native) {
                if (change != platform::EntryChange::File || fs::path(native).filename() != beside.filename())
                    return;
                // The link goes in once, at the first making. Putting it back at each further
                // check would leave the program no attempt at which the name is free.
                if (!row.plant && !besideMade)
                    fs::create_symlink("../other.bin", native);
                // This is noted in every row, planted or not. It proves that the new map was
                // written beside its final name in the run with room for one copy too, and not
                // straight onto it.
                besideMade = true;
            });
            clearStatus();
            const int result = runJob(record({localPackage("p.zip", {update})}, false));
            // The hook is set for the whole process and holds references to variables of this loop
            // turn, so it has to be taken off before they go out of scope.
            platform::setEntryCheckedHook(nullptr);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(lastStatus().exitCode(), "1010");
            // The comparison stands inside EXPECT_TRUE, so a mismatch does not print 300000 bytes
            // of noise twice.
            EXPECT_TRUE(readFile(map) == fresh);
            EXPECT_TRUE(besideMade);
            // Three signs that the other file was left alone: it is still a plain file and not a
            // link, its second name is gone so the count is back to 1, and its text is unchanged.
            // The count alone would miss a write made through the link before the name was
            // removed.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(other)));
            EXPECT_EQ(fs::hard_link_count(other), 1u);
            EXPECT_EQ(readFile(other), others);
            EXPECT_FALSE(fs::exists(fs::symlink_status(beside)));
        }
    }
}

// What stands at a beside name and this process cannot take away (another user's folder, a read-only folder
// of another user inside one of ours, another user's file in a sticky folder, a folder nobody may list)
// counts as no room and refuses the installation before anything on the device changes: the file it was
// to replace, and the one it was to remove, stay. The run is another user's than the plants', as on a
// device whose files keep their owners.
TEST_F(InstallPackageJobTest, WhatCannotBeClearedAtTheBesideNameRefusesTheInstallationBeforeAnyChange) {
    // Giving files to other users needs root, so without it the ownership checks below fail. The
    // job itself runs as kRunner, since root would get past the very permissions these rows set
    // up.
    constexpr uid_t kRunner = testUsers::kUser;
    constexpr uid_t kOther = testUsers::kAnotherUser;
    const fs::path folder = device / "ZORIVAN/MAP";
    const fs::path map = folder / "europe.map";
    const fs::path gone = folder / "gone.map";
    const fs::path beside = folder / "europe.map.lorix-new";
    // An ASSERT leaves only the function it stands in, here the lambda, so a failed change of
    // owner is reported but does not end the test at once.
    const auto owned = [](const fs::path& path, uid_t owner, fs::perms mode) {
        ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
        fs::permissions(path, mode);
    };
    // Each plant blocks the removal in another way. A folder of mode 0755 or 0555 lets others list
    // it but not delete inside it; the sticky bit of 01777 lets anyone add files but keeps them
    // from deleting those of others; 0733 lets others enter and write but not read the names, so
    // what is inside cannot be found out.
    const struct Planted {
        const char* what;
        std::function<void()> plant;
    } planted[] = {
        {"another user's folder with a file in it",
         [&] {
             writeFile(beside / "inside.bin", std::string(1000000, 'i'));
             owned(beside / "inside.bin", kOther, fs::perms(0644));
             owned(beside, kOther, fs::perms(0755));
         }},
        {"a read-only folder of another user inside a folder of ours",
         [&] {
             writeFile(beside / "sub/inside.bin", std::string(1000000, 'i'));
             owned(beside / "sub/inside.bin", kOther, fs::perms(0644));
             owned(beside / "sub", kOther, fs::perms(0555));
         }},
        {"another user's file in a sticky folder",
         [&] {
             writeFile(beside, std::string(1000000, 'i'));
             owned(beside, kOther, fs::perms(0644));
             owned(folder, kOther, fs::perms(01777));
         }},
        {"a folder nobody may list",
         [&] {
             writeFile(beside / "inside.bin", std::string(1000000, 'i'));
             owned(beside, kOther, fs::perms(0733));
         }},
    };
    const std::string fresh = noise(300000, 6);
    UpdateSpec update;
    update.name = "Europe";
    update.files = {{"ZORIVAN/MAP/europe.map", "europe.map", 0, fresh, md5Of(fresh)},
                    {"ZORIVAN/MAP/gone.map", "", 4, "", ""}};
    // The order within a row matters: the device files and the package come first, then everything
    // is handed to the runner, and the plant comes last. Were the plant made earlier, the change
    // of owner would give it to the runner too, and it could be cleared.
    for (const Planted& row : planted) {
        SCOPED_TRACE(row.what);
        fs::remove_all(folder);
        writeFile(map, "the old map");
        writeFile(gone, "a map the package removes");
        // A thousand million bytes are far more than the new map needs, so a refusal in this test
        // cannot come from a lack of space.
        writeSimulation("1000000000", "", "");
        const ZorivanLorix::InstallPackageEntry package = localPackage("p.zip", {update});
        for (const auto& item : fs::recursive_directory_iterator(root))
            ASSERT_EQ(::lchown(item.path().c_str(), kRunner, kRunner), 0);
        // The iterator lists what is below the root but not the root itself, which therefore needs
        // its own change of owner.
        ASSERT_EQ(::lchown(root.c_str(), kRunner, kRunner), 0);
        row.plant();
        clearStatus();
        std::string noted;
        // The figures are written to the stream and compared afterwards as text in noted. The
        // distributor is asked first and the job is run second, so the credits are those of the
        // untouched device.
        ASSERT_TRUE(harness::runAsAnotherUser(
            kRunner,
            [&](std::ostream& out) {
                // The space check alone counts none of it.
                UpdateDistributor distributor;
                std::vector<InstallUpdate*> updates;
                InstallXml description;
                // When the description does not load, nothing is written, and the comparison of
                // noted below then fails on the empty text. The early return does not hide the
                // problem.
                if (description.load(fromUtf8(installDescription({update}))) != 0)
                    return;
                for (InstallUpdate& listed : description.updates())
                    updates.push_back(&listed);
                bool fits = false;
                std::int64_t missing = 0, missingCard = 0, net = 0, netCard = 0;
                distributor.setPaths(L"E:", L"");
                distributor.distribute(updates, fits, missing, missingCard, net, netCard);
                out << "unclearable " << distributor.unclearableNames.size() << "\n";
                for (const CreditedCopy& copy : distributor.creditedCopies)
                    out << "credited " << (copy.beside ? "beside " : "") << copy.bytes << "\n";
                out << "job " << runJob(record({package}, false)) << "\n";
            },
            noted));
        // The credits are the old map with 11 bytes ("the old map") and the removed one with 25
        // ("a map the package removes"). The 1000000 bytes planted at the beside name appear in
        // neither, and the name is counted once as unclearable.
        EXPECT_EQ(noted.substr(0, noted.find("job")), "unclearable 1\ncredited 11\ncredited 25\n");
        // The next check would also hold for an output without any job line, so this one first
        // makes sure that the job ran to its end and reported a result.
        EXPECT_NE(noted.find("job "), std::string::npos);
        EXPECT_EQ(noted.find("job 0"), std::string::npos);
        const ReportedStatus reported = lastStatus();
        // Stat 7 with its own exit code, and not 10: the user is told which file is in the way,
        // and not that the storage is too small.
        EXPECT_EQ(reported.stat, 7);
        EXPECT_EQ(reported.exitCode(), "1234");
        EXPECT_NE(reported.values.at("FILE").find("europe.map.lorix-new"), std::string::npos);
        EXPECT_EQ(readFile(map), "the old map");
        EXPECT_EQ(readFile(gone), "a map the package removes");
        EXPECT_TRUE(fs::exists(fs::symlink_status(beside)));
    }
}

// Each case spoils one precondition of init: a drive that is not there, a primary storage that
// cannot be written, a card that is named but missing, and a description that is not valid.
TEST_F(InstallPackageJobTest, InitRefusesStoragesItCannotWriteAndInvalidDescriptions) {
    struct Case {
        const char* name;
        std::string primary;
        std::string second;
        bool readOnlyPrimary;
        bool invalidDescription;
        std::vector<std::string> descriptions;
        std::map<std::string, std::string> values;
    };
    const std::string flash = "Flash cannot be accessed. Was it ejected or is it write protected?";
    const std::vector<Case> cases = {
        {"primary not mapped", "G:", "F:", false, false, {"100", flash, "G:"}, {{"exitCode", "1095"}}},
        {"primary write-protected", "E:", "", true, false, {"100", flash, "E:"}, {{"exitCode", "1095"}}},
        {"card named but gone",
         "E:",
         "H:",
         false,
         false,
         {"100", "Storage card cannot be accessed. Was it ejected or is it write protected?"},
         {{"exitCode", "1172"}, {"PATH", "H:"}, {"DRIVE", "H:"}}},
        {"invalid description",
         "E:",
         "F:",
         false,
         true,
         {"100", "Install file is invalid! Contact customer support.", "E:"},
         {{"exitCode", "1096"}}},
    };
    // Each case has the same good package, so the file it would place shows at the end whether
    // anything was installed in spite of the refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSimulation("", "", "", c.readOnlyPrimary ? " readonly=\"true\"" : "");
        CommandRecord parameters = record({localPackage("p.zip", {poiUpdate()})});
        parameters.storageCardDrive = fromUtf8(c.primary);
        parameters.secondDrive = fromUtf8(c.second);
        // The InstallXml added here has loaded nothing, which is enough to count as invalid. It
        // comes after a good package, so one bad description refuses the whole run.
        if (c.invalidDescription)
            parameters.packages.push_back({{}, {}, std::make_shared<InstallXml>()});
        clearStatus();
        InstallPackageJob job;
        EXPECT_EQ(job.init(parameters), -1);
        EXPECT_EQ(job.installPackages(), 1); // nothing runs after a failed init
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(status.descriptions, c.descriptions);
        // Only the listed values are compared. Reading a missing one through the brackets gives an
        // empty text, so the check fails with the name of the value instead of throwing.
        for (const auto& value : c.values)
            EXPECT_EQ(status.values[value.first], value.second) << value.first;
        EXPECT_FALSE(fs::exists(device / "ZORIVAN/POI/a.poi"));
    }
}

TEST_F(InstallPackageJobTest, LackOfSpaceIsReportedWithItsFiguresAndChangesNothing) {
    // One file of 1000 bytes: 1000 plus the rounding to a 32 KiB unit plus the 10 MiB margin.
    UpdateSpec update = poiUpdate(std::string(1000, 'p'));
    // Without the change to version.xml the figures below come from the one file alone.
    update.changes.clear();
    const auto before = treeOf(device);
    writeSimulation("10000000", "", "");
    EXPECT_EQ(runJob(record({localPackage("p.zip", {update})}, false)), 2);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 10);
    EXPECT_EQ(status.descriptions, std::vector<std::string>{"110"});
    EXPECT_EQ(status.exitCode(), "1100");
    // The need is 10485760 + 1000 + 31768 = 10518528 bytes, and the reported figure is what is
    // missing of it: 10518528 - 10000000 = 518528. The room after the installation leaves the
    // margin out and takes off the rounded file: 10000000 - 32768 = 9967232. The card's figures
    // are 0 and its drive name is empty because the run has no card.
    const std::map<std::string, std::string> expected = {
        {"exitCode", "1100"},
        {"DriveName", "E:"},
        {"DriveNameExternal", ""},
        {"availableSpaceSoftwareStorage", "10000000"},
        {"neededSpaceSoftwareStorage", "518528"},
        {"availableSpaceContentStorage", "0"},
        {"neededSpaceContentStorage", "0"},
        {"availableSpacePostInstSoftwareStorage", "9967232"},
        {"availableSpacePostInstContentStorage", "0"},
    };
    // The time a run takes differs from run to run, so it is dropped to let the rest be compared
    // as a whole, which also catches values that should not be there.
    status.values.erase("executionTime");
    EXPECT_EQ(status.values, expected);
    EXPECT_EQ(treeOf(device), before);
}

// A removal counts the room it gives back once, by what the removed file's blocks take: a package that
// fits only by counting its removal 40 times, or a sparse file by its size, is refused as it is when the
// removal is listed once, before anything on the device changes.
TEST_F(InstallPackageJobTest, ARemovalCountedMoreThanItGivesBackIsRefusedBeforeAnythingChanges) {
    // Counted at every listing, the 300000 bytes listed 40 times would look like 12 million bytes
    // of room, and the sparse file's size like 20 million. Either would cover the 100000 bytes
    // that are missing.
    const struct {
        const char* name;
        int listings;
        bool sparse;
    } cases[] = {
        {"listed once", 1, false},
        {"listed 40 times", 40, false},
        {"a sparse file listed once", 1, true},
    };
    const std::string fresh = noise(1500000, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(device / "ZORIVAN/MAP");
        fs::remove_all(device / "ZORIVAN/POI");
        writeFile(device / "ZORIVAN/POI/a.poi", "the user's points");
        const fs::path removed = device / "ZORIVAN/MAP/old.map";
        if (c.sparse) {
            // Growing an empty file this way gives it a length without writing data, so on a file
            // system with sparse files it has 20000000 bytes of size and next to no blocks.
            writeFile(removed, "");
            fs::resize_file(removed, 20000000);
        } else {
            writeFile(removed, noise(300000, 5));
        }
        struct stat blocks {};
        ASSERT_EQ(::stat(removed.c_str(), &blocks), 0);
        // st_blocks counts units of 512 bytes, whatever block size the file system uses. The
        // figure is measured on the spot because the blocks a file takes depend on the file system
        // the test runs on.
        const std::int64_t givenBack = static_cast<std::int64_t>(blocks.st_blocks) * 512;
        UpdateSpec update;
        update.files = {{"ZORIVAN/POI/a.poi", "a.poi", 3, fresh, md5Of(fresh)}};
        for (int i = 0; i < c.listings; ++i)
            update.files.push_back({"ZORIVAN/MAP/old.map", "", 4, "", ""});
        // 100,000 bytes short of what the new file and the margin need once the removal gives its blocks
        // back once.
        writeSimulation(std::to_string(10485760 + 1500000 - 100000 - givenBack), "", "");
        const auto before = treeOf(device);
        clearStatus();
        EXPECT_EQ(runJob(record({localPackage("p.zip", {update})}, false)), 2);
        EXPECT_EQ(lastStatus().stat, 10);
        EXPECT_EQ(lastStatus().exitCode(), "1100");
        EXPECT_EQ(treeOf(device), before);
    }
}

TEST_F(InstallPackageJobTest, LackOfSpaceOnTheCardOnly) {
    // The primary storage has room enough, so the shortage is the card's alone and has its own
    // exit code, 1274, where a shortage on the primary storage gives 1100.
    writeSimulation("20000000", "1000000", "");
    UpdateSpec update = cardUpdate(std::string(1000, 'c'));
    EXPECT_EQ(runJob(record({localPackage("p.zip", {update})})), 2);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 10);
    EXPECT_EQ(status.exitCode(), "1274");
    // The same sum as for the primary storage, this time against the card's room: 10485760 + 32768
    // - 1000000 = 9518528.
    EXPECT_EQ(status.values["neededSpaceContentStorage"], "9518528");
    EXPECT_EQ(status.values["availableSpaceContentStorage"], "1000000");
    EXPECT_FALSE(fs::exists(card / "ZORIVAN/MAP/europe.dat"));
}

TEST_F(InstallPackageJobTest, DownloadsThatDoNotFitTheDownloadFolder) {
    InstallPackageEntry package = localPackage("p.zip", {poiUpdate()});
    // One byte too few is refused and the exact size is accepted, which pins the comparison down
    // to the byte. The result is 3 and the stat 7, so a full download folder is told apart from a
    // full storage, which gives 2 and 10.
    writeSimulation("", "", std::to_string(package.content.fileSize - 1));
    EXPECT_EQ(runJob(record({package})), 3);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.descriptions, std::vector<std::string>{"104"});
    EXPECT_EQ(status.exitCode(), "1099");
    EXPECT_EQ(status.values["PATH"], root.string());

    // Exactly the room there is fits.
    writeSimulation("", "", std::to_string(package.content.fileSize));
    EXPECT_EQ(runJob(record({package})), 0);
}

TEST_F(InstallPackageJobTest, AbortBeforeTheInstallPhaseInstallsNothing) {
    // The file's being there is the request; what it contains does not matter. An abort is not a
    // failure: the run returns 0, with stat 8 and neither descriptions nor an exit code.
    writeFile(packagetest::fs::path(toUtf8(StatusXml::instance().abortFilePath())), "anything");
    EXPECT_EQ(runJob(record({localPackage("p.zip", {poiUpdate()})})), 0);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 8);
    EXPECT_TRUE(status.descriptions.empty());
    EXPECT_EQ(status.exitCode(), "");
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/POI/a.poi"));
    EXPECT_TRUE(registry().empty());
    // The request is used up by the run it stopped. Left in place, it would stop the next
    // installation as well.
    EXPECT_FALSE(fs::exists(toUtf8(StatusXml::instance().abortFilePath())));
}

TEST_F(InstallPackageJobTest, RegistryThatCannotBeOpenedLosesNoDeviceFile) {
    // Without the device folder there is no registry; the file the package replaces must survive.
    fs::remove_all(device / "ZORIVAN");
    // The file lies outside ZORIVAN on purpose, as writing it must not bring back the folder whose
    // absence the test needs.
    writeFile(device / "Data/a.poi", "old");
    UpdateSpec update;
    update.files = {{"Data/a.poi", "a.poi", 0, "new", ""}};
    EXPECT_EQ(runJob(record({localPackage("p.zip", {update})})), -1);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.descriptions,
              (std::vector<std::string>{"100", "Finding a valid updates.xml file on the device failed!"}));
    EXPECT_EQ(status.exitCode(), "1101");
    EXPECT_EQ(readFile(device / "Data/a.poi"), "old");
}

// Installing a package again registers it once: the registry keeps every other entry and does not grow.
TEST_F(InstallPackageJobTest, InstallingAPackageAgainRegistersItOnce) {
    // The registry starts with an entry of another update, written by hand and not by the program,
    // so the runs have to keep an entry they did not make.
    writeFile(device / "ZORIVAN/MAP/EuropeWest.map", "map");
    writeFile(device / "ZORIVAN/updates.xml",
              "<?xml version=\"1.0\"?><updates><update install_location=\"storage_for_software\">"
              "<company>Zorivan</company><name>Europe West</name><version>1</version><update>0</update>"
              "<uninstall>1</uninstall><file><client>ZORIVAN/MAP/EuropeWest.map</client></file></update>"
              "</updates>");
    std::string registered;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(runJob(record({localPackage("p.zip", {poiUpdate()})})), 0);
        EXPECT_EQ(lastStatus().exitCode(), "1010");
        EXPECT_EQ(registry(), (std::vector<std::pair<std::string, std::string>>{
                                  {"Europe West", "storage_for_software"}, {"Poi", "storage_for_software"}}));
        const std::string now = readFile(device / "ZORIVAN/updates.xml");
        // The first run adds the entry and may lay the text out anew, so there is nothing to
        // compare it with. From the second run on the file has to stay the same to the byte.
        if (run > 1) {
            EXPECT_EQ(now, registered);
        }
        registered = now;
    }
}

// A registry that could not be read whole, or that the installation's entries would take past what can
// be read back, is never written: the run ends with the registry's own failure before anything of the
// device changes.
TEST_F(InstallPackageJobTest, ARegistryThatCannotKeepTheEntriesEndsTheRunBeforeAnythingChanges) {
    // The document is well formed and closes properly; the comment filled with spaces takes it
    // past the limit. Its size is therefore the one reason it cannot be read.
    std::string tooLarge = "<?xml version=\"1.0\"?><updates><update><name>Old</name></update><!--";
    tooLarge.append(kMaxXmlFileBytes, ' ');
    tooLarge += "--></updates>";

    // An entry whose document takes all but a few bytes of what can be read: any entry more passes it.
    UpdateEntry full;
    UpdateInfo info;
    info.setCompany(L"Zorivan");
    info.setName(L"Full");
    full.setInfo(info);
    full.setFiles({FileEntry(std::string(1, 'a'), 0)});
    // A registry without a file behind it, used to measure how long the document prints. The cast
    // states which pointer is meant, since the class is also built from a shared pointer below.
    UpdatesXml measured(static_cast<IUpdatesXmlFile*>(nullptr));
    measured.addEntry(full);
    // The measured document has a path of one character, and each further character adds one byte.
    // With a measured size M the path gets limit - 10 - M + 1 characters, and the document comes
    // to M - 1 + (limit - 10 - M + 1) = limit - 10 bytes.
    full.setFiles({FileEntry(std::string(kMaxXmlFileBytes - 10 - measured.printedSize() + 1, 'a'), 0)});
    // The registry has to start without entries, or those already in it would add to the size
    // worked out above.
    fs::remove(device / "ZORIVAN/updates.xml");
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml filled(file);
        filled.addEntry(full);
    }
    const std::string nearlyFull = readFile(device / "ZORIVAN/updates.xml");
    // Guards the set-up: if the printed form of an entry changes, the test stops here instead of
    // going on with a registry that is not nearly full.
    ASSERT_EQ(nearlyFull.size(), kMaxXmlFileBytes - 10);

    UpdateSpec older = poiUpdate();
    older.location.reset();
    // The registry texts are held by reference, so the large strings are not copied for each case;
    // they have to outlive the table. The older package meets the same limit but ends with its own
    // message and exit code.
    const struct {
        const char* what;
        const std::string& registry;
        UpdateSpec update;
        std::vector<std::string> descriptions;
        const char* exitCode;
    } cases[] = {
        {"too large to be read",
         tooLarge,
         poiUpdate(),
         {"100", "Failed to open updates.xml file. Update was not serialized!"},
         "1102"},
        {"too large with the entry",
         nearlyFull,
         poiUpdate(),
         {"100", "Failed to open updates.xml file. Update was not serialized!"},
         "1102"},
        {"an older package, too large with the entry",
         nearlyFull,
         older,
         {"100", "Fail to open updates.xml file!Update was not serialized!"},
         "1110"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(device / "ZORIVAN/updates.xml", c.registry);
        writeFile(device / "ZORIVAN/POI/a.poi", "old");
        EXPECT_EQ(runJob(record({localPackage("p.zip", {c.update})})), -1);
        const ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(status.descriptions, c.descriptions);
        EXPECT_EQ(status.exitCode(), c.exitCode);
        EXPECT_EQ(readFile(device / "ZORIVAN/POI/a.poi"), "old");
        EXPECT_TRUE(readFile(device / "ZORIVAN/updates.xml") == c.registry);
        // The change to version.xml must not have been made either, or the device would announce
        // an update that has neither its file nor its registry entry.
        EXPECT_EQ(readFile(device / "ZORIVAN/version.xml").find("Poi"), std::string::npos);
    }
}

// Updates are installed and registered one after the other, so the failure of the second leaves
// the first complete, with its file and its entry. The failed one gets no entry.
TEST_F(InstallPackageJobTest, InstallerFailureKeepsTheUpdatesInstalledBefore) {
    UpdateSpec second;
    second.name = "Second";
    second.files = {{"ZORIVAN/POI/b.poi", "b.poi", 0, "b", ""}};
    InstallPackageEntry package = localPackage("p.zip", {poiUpdate(), second});
    // The archive lacks the second update's entry.
    writeZip(root / "packages/p.zip", {{"a.poi", "poi data"}});
    EXPECT_EQ(runJob(record({package})), -1);
    EXPECT_EQ(lastStatus().exitCode(), "1123");
    const auto entries = registry();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "Poi");
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/POI/a.poi"));
}

TEST_F(InstallPackageJobTest, OlderPackageMixedWithOthersIsRefusedBeforeAnythingChanges) {
    // The leftover of a map move is there to show how early the refusal comes: it has to precede
    // even the clean-up of the temporary folder.
    writeFile(device / ".LorixTemporaryLocation/temp_file_incomplete", "left by a move");
    UpdateSpec older = poiUpdate();
    older.location.reset();
    struct Case {
        const char* name;
        bool olderFirst;
    };
    // An older package is refused beside another one in either position, so its being first does
    // not help.
    for (const Case& c : {Case{"older first", true}, Case{"older second", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<InstallPackageEntry> packages = {localPackage("old.zip", {older}),
                                                     localPackage("new.zip", {cardUpdate()})};
        if (!c.olderFirst)
            std::swap(packages[0], packages[1]);
        clearStatus();
        EXPECT_EQ(runJob(record(packages)), -1);
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(
            status.descriptions,
            (std::vector<std::string>{"100", "This older package is not first and is not the only one!"}));
        EXPECT_EQ(status.exitCode(), "1098");
        EXPECT_TRUE(fs::exists(device / ".LorixTemporaryLocation/temp_file_incomplete"));
        EXPECT_FALSE(fs::exists(device / "ZORIVAN/POI/a.poi"));
        EXPECT_FALSE(fs::exists(card / "ZORIVAN/MAP/europe.dat"));
    }
}

TEST_F(InstallPackageJobTest, OlderPackageGoesWholeToTheStorageThatHoldsItAndIsRegisteredThere) {
    // Without a location the job chooses the storage itself. The package needs 10485760 + 1000 =
    // 10486760 bytes: 50000000 on the primary storage hold it, 5000000 do not, and then it goes to
    // the card.
    UpdateSpec older = poiUpdate(std::string(1000, 'o'));
    older.location.reset();
    struct Case {
        const char* name;
        std::string freeE;
        std::string freeF;
        fs::path expectedRoot;
        const char* expectedLocation;
    };
    const std::vector<Case> cases = {
        {"room on the primary storage", "50000000", "50000000", device, "storage_for_software"},
        {"room on the card only", "5000000", "50000000", card, "storage_for_content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both storages are cleared, as a file or an entry from the case before would otherwise
        // pass for the result of this one.
        fs::remove(device / "ZORIVAN/updates.xml");
        fs::remove_all(device / "ZORIVAN/POI");
        fs::remove_all(card / "ZORIVAN");
        writeSimulation(c.freeE, c.freeF, "");
        EXPECT_EQ(runJob(record({localPackage("old.zip", {older})})), 0);
        EXPECT_EQ(readFile(c.expectedRoot / "ZORIVAN/POI/a.poi"), std::string(1000, 'o'));
        const auto entries = registry();
        ASSERT_EQ(entries.size(), 1u);
        // The entry names the storage that was chosen, although the package named none. Without it
        // nobody could tell later where the files lie.
        EXPECT_EQ(entries[0].second, c.expectedLocation);
        EXPECT_EQ(lastStatus().exitCode(), "1010");
    }
}

TEST_F(InstallPackageJobTest, OlderPackageThatFitsNowhere) {
    UpdateSpec older = poiUpdate(std::string(1000, 'o'));
    older.location.reset();
    writeSimulation("5000000", "6000000", "");
    EXPECT_EQ(runJob(record({localPackage("old.zip", {older})})), 2);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 10);
    // For an older package both storages are reported with what each lacks, 5486760 and 4486760
    // bytes. The file counts with its bare 1000 bytes, without rounding to a unit, and there are
    // no figures for the room after the installation.
    const std::map<std::string, std::string> expected = {
        {"exitCode", "1279"},
        {"DriveName", "E:"},
        {"DriveNameExternal", "F:"},
        {"availableSpaceSoftwareStorage", "5000000"},
        {"neededSpaceSoftwareStorage", std::to_string(10485760 + 1000 - 5000000)},
        {"availableSpaceContentStorage", "6000000"},
        {"neededSpaceContentStorage", std::to_string(10485760 + 1000 - 6000000)},
    };
    status.values.erase("executionTime");
    EXPECT_EQ(status.values, expected);
}

TEST_F(InstallPackageJobTest, OlderPackageNeedsRoomForItsDownloadEvenWhenLocal) {
    UpdateSpec older = poiUpdate();
    older.location.reset();
    InstallPackageEntry package = localPackage("old.zip", {older});
    // One byte less than the package's size, as in the test of the download folder above, but the
    // older kind ends with result 2 and exit code 1106 instead of 3 and 1099.
    writeSimulation("", "", std::to_string(package.content.fileSize - 1));
    EXPECT_EQ(runJob(record({package})), 2);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.descriptions, std::vector<std::string>{"104"});
    EXPECT_EQ(status.exitCode(), "1106");
}

TEST_F(InstallPackageJobTest, MapMoveIsTriedOnlyWhenItMayHelp) {
    struct Case {
        const char* name;
        bool skipMapMove;
        bool packageBringsMap;
        bool expectMoved;
    };
    const std::vector<Case> cases = {
        {"move allowed", false, false, true},
        {"move switched off", true, false, false},
        {"package brings a map", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(card / "ZORIVAN");
        // The package is 518528 bytes short on the primary storage, and moving this map of 600000
        // bytes to the card would cover that. The move is thus worth trying, and what holds it
        // back in the other two cases is the switch or the package's own map.
        writeFile(device / "ZORIVAN/MAP/big.map", std::string(600000, 'm'));
        // The simulated room stays what it is, so even after a move the package does not fit: the
        // report follows either way.
        writeSimulation("10000000", "50000000", "");
        UpdateSpec update = poiUpdate(std::string(1000, 'p'));
        // The new name makes the same file count as a map by its extension, though it lies in the
        // POI folder.
        if (c.packageBringsMap)
            update.files[0].client = "ZORIVAN/POI/a.map";
        CommandRecord parameters = record({localPackage("p.zip", {update})});
        parameters.notRunMoveMap = c.skipMapMove;
        EXPECT_EQ(runJob(parameters), 2);
        EXPECT_EQ(lastStatus().stat, 10);
        // The map is looked for on both storages, so a copy that left the original behind, or a
        // removal without a copy, fails as well.
        EXPECT_EQ(fs::exists(card / "ZORIVAN/MAP/big.map"), c.expectMoved);
        EXPECT_EQ(fs::exists(device / "ZORIVAN/MAP/big.map"), !c.expectMoved);
    }
}

TEST_F(InstallPackageJobTest, MapFilesAreRecognisedByTheExactExtension) {
    // Upper case does not count, the dot is required, and the extension has to be the last one. A
    // dot in a folder's name does not disturb the search.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"ZORIVAN/MAP/x.map", true},      {"ZORIVAN/MAP/x.MAP", false}, {"ZORIVAN/MAP/xmap", false},
        {"ZORIVAN/MAP/x.map.bak", false}, {"a.b/x.map", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        InstallUpdate update;
        InstallFile file;
        file.setClient(fromUtf8(c.first));
        update.setFiles({file});
        InstallPackageJob job;
        // The input is set directly, without init or a package. The job is given the address of
        // the update, which therefore has to live until the question is answered.
        job.setInstallInput({&update}, {});
        EXPECT_EQ(job.packagesContainMapFile(), c.second);
    }
    // A job without any updates answers no.
    EXPECT_FALSE(InstallPackageJob().packagesContainMapFile());
}

TEST_F(InstallPackageJobTest, LeftoversOfAMapMoveGoOnlyWhenTheyHoldFiles) {
    // Empty folders are left alone, however deep they go. A single file at any depth makes the
    // whole temporary folder go, including the folders that were empty.
    fs::create_directories(device / ".LorixTemporaryLocation/empty/inner");
    cleanTemporaryLocation(L"E:/.LorixTemporaryLocation");
    EXPECT_TRUE(fs::exists(device / ".LorixTemporaryLocation/empty/inner"));

    writeFile(device / ".LorixTemporaryLocation/empty/inner/temp_file_incomplete", "x");
    cleanTemporaryLocation(L"E:/.LorixTemporaryLocation");
    EXPECT_FALSE(fs::exists(device / ".LorixTemporaryLocation"));
    // The clean-up keeps to the folder it was given and leaves the device's own files.
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/version.xml"));
}

TEST_F(InstallPackageJobTest, DeletingTheDownloadsTakesTheirDescriptorsAndMayBeRepeated) {
    const fs::path package = downloads / "p.zip";
    writeFile(package, "zip");
    // The descriptor of a download is found by the package's full name with this ending, so
    // other.zip, which is not in the job's list, must stay.
    writeFile(downloads / "p.zip_INCOMPLETE.xml", "<x/>");
    writeFile(downloads / "other.zip", "someone else's");
    InstallPackageJob job;
    job.setInstallInput({}, {fromUtf8(package.string())});
    EXPECT_EQ(job.deleteDownloadedFiles(), 0);
    EXPECT_FALSE(fs::exists(package));
    EXPECT_FALSE(fs::exists(downloads / "p.zip_INCOMPLETE.xml"));
    // Files that are already gone are no error, so the second call returns 0 as well. The list
    // itself is not emptied by deleting.
    EXPECT_EQ(job.deleteDownloadedFiles(), 0);
    EXPECT_EQ(job.downloadedFiles().size(), 1u);
    EXPECT_TRUE(fs::exists(downloads / "other.zip"));
}

TEST_F(InstallPackageJobTest, RegistryEntryOfAnUpdate) {
    InstallXml description;
    UpdateSpec wanted = cardUpdate();
    // A removal belongs in the registry entry too, with its flag of 4, so the entry lists two
    // files although the update brings only one.
    wanted.files.push_back({"ZORIVAN/MAP/old.dat", "", 4, "", ""});
    wanted.changes = {{"ZORIVAN/version.xml", 3, "config/contents/content", "name/Europe", {"version/2"}}};
    ASSERT_EQ(description.load(fromUtf8(installDescription({wanted}))), 0);
    InstallUpdate& update = description.updates().front();
    UpdateEntry entry = makeUpdatesXmlEntry(update);
    EXPECT_EQ(entry.info().name(), L"Europe");
    EXPECT_EQ(entry.info().company(), L"Zorivan");
    EXPECT_EQ(entry.info().uninstall(), 1);
    EXPECT_EQ(entry.info().installLocation(), L"storage_for_content");
    // The root of the card is not known from the update alone and stays empty here, even for an
    // update that goes to the card.
    EXPECT_EQ(entry.info().cardRoot(), L"");
    ASSERT_EQ(entry.files().size(), 2u);
    EXPECT_EQ(entry.files()[1].updateFlag(), 4);
    ASSERT_EQ(entry.xmlEntries().size(), 1u);
    EXPECT_EQ(entry.xmlEntries()[0].base(), L"config/contents/content");
    EXPECT_EQ(entry.xmlEntries()[0].condition(), L"name/Europe");

    update.setToContentStorage(false); // an update of the older kind keeps no flag
    EXPECT_EQ(makeUpdatesXmlEntry(update).info().installLocation(), L"storage_for_software");
}

} // namespace

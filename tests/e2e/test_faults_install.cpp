// The real LorixCLI installing a package while the device stops taking writes (RLIMIT_FSIZE in the
// child, SIGXFSZ ignored: a write fails as on a pulled or full device) and while it is killed half way.
// The pending-action file stays on the device until an installation has ended in order, nothing else
// on the device is lost, and a second run installs the package completely.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/core/BesideNames.h"
#include "cli/core/MD5.h"
#include "cli/core/Utf8Text.h"
#include "tests/cli/install/PackageTestSupport.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

namespace fs = std::filesystem;
using namespace harness;
using packagetest::md5Of;
using packagetest::noise;

class InstallFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = tree.makeFolder("device");
        card = tree.makeFolder("card");
        tree.writeFile("device/ZORIVAN/version.xml",
                       "<config><software><version>1</version></software><contents/></config>");
        // What the user already has on the device.
        tree.writeFile("device/ZORIVAN/MAP/europe.map", noise(400000, 5));
        tree.writeFile("device/Music/song.mp3", noise(3000, 6));
        Simulation simulation;
        simulation.drives = {{"E", device, {}}, {"F", card, {}}};
        simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
        simulation.processes.push_back("Lorix");
        run.setSimulation(simulation);
        files = {{"ZORIVAN/POI/small.poi", "points"},
                 {"ZORIVAN/POI/large.poi", noise(8 * 1024 * 1024, 7)},
                 {"ZORIVAN/POI/last.poi", "last"}};
        std::vector<packagetest::ZipEntry> entries;
        for (const auto& file : files)
            entries.push_back({file.first, file.second, 0});
        ASSERT_TRUE(packagetest::writeZip(tree.path("packages/Poi.zip"), entries));
        before = deviceFiles();
    }

    // The device as the simulation shows it: `free` bytes of its 8,000,000,000 free.
    void roomFor(const std::string& free) {
        Simulation simulation;
        simulation.drives = {{"E", device, {{"total", "8000000000"}, {"free", free}}}, {"F", card, {}}};
        simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
        simulation.processes.push_back("Lorix");
        run.setSimulation(simulation);
    }

    // One file the package's description lists: where it goes on the device, its entry in the archive and
    // the bytes that entry holds.
    struct Listed {
        std::string client;
        std::string local;
        std::string bytes;
    };
    // The package's files, each to its own path.
    std::vector<Listed> listedFiles() const {
        std::vector<Listed> listed;
        for (const auto& file : files)
            listed.push_back({file.first, file.first, file.second});
        return listed;
    }
    // `xmlEdits`: xmlentry elements the update applies to device files.
    std::string command(const std::string& xmlEdits = std::string()) {
        return commandListing(listedFiles(), xmlEdits, kIndicator, false);
    }
    // The installation killed half way, as its large file begins: at the call that would write its first
    // bytes, which a whole run's trace finds. Both runs trace only the calls on that file (strace -P), so
    // which of them it is does not change with what else the run writes (status reports come at their own
    // pace). `killed` says that the run ended at that call. Skips the test where strace cannot trace.
    ProcessResult runKilledMidInstall() {
        const std::string log = tree.path("strace.log");
        // The file is written under its beside name, which takes the file's own once whole.
        const std::string large = fs::weakly_canonical(device + "/ZORIVAN/POI/large.poi.lorix-new").string();
        ChildFaults traced;
        traced.launcher =
            straceLauncher({"-y", "-P", large, "-e", std::string("trace=") + kWritingCalls}, log);
        if (traced.launcher.empty()) {
            [] { GTEST_SKIP() << "strace is missing or cannot trace here"; }();
            return {};
        }
        // The whole run, then the device as it was.
        const std::map<std::string, std::string> start = deviceFiles();
        const ProcessResult whole = run.runFileMode(command(), traced);
        const TracedCall first = firstWriteInto(log, {"<" + large + ">"});
        fs::remove_all(device);
        for (const auto& file : start)
            tree.writeFile("device/" + file.first, file.second);
        if (whole.exitCode != 0 || first.number == 0) {
            ADD_FAILURE() << "no write into " << large << " in a whole run: " << whole.errorOutput
                          << readFile(log);
            return whole;
        }

        ChildFaults kill;
        kill.launcher =
            straceLauncher({"-y", "-P", large, "-e", "trace=" + first.name, "-e",
                            "inject=" + first.name + ":signal=KILL:when=" + std::to_string(first.number)},
                           log);
        ProcessResult result = run.runFileMode(command(), kill);
        const TracedCall last = lastTracedCall(log, {"<" + large + ">"});
        result.killed = result.signaled && last.name == first.name && last.number == first.number;
        return result;
    }
    // The installation of packages/Poi.zip as its description lists `listed`, the run's record `indicator`,
    // its files checked after the installation where `checkHash` is set.
    std::string commandListing(const std::vector<Listed>& listed, const std::string& xmlEdits,
                               const std::string& indicator, bool checkHash) {
        std::string description = "<install version=\"1\"><update install_location=\"storage_for_software\" "
                                  "update_size=\"" +
                                  std::to_string(updateSize) +
                                  "\"><company>Zorivan</company><name>Poi</name>"
                                  "<version>1.0</version><update>0</update><uninstall>1</uninstall>" +
                                  xmlEdits;
        for (const Listed& file : listed)
            description += "<file file_size=\"" + std::to_string(file.bytes.size()) + "\" hash_key=\"" +
                           md5Of(file.bytes) + "\"><client updateflag=\"" + std::to_string(updateFlag) +
                           "\">" + file.client + "</client><local>" + file.local + "</local></file>";
        description += "</update></install>";
        const std::string zip = tree.path("packages/Poi.zip");
        const std::string bytes = readFile(zip);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence><Command "
               "CommandName=\"INSTALL_PACKAGE\" LocalInstall=\"1\" "
               "CheckHashFile=\"" +
               std::string(checkHash ? "true" : "false") + "\"><StorageCardDriveLetter>" + base64("E:") +
               "</StorageCardDriveLetter><SecondDriveLetter>" + base64("F:") +
               "</SecondDriveLetter><IndicatorFileContent>" + base64(indicator) +
               "</IndicatorFileContent><PackageSequence><content><fileSize>" + std::to_string(bytes.size()) +
               "</fileSize><fileSizeUncompressed>8388618</fileSizeUncompressed><md5>" + md5Of(bytes) +
               "</md5><url>" + zip + "</url><name>Poi</name><installXML>" +
               base64(packagetest::zipBytes(tree.path("description.zip"), {{"install.xml", description}})) +
               "</installXML><id>Poi-id</id></content></PackageSequence></Command></CommandSequence>\n";
    }

    std::map<std::string, std::string> deviceFiles() const {
        std::map<std::string, std::string> result;
        for (const auto& item : fs::recursive_directory_iterator(device))
            if (item.is_regular_file())
                result[fs::relative(item.path(), device).string()] = readFile(item.path().string());
        return result;
    }
    bool pendingActionFile() const { return fileExists(device + "/lorix-action.xml"); }

    // What stood on the device before is still there, unchanged (the registry and version.xml aside,
    // which an installation edits).
    void expectNothingLost() {
        const std::map<std::string, std::string> now = deviceFiles();
        for (const auto& file : before) {
            if (file.first == "ZORIVAN/version.xml")
                continue;
            auto it = now.find(file.first);
            ASSERT_NE(it, now.end()) << file.first;
            EXPECT_TRUE(it->second == file.second) << file.first;
        }
        EXPECT_TRUE(fileExists(device + "/ZORIVAN/version.xml"));
    }

    // The second run, without faults: the package is installed whole and the pending action is done.
    void expectSecondRunInstalls() {
        const ProcessResult result = run.runFileMode(command());
        EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
        EXPECT_EQ(run.status().exitCode(), "1010");
        for (const auto& file : files)
            EXPECT_TRUE(readFile(device + "/" + file.first) == file.second) << file.first;
        EXPECT_NE(readFile(device + "/ZORIVAN/updates.xml").find("<name>Poi</name>"), std::string::npos);
        EXPECT_FALSE(pendingActionFile());
        expectNothingLost();
    }

    static constexpr const char* kIndicator =
        "<?xml version=\"1.0\"?>\n<pendingAction>install</pendingAction>\n";

    TempTree tree{"lorix-install-faults"};
    BackendRun run{tree};
    std::string device, card;
    std::vector<std::pair<std::string, std::string>> files;
    std::int64_t updateSize = 8400000;
    int updateFlag = 0; // of every file the package lists
    std::map<std::string, std::string> before;
};

TEST_F(InstallFaultsTest, DeviceWritesFailingMidInstallEndTheRunAndKeepThePendingAction) {
    ChildFaults full;
    full.fileSizeLimit = 1024 * 1024; // the large file is eight times that
    const ProcessResult result = run.runFileMode(command(), full);
    EXPECT_FALSE(result.signaled) << result.errorOutput;
    EXPECT_EQ(result.exitCode, 1) << result.errorOutput;
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1234");
    EXPECT_TRUE(pendingActionFile());
    EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);
    expectNothingLost();

    expectSecondRunInstalls();
}

TEST_F(InstallFaultsTest, KilledMidInstallASecondRunInstalls) {
    const ProcessResult result = runKilledMidInstall();
    if (IsSkipped())
        return;
    EXPECT_TRUE(result.killed && result.signaled) << result.exitCode;
    EXPECT_TRUE(pendingActionFile());
    expectNothingLost();

    expectSecondRunInstalls();
}

// The record of a run cut off tells the next start what the device holds. A retry that changes nothing (its
// package no archive: refused before the device changes) leaves that record byte for byte, though it
// brought its own; a retry that installs ends it.
TEST_F(InstallFaultsTest, ARetryThatChangesNothingLeavesTheRecordOfTheRunCutOff) {
    const ProcessResult killed = runKilledMidInstall();
    if (IsSkipped())
        return;
    ASSERT_TRUE(killed.killed && killed.signaled) << killed.exitCode;
    ASSERT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);

    const std::string zip = tree.path("packages/Poi.zip");
    const std::string package = readFile(zip);
    tree.writeFile("packages/Poi.zip", "no archive");
    const std::string retryRecord = "<?xml version=\"1.0\"?>\n<pendingAction>retry</pendingAction>\n";
    const ProcessResult refused = run.runFileMode(commandListing(listedFiles(), "", retryRecord, false));
    EXPECT_EQ(refused.exitCode, 255) << refused.errorOutput;
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1119");
    EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);
    EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/last.poi")); // the refused retry wrote nothing

    tree.writeFile("packages/Poi.zip", package);
    expectSecondRunInstalls();
}

// The change is whole only once its files passed their check: an installation whose files do not (two
// entries of the package written to one device name, the second over the first) keeps its record.
TEST_F(InstallFaultsTest, AnInstallationWhoseFilesFailTheirCheckKeepsItsRecord) {
    ASSERT_TRUE(packagetest::writeZip(tree.path("packages/Poi.zip"),
                                      {{"one.poi", "the first entry"}, {"two.poi", "the second entry"}}));
    const std::string client = "ZORIVAN/POI/one.poi";
    const ProcessResult result = run.runFileMode(
        commandListing({{client, "one.poi", "the first entry"}, {client, "two.poi", "the second entry"}}, "",
                       kIndicator, true));
    EXPECT_EQ(result.exitCode, 255) << result.errorOutput;
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1174");
    EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);
    expectNothingLost();
}

// The folder that holds `target`, as strace names it. Runs that look for a call on the target, or
// inject a fault into one, trace only the calls on that folder (strace -P): which of those a call is
// does not change with what else the run opens or renames (status files, temporary files, logs).
std::string tracedFolderOf(const std::string& target) {
    return fs::weakly_canonical(target.substr(0, target.find_last_of('/'))).string();
}

// The open in a traced run that makes or empties `target` to write it. The open names the target in its
// folder's descriptor, as strace's -y shows.
TracedCall writingOpenOf(const std::string& log, const std::string& target) {
    const std::string name = target.substr(target.find_last_of('/') + 1);
    return tracedCallWith(log, {tracedFolderOf(target) + ">, \"" + name + "\"", "O_CREAT"});
}

// A package whose entry for a file the user has (the map) is damaged ends as a damaged package and leaves
// the user's copy as it was, with no temporary file beside it, whether the device holds both copies at
// once (the new one is then written beside the old) or only one (the entry is then read whole before the
// old copy goes, and the new one is written beside its name). Where only one fits, a whole package still
// installs; and a run killed in that last step, the old copy gone and the new one not yet whole, leaves the
// pending-action file for the next start.
TEST_F(InstallFaultsTest, ADamagedEntryLeavesTheFileItWasToReplace) {
    const std::string map = "ZORIVAN/MAP/europe.map";
    const std::string fresh = noise(3 * 1024 * 1024, 9);
    files = {{map, fresh}};
    updateSize = static_cast<std::int64_t>(fresh.size());
    const std::string zip = tree.path("packages/Poi.zip");
    struct stat old {};
    ASSERT_EQ(::stat((device + "/" + map).c_str(), &old), 0);
    // The room the check finds for the new map once the old one is counted as given back, but not for both
    // copies at once: the margin, the new map and its rounding allowance, less what the old map gives back
    // (the smaller of its size and its blocks).
    constexpr std::int64_t M = 10485760;
    const std::int64_t givenBack = std::min<std::int64_t>(old.st_size, old.st_blocks * 512);
    const std::string nearlyFull = std::to_string(M + updateSize + 32768 - givenBack);
    const struct {
        const char* name;
        std::optional<packagetest::EntryDamage> damage;
        bool roomForBoth;
        bool killedInTheLastStep;
    } cases[] = {
        {"deflated bytes damaged, room for both", packagetest::EntryDamage::deflateBytes, true, false},
        {"checksum damaged, room for both", packagetest::EntryDamage::checksum, true, false},
        {"deflated bytes damaged, room for one", packagetest::EntryDamage::deflateBytes, false, false},
        {"checksum damaged, room for one", packagetest::EntryDamage::checksum, false, false},
        {"whole, room for one", std::nullopt, false, false},
        {"whole, room for one, killed in the last step", std::nullopt, false, true},
    };
    const std::map<std::string, std::string> start = deviceFiles();
    const std::string log = tree.path("strace.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(device);
        for (const auto& file : start)
            tree.writeFile("device/" + file.first, file.second);
        Simulation simulation;
        simulation.drives = {{"E", device, {}}, {"F", card, {}}};
        if (!c.roomForBoth)
            simulation.drives[0].attributes = {{"total", "8000000000"}, {"free", nearlyFull}};
        simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
        simulation.processes.push_back("Lorix");
        run.setSimulation(simulation);
        if (c.damage)
            ASSERT_TRUE(packagetest::writeDamagedZip(zip, map, fresh, *c.damage));
        else
            ASSERT_TRUE(packagetest::writeZip(zip, {{map, fresh}}));

        ChildFaults faults;
        if (c.killedInTheLastStep) {
            // A run without faults tells which of its opens writes the map: the run is killed there.
            ChildFaults traced;
            traced.launcher = straceLauncher(
                {"-y", "-P", tracedFolderOf(device + "/" + map), "-e", "trace=open,openat"}, log);
            if (traced.launcher.empty())
                GTEST_SKIP() << "strace is missing or cannot trace here";
            ASSERT_EQ(run.runFileMode(command(), traced).exitCode, 0);
            const TracedCall open = writingOpenOf(log, device + "/" + map + ".lorix-new");
            ASSERT_GT(open.number, 0) << readFile(log);
            fs::remove_all(device);
            for (const auto& file : start)
                tree.writeFile("device/" + file.first, file.second);
            faults.launcher = straceLauncher(
                {"-P", tracedFolderOf(device + "/" + map), "-e", "trace=" + open.name, "-e",
                 "inject=" + open.name + ":signal=SIGKILL:when=" + std::to_string(open.number)},
                log);
        }
        const ProcessResult result = run.runFileMode(command(), faults);
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(device + "/ZORIVAN/MAP"))
            names.push_back(item.path().filename().string());
        if (c.killedInTheLastStep) {
            EXPECT_TRUE(result.signaled) << result.exitCode;
            EXPECT_FALSE(readFile(device + "/" + map) == start.at(map)); // the old copy went in that step
            EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);
            // The next run installs the package and ends the pending action; the old copy's room is free.
            simulation.drives[0].attributes = {{"total", "8000000000"},
                                               {"free", std::to_string(M + updateSize + 32768)}};
            run.setSimulation(simulation);
            ASSERT_EQ(run.runFileMode(command()).exitCode, 0);
            EXPECT_TRUE(readFile(device + "/" + map) == fresh);
            EXPECT_FALSE(pendingActionFile());
            continue;
        }
        XmlSummary status = run.status();
        if (!c.damage) {
            EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
            EXPECT_EQ(status.exitCode(), "1010");
            EXPECT_TRUE(readFile(device + "/" + map) == fresh);
            EXPECT_EQ(names, std::vector<std::string>{"europe.map"});
            continue;
        }
        EXPECT_EQ(result.exitCode, 255) << result.errorOutput;
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.exitCode(), "1126");
        EXPECT_NE(status.text("FILE").find(map), std::string::npos);
        EXPECT_EQ(names, std::vector<std::string>{"europe.map"});
        expectNothingLost();
    }
}

// The rename in a traced run that puts `target` in place. The rename names the target in its folder's
// descriptor, whose path strace's -y shows.
TracedCall renameOf(const std::string& log, const std::string& target) {
    const std::string name = target.substr(target.find_last_of('/') + 1);
    return tracedCallWith(log, {tracedFolderOf(target) + ">, \"" + name + "\")"});
}

// The package's files are all on the device, but a device file the installation edits cannot be
// written back (a write failure injected at that file's replacement): the run must not report
// success, ends as for a device that stops taking writes, and keeps the pending-action file.
TEST_F(InstallFaultsTest, DeviceFileNotWrittenBackEndsTheRunAndKeepsThePendingAction) {
    const struct {
        const char* name;
        std::string file;
        std::string xmlEdits;
    } cases[] = {
        {"the registry", "ZORIVAN/updates.xml", ""},
        {"the version file", "ZORIVAN/version.xml",
         "<xmlentry><file>ZORIVAN\\version.xml</file><key creationflag=\"3\"><base>/config/contents/poi"
         "</base><condition>on</condition></key></xmlentry>"},
    };
    // A device with a package registered already; its map is on the device, so the clean-up keeps it.
    tree.writeFile("device/ZORIVAN/updates.xml",
                   "<?xml version=\"1.0\"?><updates><update install_location=\"storage_for_software\">"
                   "<company>Zorivan</company><name>Old</name><version>1</version><update>0</update>"
                   "<uninstall>1</uninstall><file><client>ZORIVAN/MAP/europe.map</client></file></update>"
                   "</updates>");
    const std::map<std::string, std::string> start = deviceFiles();
    auto restoreDevice = [&]() {
        fs::remove_all(device);
        for (const auto& file : start)
            tree.writeFile("device/" + file.first, file.second);
    };
    const std::string log = tree.path("strace.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A run without faults tells which of its renames puts the file in place.
        restoreDevice();
        ChildFaults traced;
        traced.launcher = straceLauncher(
            {"-y", "-P", tracedFolderOf(device + "/" + c.file), "-e", "trace=rename,renameat,renameat2"},
            log);
        if (traced.launcher.empty())
            GTEST_SKIP() << "strace is missing or cannot trace here";
        ASSERT_EQ(run.runFileMode(command(c.xmlEdits), traced).exitCode, 0);
        const TracedCall rename = renameOf(log, device + "/" + c.file);
        ASSERT_GT(rename.number, 0) << readFile(log);

        restoreDevice();
        ChildFaults failing;
        failing.launcher =
            straceLauncher({"-P", tracedFolderOf(device + "/" + c.file), "-e", "trace=" + rename.name, "-e",
                            "inject=" + rename.name + ":error=EIO:when=" + std::to_string(rename.number)},
                           log);
        const ProcessResult result = run.runFileMode(command(c.xmlEdits), failing);
        EXPECT_FALSE(result.signaled) << result.errorOutput;
        EXPECT_EQ(result.exitCode, 1) << result.errorOutput;
        XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.exitCode(), "1234");
        EXPECT_NE(status.text("FILE").find(c.file.substr(c.file.find('/') + 1)), std::string::npos);
        EXPECT_NE(readFile(log).find("EIO (Input/output error) (INJECTED)"), std::string::npos)
            << readFile(log);
        EXPECT_EQ(readFile(device + "/" + c.file), start.at(c.file)); // never half written
        EXPECT_TRUE(pendingActionFile());
        expectNothingLost();

        expectSecondRunInstalls();
        EXPECT_NE(readFile(device + "/ZORIVAN/updates.xml").find("<name>Old</name>"), std::string::npos);
    }
}

// A replacement where the device holds one copy only, cut off while the new copy is written beside the
// name (killed, or a write of it failing as on a failing device), leaves no file at the name, never an
// emptied or partial one, and its record; the same installation run again puts the package's file in place
// whatever the update flag asks of a missing file, and leaves none of the installation's own names behind.
TEST_F(InstallFaultsTest, TheSameInstallationFinishesAReplacementCutOff) {
    const std::string map = "ZORIVAN/MAP/europe.map";
    const std::string fresh = noise(3 * 1024 * 1024, 9);
    files = {{map, fresh}};
    updateSize = static_cast<std::int64_t>(fresh.size());
    ASSERT_TRUE(packagetest::writeZip(tree.path("packages/Poi.zip"), {{map, fresh}}));
    struct stat old {};
    ASSERT_EQ(::stat((device + "/" + map).c_str(), &old), 0);
    // Room for the new map once the old one is counted as given back, not for both (as above).
    constexpr std::int64_t M = 10485760;
    const std::int64_t givenBack = std::min<std::int64_t>(old.st_size, old.st_blocks * 512);
    const struct {
        const char* what;
        int flag;
        std::string fault; // strace's inject= for the writes of the new copy
    } cuts[] = {
        {"flag 3, killed at the new copy's first write", 3, "signal=SIGKILL:when=1"},
        {"flag 3, a later write failing with EIO", 3, "error=EIO:when=3"},
        {"flag 0, killed at a later write", 0, "signal=SIGKILL:when=4"},
        {"flag 2, killed at the new copy's first write", 2, "signal=SIGKILL:when=1"},
    };
    const std::map<std::string, std::string> start = deviceFiles();
    const std::string beside = tracedFolderOf(device + "/" + map) + "/europe.map.lorix-new";
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        fs::remove_all(device);
        for (const auto& file : start)
            tree.writeFile("device/" + file.first, file.second);
        updateFlag = cut.flag;
        roomFor(std::to_string(M + updateSize + 32768 - givenBack));
        ChildFaults faults;
        faults.launcher = straceLauncher(
            {"-P", beside, "-e", "trace=write", "-e", "inject=write:" + cut.fault}, tree.path("strace.log"));
        if (faults.launcher.empty())
            GTEST_SKIP() << "strace is missing or cannot trace here";
        run.runFileMode(command(), faults);
        EXPECT_FALSE(fileExists(device + "/" + map)) << readFile(device + "/" + map).size();
        EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);

        if (cut.flag == 3) {
            // The space check counts the file it owes, as the installation writes it: without its room the
            // run stops with the lack of space before anything changes.
            roomFor(std::to_string(M + updateSize / 2));
            run.runFileMode(command());
            EXPECT_EQ(run.status().stat(), 10);
            EXPECT_EQ(run.status().exitCode(), "1100");
            EXPECT_FALSE(fileExists(device + "/" + map));
            EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);
        }
        // The old map's room is free now.
        roomFor(std::to_string(M + updateSize + 32768));
        const ProcessResult again = run.runFileMode(command());
        EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
        EXPECT_EQ(run.status().exitCode(), "1010");
        EXPECT_TRUE(readFile(device + "/" + map) == fresh);
        EXPECT_FALSE(pendingActionFile());
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(device + "/ZORIVAN/MAP"))
            names.push_back(item.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"europe.map"});
    }
}

// Two long names of one folder that differ in letter case only after the start a short own name keeps, on a
// storage that tells cases apart: the replacement of the first, where the storage holds one copy only, is
// killed while its new copy is written; another package then installs the second; the first installation
// run again still finds its file owed and puts it in place, and the folder keeps no own name of either.
TEST_F(InstallFaultsTest, ALongNameCutOffStaysOwedWhileItsOtherSpellingIsInstalled) {
    tree.writeFile("device/ZORIVAN/case.probe", "");
    const bool tellsCasesApart = !fileExists(device + "/ZORIVAN/CASE.PROBE");
    fs::remove(device + "/ZORIVAN/case.probe");
    if (!tellsCasesApart)
        GTEST_SKIP() << "the device folder's file system takes letter cases for one";
    const std::string fresh = noise(3 * 1024 * 1024, 9);
    const std::string others = noise(300000, 11);
    const std::string old = noise(400000, 12);
    updateSize = static_cast<std::int64_t>(fresh.size());
    constexpr std::int64_t M = 10485760;
    ASSERT_TRUE(packagetest::writeZip(tree.path("packages/Poi.zip"), {{"a.map", fresh}, {"b.map", others}}));
    const std::map<std::string, std::string> start = deviceFiles();
    for (const std::size_t length : {250u, 240u}) {
        SCOPED_TRACE(length);
        const std::string stem = std::string(length - 10, 'm');
        const std::string first = "ZORIVAN/MAP/" + stem + "europe.map";
        const std::string second = "ZORIVAN/MAP/" + stem + "EUROPE.map";
        fs::remove_all(device);
        for (const auto& file : start)
            tree.writeFile("device/" + file.first, file.second);
        tree.writeFile("device/" + first, old);
        struct stat copy {};
        ASSERT_EQ(::stat((device + "/" + first).c_str(), &copy), 0);
        const std::int64_t givenBack = std::min<std::int64_t>(copy.st_size, copy.st_blocks * 512);

        // Room for the new copy once the old one is counted as given back, not for both.
        roomFor(std::to_string(M + updateSize + 32768 - givenBack));
        const std::wstring beside = besideClientPath(fromUtf8(first));
        const std::string besidePath =
            tracedFolderOf(device + "/" + first) + "/" + toUtf8(beside.substr(beside.rfind(L'/') + 1));
        ChildFaults kill;
        kill.launcher = straceLauncher(
            {"-P", besidePath, "-e", "trace=write", "-e", "inject=write:signal=SIGKILL:when=1"},
            tree.path("strace.log"));
        if (kill.launcher.empty())
            GTEST_SKIP() << "strace is missing or cannot trace here";
        updateFlag = 3;
        EXPECT_TRUE(
            run.runFileMode(commandListing({{first, "a.map", fresh}}, "", kIndicator, false), kill).signaled);
        EXPECT_FALSE(fileExists(device + "/" + first));

        roomFor(std::to_string(M + 64 * 1024 * 1024));
        updateFlag = 0;
        EXPECT_EQ(
            run.runFileMode(commandListing({{second, "b.map", others}}, "", kIndicator, false)).exitCode, 0);
        EXPECT_TRUE(readFile(device + "/" + second) == others);

        updateFlag = 3;
        const ProcessResult again =
            run.runFileMode(commandListing({{first, "a.map", fresh}}, "", kIndicator, false));
        EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
        EXPECT_EQ(run.status().exitCode(), "1010");
        EXPECT_TRUE(readFile(device + "/" + first) == fresh);
        EXPECT_TRUE(readFile(device + "/" + second) == others);
        EXPECT_FALSE(pendingActionFile());
        std::set<std::string> names;
        for (const auto& item : fs::directory_iterator(device + "/ZORIVAN/MAP"))
            names.insert(item.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"europe.map", stem + "europe.map", stem + "EUROPE.map"}));
    }
}

// A file the device did not hold, cut off while it is written (killed, or a write failing), leaves no part
// of it at its name: an entry extracted only where its file is missing (1) or whatever stands there (0)
// finds it missing on the next run and puts it in whole.
TEST_F(InstallFaultsTest, ANewFileCutOffLeavesNoPartOfItAtItsName) {
    const std::string large = device + "/ZORIVAN/POI/large.poi";
    ASSERT_FALSE(fileExists(large));
    const struct {
        const char* what;
        int flag;
        std::string fault; // strace's inject= for the writes of the file, under whatever name
    } cuts[] = {
        {"flag 1, killed at a later write", 1, "signal=SIGKILL:when=3"},
        {"flag 1, a later write failing with EIO", 1, "error=EIO:when=3"},
        {"flag 0, killed at a later write", 0, "signal=SIGKILL:when=3"},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        fs::remove_all(device + "/ZORIVAN/POI");
        fs::remove(device + "/lorix-action.xml");
        fs::remove(device + "/ZORIVAN/updates.xml");
        updateFlag = cut.flag;
        const std::string folder = tracedFolderOf(large);
        ChildFaults faults;
        faults.launcher = straceLauncher({"-P", folder + "/large.poi", "-P", folder + "/large.poi.lorix-new",
                                          "-e", "trace=write", "-e", "inject=write:" + cut.fault},
                                         tree.path("strace.log"));
        if (faults.launcher.empty())
            GTEST_SKIP() << "strace is missing or cannot trace here";
        fs::create_directories(device + "/ZORIVAN/POI");
        run.runFileMode(command(), faults);
        EXPECT_FALSE(fileExists(large)) << readFile(large).size();
        EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);
        expectSecondRunInstalls();
    }
}

} // namespace
} // namespace ZorivanLorix

// The real LorixCLI's record of a change (lorix-action.xml) on a device that holds the record of an earlier
// run: every command that writes a record and changes the device puts its own in place before its first
// change, so that a run killed there is reported at the next start as itself; the orderly end of a run that
// finished takes it away, and a run that changed nothing leaves the earlier one as it found it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands/CommandQueue.h"
#include "tests/e2e/BackupRunSupport.h"
#include "tests/e2e/InstallRunSupport.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using installrun::Package;
namespace fs = std::filesystem;

const std::string kEarlierRecord = "<?xml version=\"1.0\"?>\n<pendingAction>an earlier run</pendingAction>\n";

// The system calls that can change what a folder holds or what a file holds.
const char* const kChangingCalls =
    "openat,open,creat,write,pwrite64,writev,pwritev,pwritev2,ftruncate,truncate,fallocate,unlink,unlinkat,"
    "rename,renameat,renameat2,mkdir,mkdirat,rmdir,link,linkat,symlink,symlinkat,chmod,fchmod,fchmodat,"
    "utimensat,copy_file_range,sendfile,setxattr,lsetxattr,fsetxattr,removexattr,lremovexattr,fremovexattr";

// One call of a trace written with strace -f -y: its thread, its system call's name and its line.
struct TraceLine {
    std::string thread;
    std::string name;
    std::string line;
};

std::vector<TraceLine> callsOf(const std::string& log) {
    std::vector<TraceLine> calls;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        // "<thread> <name>(<arguments>...", finished on its line or "<unfinished ...>"; resumed calls,
        // signals and exits are no calls of their own.
        const std::size_t space = line.find(' ');
        const std::size_t start = line.find_first_not_of(' ', space);
        const std::size_t open = line.find('(', start);
        if (space == std::string::npos || start == std::string::npos || open == std::string::npos)
            continue;
        const std::string name = line.substr(start, open - start);
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                return std::islower(static_cast<unsigned char>(c)) ||
                       std::isdigit(static_cast<unsigned char>(c)) || c == '_';
            }))
            continue;
        calls.push_back({line.substr(0, space), name, line});
    }
    return calls;
}

// Whether a traced call changed something below one of the device's storages: a path or a descriptor
// (as -y shows it) there, a call that did not fail, an open only when it creates or empties. The record's
// own names (lorix-action.xml and its work names) are what the gate itself writes; the write test of a
// storage (a file or folder "Lorix_131284_tmp" made and taken away at once) asks whether it can be written.
bool changesTheDevice(const TraceLine& call, const std::vector<std::string>& roots) {
    const std::string& line = call.line;
    for (const char* mark : {"lorix-action.xml", "Lorix_131284_tmp", " = -1 "})
        if (line.find(mark) != std::string::npos)
            return false;
    if ((call.name == "openat" || call.name == "open") && line.find("O_CREAT") == std::string::npos &&
        line.find("O_TRUNC") == std::string::npos && line.find("O_TMPFILE") == std::string::npos)
        return false;
    // A copy's written side: the descriptor it writes to.
    std::string written = line.substr(line.find('('));
    if (call.name == "copy_file_range" || call.name == "sendfile") {
        std::vector<std::string> arguments;
        for (std::size_t at = 1, comma = 0; comma != std::string::npos; at = comma + 2) {
            comma = written.find(", ", at);
            arguments.push_back(written.substr(at, comma == std::string::npos ? comma : comma - at));
        }
        const std::size_t target = call.name == "sendfile" ? 0 : 2;
        written = arguments.size() > target ? arguments[target] : std::string();
    }
    for (const std::string& root : roots)
        for (const char* end : {"/", ">", "\""})
            if (written.find(root + end) != std::string::npos)
                return true;
    return false;
}

// The first call that changed the device, as an injection's when=N counts it (its thread's calls of that
// system call, from 1); an empty name when none did.
TracedCall firstDeviceChange(const std::string& log, const std::vector<std::string>& roots) {
    std::map<std::pair<std::string, std::string>, int> counted;
    for (const TraceLine& call : callsOf(log)) {
        const int number = ++counted[{call.thread, call.name}];
        if (changesTheDevice(call, roots))
            return {call.name, number};
    }
    return {};
}

class DeviceChangeGateTest : public installrun::InstallRunFixture {
protected:
    void SetUp() override {
        InstallRunFixture::SetUp();
        Simulation simulation;
        simulation.drives = {{"E", device, {{"label", "NAVI"}}}, {"F", card, {{"label", "CARD"}}}};
        simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
        simulation.processes.push_back("Lorix");
        run.setSimulation(simulation);
        roots = {fs::canonical(device).string(), fs::canonical(card).string()};
    }

    // The device as every row finds it: its version file (naming the hardware a backup is for), files of
    // the user's on both storages, and the earlier run's record when `withRecord`.
    void layOut(bool withRecord) {
        for (const std::string& folder : {device, card}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        tree.writeFile("device/ZORIVAN/version.xml",
                       "<config><software><version>1</version><id>HW-1</id><productid>P-HW-1</productid>"
                       "</software><contents/></config>");
        tree.writeFile("device/junk/old.txt", "the user's");
        tree.writeFile("card/Music/song.mp3", std::string(7000, 's'));
        if (withRecord)
            tree.writeFile("device/lorix-action.xml", kEarlierRecord);
    }

    // The POI package installed, with no record left of that.
    void layOutInstalled(bool withRecord) {
        layOut(false);
        ASSERT_EQ(run.runFileMode(installCommand({localContent(poi)}, true, false)).exitCode, 0);
        ASSERT_TRUE(fileExists(device + "/ZORIVAN/POI/b.poi"));
        ASSERT_FALSE(pendingActionFile());
        if (withRecord)
            tree.writeFile("device/lorix-action.xml", kEarlierRecord);
    }

    std::string record() const {
        const std::string path = device + "/lorix-action.xml";
        return fs::exists(fs::symlink_status(path)) ? readFile(path) : std::string("(none)");
    }

    // A run with a log of its own.
    ProcessResult runAlone(const std::string& document, const ChildFaults& faults = ChildFaults()) {
        writeFileAt(run.logPath(), "");
        return run.runFileMode(document, faults);
    }

    bool loggedChangedNothing() const {
        for (const std::string& entry : run.logEntries())
            if (entry.find("changed nothing") != std::string::npos)
                return true;
        return false;
    }

    // The GUI's device restore of the POI package, with the record's text `indicator`.
    std::string restoreDeviceDocument(const std::string& name, bool disableFormat,
                                      const std::string& indicator) {
        const std::string zip = tree.path("packages/Poi.zip");
        packagetest::writeZip(zip, poi.entries());
        const std::string description =
            "<install version=\"1\"><update install_location=\"storage_for_software\" update_size=\"22\">"
            "<company>Zorivan</company><name>Poi</name><version>1.0</version><update>0</update>"
            "<uninstall>1</uninstall><file><client updateflag=\"0\">ZORIVAN/POI/a.poi</client><local>"
            "ZORIVAN/POI/a.poi</local></file><file><client updateflag=\"0\">ZORIVAN/POI/b.poi</client>"
            "<local>ZORIVAN/POI/b.poi</local></file></update></install>";
        return installrun::restoreDeviceCommand(
            name, false,
            installrun::packageContent("Poi", zip, zip, 22, description, tree.path("description.zip"), 1),
            indicator, true, disableFormat);
    }

    std::vector<std::string> roots;
};

// Every command that writes the record (as the command table lists them) and changes the device, run on a
// device that holds an earlier run's record: once whole (the orderly end takes its record away), once killed
// at the first call that changes the device, which the whole run's trace names. Killed there, the device
// holds the run's own record, never the earlier one. The restore's size check changes nothing: it leaves the
// earlier record.
TEST_F(DeviceChangeGateTest, EveryDeviceChangingCommandWritesItsOwnRecordBeforeItsFirstChange) {
    const std::string log = tree.path("strace.log");
    if (straceLauncher({}, log).empty())
        GTEST_SKIP() << "strace is missing or cannot trace here";
    // The backup the backup restores, of the device as every row lays it out.
    layOut(false);
    ASSERT_EQ(run.runFileMode(commandDocument({{"MAKE_BACKUP",
                                                {{"BackupName", "Mine"},
                                                 {"StorageCardDriveLetter", base64("E:")},
                                                 {"SecondDriveLetter", base64("F:")}}}}))
                  .exitCode,
              0);
    const std::string restoreRecord = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
    const struct {
        const char* what;                // the command's name, then how it runs
        std::function<void()> layOutRow; // the device with the earlier record
        std::function<std::string()> document;
        std::string own; // the run's own record
        bool changes;
    } rows[] = {
        {"INSTALL_PACKAGE", [&] { layOut(true); },
         [&] { return installCommand({localContent(poi)}, true, false); }, kIndicator, true},
        {"UNINSTALL_PACKAGE", [&] { layOutInstalled(true); }, [&] { return uninstallCommand("Poi"); },
         kIndicator, true},
        {"RESTORE_DEVICE", [&] { layOut(true); },
         [&] { return restoreDeviceDocument("RESTORE_DEVICE", false, restoreRecord); }, restoreRecord, true},
        {"RESTORE_DEVICE emptying file by file", [&] { layOut(true); },
         [&] { return restoreDeviceDocument("RESTORE_DEVICE", true, restoreRecord); }, restoreRecord, true},
        {"RESTORE_BACKUP", [&] { layOut(true); },
         [&] { return backuprun::restoreBackupDocument("Mine", true, false, restoreRecord); }, restoreRecord,
         true},
        {"RESTORE_BACKUP emptying file by file", [&] { layOut(true); },
         [&] { return backuprun::restoreBackupDocument("Mine", true, true, restoreRecord); }, restoreRecord,
         true},
        {"CHECK_SIZE_RESTORE_DEVICE", [&] { layOut(true); },
         [&] { return restoreDeviceDocument("CHECK_SIZE_RESTORE_DEVICE", false, restoreRecord); },
         restoreRecord, false},
    };
    // Every command the back end writes a record for has its rows here, and changes the device as they say.
    std::map<std::string, bool> listed, writers;
    for (const auto& row : rows)
        listed[std::string(row.what).substr(0, std::string(row.what).find(' '))] = row.changes;
    for (const DeviceCommand& command : commandsWritingPendingActionFile())
        writers[command.name] = command.changesDevice;
    EXPECT_EQ(listed, writers);

    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.layOutRow();
        ChildFaults traced;
        traced.launcher = straceLauncher({"-y", "-e", std::string("trace=") + kChangingCalls}, log);
        const ProcessResult whole = runAlone(row.document(), traced);
        ASSERT_EQ(whole.exitCode, 0) << readFile(run.workFolder() + "/ud_LorixCLI.xml");
        if (row.changes) {
            EXPECT_EQ(run.status().exitCode(), "1010");
            EXPECT_FALSE(loggedChangedNothing());
        }
        const TracedCall first = firstDeviceChange(log, roots);
        if (!row.changes) {
            EXPECT_EQ(first.number, 0) << first.name;
            EXPECT_EQ(record(), kEarlierRecord);
            continue;
        }
        EXPECT_EQ(record(), "(none)");
        ASSERT_GT(first.number, 0) << readFile(log);

        row.layOutRow();
        ChildFaults kill;
        kill.launcher =
            straceLauncher({"-y", "-e", "trace=" + first.name, "-e",
                            "inject=" + first.name + ":signal=KILL:when=" + std::to_string(first.number)},
                           log);
        const ProcessResult killed = runAlone(row.document(), kill);
        ASSERT_TRUE(killed.signaled) << readFile(log);
        // Killed at that very call: the last one traced changes the device.
        const std::vector<TraceLine> calls = callsOf(log);
        ASSERT_FALSE(calls.empty());
        EXPECT_TRUE(changesTheDevice(calls.back(), roots)) << calls.back().line;
        EXPECT_EQ(record(), row.own) << calls.back().line;
    }
}

// An uninstallation over an earlier run's record: whole, it ends with its own record gone and a log that
// says so; killed half way (at the removal of the package's second file), the next start finds the
// uninstallation's record, and the same uninstallation run again finishes it; one that finds nothing to
// undo leaves the earlier record byte for byte.
TEST_F(DeviceChangeGateTest, AnUninstallationOverAnEarlierRecordLeavesItsOwn) {
    layOutInstalled(true);
    ProcessResult result = runAlone(uninstallCommand("Poi"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.status().stat(), 9);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/a.poi"));
    EXPECT_EQ(registryText().find("<name>Poi</name>"), std::string::npos);
    EXPECT_EQ(record(), "(none)");
    EXPECT_FALSE(loggedChangedNothing());
    const std::vector<std::string> entries = run.logEntries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Deleted indicator file!"), entries.end());

    // Nothing to undo: the package is no longer registered.
    tree.writeFile("device/lorix-action.xml", kEarlierRecord);
    result = runAlone(uninstallCommand("Poi"));
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(run.status().exitCode(), "1137");
    EXPECT_EQ(record(), kEarlierRecord);

    const std::string log = tree.path("strace.log");
    ChildFaults traced;
    traced.launcher = straceLauncher({"-y", "-e", "trace=unlink,unlinkat"}, log);
    if (traced.launcher.empty())
        GTEST_SKIP() << "strace is missing or cannot trace here";
    layOutInstalled(true);
    ASSERT_EQ(run.runFileMode(uninstallCommand("Poi"), traced).exitCode, 0);
    const TracedCall second = tracedCallWith(log, {"b.poi"});
    ASSERT_GT(second.number, 0) << readFile(log);

    layOutInstalled(true);
    ChildFaults kill;
    kill.launcher =
        straceLauncher({"-y", "-e", "trace=" + second.name, "-e",
                        "inject=" + second.name + ":signal=KILL:when=" + std::to_string(second.number)},
                       log);
    ASSERT_TRUE(run.runFileMode(uninstallCommand("Poi"), kill).signaled) << readFile(log);
    EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/a.poi"));
    EXPECT_TRUE(fileExists(device + "/ZORIVAN/POI/b.poi"));
    EXPECT_EQ(record(), kIndicator);

    result = runAlone(uninstallCommand("Poi"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_FALSE(fileExists(device + "/ZORIVAN/POI/b.poi"));
    EXPECT_EQ(registryText().find("<name>Poi</name>"), std::string::npos);
    EXPECT_EQ(record(), "(none)");
    EXPECT_FALSE(loggedChangedNothing());
}

// A run that leaves the earlier record as it stands says it changed nothing only where nothing else of the
// run changed the device: a file deletion, which writes no record of its own, before the restore's size
// check (which writes one and changes nothing) leaves the record, and the log makes no such claim.
TEST_F(DeviceChangeGateTest, AnEarlierRecordLeftAsItStandsIsNoClaimThatNothingChanged) {
    const std::string restoreRecord = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
    const std::string sizeCheck = restoreDeviceDocument("CHECK_SIZE_RESTORE_DEVICE", true, restoreRecord);
    const std::string deletion =
        "<Command CommandName=\"DELETE_FILES\"><StorageCardDriveLetter>" + base64("E:") +
        "</StorageCardDriveLetter><SecondDriveLetter>" + base64("F:") +
        "</SecondDriveLetter><Extensions>csv</Extensions><SearchingFolder>ZORIVAN/MyPOIs</SearchingFolder>"
        "<OptionalExtension>bmp</OptionalExtension>"
        "<FileName>Fuel</FileName></Command>";
    const struct {
        const char* what;
        std::string document;
        bool changes;
    } rows[] = {
        {"the size check alone", sizeCheck, false},
        {"a deletion, then the size check",
         sizeCheck.substr(0, sizeCheck.find("<Command ")) + deletion +
             sizeCheck.substr(sizeCheck.find("<Command ")),
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        layOut(true);
        tree.writeFile("device/ZORIVAN/MyPOIs/Fuel.csv", "1;2;Fuel\n");
        tree.writeFile("device/ZORIVAN/MyPOIs/Fuel.bmp", "bmp");
        runAlone(row.document);
        std::string logged;
        for (const std::string& entry : run.logEntries())
            logged += entry + "\n";
        // The size check ends the run with its figures.
        EXPECT_EQ(run.status().exitCode(), "1264") << logged;
        EXPECT_EQ(record(), kEarlierRecord);
        EXPECT_EQ(fileExists(device + "/ZORIVAN/MyPOIs/Fuel.csv"), !row.changes);
        EXPECT_EQ(loggedChangedNothing(), !row.changes);
    }
}

} // namespace
} // namespace ZorivanLorix

// The real LorixCLI under faults it cannot prevent: the disk filling up while a package downloads or a
// backup is written (RLIMIT_FSIZE in the child, SIGXFSZ ignored), the package server cutting the
// connection, and the process being killed in the middle of a backup. What must hold each time: the
// failure is reported with its own code, and nothing that was already on the device, in the download
// folder or in the backup folder is lost; a later run finishes the work.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "cli/core/MD5.h"
#include "cli/core/Utf8Text.h"
#include "tests/cli/install/PackageTestSupport.h"
#include "tests/cli/install/test_upload_support.h"
#include "tests/e2e/BackupRunSupport.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

namespace fs = std::filesystem;
using namespace harness;
using packagetest::noise;
using namespace backuprun;
using uploadtest::LocalServer;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Every regular file below a folder, relative path to content.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = readFile(entry.path().string());
    return files;
}

// The lines of a trace that show a call ending (not the "resumed" half of one that another thread
// interrupted), in order.
std::vector<std::string> traceLines(const std::string& log) {
    std::vector<std::string> lines;
    std::string text = readFile(log);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The index of the first line holding `text`, or the number of lines.
std::size_t firstLineWith(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find(text) == std::string::npos)
        ++i;
    return i;
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Downloads ----

class DownloadFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        installerBytes = noise(900000, 7);
        tree.makeFolder("served/files");
        ASSERT_TRUE(packagetest::writeZip(tree.path("served/files/LorixUpdate.zip"),
                                          {{"LorixSetup.bin", installerBytes, 0}}));
        packageBytes = readFile(tree.path("served/files/LorixUpdate.zip"));
        md5 = toUtf8(md5OfFile(fromUtf8(tree.path("served/files/LorixUpdate.zip"))));
        tree.makeFolder("usertemp");
        Simulation simulation;
        simulation.drives.push_back({"E", tree.makeFolder("device"), {}});
        simulation.processes.push_back("Lorix");
        run.setSimulation(simulation);
        tree.writeFile("device/ZORIVAN/version.xml", "<config/>");
        // A finished download of another package is already in the download folder.
        tree.writeFile("usertemp/ZORIVANLorix_tmp/Other.zip", noise(5000, 3));
        ASSERT_TRUE(server.start("package_server.py",
                                 {"--root", tree.path("served"), "--log", tree.path("server.log")}));
        before = snapshot(tree.path("device"));
        otherDownload = readFile(downloadFolder() + "/Other.zip");
    }

    // The package is served under files/<folder>/; the server counts its cuts per path.
    std::string command(const std::string& query, const std::string& folder = "main") {
        if (!fileExists(tree.path("served/files/" + folder + "/LorixUpdate.zip")))
            tree.writeFile("served/files/" + folder + "/LorixUpdate.zip", packageBytes);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence><Command "
               "CommandName=\"INSTALL_LORIX\" "
               "LocalInstall=\"0\"><PackageSequence><content><fileSize>" +
               std::to_string(packageBytes.size()) + "</fileSize><fileSizeUncompressed>" +
               std::to_string(installerBytes.size()) + "</fileSizeUncompressed><md5>" + md5 + "</md5><url>" +
               server.address("/files/" + folder + "/LorixUpdate.zip?" + query) +
               "</url><name>Lorix</name></content></PackageSequence></Command></CommandSequence>\n";
    }

    std::string downloadFolder() const { return run.userTempRoot() + "/ZORIVANLorix_tmp"; }

    // A run that ends with the installer unpacked, byte for byte, and nothing else changed.
    void expectFinished(const ProcessResult& result) {
        EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
        EXPECT_EQ(run.status().exitCode(), "1010");
        EXPECT_TRUE(readFile(downloadFolder() + "/LorixSetup.bin") == installerBytes);
        expectNothingLost();
    }
    void expectNothingLost() {
        EXPECT_TRUE(snapshot(tree.path("device")) == before);
        EXPECT_TRUE(readFile(downloadFolder() + "/Other.zip") == otherDownload);
    }

    TempTree tree{"lorix-faults"};
    BackendRun run{tree};
    LocalServer server;
    std::string installerBytes, packageBytes, md5, otherDownload;
    std::map<std::string, std::string> before;
};

TEST_F(DownloadFaultsTest, DiskFullWhileDownloadingEndsTheRunAndALaterRunResumes) {
    ChildFaults full;
    full.fileSizeLimit = 300000; // the package is three times that size
    ProcessResult result = run.runFileMode(command("v=1"), full);
    EXPECT_FALSE(result.signaled) << result.errorOutput;
    EXPECT_EQ(result.exitCode, 1) << result.errorOutput;
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1133");
    EXPECT_EQ(status.text("PATH"), run.userTempRoot());
    // What was received stays for the next run, and nothing else was touched.
    const std::string partial = readFile(downloadFolder() + "/LorixUpdate.zip_INCOMPLETE");
    EXPECT_FALSE(partial.empty());
    EXPECT_LE(partial.size(), 300000u);
    EXPECT_TRUE(packageBytes.compare(0, partial.size(), partial) == 0);
    EXPECT_FALSE(fileExists(downloadFolder() + "/LorixSetup.bin"));
    expectNothingLost();

    expectFinished(run.runFileMode(command("v=1")));
}

// The server closes the connection after a few bytes of each of the first answers (at offsets that
// are no multiple of anything the downloader reads in); the retries resume where the file ends.
TEST_F(DownloadFaultsTest, CutConnectionsAreResumedByteExact) {
    const struct {
        const char* name;
        std::string query;
    } cases[] = {
        {"one cut early", "cut=1&cutTimes=1"},
        {"cuts at an odd offset", "cut=104729&cutTimes=2"},
        {"resets at a chunk border", "cut=65536&reset=1&cutTimes=3"},
        {"cut after most of the file", "cut=" + std::to_string(packageBytes.size() - 3) + "&cutTimes=1"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(downloadFolder());
        tree.writeFile("usertemp/ZORIVANLorix_tmp/Other.zip", otherDownload);
        expectFinished(run.runFileMode(command(c.query, "round" + std::to_string(++round))));
    }
}

// More cuts than one run retries: the run reports the failure and the next run gets the package.
TEST_F(DownloadFaultsTest, RunThatRunsOutOfRetriesLeavesAPartialTheNextRunFinishes) {
    const std::string query = "cut=150001&cutTimes=4"; // one try and three retries
    ProcessResult first = run.runFileMode(command(query));
    EXPECT_FALSE(first.signaled);
    EXPECT_EQ(run.status().stat(), 16);
    EXPECT_EQ(run.status().exitCode(), "1170");
    EXPECT_FALSE(fileExists(downloadFolder() + "/LorixSetup.bin"));
    expectNothingLost();
    expectFinished(run.runFileMode(command(query)));
}

// A server whose answer has no end, in its head or past the package's size. The head is read within a
// fixed bound, so memory stays flat; past the package's size nothing more is taken, so the partial file
// never grows beyond the package. An endless head ends the run with the error of an answer that is no
// HTTP answer; an over-long body counts as a failed attempt: the next one keeps what was received only
// when it is the package, verified by its digest, and after the retries the run ends with their error.
TEST_F(DownloadFaultsTest, EndlessAnswersStayWithinBoundedMemoryAndSize) {
    const struct {
        const char* name;
        std::string query;
        const char* exitCode;
    } cases[] = {
        {"header lines without end", "endlessHead=1", "1141"},
        {"the package, then a body without end", "extra=-1", "1010"},
        {"a wrong package, then a body without end", "corrupt=1&extra=-1", "1170"},
        {"a wrong package a little too long", "corrupt=1&extra=1000", "1170"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(downloadFolder());
        tree.writeFile("usertemp/ZORIVANLorix_tmp/Other.zip", otherDownload);
        ChildFaults bounded;
        // A sanitizer reserves far more address space than this for itself.
        if (!kAddressSanitizer)
            bounded.addressSpaceLimit = 1024LL * 1024 * 1024;
        const ProcessResult result =
            run.runFileMode(command(c.query, "endless" + std::to_string(++round)), bounded);
        EXPECT_FALSE(result.signaled) << result.errorOutput;
        XmlSummary status = run.status();
        EXPECT_EQ(status.exitCode(), c.exitCode);
        if (std::string(c.exitCode) == "1010") {
            expectFinished(result);
            continue;
        }
        EXPECT_EQ(status.stat(), 16);
        const std::string partial = downloadFolder() + "/LorixUpdate.zip_INCOMPLETE";
        EXPECT_LE(fileExists(partial) ? fs::file_size(partial) : 0u, packageBytes.size());
        EXPECT_FALSE(fileExists(downloadFolder() + "/LorixSetup.bin"));
        expectNothingLost();
    }
}

// ---- Backups ----

class BackupFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        internal = tree.makeFolder("internal");
        card = tree.makeFolder("card");
        run.setSimulation(deviceWithCard(internal, card));
        tree.writeFile("internal/ZORIVAN/version.xml", versionXml("HW-1"));
        // Big enough that copying it takes longer than the harness needs to see it begin.
        tree.writeFile("internal/ZORIVAN/MAP/europe.map", noise(32 * 1024 * 1024, 1));
        tree.writeFile("card/Music/song.mp3", noise(70000, 2));
        // A first backup of the device, made without faults.
        ProcessResult first = run.runFileMode(commandDocument({makeBackup("Mine")}));
        ASSERT_EQ(first.exitCode, 0) << first.errorOutput;
        mine = snapshot(backup("Mine"));
        ASSERT_FALSE(mine.empty());
        device = snapshot(tree.root() + "/internal");
        deviceCard = snapshot(card);
    }

    Command makeBackup(const std::string& name) {
        return {"MAKE_BACKUP",
                {{"BackupName", name},
                 {"StorageCardDriveLetter", base64("E:")},
                 {"SecondDriveLetter", base64("F:")}}};
    }
    std::string backup(const std::string& name) const { return run.backupRoot() + "/" + name; }

    std::vector<std::string> listedBackups() {
        ProcessResult result = run.runFileMode(commandDocument({{"GET_BACKUPS", {}}}));
        EXPECT_EQ(result.exitCode, 0);
        std::vector<std::string> names;
        tinyxml2::XMLDocument answer;
        const std::string text = readFile(run.workFolder() + "/ud_LorixCLI.xml");
        if (answer.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS || !answer.RootElement())
            return names;
        for (auto* b = answer.RootElement()->FirstChildElement("backup"); b;
             b = b->NextSiblingElement("backup"))
            names.push_back(b->FirstChildElement("name")->GetText());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The backup under `name` is whole: it holds the device as it was at one of the given moments.
    void expectWholeBackupOf(const std::string& name,
                             const std::vector<std::map<std::string, std::string>>& deviceStates) {
        const auto held = snapshot(backup(name) + "/storage_for_software");
        EXPECT_TRUE(std::find(deviceStates.begin(), deviceStates.end(), held) != deviceStates.end()) << name;
    }

    // A backup of the device as it is now, made without faults: the listed backup is "Mine", whole,
    // and nothing that an interrupted run left remains beside it.
    void expectNextBackupCleansUp() {
        const ProcessResult again = run.runFileMode(commandDocument({makeBackup("Mine")}));
        EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
        EXPECT_EQ(folderNames(run.backupRoot()), std::vector<std::string>{"Mine"});
        EXPECT_EQ(listedBackups(), std::vector<std::string>{"Mine"});
        EXPECT_TRUE(snapshot(backup("Mine") + "/storage_for_software") == snapshot(internal));
    }

    // Two backups of a small device (its map `mapSize` bytes), a full and a personal one, made once and
    // kept aside, so that every move starts from them.
    void makeBackupsToMove(std::size_t mapSize) {
        tree.writeFile("internal/ZORIVAN/MAP/europe.map", noise(mapSize, 4));
        fs::remove_all(run.backupRoot());
        fs::create_directories(run.backupRoot());
        Command personal = makeBackup("Personal");
        personal.name = "MAKE_PERSONAL_BACKUP";
        ASSERT_EQ(run.runFileMode(commandDocument({makeBackup("Mine"), personal})).exitCode, 0);
        for (const std::string& name : moved)
            whole[name] = snapshot(backup(name));
        kept = tree.path("kept");
        fs::copy(run.backupRoot(), kept, fs::copy_options::recursive);
        target = tree.path("target");
    }

    // The move from the kept backups to an empty new folder, run under `launcher`, which is to kill it.
    // False when the move was not killed (it then succeeded). Else, what it left: the old folder, which
    // the program keeps until the move succeeds, lists only whole backups, every backup stands whole in
    // one folder or the other, and the same move run again finishes the job, nothing left beside.
    bool moveKilledThenRunAgain(const std::vector<std::string>& launcher, const std::string& log) {
        fs::remove_all(run.backupRoot());
        fs::remove_all(target);
        fs::copy(kept, run.backupRoot(), fs::copy_options::recursive);
        fs::create_directories(target);
        const std::string move = commandDocument(
            {{"MOVE_BACKUP_FOLDER", {{"OldFolder", run.backupRoot()}, {"NewFolder", target}}}});
        ChildFaults kill;
        kill.launcher = launcher;
        const ProcessResult result = run.runFileMode(move, kill);
        if (!result.signaled) {
            EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
            return false;
        }
        if (!fs::exists(run.backupRoot())) {
            // Killed after its last step, the old folder's removal: the move is done, and the same move
            // has no old folder left to start from.
            for (const std::string& name : moved)
                EXPECT_TRUE(snapshot(target + "/" + name) == whole[name]) << name;
            EXPECT_EQ(folderNames(target), moved);
            return true;
        }
        const std::vector<std::string> listed = listedBackups();
        for (const std::string& name : moved) {
            const bool inOld = snapshot(backup(name)) == whole[name];
            const bool inNew = snapshot(target + "/" + name) == whole[name];
            EXPECT_TRUE(inOld || inNew) << name;
            const bool isListed = std::find(listed.begin(), listed.end(), name) != listed.end();
            EXPECT_TRUE(inOld || !isListed) << name << " is listed in the old folder but not whole there";
        }
        const ProcessResult again = run.runFileMode(move);
        EXPECT_EQ(again.exitCode, 0) << again.errorOutput << readFile(log);
        EXPECT_EQ(run.status().exitCode(), "1010");
        for (const std::string& name : moved)
            EXPECT_TRUE(snapshot(target + "/" + name) == whole[name]) << name;
        EXPECT_EQ(folderNames(target), moved);
        EXPECT_TRUE(snapshot(run.backupRoot()).empty()); // what a killed pruning left holds no file
        return true;
    }

    // The first backup and the device exactly as they were.
    void expectNothingLost() {
        EXPECT_TRUE(snapshot(backup("Mine")) == mine);
        EXPECT_TRUE(snapshot(internal) == device);
        EXPECT_TRUE(snapshot(card) == deviceCard);
    }

    TempTree tree{"lorix-backup-faults"};
    BackendRun run{tree};
    std::string internal, card;
    std::map<std::string, std::string> mine, device, deviceCard;
    // The backups a move moves, as they were made, the folder they are kept in and the move's new folder.
    const std::vector<std::string> moved = {"Mine", "Personal"};
    std::map<std::string, std::map<std::string, std::string>> whole;
    std::string kept, target;
};

TEST_F(BackupFaultsTest, DiskFullWhileBackingUpKeepsTheOldBackup) {
    for (const std::string name : {"Mine", "Newer"}) {
        SCOPED_TRACE(name);
        ChildFaults full;
        full.fileSizeLimit = 1024 * 1024; // the map is many times that size
        ProcessResult result = run.runFileMode(commandDocument({makeBackup(name)}), full);
        EXPECT_FALSE(result.signaled) << result.errorOutput;
        EXPECT_EQ(result.exitCode, 255) << result.errorOutput;
        XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.exitCode(), "1065");
        expectNothingLost();
        EXPECT_EQ(folderNames(run.backupRoot()), std::vector<std::string>{"Mine"});
        EXPECT_EQ(listedBackups(), std::vector<std::string>{"Mine"});
    }
    // With room again, the backup is made and replaces the old one of the same device.
    ProcessResult result = run.runFileMode(commandDocument({makeBackup("Newer")}));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(listedBackups(), std::vector<std::string>{"Newer"});
}

// Killed while the files are copied, under a new name and under the old backup's own name: the old
// backup stays listed and whole, and the next run makes the backup under that name.
TEST_F(BackupFaultsTest, KilledWhileBackingUpKeepsTheOldBackup) {
    const std::string log = tree.path("strace.log");
    if (straceLauncher({}, log).empty())
        GTEST_SKIP() << "strace is missing or cannot trace here";
    // Only the first backup, made again, so that every run starts from the same backup folder.
    const auto startOver = [&] {
        fs::remove_all(run.backupRoot());
        fs::create_directories(run.backupRoot());
        ASSERT_EQ(run.runFileMode(commandDocument({makeBackup("Mine")})).exitCode, 0);
        mine = snapshot(backup("Mine"));
    };
    for (const std::string name : {"Newer", "Mine"}) {
        SCOPED_TRACE(name);
        // The map as it is copied into the new backup's folder, whatever that is called meanwhile.
        const std::vector<std::string> map = {"<" + fs::canonical(run.backupRoot()).string() + "/" + name,
                                              "/storage_for_software/ZORIVAN/MAP/europe.map>"};
        // A whole run tells which call writes the map's first bytes; the next run is killed at that call.
        ChildFaults traced;
        traced.launcher = straceLauncher({"-y", "-e", std::string("trace=") + kWritingCalls}, log);
        ASSERT_EQ(run.runFileMode(commandDocument({makeBackup(name)}), traced).exitCode, 0);
        const TracedCall first = firstWriteInto(log, map);
        ASSERT_GT(first.number, 0) << readFile(log);
        startOver();

        ChildFaults kill;
        kill.launcher =
            straceLauncher({"-y", "-e", "trace=" + first.name, "-e",
                            "inject=" + first.name + ":signal=KILL:when=" + std::to_string(first.number)},
                           log);
        ProcessResult result = run.runFileMode(commandDocument({makeBackup(name)}), kill);
        ASSERT_TRUE(result.signaled) << result.exitCode << readFile(log);
        const TracedCall last = lastTracedCall(log, map);
        EXPECT_TRUE(last.name == first.name && last.number == first.number) << readFile(log);
        expectNothingLost();
        EXPECT_EQ(listedBackups(), std::vector<std::string>{"Mine"});

        ProcessResult again = run.runFileMode(commandDocument({makeBackup(name)}));
        EXPECT_EQ(again.exitCode, 0) << again.errorOutput;
        EXPECT_EQ(listedBackups(), std::vector<std::string>{name});
        EXPECT_TRUE(snapshot(internal) == device);
        EXPECT_TRUE(snapshot(backup(name) + "/storage_for_software") ==
                    snapshot(internal)); // the new backup is whole

        // Back to the first backup for the next round.
        startOver();
    }
}

// The process killed as it is about to move a backup folder, at each such step in turn (the new backup
// taking the name of the old one it replaces, and any step after): at every one the name lists the old
// or the new backup whole, and the next backup leaves nothing of the killed run behind.
TEST_F(BackupFaultsTest, KilledAtEachRenameKeepsTheNameListingAWholeBackup) {
    const std::string log = tree.path("strace.log");
    int killedAt = 0;
    for (int when = 1; when <= 12; ++when) {
        SCOPED_TRACE("killed at rename " + std::to_string(when));
        ChildFaults kill;
        kill.launcher =
            straceLauncher({"-e", "trace=rename,renameat,renameat2", "-e",
                            "inject=rename,renameat,renameat2:signal=KILL:when=" + std::to_string(when)},
                           log);
        if (kill.launcher.empty())
            GTEST_SKIP() << "strace is missing or cannot trace here";
        // The device changes between rounds, so that the old and the new backup can be told apart.
        const auto before = snapshot(internal);
        tree.writeFile("internal/ZORIVAN/round.txt", std::to_string(when));
        const auto now = snapshot(internal);
        const ProcessResult result = run.runFileMode(commandDocument({makeBackup("Mine")}), kill);
        if (!result.signaled) {
            EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
            break; // no rename left to be killed at
        }
        ++killedAt;
        EXPECT_EQ(listedBackups(), std::vector<std::string>{"Mine"}) << readFile(log);
        expectWholeBackupOf("Mine", {before, now});
        expectNextBackupCleansUp();
    }
    EXPECT_GE(killedAt, 1);
}

// Killed at random moments of a backup that replaces an older one: whatever the moment, the name
// lists a whole backup, and the next backup leaves nothing of the killed run behind.
TEST_F(BackupFaultsTest, KilledAtRandomMomentsKeepsTheNameListingAWholeBackup) {
    // The moments are drawn from the backup's own duration, so a small map serves as well as a large
    // one, and thirty runs of the back end stay well within the test's time on a busy machine.
    tree.writeFile("internal/ZORIVAN/MAP/europe.map", noise(2 * 1024 * 1024, 3));
    tree.writeFile("internal/ZORIVAN/round.txt", "0");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run.runFileMode(commandDocument({makeBackup("Mine")})).exitCode, 0);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
    std::uniform_int_distribution<int> moment(0, static_cast<int>(took.count()) + 5);
    for (int round = 1; round <= 10; ++round) {
        ChildFaults kill;
        kill.killAfterMilliseconds = moment(random);
        SCOPED_TRACE("killed after " + std::to_string(kill.killAfterMilliseconds) + " ms");
        const auto before = snapshot(internal);
        tree.writeFile("internal/ZORIVAN/round.txt", std::to_string(round));
        const auto now = snapshot(internal);
        run.runFileMode(commandDocument({makeBackup("Mine")}), kill);
        EXPECT_EQ(listedBackups(), std::vector<std::string>{"Mine"});
        expectWholeBackupOf("Mine", {before, now});
        expectNextBackupCleansUp();
    }
}

// The backup folder's move killed at each removal of the old copies (and at every removal before them): the
// old folder, which the program keeps until the move succeeds, lists only whole backups, every backup
// stands whole in one folder or the other, and the same move run again finishes the job.
TEST_F(BackupFaultsTest, MoveKilledAtEachRemovalLeavesEveryBackupWholeAndFinishesWhenRunAgain) {
    const std::string log = tree.path("strace.log");
    if (straceLauncher({}, log).empty())
        GTEST_SKIP() << "strace is missing or cannot trace here";
    makeBackupsToMove(64 * 1024);
    int killed = 0;
    for (int when = 1; when <= 40; ++when) {
        SCOPED_TRACE("killed at removal " + std::to_string(when));
        if (!moveKilledThenRunAgain(
                straceLauncher({"-e", "trace=unlink,unlinkat,rmdir", "-e",
                                "inject=unlink,unlinkat,rmdir:signal=KILL:when=" + std::to_string(when)},
                               log),
                log))
            break; // no removal left to be killed at
        ++killed;
    }
    EXPECT_GE(killed, 4);
}

// The same move killed at each step of its copying, a file part way included: whatever the copies left
// in the new folder is the program's own and the same move run again replaces it, where a copy that
// merely stands at a backup's name would be another's, and refused.
TEST_F(BackupFaultsTest, MoveKilledWhileCopyingFinishesWhenRunAgain) {
    const std::string log = tree.path("strace.log");
    if (straceLauncher({}, log).empty())
        GTEST_SKIP() << "strace is missing or cannot trace here";
    // More than one chunk of the copy, so that a file can be cut off part way.
    makeBackupsToMove(1536 * 1024);
    struct KillPoint {
        const char* what;
        const char* calls;
    };
    const KillPoint points[] = {
        {"a folder made", "mkdir,mkdirat"},
        {"a chunk copied", "copy_file_range,sendfile,write"},
        {"a name taken", "rename,renameat,renameat2"},
    };
    for (const KillPoint& point : points) {
        int killed = 0;
        for (int when = 1; when <= 40; ++when) {
            SCOPED_TRACE(std::string("killed at ") + point.what + " " + std::to_string(when));
            const std::string calls = point.calls;
            if (!moveKilledThenRunAgain(
                    straceLauncher({"-e", "trace=" + calls, "-e",
                                    "inject=" + calls + ":signal=KILL:when=" + std::to_string(when)},
                                   log),
                    log))
                break; // no such step left to be killed at
            ++killed;
        }
        EXPECT_GE(killed, 2) << point.what;
    }
}

// The new backup's data reach the disk before it takes the name of the old one, which is removed only
// afterwards: one flush of the backup folder's file system, not one a file.
TEST_F(BackupFaultsTest, BackupIsFlushedOnceBeforeItTakesTheName) {
    const std::string log = tree.path("strace.log");
    ChildFaults traced;
    traced.launcher = straceLauncher(
        {"-y", "-e", "trace=syncfs,fsync,fdatasync,rename,renameat,renameat2,rmdir,unlinkat"}, log);
    if (traced.launcher.empty())
        GTEST_SKIP() << "strace is missing or cannot trace here";
    tree.writeFile("internal/ZORIVAN/round.txt", "1");
    const ProcessResult result = run.runFileMode(commandDocument({makeBackup("Mine")}), traced);
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    const std::vector<std::string> lines = traceLines(log);
    const auto flushes = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("syncfs(") != std::string::npos;
    });
    EXPECT_EQ(flushes, 1) << readFile(log);
    const std::size_t flush = firstLineWith(lines, "syncfs(");
    // The new backup takes the name (the first call that names it in the backup folder, which strace's -y
    // shows for the folder's descriptor), and the old one, swapped out to the work name, is removed last.
    const std::size_t taken = firstLineWith(lines, "/backup>, \"Mine\"");
    std::size_t removed = 0;
    while (removed < lines.size() && (lines[removed].find("AT_REMOVEDIR") == std::string::npos ||
                                      lines[removed].find("/backup>, \"Mine_") == std::string::npos))
        ++removed;
    ASSERT_LT(removed, lines.size()) << readFile(log);
    EXPECT_LT(flush, taken) << readFile(log);
    EXPECT_LT(taken, removed) << readFile(log);
    EXPECT_TRUE(snapshot(backup("Mine") + "/storage_for_software") == snapshot(internal));
}

} // namespace
} // namespace ZorivanLorix

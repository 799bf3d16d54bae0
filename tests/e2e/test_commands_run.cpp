// The real LorixCLI reading and running command documents in file mode: exit codes, the reports a
// failed read or run leaves, and the pending-action file on the simulated device.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;

// Checks how a run ends when its document is empty, can't be read, or holds a command that fails.
// Each test starts the program once and then compares three traces: the exit code, the status
// report and the log. The log matters most where no report is written, and its order of entries
// shows which step came first. One simulated drive is enough, because no command here gets as far
// as copying data.
class CommandRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = tree.makeFolder("device");
        Simulation simulation;
        simulation.drives.push_back({"E", device, {}});
        run.setSimulation(simulation);
        run.enableLog();
    }

    // Gives the position of the first equal entry, or the number of entries when there is none;
    // logged relies on that second case. Each call reads the log again, so it is meant for after
    // the run.
    std::size_t logIndex(const std::string& entry) const {
        const std::vector<std::string> entries = run.logEntries();
        return static_cast<std::size_t>(std::find(entries.begin(), entries.end(), entry) - entries.begin());
    }
    bool logged(const std::string& entry) const { return logIndex(entry) < run.logEntries().size(); }

    TempTree tree{"lorix-commands"};
    BackendRun run{tree};
    std::string device;
};

TEST_F(CommandRunTest, DocumentWithoutCommandsSucceeds) {
    ProcessResult result = run.runFileMode(commandDocument({}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.signaled);
    EXPECT_FALSE(run.status().valid());
    EXPECT_TRUE(logged("Backend finish!"));
}

TEST_F(CommandRunTest, UnknownCommandNameFailsTheRunWithoutAReport) {
    ProcessResult result = run.runFileMode(commandDocument({{"GET_BACKUPS", {}}, {"GET_EVERYTHING", {}}}));
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_FALSE(run.status().valid());
    // Reading goes in document order: the first command is accepted before the second one fails,
    // and the log is where both show.
    EXPECT_TRUE(logged("Readed OK GET_BACKUPS"));
    EXPECT_TRUE(logged("Fail to read GET_EVERYTHING"));
    EXPECT_TRUE(logged("Backend finish!"));
}

// The backup command has a drive letter but no BackupName, so it fails while being read, and the
// report carries the text for that command.
TEST_F(CommandRunTest, ReadErrorStopsEverything) {
    ProcessResult result = run.runFileMode(
        commandDocument({{"GET_BACKUPS", {}}, {"MAKE_BACKUP", {{"StorageCardDriveLetter", base64("E:")}}}}));
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.description(0), "100");
    EXPECT_EQ(status.description(1), "Error on reading the make backup command's parameters!");
    EXPECT_EQ(status.exitCode(), "1037");
}

TEST_F(CommandRunTest, MissingBackupRootIsReportedBeforeAnyCommandIsRead) {
    // The arguments are encoded here by hand because the backup root must be a folder that was
    // never made.
    ProcessResult result = run.runWithArguments(
        {encodeArgument(tree.writeFile("commands.xml", commandDocument({{"GET_BACKUPS", {}}})),
                        run.userTempRoot(), tree.path("no-backups"), run.logPath())});
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.description(0), "120");
    EXPECT_EQ(status.description(1), "The backup folder path does not exist!");
    EXPECT_EQ(status.exitCode(), "1003");
    EXPECT_EQ(status.text("PATH"), tree.path("no-backups"));
    EXPECT_FALSE(logged("Start reading GET_BACKUPS"));
}

TEST_F(CommandRunTest, PendingActionFileIsRemovedAtTheOrderlyEndOfAFailedRun) {
    const std::string content = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
    ProcessResult result = run.runFileMode(commandDocument({{"RESTORE_BACKUP",
                                                             {{"BackupName", "b1"},
                                                              {"StorageCardDriveLetter", base64("E:")},
                                                              {"IndicatorFileContent", base64(content)}}}}));
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(run.status().exitCode(), "1076"); // no such backup
    EXPECT_FALSE(fileExists(device + "/lorix-action.xml"));
    EXPECT_TRUE(logged("Created indicator file for: RESTORE_BACKUP"));
    // This has to be an ASSERT: for an absent entry logIndex gives the number of entries, which is
    // above any real position, and the comparison below would pass without a deletion.
    ASSERT_TRUE(logged("Deleted indicator file!"));
    EXPECT_LT(logIndex("Backend finish!"), logIndex("Deleted indicator file!"));
}

} // namespace
} // namespace ZorivanLorix

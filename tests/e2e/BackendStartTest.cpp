// The back end's start as the GUI (or a user) drives it: argument checks, logging and the channel choice.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/harness/BackendHarness.h"

using namespace ZorivanLorix::harness;

namespace {

// What a run of a document without commands logs after its start entries, and how it ends.
const std::vector<std::string> kRunEntriesAfterStart = {"Backend finish!"};
const int kRunExitCode = 0;

class BackendStartTest : public ::testing::Test {
protected:
    TempTree tree;
    BackendRun run{tree};
};

TEST_F(BackendStartTest, NoArgumentEndsWithTheWrongParametersBox) {
    const ProcessResult result = run.runWithArguments({});
    EXPECT_FALSE(result.signaled);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.errorOutput.find("Wrong parameters."), std::string::npos) << result.errorOutput;
    EXPECT_FALSE(fileExists(run.workFolder() + "/ud_LorixCLI.xml"));
}

TEST_F(BackendStartTest, MalformedArgumentsEndWithTheBoxAndLogNothing) {
    const std::string log = run.enableLog();
    const std::vector<std::string> arguments = {
        "!!!not base64",
        base64("\"' '\""),                                            // only quotes and blanks
        base64(tree.path("commands.xml") + "|" + run.userTempRoot()), // two fields
        base64("a|b|c|" + log + "|e"),                                // five fields
        base64("\xff\xfe"),                                           // not UTF-8
    };
    tree.writeFile("commands.xml", commandDocument({}));
    for (const std::string& argument : arguments) {
        const ProcessResult result = run.runWithArguments({argument});
        EXPECT_EQ(result.exitCode, 255) << argument;
        EXPECT_NE(result.errorOutput.find("Wrong parameters."), std::string::npos) << argument;
    }
    EXPECT_EQ(readFile(log), "");
    EXPECT_FALSE(fileExists(run.workFolder() + "/ud_LorixCLI.xml"));
}

TEST_F(BackendStartTest, FileModeLogsItsStartAndItsEnd) {
    const std::string log = run.enableLog();
    const std::string commands = tree.writeFile("commands.xml", commandDocument({}));
    const std::string argument = encodeArgument(commands, run.userTempRoot(), run.backupRoot(), log);
    const ProcessResult result = run.runWithArguments({"ignored-first", argument});
    EXPECT_FALSE(result.signaled);
    EXPECT_EQ(result.exitCode, kRunExitCode);
    EXPECT_EQ(result.errorOutput, "");

    std::vector<std::string> expected = {"Backend log file start!",
                                         "Backend started! ",
                                         "Command line arguments: ",
                                         lorixCliPath(),
                                         "ignored-first",
                                         argument,
                                         "Encoded arguments: ",
                                         commands,
                                         run.userTempRoot(),
                                         run.backupRoot(),
                                         log};
    expected.insert(expected.end(), kRunEntriesAfterStart.begin(), kRunEntriesAfterStart.end());
    EXPECT_EQ(run.logEntries(), expected);
    EXPECT_EQ(readFile(log).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LorixCLI>\n", 0), 0u);
    // File mode stores nothing in a segment, so nothing is echoed either.
    EXPECT_TRUE(result.documents.empty());
}

TEST_F(BackendStartTest, ThreeFieldsOrAnEmptyFourthRunWithoutLog) {
    const std::string log = run.enableLog();
    const std::string commands = tree.writeFile("commands.xml", commandDocument({}));
    for (const std::string& argument :
         {encodeArgument(commands, run.userTempRoot(), run.backupRoot()),
          encodeArgument(commands, run.userTempRoot(), run.backupRoot(), std::string()),
          base64("  \"" + commands + " \t|\t" + run.userTempRoot() + " | " + run.backupRoot() + "\"  ")}) {
        const ProcessResult result = run.runWithArguments({argument});
        EXPECT_EQ(result.exitCode, kRunExitCode);
        EXPECT_EQ(result.errorOutput.find("Wrong parameters."), std::string::npos);
    }
    EXPECT_EQ(readFile(log), "");
}

TEST_F(BackendStartTest, ALogPathThatNamesNoFileLeavesLoggingOff) {
    const std::string commands = tree.writeFile("commands.xml", commandDocument({}));
    const std::string missing = tree.path("no-log.xml");
    const ProcessResult result =
        run.runWithArguments({encodeArgument(commands, run.userTempRoot(), run.backupRoot(), missing)});
    EXPECT_EQ(result.exitCode, kRunExitCode);
    EXPECT_FALSE(fileExists(missing));
}

TEST_F(BackendStartTest, SharedMemoryModeRunsWithoutFiles) {
    const std::string log = run.enableLog();
    std::string segmentText;
    const ProcessResult result = run.runSharedMemoryMode(commandDocument({}), segmentText);
    EXPECT_FALSE(result.signaled);
    EXPECT_EQ(result.exitCode, kRunExitCode);
    const std::vector<std::string> entries = run.logEntries();
    ASSERT_GE(entries.size(), kRunEntriesAfterStart.size());
    EXPECT_TRUE(std::equal(kRunEntriesAfterStart.begin(), kRunEntriesAfterStart.end(),
                           entries.end() - static_cast<long>(kRunEntriesAfterStart.size())));
    // Shared-memory mode writes no files into the work folder.
    EXPECT_FALSE(fileExists(run.workFolder() + "/ud_LorixCLI.xml"));
}

} // namespace

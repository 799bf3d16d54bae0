// The back end's start as the GUI (or a user) drives it: argument checks, logging and the channel choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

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

// The back end killed at any of its writes leaves a log that is a whole document holding the entries made
// before the kill, in order: the log is never emptied to be written again, nor left cut within an entry.
TEST_F(BackendStartTest, AKillAtAnyWriteLeavesTheLogAWholeDocument) {
    const std::string log = run.enableLog();
    const std::string document = commandDocument({});
    ASSERT_EQ(run.runFileMode(document).exitCode, kRunExitCode);
    const std::vector<std::string> complete = run.logEntries();
    ASSERT_GE(complete.size(), 10u);
    const std::string trace = tree.path("strace.log");
    const std::string calls = "write,writev,pwrite64,pwritev";
    std::size_t written = 0;
    int kills = 0;
    for (int when = 1; when <= 100; ++when) {
        SCOPED_TRACE("killed at write " + std::to_string(when));
        writeFileAt(log, "");
        ChildFaults kill;
        kill.launcher = straceLauncher(
            {"-e", "trace=" + calls, "-e", "inject=" + calls + ":signal=KILL:when=" + std::to_string(when)},
            trace);
        if (kill.launcher.empty())
            GTEST_SKIP() << "strace is missing or cannot trace here";
        const ProcessResult result = run.runFileMode(document, kill);
        if (!result.signaled) {
            EXPECT_EQ(result.exitCode, kRunExitCode) << result.errorOutput;
            break; // no write left to be killed at
        }
        ++kills;
        const std::string text = readFile(log);
        if (text.empty() && written == 0)
            continue; // killed before its first write to the log (a sanitized build writes elsewhere first)
        ASSERT_TRUE(XmlSummary(text).valid()) << text;
        const std::vector<std::string> entries = run.logEntries();
        ASSERT_LE(entries.size(), complete.size()) << text;
        EXPECT_TRUE(std::equal(entries.begin(), entries.end(), complete.begin())) << text;
        EXPECT_GE(entries.size(), written) << text;
        written = entries.size();
    }
    EXPECT_GE(kills, static_cast<int>(complete.size()));
}

// The log's path may be a link to the user's file: the entries are written there, the link stays.
TEST_F(BackendStartTest, ALogGivenThroughALinkIsWrittenAtItsEnd) {
    const std::string target = run.enableLog();
    const std::string link = tree.path("log-link.xml");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string commands = tree.writeFile("commands.xml", commandDocument({}));
    const ProcessResult result =
        run.runWithArguments({encodeArgument(commands, run.userTempRoot(), run.backupRoot(), link)});
    EXPECT_EQ(result.exitCode, kRunExitCode);
    const std::vector<std::string> entries = run.logEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "Backend log file start!");
    EXPECT_EQ(entries.back(), "Backend finish!");
}

} // namespace

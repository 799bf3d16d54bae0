// The real LorixCLI running UPLOAD_FILES against the local upload server: which report files of the
// simulated device go, which are deleted afterwards, and what a refusing or absent server leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/cli/install/test_upload_support.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using namespace uploadtest;
namespace fs = std::filesystem;

// The version text is the only part that varies. SetUp writes "7.2", which the program's own
// settings accept; tests that need a device outside those settings overwrite the file with "5.0".
std::string versionXml(const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><software><brand>ZORIVAN</brand>"
           "<platform>NX4</platform><version>" +
           version + "</version><id>HW-1</id><productid>UID-1</productid></software></config>\n";
}

// Each test gets a fresh object, so a test may delete or rewrite device files without touching the
// next one. The server is not started in SetUp: a test picks the server's behaviour through
// startServer, or leaves it out to play an absent server.
class UploadFilesRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = tree.makeFolder("device");
        Simulation simulation;
        // The letter has to match the "E:" that uploadCommand puts into StorageCardDriveLetter,
        // since that is how the command points at this folder.
        simulation.drives.push_back({"E", device, {}});
        run.setSimulation(simulation);
        run.enableLog();
        tree.writeFile("device/ZORIVAN/version.xml", versionXml("7.2"));
        // The reports a device collects, and files no list names.
        for (const char* file : {"ZORIVAN/Dat/MapReports.txt", "ZORIVAN/Dat/QX.dat", "ZORIVAN/Dat/GD3.dat",
                                 "ZORIVAN/ErrorReporter/crash 1.log",
                                 "ZORIVAN/ErrorReporter/older/crash0.log", "ZORIVAN/Dat/unlisted.txt"})
            tree.writeFile(std::string("device/") + file, std::string("content of ") + file);
        received = tree.path("received");
        serverLog = tree.path("upload.log");
    }
    // runUpload moves the whole test process into the temporary tree, so the old folder must be
    // restored for later tests. The path is still empty if a test ended before runUpload, and then
    // there is nothing to undo.
    void TearDown() override {
        if (!previousFolder.empty())
            fs::current_path(previousFolder);
    }

    // Extra arguments go after the fixed ones, for example "--status", "500" to have uploads
    // refused. It returns void because ASSERT_TRUE can only be used in functions that do.
    void startServer(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments = {"--root", received, "--log", serverLog};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.start("upload_server.py", arguments));
    }

    // The command as the GUI writes it; `ownList` is put inside the Command element as it stands.
    std::string uploadCommand(const std::string& address, const std::string& ownList = "") {
        std::string document = commandDocument(
            {{"UPLOAD_FILES", {{"UploadURL", address}, {"StorageCardDriveLetter", base64("E:")}}}});
        // The search text includes the four spaces before the closing tag, so the list lands on a
        // line of its own as the last child of Command. It relies on commandDocument indenting
        // that way: if the text were not found, insert would throw std::out_of_range instead of
        // quietly sending a command without the list.
        if (!ownList.empty())
            document.insert(document.find("    </Command>"), "        " + ownList + "\n");
        return document;
    }

    // Runs from another current folder: the settings must be found beside the program.
    ProcessResult runUpload(const std::string& commandXml) {
        // Meant for one call per test: a second call would save the tree's root as the folder to
        // return to.
        previousFolder = fs::current_path();
        fs::current_path(tree.root());
        std::map<std::string, std::string> environment = run.environment();
        // Blank values override whatever the machine running the tests has set, so that a proxy
        // cannot come between the program and the local server and LORIX_ETC_DIR cannot point it
        // at other settings.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "LORIX_ETC_DIR"})
            environment[name] = "";
        const std::string commands = tree.writeFile("commands.xml", commandXml);
        return runProgram(lorixCliPath(),
                          {encodeArgument(commands, run.userTempRoot(), run.backupRoot(), run.logPath())},
                          environment);
    }

    bool onDevice(const std::string& relative) const { return fileExists(device + "/" + relative); }
    // As a set, the result ignores the order of the uploads and folds repeated names into one, so
    // tests compare which files arrived, not how often or when.
    std::set<std::string> delivered() const {
        std::vector<std::string> names = deliveredNames(serverLog);
        return std::set<std::string>(names.begin(), names.end());
    }
    // The whole entry must be equal; a longer entry that merely contains the text does not count.
    bool logged(const std::string& entry) const {
        for (const std::string& e : run.logEntries())
            if (e == entry)
                return true;
        return false;
    }

    // The tree is declared before run because run is constructed from it, and members are
    // destroyed in reverse order, so the tree outlives both run and server.
    TempTree tree{"lorix-upload"};
    BackendRun run{tree};
    std::string device;
    std::string received;
    std::string serverLog;
    LocalServer server;
    fs::path previousFolder;
};

// Covers the three outcomes for a device file: sent and deleted, sent but kept, and neither sent
// nor deleted. The name "crash 1.log" has a space, so it also shows that such a name reaches the
// server intact.
TEST_F(UploadFilesRunTest, SendsTheDefaultListAndDeletesWhatMayGo) {
    startServer();
    ProcessResult result = runUpload(uploadCommand(server.address("/reports")));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_FALSE(run.status().valid()); // the upload writes no status document

    EXPECT_EQ(delivered(), (std::set<std::string>{"MapReports.txt", "QX.dat", "GD3.dat", "crash 1.log"}));
    EXPECT_FALSE(onDevice("ZORIVAN/Dat/MapReports.txt"));
    EXPECT_FALSE(onDevice("ZORIVAN/Dat/GD3.dat"));
    EXPECT_FALSE(onDevice("ZORIVAN/ErrorReporter/crash 1.log"));
    EXPECT_TRUE(onDevice("ZORIVAN/Dat/QX.dat")); // doNotDelete
    // A log one folder below ErrorReporter is not picked up, although crash 1.log directly inside
    // it is.
    EXPECT_TRUE(onDevice("ZORIVAN/ErrorReporter/older/crash0.log"));
    EXPECT_TRUE(onDevice("ZORIVAN/Dat/unlisted.txt"));
    EXPECT_TRUE(onDevice("ZORIVAN/version.xml"));
    EXPECT_TRUE(logged("Files to be uploaded:"));
    // Standard output carries documents for the GUI; the server's answers must not end up there.
    EXPECT_EQ(result.output.find("HTTP/1.1"), std::string::npos);
}

// The server is reachable but answers with status 500. Files that the default run deletes must
// survive here, because deletion depends on the upload having succeeded.
TEST_F(UploadFilesRunTest, RefusedUploadsFailTheCommandAndKeepTheFiles) {
    startServer({"--status", "500"});
    ProcessResult result = runUpload(uploadCommand(server.address("/reports")));
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_TRUE(delivered().empty());
    for (const char* file : {"ZORIVAN/Dat/MapReports.txt", "ZORIVAN/Dat/QX.dat", "ZORIVAN/Dat/GD3.dat",
                             "ZORIVAN/ErrorReporter/crash 1.log"})
        EXPECT_TRUE(onDevice(file)) << file;
}

// No server is started, so the connection itself fails. The outcome is the same exit code as for a
// refused upload, again without a status document, unlike a device that the settings reject.
TEST_F(UploadFilesRunTest, UnreachableServerFailsTheCommandAndKeepsTheFiles) {
    ProcessResult result =
        runUpload(uploadCommand("http://127.0.0.1:" + std::to_string(closedPort()) + "/reports"));
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_FALSE(run.status().valid());
    EXPECT_TRUE(onDevice("ZORIVAN/Dat/MapReports.txt"));
    EXPECT_TRUE(onDevice("ZORIVAN/ErrorReporter/crash 1.log"));
}

// The list names one file that the default list leaves out. Only that file goes, and
// MapReports.txt, which the default list would send and delete, stays. The doNotDelete="1"
// attribute keeps unlisted.txt on the device after its upload.
TEST_F(UploadFilesRunTest, ListCarriedByTheCommandIsTheOnlyList) {
    // A version that the settings file would refuse: the command's own list makes no such choice.
    tree.writeFile("device/ZORIVAN/version.xml", versionXml("5.0"));
    startServer();
    ProcessResult result = runUpload(uploadCommand(
        server.address("/reports"), "<defaultDeviceSettings7><files><file doNotDelete=\"1\">"
                                    "ZORIVAN/Dat/unlisted.txt</file></files></defaultDeviceSettings7>"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(delivered(), (std::set<std::string>{"unlisted.txt"}));
    EXPECT_TRUE(onDevice("ZORIVAN/Dat/unlisted.txt"));
    EXPECT_TRUE(onDevice("ZORIVAN/Dat/MapReports.txt"));
}

// Version 5.0 with no list in the command makes the program fall back on its settings file, which
// rejects it. Here the failure does leave a status document, with code 1151 beside the process's
// 255.
TEST_F(UploadFilesRunTest, DeviceTheSettingsDoNotCoverIsRefused) {
    tree.writeFile("device/ZORIVAN/version.xml", versionXml("5.0"));
    startServer();
    ProcessResult result = runUpload(uploadCommand(server.address("/reports")));
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.description(1), "Can't open uploaderSettings! Contact Customer Support.");
    // The settings beside the program, not below the current folder.
    EXPECT_EQ(fs::path(status.description(2)).lexically_normal(),
              (fs::path(LORIX_BIN_DIR) / ".." / "etc" / "Lorix" / "UploaderSettings.xml").lexically_normal());
    EXPECT_EQ(status.exitCode(), "1151");
    // Stricter than an empty delivered(): the server was running, yet not even a failed request
    // reached it.
    EXPECT_TRUE(uploadRequests(serverLog).empty());
}

// Without version.xml the process still exits with 0, so only code 1149 in the status document
// tells this case from a successful upload, which writes no status at all.
TEST_F(UploadFilesRunTest, DeviceWithoutDescriptionSendsNothing) {
    fs::remove(device + "/ZORIVAN/version.xml");
    startServer();
    ProcessResult result = runUpload(uploadCommand(server.address("/reports")));
    EXPECT_EQ(result.exitCode, 0);
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.exitCode(), "1149");
    EXPECT_TRUE(uploadRequests(serverLog).empty());
    EXPECT_TRUE(onDevice("ZORIVAN/Dat/MapReports.txt"));
}

} // namespace
} // namespace ZorivanLorix

// The real LorixCLI restoring a simulated device to its delivered state from a local package, and
// answering CHECK_SIZE_RESTORE_DEVICE, in file mode.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/core/MD5.h"
#include "tests/cli/install/PackageTestSupport.h"
#include "tests/e2e/CancelledRunSupport.h"
#include "tests/e2e/InstallRunSupport.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using namespace cancelledrun;
using packagetest::md5Of;
namespace fs = std::filesystem;

std::map<std::string, std::string> filesOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file())
            files[fs::relative(it->path(), folder).string()] = readFile(it->path().string());
    return files;
}

const std::string kIndicator = "<?xml version=\"1.0\"?>\n<pendingAction>restore device</pendingAction>\n";

class RestoreDeviceRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = tree.makeFolder("device");
        card = tree.makeFolder("card");
        tree.writeFile("device/junk/old.map", "old");
        tree.writeFile("device/ZORIVAN/version.xml",
                       "<config><software><version>0</version></software></config>");
        tree.writeFile("card/Music/song.mp3", "song");
        Simulation simulation;
        simulation.drives = {{"E", device, {{"total", "734003200"}, {"free", "1000"}}},
                             {"F", card, {{"total", "1048576000"}, {"free", "1000"}}}};
        simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
        simulation.processes.push_back("Lorix");
        run.setSimulation(simulation);
        run.enableLog();
    }

    // A local package of these files, all for the primary storage, of the declared update size, written
    // to packages/<name>.zip; its content element as the GUI writes it.
    std::string
    localContent(const std::string& name = "Base", int index = 1,
                 const std::vector<std::pair<std::string, std::string>>& files =
                     {{"ZORIVAN/version.xml", "<config><software><version>1</version></software></config>"},
                      {"ZORIVAN/App/app.bin", std::string(5000, 'a')}},
                 std::size_t size = 5060) {
        std::vector<packagetest::ZipEntry> entries;
        std::string fileElements;
        for (const auto& [client, data] : files) {
            entries.push_back({client, data});
            fileElements += "<file file_size=\"" + std::to_string(data.size()) + "\" hash_key=\"" +
                            md5Of(data) + "\"><client updateflag=\"0\">" + client + "</client><local>" +
                            client + "</local></file>";
        }
        const std::string description =
            "<install version=\"1\"><update install_location=\"storage_for_software\" update_size=\"" +
            std::to_string(size) + "\"><company>Zorivan</company><name>" + name +
            "</name><version>1.0</version><update>0</update><uninstall>1</uninstall>" + fileElements +
            "</update></install>";
        const std::string zip = tree.path("packages/" + name + ".zip");
        packagetest::writeZip(zip, entries);
        return installrun::packageContent(name, zip, zip, size, description, tree.path("description.zip"),
                                          index);
    }

    std::string command(const std::string& name, bool checkHashFile = true) {
        return command(name, checkHashFile, localContent());
    }
    std::string command(const std::string& name, bool checkHashFile, const std::string& contents) {
        return installrun::restoreDeviceCommand(name, checkHashFile, contents, kIndicator);
    }

    bool logged(const std::string& entry) const {
        for (const std::string& line : run.logEntries())
            if (line == entry)
                return true;
        return false;
    }

    TempTree tree;
    BackendRun run{tree};
    std::string device, card;
};

TEST_F(RestoreDeviceRunTest, LocalPackageIsInstalledOnTheFormattedDevice) {
    ProcessResult result = run.runFileMode(command("RESTORE_DEVICE"));
    EXPECT_FALSE(result.signaled);
    EXPECT_EQ(result.exitCode, 0);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 9);
    EXPECT_EQ(status.exitCode(), "1010");
    EXPECT_FALSE(fs::exists(device + "/junk"));
    EXPECT_FALSE(fs::exists(card + "/Music"));
    EXPECT_EQ(readFile(device + "/ZORIVAN/version.xml"),
              "<config><software><version>1</version></software></config>");
    EXPECT_EQ(readFile(device + "/ZORIVAN/App/app.bin"), std::string(5000, 'a'));
    // Written back after the format, removed at the orderly end.
    EXPECT_TRUE(logged("FORMAT START primary: E:"));
    EXPECT_TRUE(logged("Deleted indicator file!"));
    EXPECT_FALSE(fileExists(device + "/lorix-action.xml"));
    // The user's own package stays.
    EXPECT_TRUE(fileExists(tree.path("packages/Base.zip")));
}

TEST_F(RestoreDeviceRunTest, CheckSizeAnswersTheFiguresAndChangesNothing) {
    ProcessResult result = run.runFileMode(command("CHECK_SIZE_RESTORE_DEVICE"));
    EXPECT_EQ(result.exitCode, 0);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 11);
    EXPECT_EQ(status.exitCode(), "1264");
    EXPECT_EQ(status.text("availableSpaceSoftwareStorage"), "734003200");
    EXPECT_EQ(status.text("neededSpaceSoftwareStorage"), "10485760");
    EXPECT_EQ(status.text("availableSpaceContentStorage"), "1048576000");
    EXPECT_EQ(status.text("neededSpaceContentStorage"), "0");
    // The declared update size and the last clusters of the two files.
    EXPECT_EQ(status.text("availableSpacePostInstSoftwareStorage"),
              std::to_string(734003200 - 5060 - (32768 - 58) - (32768 - 5000)));
    EXPECT_EQ(status.text("availableSpacePostInstContentStorage"), "1048576000");
    EXPECT_TRUE(fileExists(device + "/junk/old.map"));
    EXPECT_FALSE(fileExists(device + "/lorix-action.xml"));
}

// Cancelled once it has begun to empty the device (by the user's Cancel, or by the end of the session's
// SIGTERM), the restore cannot leave the device as it was: it installs the packages all the same. Without
// the check of the installed files it has then done all it was asked to: it reports its end (9, 1010) and
// removes its record from the whole device. Where the command asked for the check, the cancel cuts the
// check short: the run reports the cancel, and its record stays on the device for the next start to
// report.
TEST_F(RestoreDeviceRunTest, RestoreCancelledWhileItEmptiesTheDeviceInstallsThePackages) {
    for (const bool checkHashFile : {true, false}) {
        for (const CancelBy by : {CancelBy::AbortRequest, CancelBy::EndSignal}) {
            SCOPED_TRACE(std::string(nameOf(by)) + (checkHashFile ? ", files checked" : ", no check"));
            for (int i = 0; i < 6; ++i)
                tree.writeFile("card/Photos/p" + std::to_string(i) + ".jpg", "photo");
            // The card's first removal is its emptying's: the device restore makes no write test.
            const ProcessResult result =
                runCancelled(tree, run, command("RESTORE_DEVICE", checkHashFile), {by, card, 2});
            EXPECT_FALSE(result.signaled);
            EXPECT_EQ(result.exitCode, 0);
            const XmlSummary status = run.status();
            EXPECT_FALSE(fs::exists(card + "/Photos"));
            EXPECT_EQ(readFile(device + "/ZORIVAN/App/app.bin"), std::string(5000, 'a'));
            EXPECT_EQ(readFile(device + "/ZORIVAN/version.xml"),
                      "<config><software><version>1</version></software></config>");
            if (checkHashFile) {
                EXPECT_EQ(status.stat(), 8);
                EXPECT_EQ(status.exitCode(), "1020");
                EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);
            } else {
                EXPECT_EQ(status.stat(), 9);
                EXPECT_EQ(status.exitCode(), "1010");
                EXPECT_FALSE(fileExists(device + "/lorix-action.xml"));
                EXPECT_FALSE(fileExists(run.workFolder() + "/ud_LorixCLI_abort.xml"));
            }
            fs::remove(device + "/lorix-action.xml");
        }
    }
}

// A restore whose second local package is gone from the PC could never end: it is refused before the
// device is emptied. The user's files and the device's software stay, the record the command reader
// wrote goes at the orderly end, and the failure names the package.
TEST_F(RestoreDeviceRunTest, ARestoreWhoseLocalPackageIsGoneLeavesTheDeviceAsItWas) {
    for (int i = 0; i < 50; ++i)
        tree.writeFile("device/Photos/p" + std::to_string(i) + ".jpg", "photo " + std::to_string(i));
    const std::string contents = localContent() + localContent("Maps", 2, {{"Maps/europe.map", "map"}}, 3);
    fs::remove(tree.path("packages/Maps.zip"));
    const std::map<std::string, std::string> deviceBefore = filesOf(device);
    const std::map<std::string, std::string> cardBefore = filesOf(card);

    const ProcessResult result = run.runFileMode(command("RESTORE_DEVICE", false, contents));
    EXPECT_FALSE(result.signaled);
    EXPECT_EQ(result.exitCode, 255);
    const XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1235");
    EXPECT_EQ(status.text("FILE"), tree.path("packages/Maps.zip"));
    EXPECT_TRUE(logged("Local package that cannot be installed: " + tree.path("packages/Maps.zip") +
                       " (missing, not a regular file or not readable)"));
    EXPECT_FALSE(logged("FORMAT START primary: E:"));
    EXPECT_EQ(filesOf(device), deviceBefore);
    EXPECT_EQ(filesOf(card), cardBefore);
    EXPECT_TRUE(logged("Deleted indicator file!"));
    EXPECT_FALSE(fileExists(device + "/lorix-action.xml"));
}

// A local package that another program replaces once the restore has checked it (another file of the
// same size renamed over it while the device is emptied) is never reported installed, with or without the
// check of the installed files: the restore installs the package it checked, ends with the failure of a
// package that fails its check, naming it as the one changed, and its record stays on the device for the
// next start.
TEST_F(RestoreDeviceRunTest, ALocalPackageReplacedAfterItsCheckIsNeverReportedInstalled) {
    for (const bool checkHashFile : {true, false}) {
        SCOPED_TRACE(checkHashFile ? "files checked" : "no check");
        tree.writeFile("card/Music/song.mp3", "song");
        const std::string contents = localContent();
        const std::string package = tree.path("packages/Base.zip");
        const std::string other = tree.path("other.zip");
        ASSERT_TRUE(packagetest::writeZip(
            other, {{"ZORIVAN/version.xml", "<config><software><version>6</version></software></config>"},
                    {"ZORIVAN/App/app.bin", std::string(5000, 'b')}}));
        ASSERT_EQ(fs::file_size(other), fs::file_size(package));

        // The card's first removal is the look whether it takes writes, its second the emptying's, after
        // the check.
        const ProcessResult result =
            runLandingAtRemoval(tree, run, command("RESTORE_DEVICE", checkHashFile, contents), card, 2,
                                {{"LORIX_STOP_RENAME_FROM", other}, {"LORIX_STOP_RENAME_TO", package}});
        EXPECT_FALSE(result.signaled);
        EXPECT_EQ(result.exitCode, 255);
        const XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.exitCode(), "1235");
        EXPECT_EQ(status.text("FILE"), package);
        EXPECT_EQ(status.text("CHANGED"), package);
        EXPECT_TRUE(logged("Local package that cannot be installed: " + package +
                           " (changed since it was opened for its check)"));
        EXPECT_FALSE(fs::exists(tree.path("other.zip")));
        EXPECT_FALSE(fs::exists(card + "/Music"));
        EXPECT_EQ(readFile(device + "/ZORIVAN/App/app.bin"), std::string(5000, 'a'));
        EXPECT_EQ(readFile(device + "/ZORIVAN/version.xml"),
                  "<config><software><version>1</version></software></config>");
        EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);
        fs::remove(device + "/lorix-action.xml");
    }
}

} // namespace
} // namespace ZorivanLorix

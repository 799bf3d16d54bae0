// The real LorixCLI restoring a simulated device to its delivered state from a local package, and
// answering CHECK_SIZE_RESTORE_DEVICE, in file mode.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/core/MD5.h"
#include "tests/cli/install/PackageTestSupport.h"
#include "tests/e2e/CancelledRunSupport.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using namespace cancelledrun;
using packagetest::md5Of;
namespace fs = std::filesystem;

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

    // One local package with the delivered files, all for the primary storage.
    std::string localContent() {
        const std::vector<std::pair<std::string, std::string>> files = {
            {"ZORIVAN/version.xml", "<config><software><version>1</version></software></config>"},
            {"ZORIVAN/App/app.bin", std::string(5000, 'a')}};
        std::vector<packagetest::ZipEntry> entries;
        std::string description = "<install version=\"1\"><update install_location=\"storage_for_software\" "
                                  "update_size=\"5060\"><company>Zorivan</company><name>Base</name>"
                                  "<version>1.0</version><update>0</update><uninstall>1</uninstall>";
        for (const auto& [client, data] : files) {
            entries.push_back({client, data});
            description += "<file file_size=\"" + std::to_string(data.size()) + "\" hash_key=\"" +
                           md5Of(data) + "\"><client updateflag=\"0\">" + client + "</client><local>" +
                           client + "</local></file>";
        }
        description += "</update></install>";
        const std::string zip = tree.path("packages/Base.zip");
        packagetest::writeZip(zip, entries);
        const std::string bytes = readFile(zip);
        const std::string zippedDescription =
            packagetest::zipBytes(tree.path("description.zip"), {{"install.xml", description}});
        return "<content><fileSize>" + std::to_string(bytes.size()) +
               "</fileSize><fileSizeUncompressed>5060</fileSizeUncompressed><md5>" + md5Of(bytes) +
               "</md5><index>1</index><url>" + zip + "</url><name>Base</name><installXML>" +
               base64(zippedDescription) + "</installXML><id>Base-id</id></content>";
    }

    std::string command(const std::string& name, bool checkHashFile = true) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence><Command CommandName=\"" + name +
               "\" LocalInstall=\"1\" windows7=\"0\" CheckHashFile=\"" + (checkHashFile ? "true" : "false") +
               "\"><StorageCardDriveLetter>" + base64("E:") + "</StorageCardDriveLetter><SecondDriveLetter>" +
               base64("F:") + "</SecondDriveLetter><IndicatorFileContent>" + base64(kIndicator) +
               "</IndicatorFileContent><PackageSequence>" + localContent() +
               "</PackageSequence></Command></CommandSequence>\n";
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
// SIGTERM), the restore cannot leave the device as it was: it installs the packages all the same, and
// reports the cancel at the end as an installation does. Where the command asked for the installed files
// to be checked, the cancel cuts the check short: the restore did not finish, and its record stays on the
// device for the next start to report. Without the check the device is whole, and the record goes.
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
            EXPECT_EQ(status.stat(), 8);
            EXPECT_EQ(status.exitCode(), "1020");
            EXPECT_FALSE(fs::exists(card + "/Photos"));
            EXPECT_EQ(readFile(device + "/ZORIVAN/App/app.bin"), std::string(5000, 'a'));
            if (checkHashFile)
                EXPECT_EQ(readFile(device + "/lorix-action.xml"), kIndicator);
            else
                EXPECT_FALSE(fileExists(device + "/lorix-action.xml"));
            fs::remove(device + "/lorix-action.xml");
        }
    }
}

} // namespace
} // namespace ZorivanLorix

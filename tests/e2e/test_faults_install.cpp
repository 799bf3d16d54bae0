// The real LorixCLI installing a package while the device stops taking writes (RLIMIT_FSIZE in the
// child, SIGXFSZ ignored: a write fails as on a pulled or full device) and while it is killed half way.
// The pending-action file stays on the device until an installation has ended in order, nothing else
// on the device is lost, and a second run installs the package completely.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/core/MD5.h"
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

    std::string command() {
        std::string description = "<install version=\"1\"><update install_location=\"storage_for_software\" "
                                  "update_size=\"8400000\"><company>Zorivan</company><name>Poi</name>"
                                  "<version>1.0</version><update>0</update><uninstall>1</uninstall>";
        for (const auto& file : files)
            description += "<file file_size=\"" + std::to_string(file.second.size()) + "\" hash_key=\"" +
                           md5Of(file.second) + "\"><client updateflag=\"0\">" + file.first +
                           "</client><local>" + file.first + "</local></file>";
        description += "</update></install>";
        const std::string zip = tree.path("packages/Poi.zip");
        const std::string bytes = readFile(zip);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence><Command "
               "CommandName=\"INSTALL_PACKAGE\" LocalInstall=\"1\" "
               "CheckHashFile=\"false\"><StorageCardDriveLetter>" +
               base64("E:") + "</StorageCardDriveLetter><SecondDriveLetter>" + base64("F:") +
               "</SecondDriveLetter><IndicatorFileContent>" + base64(kIndicator) +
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
    ChildFaults kill;
    kill.killWhenExists = device + "/ZORIVAN/POI/large.poi";
    kill.killAfterBytes = 1;
    const ProcessResult result = run.runFileMode(command(), kill);
    EXPECT_TRUE(result.killed && result.signaled) << result.exitCode;
    EXPECT_TRUE(pendingActionFile());
    expectNothingLost();

    expectSecondRunInstalls();
}

} // namespace
} // namespace ZorivanLorix

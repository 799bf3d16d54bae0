// The real LorixCLI running CHECK_SIZE against a simulated device whose free space comes from the
// simulation file: the verdicts, the six figures and the map-move decision. Expected figures are written
// as the arithmetic that gives them (M the 10 MB margin; the package's one 1000-byte file brings
// 32768 - 1000 bytes of rounding allowance on top of its update size of 1000).

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/install/PackageTestSupport.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;

// Checks the space calculation by setting the free bytes of both drives, running one CHECK_SIZE
// document and reading the figures from the status report. E: is the software storage and F: the
// content storage. The package needs space on E: only, so the tests steer the verdict through the
// free space there, a map file that could be moved, and one command attribute. SetUp leaves the
// drives undefined, so setMachine has to come before the run.
constexpr long long M = 10485760;
// This adds up to 32768 bytes: the update size of 1000 plus an allowance of 31768.
constexpr long long kNeed = 1000 + (32768 - 1000);

class CheckSizeRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = tree.makeFolder("device");
        card = tree.makeFolder("card");
        tree.makeFolder("usertemp");
        // The log must be enabled before the run, as logged reads its entries afterwards.
        run.enableLog();
    }

    // Replaces the whole simulation. Both drives hang on one device node and have the same total,
    // so only the free space differs between the tests.
    void setMachine(long long primaryFree, long long cardFree) {
        Simulation simulation;
        simulation.drives.push_back(
            {"E", device, {{"free", std::to_string(primaryFree)}, {"total", "9000000000"}}});
        simulation.drives.push_back(
            {"F", card, {{"free", std::to_string(cardFree)}, {"total", "9000000000"}}});
        simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
        run.setSimulation(simulation);
    }

    // The attributes are pasted into the Command tag as they are, so they must already be
    // well-formed XML. The second drive can be changed to name one the simulation lacks.
    std::string command(const std::string& attributes, const std::string& secondDrive = "F:") {
        // The only file goes to storage_for_software, which is why the content storage keeps all
        // its free space in the expected figures.
        const std::string description =
            "<install version=\"1\"><update install_location=\"storage_for_software\" update_size=\"1000\">"
            "<company>Z</company><name>Navigation</name><version>1</version>"
            "<file file_size=\"1000\"><local>app.bin</local><client updateflag=\"0\">ZORIVAN/app.bin</client>"
            "</file></update></install>";
        const std::string zipped =
            packagetest::zipBytes(tree.path("description.zip"), {{"install.xml", description}});
        // The sizes 5000 and 9000 of the download appear in none of the expected figures; those
        // rest on the 1000 bytes named in the zipped description.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence>\n"
               "  <Command CommandName=\"CHECK_SIZE\" LocalInstall=\"0\" " +
               attributes + ">\n    <StorageCardDriveLetter>" + base64("E:") +
               "</StorageCardDriveLetter>\n    <SecondDriveLetter>" + base64(secondDrive) +
               "</SecondDriveLetter>\n    <PackageSequence><content><fileSize>5000</fileSize>"
               "<fileSizeUncompressed>9000</fileSizeUncompressed><md5>00</md5><url>http://127.0.0.1/p.zip</"
               "url>"
               "<name>Navigation</name><installXML>" +
               base64(zipped) +
               "</installXML></content></PackageSequence>\n  </Command>\n</CommandSequence>\n";
    }

    // The arguments come as available and needed for software, the same pair for content, then
    // what remains on each after the installation.
    void expectFigures(const XmlSummary& status, long long availableSoftware, long long neededSoftware,
                       long long availableContent, long long neededContent, long long postSoftware,
                       long long postContent) {
        EXPECT_EQ(status.text("availableSpaceSoftwareStorage"), std::to_string(availableSoftware));
        EXPECT_EQ(status.text("neededSpaceSoftwareStorage"), std::to_string(neededSoftware));
        EXPECT_EQ(status.text("availableSpaceContentStorage"), std::to_string(availableContent));
        EXPECT_EQ(status.text("neededSpaceContentStorage"), std::to_string(neededContent));
        EXPECT_EQ(status.text("availableSpacePostInstSoftwareStorage"), std::to_string(postSoftware));
        EXPECT_EQ(status.text("availableSpacePostInstContentStorage"), std::to_string(postContent));
    }
    bool logged(const std::string& entry) const {
        for (const std::string& e : run.logEntries())
            if (e == entry)
                return true;
        return false;
    }

    TempTree tree{"lorix-checksize"};
    BackendRun run{tree};
    std::string device;
    std::string card;
};

TEST_F(CheckSizeRunTest, FitsOnTheDevice) {
    setMachine(50000000, 60000000);
    ProcessResult result = run.runFileMode(command(""));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 11);
    EXPECT_EQ(status.exitCode(), "1159");
    EXPECT_FALSE(status.has("DriveName"));
    // After the installation 50000000 - 32768 = 49967232 bytes remain, well above the margin of
    // 10485760, so neither storage needs more.
    expectFigures(status, 50000000, 0, 60000000, 0, 50000000 - kNeed, 60000000);
    EXPECT_FALSE(fileExists(device + "/ZORIVAN/app.bin")); // nothing is installed
}

TEST_F(CheckSizeRunTest, MovingAMapMakesRoom) {
    tree.writeFile("device/ZORIVAN/map/old.map", std::string(6000, 'm'));
    // Free space is 10485760 + 32768 - 5000 = 10513528. Installing would leave 10480760, which is
    // 5000 below the margin, and the map of 6000 bytes is large enough to cover that.
    setMachine(M + kNeed - 5000, 60000000);
    ProcessResult result = run.runFileMode(command(""));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 11);
    EXPECT_EQ(status.exitCode(), "1159");
    // The content figure is the margin less the free space, -49514240, negative because the card
    // has more than enough. The remaining space on E: is given without the gain from moving the
    // map.
    expectFigures(status, M + kNeed - 5000, 5000, 60000000, M - 60000000, M + kNeed - 5000 - kNeed, 60000000);
    EXPECT_TRUE(logged("MOVE MAP CAN BE PERFORM. MAP: E:\\ZORIVAN\\map\\old.map"));
    EXPECT_TRUE(fileExists(device + "/ZORIVAN/map/old.map")); // the check moves nothing
    EXPECT_FALSE(fileExists(card + "/ZORIVAN/map/old.map"));
}

TEST_F(CheckSizeRunTest, NotEnoughSpaceWhenTheMapMayNotMove) {
    tree.writeFile("device/ZORIVAN/map/old.map", std::string(6000, 'm'));
    setMachine(M + kNeed - 5000, 60000000);
    ProcessResult result = run.runFileMode(command("NotRunMoveMap=\"true\""));
    // Lack of space is a verdict and not a failed run, so the process still ends with 0. Drives,
    // map and figures equal those of the test before; only the attribute turns the verdict.
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 10);
    EXPECT_EQ(status.description(0), "110");
    EXPECT_EQ(status.exitCode(), "1042");
    EXPECT_EQ(status.text("DriveName"), "E:");
    EXPECT_EQ(status.text("DriveNameExternal"), "F:");
    expectFigures(status, M + kNeed - 5000, 5000, 60000000, M - 60000000, M + kNeed - 5000 - kNeed, 60000000);
}

TEST_F(CheckSizeRunTest, MissingCardFolderFailsTheRun) {
    setMachine(50000000, 60000000);
    // The simulation has E: and F: only, so H: leads nowhere. Here the check itself can't be done,
    // and the process ends with 255.
    ProcessResult result = run.runFileMode(command("", "H:"));
    EXPECT_EQ(result.exitCode, 255);
    XmlSummary status = run.status();
    ASSERT_TRUE(status.valid());
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.description(0), "100");
    EXPECT_EQ(status.description(1), "Storage card drive does not exists!");
    EXPECT_EQ(status.exitCode(), "1156");
    EXPECT_EQ(status.text("PATH"), "H:");
    EXPECT_EQ(status.text("DRIVE"), "H:");
}

} // namespace
} // namespace ZorivanLorix

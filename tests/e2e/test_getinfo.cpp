// The real LorixCLI describing simulated devices (GET_INFO), ejecting them (REMOVE_DEVICE) and checking
// their volumes (CHECK_DISK), in file mode.

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;

// The fragment goes in unescaped between the opening and closing tags, so callers pass finished
// markup, each piece ending in a newline, with drive letters already base64-encoded.
std::string document(const std::string& commands) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence>\n" + commands +
           "</CommandSequence>\n";
}

class GetInfoRunTest : public ::testing::Test {
protected:
    // Only the folders behind the two drives are prepared here. No simulation is set yet, so each
    // test calls device() or sets its own before the first run.
    void SetUp() override {
        internal = tree.makeFolder("internal");
        card = tree.makeFolder("card");
        tree.writeFile(
            "internal/ZORIVAN/version.xml",
            "<config><software><brand>ZORIVAN</brand><platform>NX4</platform><version>5.2</version>"
            "</software></config>");
        // At 150000 bytes the map is longer than 100 KB (102400 bytes), so the part to be digested
        // ends inside the file.
        tree.writeFile("internal/ZORIVAN/MAP/City.map", std::string(150000, 'c'));
        tree.writeFile("internal/ZORIVAN/MIS.txt", "MIS");
        tree.writeFile("card/ZORIVAN/MAP/Alps.map", "alps");
    }

    // Simulates one device with two volumes, E on the internal folder and F on the card folder.
    // `vetoes` is the number of eject requests to be refused; `cardAttributes`, when not empty, is
    // the name of a single attribute set to "true" on the card.
    void device(int vetoes, const std::string& cardAttributes = "") {
        Simulation simulation;
        simulation.drives.push_back({"E", internal, {{"label", "NAVI"}, {"total", "1000"}, {"free", "400"}}});
        simulation.drives.push_back({"F", card, {{"label", "CARD"}, {"total", "500"}, {"free", "100"}}});
        // The card must be the last drive pushed at this point, because back() picks the drive
        // that receives the attribute.
        if (!cardAttributes.empty())
            simulation.drives.back().attributes[cardAttributes] = "true";
        simulation.nodes.push_back(deviceTree("SN0001", "E", "F"));
        simulation.nodes.back().children.front().ejectVetoes = vetoes;
        run.setSimulation(simulation);
    }

    // The tree is declared before the run because the run is constructed from it; members are
    // initialized in declaration order and destroyed in reverse.
    TempTree tree{"lorix-getinfo"};
    BackendRun run{tree};
    std::string internal;
    std::string card;
};

TEST_F(GetInfoRunTest, DescribesTheDeviceAndPrintsTheWalk) {
    device(0);
    ProcessResult result =
        run.runFileMode(document("<Command CommandName=\"GET_INFO\" computeMapsInfo=\"1\"/>\n"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("Disk identification start!!!!!!\n"), std::string::npos);
    EXPECT_NE(result.output.find("Processing drive: F:\n"), std::string::npos);
    EXPECT_NE(result.output.find("Disk identification ended!!!!!!\n"), std::string::npos);

    const std::string answer = readFile(run.workFolder() + "/ud_LorixCLI.xml");
    XmlSummary summary(answer);
    ASSERT_TRUE(summary.valid()) << answer;
    EXPECT_EQ(summary.rootName(), "LorixCLI");
    // The answer is GET_INFO's only output: no status was reported into the same file.
    EXPECT_FALSE(summary.has("stat"));
    // An assertion that stops the test, since the next line indexes the first child and would read
    // past the end of an empty list.
    ASSERT_EQ(summary.childNames(), std::vector<std::string>{"removable"});
    EXPECT_EQ(summary.children()[0].attributes.at("type"), "multiple");
    EXPECT_NE(answer.find("<seconddriveletter>F:</seconddriveletter>"), std::string::npos);
    EXPECT_NE(answer.find("<MIS>MIS</MIS>"), std::string::npos);
    // The sum over both volumes: 1000 for E plus 500 for F.
    EXPECT_NE(answer.find("<total>1500</total>"), std::string::npos);
    // The digest covers the first 100 KB of the map only.
    const std::string expected = "<file>City.map</file>\n                    <md5SumFirst100kb>";
    // The searched text includes the line break and the indentation, which ties the digest to
    // City.map's own entry; a change in the answer's layout fails here too.
    const std::size_t at = answer.find(expected);
    ASSERT_NE(at, std::string::npos) << answer;
    // An MD5 digest is 32 hexadecimal digits. Only their form is checked, upper case included, not
    // the value.
    EXPECT_EQ(answer.substr(at + expected.size(), 32).find_first_not_of("0123456789ABCDEF"),
              std::string::npos);
    // SetUp creates no such entry on the internal drive.
    EXPECT_TRUE(fileExists(internal + "/.Trashes"));
}

// Device files that are links off the device are never read into the answer: not the version file, not
// MIS.txt, and no map is listed or digested through a link.
TEST_F(GetInfoRunTest, LinksLeadingOffTheDeviceAreNotRead) {
    tree.writeFile("outside/version.xml",
                   "<config><software><brand>LEAKED</brand><platform>X</platform><version>9</version>"
                   "</software></config>");
    tree.writeFile("outside/MIS.txt", "LEAKED-MIS");
    tree.writeFile("outside/Leak.map", std::string(1000, 'l'));
    // Both names begin with "ZORIVAN/", which is 8 characters, so name + 8 leaves "version.xml" or
    // "MIS.txt", the names used in the outside folder.
    for (const char* name : {"ZORIVAN/version.xml", "ZORIVAN/MIS.txt"}) {
        const std::string link = internal + "/" + name;
        // The real file has to go first, because symlink() fails when the name already exists.
        ASSERT_EQ(::unlink(link.c_str()), 0);
        ASSERT_EQ(::symlink(tree.path(std::string("outside/") + (name + 8)).c_str(), link.c_str()), 0);
    }
    ASSERT_EQ(::symlink(tree.path("outside/Leak.map").c_str(), (internal + "/ZORIVAN/MAP/Leak.map").c_str()), 0);
    device(0);
    ProcessResult result =
        run.runFileMode(document("<Command CommandName=\"GET_INFO\" computeMapsInfo=\"1\"/>\n"));
    EXPECT_EQ(result.exitCode, 0);
    const std::string answer = readFile(run.workFolder() + "/ud_LorixCLI.xml");
    // One search covers both replaced files, since the brand and the MIS text each contain this
    // word.
    EXPECT_EQ(answer.find("LEAKED"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("Leak.map"), std::string::npos) << answer;
    // The device itself is still described; without a readable version file it has no software part.
    EXPECT_NE(answer.find("<driveletter>E:</driveletter>"), std::string::npos) << answer;
}

TEST_F(GetInfoRunTest, NoDeviceAnswersTheEmptyRoot) {
    Simulation simulation;
    // A drive is present, but it is of type fixed and no device node refers to it, so there is
    // nothing to describe.
    simulation.drives.push_back({"E", internal, {{"type", "fixed"}}});
    run.setSimulation(simulation);
    ProcessResult result = run.runFileMode(document("<Command CommandName=\"GET_INFO\"/>\n"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readFile(run.workFolder() + "/ud_LorixCLI.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LorixCLI/>\n");
}

TEST_F(GetInfoRunTest, RemoveDeviceFailsQuietlyWhileVetoedThenSucceeds) {
    // Of the 4 refusals the first run uses up 3. One is left for the second run, which therefore
    // succeeds at its second request. The simulation is set only once, so the count has to carry
    // over from run to run.
    device(4);
    const std::string remove = document("<Command CommandName=\"REMOVE_DEVICE\"><StorageCardDriveLetter>" +
                                        base64("E:") + "</StorageCardDriveLetter></Command>\n");
    ProcessResult result = run.runFileMode(remove);
    // A refused ejection does not fail the process: the exit code stays 0 and only the status file
    // tells that the device is still there.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.status().exitCode(), "1072");
    EXPECT_EQ(run.status().description(0), "121");

    // Three requests were refused; the next run's second request is accepted.
    result = run.runFileMode(remove);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.status().exitCode(), "1010");

    // After the accepted ejection the device is gone for later runs as well, so the answer is the
    // same empty root as with no device at all.
    result = run.runFileMode(document("<Command CommandName=\"GET_INFO\"/>\n"));
    EXPECT_EQ(readFile(run.workFolder() + "/ud_LorixCLI.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LorixCLI/>\n");
}

TEST_F(GetInfoRunTest, CheckDiskOfADirtyCardFailsTheRun) {
    // Only the card F is marked dirty; the internal drive E is not.
    device(0, "dirty");
    auto check = [&](const std::string& fix) {
        return document("<Command CommandName=\"CHECK_DISK\"><StorageCardDriveLetter>" + base64("E:") +
                        "</StorageCardDriveLetter><SecondDriveLetter>" + base64("F:") +
                        "</SecondDriveLetter><FixErrors>" + fix + "</FixErrors></Command>\n");
    };
    ProcessResult result = run.runFileMode(check("false"));
    // Unlike a vetoed ejection, a volume found dirty and left unrepaired shows in the process exit
    // code too.
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(run.status().exitCode(), "1297");
    EXPECT_EQ(run.status().stat(), 7);

    result = run.runFileMode(check("true"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    // The same check that failed at first now passes, which shows that the repair outlasted the
    // run that made it.
    result = run.runFileMode(check("false"));
    EXPECT_EQ(result.exitCode, 0);
}

} // namespace
} // namespace ZorivanLorix

// The real LorixCLI with a track whose name is not UTF-8 (Latin-1, as an older system writes it): the
// list names it in valid UTF-8, and by that name it is copied to the PC and deleted like any other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;

std::string diskElement(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

std::string diskCommand(const std::string& name, const std::string& body) {
    return "<Command CommandName=\"" + name + "\">" + body + "</Command>";
}

std::string diskDocument(const std::vector<std::string>& commands) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CommandSequence>";
    for (const std::string& c : commands)
        xml += c;
    return xml + "</CommandSequence>\n";
}

TEST(DiskNamesTest, ATrackNamedInLatin1IsListedCopiedAndDeleted) {
    TempTree tree{"lorix-e2e-disknames"};
    BackendRun run{tree};
    tree.makeFolder("E");
    tree.makeFolder("pc/out");
    Simulation simulation;
    simulation.drives.push_back(SimDrive{"E", tree.path("E"), {{"free", "5000000000"}}});
    simulation.nodes.push_back(deviceTree("SN0001", "E", ""));
    run.setSimulation(simulation);
    const std::string drives =
        diskElement("StorageCardDriveLetter", base64("E:")) + diskElement("SecondDriveLetter", base64(""));
    const std::string latin1 = "Stra\337e.kml";
    // The byte 0xDF travels as U+F7DF: valid UTF-8 in the document, the same byte again on the disk.
    const std::string listed = "Stra\357\237\237e.kml";
    tree.makeFolder("E/ZORIVAN/Tracks");
    writeFileAt(tree.path("E/ZORIVAN/Tracks/" + latin1), "<kml>latin</kml>");
    writeFileAt(tree.path("E/ZORIVAN/Tracks/tour.kml"), "<kml>tour</kml>");

    ProcessResult result = run.runFileMode(diskDocument({diskCommand("GET_KML_FILES", drives)}));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    XmlSummary answer = run.answer("KmlResponse");
    ASSERT_TRUE(answer.valid());
    std::vector<std::string> names;
    for (const auto& child : answer.children())
        names.push_back(child.text);
    EXPECT_EQ(names, (std::vector<std::string>{listed, "tour.kml"}));

    result = run.runFileMode(diskDocument(
        {diskCommand("EXPORT_KML_FILE", drives + diskElement("FileName", listed) +
                                        diskElement("DestinationFolderPath", base64(tree.path("pc/out"))))}));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(readFile(tree.path("pc/out/" + latin1)), "<kml>latin</kml>");

    result = run.runFileMode(diskDocument({diskCommand("DELETE_KML_FILE", drives + diskElement("FileName", listed))}));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_FALSE(fileExists(tree.path("E/ZORIVAN/Tracks/" + latin1)));
    EXPECT_TRUE(fileExists(tree.path("E/ZORIVAN/Tracks/tour.kml")));
}

} // namespace
} // namespace ZorivanLorix

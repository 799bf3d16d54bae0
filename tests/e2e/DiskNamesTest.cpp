// The real LorixCLI with a track and a POI file whose names are not UTF-8 (Latin-1, as an older system
// writes them): the lists name them in valid UTF-8, and by those names they are copied and deleted like
// any other.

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

    result = run.runFileMode(diskDocument({diskCommand(
        "EXPORT_KML_FILE", drives + diskElement("FileName", listed) +
                               diskElement("DestinationFolderPath", base64(tree.path("pc/out"))))}));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(readFile(tree.path("pc/out/" + latin1)), "<kml>latin</kml>");

    result = run.runFileMode(
        diskDocument({diskCommand("DELETE_KML_FILE", drives + diskElement("FileName", listed))}));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_FALSE(fileExists(tree.path("E/ZORIVAN/Tracks/" + latin1)));
    EXPECT_TRUE(fileExists(tree.path("E/ZORIVAN/Tracks/tour.kml")));
}

// The GUI sends the PC's name as it chose it (each byte that is not UTF-8 as its private-use character):
// the POI file and the icon beside it reach the device under the same bytes, the list names the file as
// it sent it, and the delete by that name takes both.
TEST(DiskNamesTest, APoiFileNamedInLatin1IsCopiedListedAndDeleted) {
    TempTree tree{"lorix-e2e-disknames-poi"};
    BackendRun run{tree};
    tree.makeFolder("E");
    tree.makeFolder("pc");
    Simulation simulation;
    simulation.drives.push_back(SimDrive{"E", tree.path("E"), {{"free", "5000000000"}}});
    simulation.nodes.push_back(deviceTree("SN0001", "E", ""));
    run.setSimulation(simulation);
    const std::string latin1 = "Stra\337e";
    const std::string sent = "Stra\357\237\237e";
    writeFileAt(tree.path("pc/" + latin1 + ".csv"), "1;2;Fuel\n");
    writeFileAt(tree.path("pc/" + latin1 + ".png"), "png");
    writeFileAt(tree.path("pc/default.bmp"), "bmp");
    const std::string drive = "<StorageCardDriveLetter default=\"true\">" + base64("E:") +
                              "</StorageCardDriveLetter>" + diskElement("SecondDriveLetter", base64(""));
    const std::string common = diskElement("Extensions", "csv") +
                               diskElement("SearchingFolder", "ZORIVAN/MyPOIs") +
                               diskElement("OptionalExtension", "png;bmp;PNG;BMP");

    ProcessResult result = run.runFileMode(
        diskDocument({diskCommand("IMPORT_FILES",
                                  drive + common + diskElement("FileName", tree.path("pc/" + sent + ".csv")) +
                                      diskElement("DefaultFileToCopy", tree.path("pc/default.bmp")) +
                                      diskElement("OptionalSearchingFolder", "ZORIVAN/MyPOIs")),
                      diskCommand("GET_FILES", drive + common)}));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(readFile(tree.path("E/ZORIVAN/MyPOIs/" + latin1 + ".csv")), "1;2;Fuel\n");
    EXPECT_EQ(readFile(tree.path("E/ZORIVAN/MyPOIs/" + latin1 + ".png")), "png");
    const std::string listed = readFile(run.workFolder() + "/ud_GetFilesResponse.xml");
    EXPECT_NE(listed.find(sent + ".csv</FileName>"), std::string::npos) << listed;

    result = run.runFileMode(
        diskDocument({diskCommand("DELETE_FILES", drive + common + diskElement("FileName", sent))}));
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_FALSE(fileExists(tree.path("E/ZORIVAN/MyPOIs/" + latin1 + ".csv")));
    EXPECT_FALSE(fileExists(tree.path("E/ZORIVAN/MyPOIs/" + latin1 + ".png")));
}

} // namespace
} // namespace ZorivanLorix

// The map search and the map move from the primary storage to the card, with the map's updates.xml
// entry changed to the card's install location. Sizes are small; the card's free space comes from the
// simulation file.

#include "cli/core/ProcessEnd.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/MapMover.h"
#include "tests/cli/install/test_distribution_support.h"

namespace installtest {
namespace {

using ZorivanLorix::MapMover;

// Small maps are placed on a test device, a MapMover is run on them, and the outcome is read from
// the files, the registry and the log. The search tests only ask which map would be chosen; the
// move tests follow that map to the card and into its updates.xml entry. The simulated free space
// and the maps have to be in place before the mover is asked, since its choice depends on both.
struct MapSpec {
    std::string path; // below E:
    std::size_t size;
};

// The limit goes to the mover as it stands, and a map must be larger than it to be a candidate.
// Sizes and limits are in bytes, with M as the margin that must stay free on the card beyond the
// map.
struct SearchCase {
    const char* name;
    std::int64_t limit;
    std::int64_t cardFree; // < 0: no card
    std::vector<MapSpec> maps;
    std::string chosen; // below E:, empty for none
};

class MapMoveTest : public DeviceTest {
protected:
    void placeMaps(const std::vector<MapSpec>& maps) {
        for (const MapSpec& map : maps)
            put('E', map.path, map.size, 'm');
    }
    // The path is taken by value so that its separators can be changed here. A result below
    // another root keeps its full path and so fails the comparison instead of passing as a path
    // below E:, and an empty result stays empty.
    std::string chosenOf(std::wstring found) const {
        for (wchar_t& c : found)
            if (c == L'\\')
                c = L'/';
        const std::wstring prefix = L"E:/";
        return found.rfind(prefix, 0) == 0 ? ZorivanLorix::toUtf8(found.substr(prefix.size()))
                                           : ZorivanLorix::toUtf8(found);
    }
};

TEST_F(MapMoveTest, SearchChoosesTheSmallestMapThatMakesRoom) {
    // A map is a candidate when its size is above the limit and its size plus M is below the
    // card's room. With a limit of 200 and room of M + 1000, maps of 300 and 250 both qualify and
    // the smaller wins. A 200-byte map needs M + 201, as M + 200 is not enough.
    const std::vector<SearchCase> cases = {
        {"the smaller of two fitting maps",
         200,
         M + 1000,
         {{"ZORIVAN/map/big.map", 300}, {"ZORIVAN/map/mid.map", 250}},
         "ZORIVAN/map/mid.map"},
        {"exactly the limit is no candidate", 200, M + 1000, {{"ZORIVAN/map/same.map", 200}}, ""},
        {"size plus margin equal to the card's room is no candidate",
         100,
         M + 200,
         {{"ZORIVAN/map/x.map", 200}},
         ""},
        {"one byte more room makes it one", 100, M + 201, {{"ZORIVAN/map/x.map", 200}}, "ZORIVAN/map/x.map"},
        {"the extension's letter case counts",
         100,
         M + 1000,
         {{"ZORIVAN/map/upper.MAP", 200}, {"ZORIVAN/map/noext", 300}, {"ZORIVAN/map/x.mapx", 300}},
         ""},
        {"the upper-case folder when the lower-case one has none",
         100,
         M + 1000,
         {{"ZORIVAN/map/small.map", 50}, {"ZORIVAN/MAP/ok.map", 300}},
         "ZORIVAN/MAP/ok.map"},
        {"sub-folders are not searched", 100, M + 1000, {{"ZORIVAN/map/sub/deep.map", 300}}, ""},
        {"no card", 100, -1, {{"ZORIVAN/map/x.map", 300}}, ""},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Maps of the case before would still be candidates: mid.map with its 250 bytes would win
        // where a later case expects none.
        fs::remove_all(device / "ZORIVAN", ignored);
        simulate(M, c.cardFree);
        placeMaps(c.maps);
        // A missing card is told to the mover by an empty root, matching the negative free space
        // given to the simulation.
        MapMover mover(L"E:", c.cardFree < 0 ? L"" : L"F:", c.limit);
        EXPECT_EQ(chosenOf(mover.findMapOnPrimary()), c.chosen);
        mover.reset();
    }
    // Nothing but searches and resets has run by now, so this log line does not depend on a map
    // having been moved.
    EXPECT_TRUE(logged("MOVE MAP ENDED!"));
}

class MapMoveWithRegistryTest : public MapMoveTest {
protected:
    void SetUp() override {
        MapMoveTest::SetUp();
        simulate(M, M + 1000);
        placeMaps({{"ZORIVAN/map/Europe.map", 300}});
        // The registry names the map as "zorivan\MAP\EUROPE.map" while the file is
        // ZORIVAN/map/Europe.map, so finding its entry takes a comparison that ignores letter case
        // and the kind of separator. It is also the second file of its update, after a .poi file,
        // and the Voices entry is there to show that other updates keep their location.
        writeFile(device / "ZORIVAN/updates.xml", R"(<?xml version="1.0"?>
<updates>
    <update install_location="storage_for_software">
        <company>ZORIVAN</company>
        <name>Voices</name>
        <version>1.0</version>
        <update>0</update>
        <uninstall>1</uninstall>
        <file><client>ZORIVAN\voice.bin</client></file>
    </update>
    <update install_location="storage_for_software">
        <company>MapHouse</company>
        <name>Europe</name>
        <version>2024.03</version>
        <update>0</update>
        <uninstall>1</uninstall>
        <file><client>ZORIVAN\MAP\europe.poi</client></file>
        <file><client>zorivan\MAP\EUROPE.map</client></file>
    </update>
</updates>
)");
    }
    std::map<std::string, std::string> locations() const {
        std::map<std::string, std::string> result;
        tinyxml2::XMLDocument document;
        if (document.LoadFile((device / "ZORIVAN/updates.xml").c_str()) != tinyxml2::XML_SUCCESS)
            return result;
        // Each update must have a name with text and an install_location, as both are used without
        // a check. A registry that does not load gives an empty map instead, which fails the
        // comparisons of the callers.
        for (auto* u = document.RootElement()->FirstChildElement("update"); u;
             u = u->NextSiblingElement("update"))
            result[u->FirstChildElement("name")->GetText()] = u->Attribute("install_location");
        return result;
    }
};

TEST_F(MapMoveWithRegistryTest, MovedMapIsRegisteredOnTheCard) {
    // The 300-byte map is above the limit of 200 and fits, since M + 300 is below the card's M +
    // 1000.
    MapMover mover(L"E:", L"F:", 200);
    EXPECT_EQ(mover.moveMap(), 0);
    mover.reset();
    EXPECT_EQ(readFile(card / "ZORIVAN/map/Europe.map"), std::string(300, 'm'));
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/map/Europe.map"));
    EXPECT_FALSE(fs::exists(card / ".LorixTemporaryLocation"));
    EXPECT_EQ(locations(), (std::map<std::string, std::string>{{"Voices", "storage_for_software"},
                                                               {"Europe", "storage_for_content"}}));
    const std::string registry = readFile(device / "ZORIVAN/updates.xml");
    EXPECT_NE(registry.find("zorivan\\MAP\\EUROPE.map"), std::string::npos); // file entries unchanged
    EXPECT_NE(registry.find("<version>2024.03</version>"), std::string::npos);
    EXPECT_TRUE(logged("FOUND map on primary! Path: E:/ZORIVAN/map/Europe.map"));
    EXPECT_TRUE(logged("Transfer map SUCCEEDED!"));
    EXPECT_TRUE(logged("Map entry FOUND in update xml file!"));
}

TEST_F(MapMoveWithRegistryTest, UnregisteredMapStillMoves) {
    // After the renaming no registry entry names the map. The move still succeeds, and the Europe
    // entry must not be changed in its place.
    fs::rename(device / "ZORIVAN/map/Europe.map", device / "ZORIVAN/map/Asia.map");
    MapMover mover(L"E:", L"F:", 200);
    EXPECT_EQ(mover.moveMap(), 0);
    EXPECT_TRUE(fs::exists(card / "ZORIVAN/map/Asia.map"));
    EXPECT_TRUE(logged("Map entry NOT FOUND in updates xml file!"));
    EXPECT_EQ(locations().at("Europe"), "storage_for_software");
}

TEST_F(MapMoveWithRegistryTest, NoSuitableMap) {
    // The limit equals the map's size, and only a larger map would do. The move then fails before
    // it creates even a folder on the card.
    MapMover mover(L"E:", L"F:", 300);
    EXPECT_EQ(mover.moveMap(), -1);
    EXPECT_TRUE(logged("Optimal map NOT FOUND on primary!"));
    EXPECT_TRUE(fs::is_empty(card));
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/map/Europe.map"));
}

TEST_F(MapMoveWithRegistryTest, CopyFailureLeavesNothingOnTheCard) {
    // The last argument makes the card read-only while its free space stays large enough, so the
    // search succeeds and it is the copying that fails. The map and its entry must then be as they
    // were.
    simulate(M, M + 1000, 100000000000LL, "", "readonly=\"true\"");
    MapMover mover(L"E:", L"F:", 200);
    EXPECT_EQ(mover.moveMap(), -1);
    EXPECT_TRUE(logged("Transfer map FAIL! Copy error!"));
    EXPECT_TRUE(fs::is_empty(card));
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/map/Europe.map"));
    EXPECT_EQ(locations().at("Europe"), "storage_for_software");
}

// The primary storage stops taking writes once the map is on the card: the registry that would place
// the map there cannot be put back, and the run ends as for any device write that fails.
TEST_F(MapMoveWithRegistryTest, ARegistryTheDeviceNoLongerTakesEndsTheRun) {
    const std::string before = readFile(device / "ZORIVAN/updates.xml");
    // Here the read-only setting is in the device's argument, not the card's, so the copy succeeds
    // and the registry is what cannot be written.
    simulate(M, M + 1000, 100000000000LL, "readonly=\"true\"");
    recordedExitCode() = -1;
    ZorivanLorix::setProcessExitStandIn(recordExit);
    MapMover mover(L"E:", L"F:", 200);
    // The result is not looked at, because this failure is meant to end the run; the recorded exit
    // code is what counts.
    mover.moveMap();
    ZorivanLorix::setProcessExitStandIn(nullptr);
    EXPECT_EQ(readFile(card / "ZORIVAN/map/Europe.map"), std::string(300, 'm'));
    expectRegistryNotWrittenBack(recordedExitCode(), before);
}

TEST_F(MapMoveWithRegistryTest, ResetForgetsTheRoots) {
    MapMover mover(L"E:", L"F:", 200);
    // The same mover would find Europe.map before this call, so the empty result and the failed
    // move come from the forgotten roots alone.
    mover.reset();
    EXPECT_TRUE(mover.findMapOnPrimary().empty());
    EXPECT_EQ(mover.moveMap(), -1);
}

} // namespace
} // namespace installtest

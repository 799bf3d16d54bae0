// The clean-up of the update registry after an installation: which entries stay (reduced to what is
// still there), which go together with their elements in version.xml, and what happens when the card
// is absent or version.xml cannot be changed.

#include "InstallJobTestSupport.h"

#include "cli/core/XmlPath.h"
#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/install/UpdatesCleanup.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

// One update of the test registry; a test sets just these fields, and registryText fills in the
// rest with fixed values.
struct EntrySpec {
    std::string name;
    std::string location;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> changes; // XML file, condition (base fixed)
};

// Together with a condition this addresses one element: base "config/contents/content" with
// condition "name/Poi" stands for the content element whose name child holds the text Poi.
const char* const kBase = "config/contents/content";

// Builds the registry by plain concatenation without XML escaping, so names, paths and conditions
// must not contain characters such as & or <. With no entries the result is an empty updates
// element, which is still a valid document.
std::string registryText(const std::vector<EntrySpec>& entries) {
    std::string text = "<?xml version=\"1.0\"?><updates>";
    for (const EntrySpec& entry : entries) {
        text += "<update install_location=\"" + entry.location + "\"><company>Zorivan</company><name>" +
                entry.name + "</name><version>1</version><update>0</update><uninstall>1</uninstall>";
        for (const std::string& file : entry.files)
            text += "<file><client>" + file + "</client></file>";
        for (const auto& change : entry.changes)
            text += "<xmlentry><file>" + change.first + "</file><key creationflag=\"3\"><base>" + kBase +
                    "</base><condition>" + change.second + "</condition></key></xmlentry>";
        text += "</update>";
    }
    return text + "</updates>";
}

// What a test compares after a run: the parts of an update that the clean-up may reduce, plus the
// name to tell entries apart.
struct ReadEntry {
    std::string name;
    std::vector<std::string> files;
    std::vector<std::string> conditions;
};

// Tests write below the folders device and card, while the clean-up is given the drives E: and F:
// for them.
class UpdatesCleanupTest : public InstallJobTest {
protected:
    void SetUp() override {
        InstallJobTest::SetUp();
        // Two content elements, so that a test can see one removed and its neighbour left.
        // ApplicationSettings.xml holds the same Poi element, to tell changes in version.xml from
        // those in other files.
        writeFile(device / "ZORIVAN/version.xml",
                  "<config><contents><content><name>Old</name></content><content><name>Poi</name></content>"
                  "</contents></config>");
        writeFile(device / "Settings/ApplicationSettings.xml",
                  "<config><contents><content><name>Poi</name></content></contents></config>");
    }

    // Runs the clean-up over the registry as the installation does; its result.
    int cleanUp(const std::vector<EntrySpec>& entries, const std::wstring& cardRoot = L"F:") {
        // The registry is written afresh on each call, but version.xml carries over from one call
        // to the next within a test.
        writeFile(device / "ZORIVAN/updates.xml", registryText(entries));
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        // Neither 0 nor -1, the two results the tests expect from run().
        int result = -2;
        {
            // The inner scope ends the clean-up first, so a reference it holds to the registry
            // object is released before the reset below drops this one, and both come before a
            // test reads updates.xml.
            UpdatesCleanup cleanup;
            EXPECT_EQ(cleanup.init(file, L"E:", cardRoot), 0);
            result = cleanup.run();
        }
        file.reset();
        return result;
    }

    // Reads the registry back from disk, expecting the shape registryText writes: the child
    // elements are used without null checks. An unloadable file also gives an empty list, so
    // emptiness alone does not prove that the file exists.
    std::vector<ReadEntry> entries() const {
        std::vector<ReadEntry> result;
        tinyxml2::XMLDocument document;
        if (document.LoadFile((device / "ZORIVAN/updates.xml").c_str()) != tinyxml2::XML_SUCCESS)
            return result;
        for (auto* update = document.RootElement()->FirstChildElement("update"); update;
             update = update->NextSiblingElement("update")) {
            ReadEntry entry;
            entry.name = update->FirstChildElement("name")->GetText();
            for (auto* file = update->FirstChildElement("file"); file;
                 file = file->NextSiblingElement("file"))
                entry.files.push_back(file->FirstChildElement("client")->GetText());
            for (auto* change = update->FirstChildElement("xmlentry"); change;
                 change = change->NextSiblingElement("xmlentry"))
                entry.conditions.push_back(
                    change->FirstChildElement("key")->FirstChildElement("condition")->GetText());
            result.push_back(entry);
        }
        return result;
    }
};

TEST_F(UpdatesCleanupTest, EntriesStayReducedToWhatIsStillThere) {
    writeFile(device / "ZORIVAN/POI/a.poi", "a");
    // One file and one change are present and one of each is not, so the entry must survive with
    // exactly half of its records.
    ASSERT_EQ(cleanUp({{"Poi",
                        "storage_for_software",
                        {"ZORIVAN/POI/a.poi", "ZORIVAN/POI/gone.poi"},
                        {{"ZORIVAN/version.xml", "name/Poi"}, {"ZORIVAN/version.xml", "name/Absent"}}}}),
              0);
    const auto kept = entries();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].files, std::vector<std::string>{"ZORIVAN/POI/a.poi"});
    EXPECT_EQ(kept[0].conditions, std::vector<std::string>{"name/Poi"});
}

TEST_F(UpdatesCleanupTest, ObsoleteEntriesLeaveTheRegistryAndVersionXml) {
    // Poi goes although its element is still in version.xml: such a change does not keep an entry
    // whose files are gone. Settings has lost its file too, but its change is in another XML file,
    // and that keeps it.
    ASSERT_EQ(
        cleanUp({
            {"Poi", "storage_for_software", {"ZORIVAN/POI/gone.poi"}, {{"ZORIVAN/version.xml", "name/Poi"}}},
            {"Empty", "storage_for_software", {}, {}},
            {"Settings",
             "storage_for_software",
             {"ZORIVAN/POI/gone.poi"},
             {{"Settings/ApplicationSettings.xml", "name/Poi"}}},
            // A recorded element that is no longer there removes nothing else.
            {"Vanished", "storage_for_software", {}, {{"ZORIVAN/version.xml", "name/Nothing"}}},
        }),
        0);
    const auto kept = entries();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "Settings");
    EXPECT_TRUE(kept[0].files.empty());
    const std::string version = readFile(device / "ZORIVAN/version.xml");
    EXPECT_EQ(version.find("<name>Poi</name>"), std::string::npos);
    // No entry records Old, so it must outlive the removal of Poi beside it.
    EXPECT_NE(version.find("<name>Old</name>"), std::string::npos);
    EXPECT_NE(readFile(device / "Settings/ApplicationSettings.xml").find("<name>Poi</name>"),
              std::string::npos);
}

TEST_F(UpdatesCleanupTest, ChangesCountOnlyWhenTheTextMatchesExactly) {
    // The first condition differs from the element only in case (poi, Poi), and the second names a
    // file that does not exist. Neither counts, which leaves the entry with nothing to stay for.
    ASSERT_EQ(
        cleanUp({{"Poi",
                  "storage_for_software",
                  {},
                  {{"Settings/ApplicationSettings.xml", "name/poi"}, {"Settings/missing.xml", "name/Poi"}}}}),
        0);
    EXPECT_TRUE(entries().empty());
}

TEST_F(UpdatesCleanupTest, CardEntriesAreKeptWhenTheCardIsNotThere) {
    // For storage_for_content the files are looked for on the card, so without a card their
    // absence proves nothing and the entry must stay whole, its version.xml element included.
    const std::vector<EntrySpec> registry = {
        {"Europe", "storage_for_content", {"ZORIVAN/MAP/europe.map"}, {{"ZORIVAN/version.xml", "name/Poi"}}}};
    ASSERT_EQ(cleanUp(registry, L""), 0);
    auto kept = entries();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].files, std::vector<std::string>{"ZORIVAN/MAP/europe.map"});
    EXPECT_NE(readFile(device / "ZORIVAN/version.xml").find("<name>Poi</name>"), std::string::npos);

    // Named but unplugged: the same.
    ASSERT_EQ(cleanUp(registry, L"H:"), 0);
    EXPECT_EQ(entries().size(), 1u);

    // With the card there its files are looked for on it.
    writeFile(card / "ZORIVAN/MAP/europe.map", "m");
    ASSERT_EQ(cleanUp(registry), 0);
    EXPECT_EQ(entries().size(), 1u);
    // This run comes last because it drops the entry: card present, file gone.
    fs::remove(card / "ZORIVAN/MAP/europe.map");
    ASSERT_EQ(cleanUp(registry), 0);
    EXPECT_TRUE(entries().empty());
}

TEST_F(UpdatesCleanupTest, UnreadableVersionXmlStopsTheRunAndKeepsTheRegistry) {
    writeFile(device / "ZORIVAN/version.xml", "<config><contents>");
    // Other records nothing and would normally be dropped, as Empty is above. Finding both entries
    // afterwards shows that the failure on version.xml left the whole registry alone.
    const std::vector<EntrySpec> registry = {
        {"Poi", "storage_for_software", {}, {{"ZORIVAN/version.xml", "name/Poi"}}},
        {"Other", "storage_for_software", {}, {}}};
    // The registry text is written again by cleanUp; keep it to compare.
    EXPECT_EQ(cleanUp(registry), -1);
    EXPECT_EQ(entries().size(), 2u);
}

// A registry larger than can be read is not taken for an empty one: the clean-up does not start, and
// the registry stays as it was.
TEST_F(UpdatesCleanupTest, ARegistryThatCannotBeReadWholeIsNotCleanedUp) {
    std::string registry = registryText({{"Poi", "storage_for_software", {"ZORIVAN/POI/gone.poi"}, {}}});
    // The padding is a comment placed before the closing tag, so the text stays well-formed and
    // only its size, above kMaxXmlFileBytes, prevents reading.
    registry.insert(registry.size() - std::string("</updates>").size(),
                    "<!--" + std::string(kMaxXmlFileBytes, ' ') + "-->");
    writeFile(device / "ZORIVAN/updates.xml", registry);
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesCleanup cleanup;
        // cleanUp() cannot be used here, since it expects init to succeed. After the refused init,
        // run and save must refuse as well.
        EXPECT_EQ(cleanup.init(file, L"E:", L"F:"), -1);
        EXPECT_EQ(cleanup.run(), -1);
        EXPECT_FALSE(cleanup.save());
    }
    EXPECT_TRUE(readFile(device / "ZORIVAN/updates.xml") == registry);
}

TEST_F(UpdatesCleanupTest, EmptyRegistryStaysEmptyAndRunNeedsInit) {
    ASSERT_EQ(cleanUp({}), 0);
    EXPECT_TRUE(entries().empty());
    // Checked separately because entries() is also empty when the file is missing.
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/updates.xml"));

    UpdatesCleanup cleanup;
    EXPECT_EQ(cleanup.run(), -1);
    // A null registry is refused, and the failed init leaves the object as unusable for run() as
    // it was before.
    EXPECT_EQ(cleanup.init(nullptr, L"E:", L""), -1);
    EXPECT_EQ(cleanup.run(), -1);
}

} // namespace

// The XML installer: each creation flag on a small settings file, the working copy that replaces the
// device file once and only when complete, and a replacement that fails.

#include "cli/core/XmlPath.h"
#include "cli/install/DefaultXmlUpdateInstaller.h"
#include "cli/install/InstallRun.h"
#include "tests/cli/install/test_distribution_support.h"

namespace installtest {
namespace {

using ZorivanLorix::DefaultXmlUpdateInstaller;

// The name "two" occurs at indexes 1 and 3 with different values, so a test can tell the first
// match from a later one. Item "three" has no value, so a test can see a missing element being
// made. Indexes in the paths below count from 0.
const char* const kSettings = "<settings>\n"
                              "  <items>\n"
                              "    <item><name>one</name><value>1</value></item>\n"
                              "    <item><name>two</name><value>2</value></item>\n"
                              "    <item><name>three</name></item>\n"
                              "    <item><name>two</name><value>22</value></item>\n"
                              "  </items>\n"
                              "</settings>\n";

// One XML entry in plain strings. The base is a path that starts with the root element's name and
// has no leading "/". What the condition means depends on the flag: "name/two" selects an item by
// its child's text for flags 0, 3 and 6, "item/name" is a chain of elements to create for flag 1,
// and for flag 5 it is the text to set.
struct EntrySpec {
    std::string file;
    int flag;
    std::string base;
    std::string condition;
    std::vector<std::string> alters;
};

// The entries keep the order of the specs. That order matters, because a change of target file
// between two entries commits the first file.
ZorivanLorix::InstallUpdate xmlUpdate(const std::vector<EntrySpec>& specs) {
    ZorivanLorix::InstallUpdate update = makeUpdate({"software", 0, {}});
    std::vector<ZorivanLorix::InstallXmlEntry> entries;
    for (const EntrySpec& wanted : specs) {
        ZorivanLorix::InstallXmlEntry entry;
        entry.setFile(wide(wanted.file));
        entry.setCreationFlag(wanted.flag);
        entry.setBase(wide(wanted.base));
        entry.setCondition(wide(wanted.condition));
        std::vector<std::wstring> alters;
        for (const std::string& alter : wanted.alters)
            alters.push_back(wide(alter));
        entry.setAlters(alters);
        entries.push_back(entry);
    }
    update.setXmlEntries(entries);
    return update;
}

class XmlInstallerTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        writeFile(device / "Settings/app.xml", kSettings);
    }
    // The result is expected to be true even for malformed entries or a missing device file, so it
    // does not show that anything changed. Tests must look at the file itself.
    void install(DefaultXmlUpdateInstaller& installer, const std::vector<EntrySpec>& entries) {
        EXPECT_TRUE(installer.install(xmlUpdate(entries), L"", L"E:", L"E:", L"F:", nullptr));
    }
    // Applies the entries with one installer and destroys it.
    void installAll(const std::vector<EntrySpec>& entries) {
        // The pending file is replaced when this installer is destroyed, so the device file shows
        // the result only after this function has returned.
        DefaultXmlUpdateInstaller installer(run);
        install(installer, entries);
    }
    // Loads the file from the device on each call, so it sees only what has been committed. A file
    // that cannot be loaded gives "<unreadable>", while an absent element gives an empty string.
    std::string text(const std::string& file, const std::string& path) const {
        tinyxml2::XMLDocument document;
        if (document.LoadFile((device / file).c_str()) != tinyxml2::XML_SUCCESS)
            return "<unreadable>";
        std::string value;
        ZorivanLorix::queryXmlText(&document, path, value);
        return value;
    }
    // Counts the direct children called name below the root's first parent element. An unreadable
    // file or an absent parent also gives 0, so only a count above 0 proves that the file was
    // loaded.
    std::size_t count(const std::string& file, const char* parent, const char* name) const {
        tinyxml2::XMLDocument document;
        document.LoadFile((device / file).c_str());
        std::size_t n = 0;
        tinyxml2::XMLElement* root = document.RootElement();
        tinyxml2::XMLElement* holder = root ? root->FirstChildElement(parent) : nullptr;
        for (auto* e = holder ? holder->FirstChildElement(name) : nullptr; e; e = e->NextSiblingElement(name))
            ++n;
        return n;
    }
    std::size_t workFiles() const {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(work)) {
            (void)entry;
            ++n;
        }
        return n;
    }

    // The installation the installers work within.
    ZorivanLorix::InstallRun run;
};

TEST_F(XmlInstallerTest, AlterChangesOnlyTheMatchingItem) {
    // The condition selects index 2, which has neither a value nor an extra element, so both are
    // created there.
    installAll({{"Settings/app.xml", 0, "settings/items/item", "name/three", {"value/33", "extra/x"}}});
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[2]/value"), "33");
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[2]/extra"), "x");
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[0]/value"), "1");
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[1]/value"), "2");
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[3]/value"), "22");
    EXPECT_EQ(workFiles(), 0u); // working copies are removed at the end
}

TEST_F(XmlInstallerTest, AlterWithoutMatchChangesNothing) {
    // With no item named "four", the flags 4, 7 and -3 must leave the file as flag 0 does. Only
    // flag 3 may add an item in that case.
    for (int flag : {0, 4, 7, -3}) {
        SCOPED_TRACE(flag);
        writeFile(device / "Settings/app.xml", kSettings);
        installAll({{"Settings/app.xml", flag, "settings/items/item", "name/four", {"value/44"}}});
        EXPECT_EQ(count("Settings/app.xml", "items", "item"), 4u);
        EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[2]/value"), "");
        EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[3]/value"), "22");
    }
}

TEST_F(XmlInstallerTest, AlterOrAddAppendsWhenNothingMatches) {
    // No item is named "four", so the first entry appends one at index 4, with its name taken from
    // the condition. The second finds "one" at index 0 and alters it in place, which gives 4 + 1 =
    // 5 items.
    installAll({{"Settings/app.xml", 3, "settings/items/item", "name/four", {"value/44"}},
                {"Settings/app.xml", 3, "settings/items/item", "name/one", {"value/11"}}});
    EXPECT_EQ(count("Settings/app.xml", "items", "item"), 5u);
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[4]/name"), "four");
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[4]/value"), "44");
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[0]/value"), "11");
}

TEST_F(XmlInstallerTest, CreateAppendsANewChainEveryTime) {
    // Both entries name the same chain, yet each adds its own item, so 4 + 2 = 6. "value/5" makes
    // a child below the chain's last element, while "plain", having no "/", becomes that element's
    // text.
    installAll({{"Settings/app.xml", 1, "settings/items", "item/name", {"value/5"}},
                {"Settings/app.xml", 1, "settings/items", "item/name", {"plain"}}});
    EXPECT_EQ(count("Settings/app.xml", "items", "item"), 6u);
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[4]/name/value"), "5");
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[5]/name"), "plain");
}

TEST_F(XmlInstallerTest, RemoveTakesOnlyTheFirstMatch) {
    // Indexes 1 and 3 both match. Removing index 1 moves "three" up to 1 and the second "two",
    // with value 22, to 2.
    installAll({{"Settings/app.xml", 6, "settings/items/item", "name/two", {}}});
    EXPECT_EQ(count("Settings/app.xml", "items", "item"), 3u);
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[1]/name"), "three");
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[2]/value"), "22");
}

TEST_F(XmlInstallerTest, SetTextMakesMissingElements) {
    // The text is taken whole, so its "/" does not split it into a name and a value. Neither
    // display nor brightness exists beforehand.
    installAll({{"Settings/app.xml", 5, "settings/display/brightness", "80/percent", {}}});
    EXPECT_EQ(text("Settings/app.xml", "/settings/display/brightness"), "80/percent");
    EXPECT_EQ(count("Settings/app.xml", "items", "item"), 4u);
}

TEST_F(XmlInstallerTest, MissingDeviceFile) {
    // Flags 1, 3 and 6 start a new file from the base's root; 0 and 5 need the file; 2 never acts.
    installAll({{"Settings/new1.xml", 1, "prefs/list", "entry", {"on"}},
                {"Settings/new3.xml", 3, "prefs/list/entry", "name/a", {"value/1"}},
                {"Settings/new6.xml", 6, "prefs/list/entry", "name/a", {}},
                {"Settings/new0.xml", 0, "prefs/list/entry", "name/a", {"value/1"}},
                {"Settings/new5.xml", 5, "prefs/a", "x", {}},
                {"Settings/new2.xml", 2, "prefs/a", "x", {}}});
    EXPECT_EQ(text("Settings/new1.xml", "/prefs/list/entry"), "on");
    EXPECT_EQ(text("Settings/new3.xml", "/prefs/list/entry/name"), "a");
    EXPECT_EQ(text("Settings/new3.xml", "/prefs/list/entry/value"), "1");
    tinyxml2::XMLDocument bare;
    // There is nothing to remove in a new file, but the file is still written, with the root alone
    // and without the list element of the base.
    ASSERT_EQ(bare.LoadFile((device / "Settings/new6.xml").c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_STREQ(bare.RootElement()->Name(), "prefs");
    EXPECT_EQ(bare.RootElement()->FirstChildElement(), nullptr);
    EXPECT_FALSE(fs::exists(device / "Settings/new0.xml"));
    EXPECT_FALSE(fs::exists(device / "Settings/new5.xml"));
    EXPECT_FALSE(fs::exists(device / "Settings/new2.xml"));
    EXPECT_EQ(workFiles(), 0u);
}

TEST_F(XmlInstallerTest, OneFileIsReplacedOnceWhenTheInstallerEnds) {
    {
        DefaultXmlUpdateInstaller installer(run);
        install(installer, {{"Settings/app.xml", 0, "settings/items/item", "name/one", {"value/10"}}});
        // This call continues on the working copy of the first one; starting again from the device
        // file would lose the value 10.
        install(installer, {{"Settings/app.xml", 0, "settings/items/item", "name/two", {"value/20"}}});
        EXPECT_EQ(readFile(device / "Settings/app.xml"), kSettings); // untouched until the end
    }
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[0]/value"), "10");
    EXPECT_EQ(text("Settings/app.xml", "/settings/items/item[1]/value"), "20");
    // No target may stay pending in the run once the installer has replaced the file.
    EXPECT_TRUE(run.lastXmlTarget.empty());
}

TEST_F(XmlInstallerTest, AnotherFileCommitsThePendingOne) {
    writeFile(device / "Settings/b.xml", "<b><v>0</v></b>");
    {
        DefaultXmlUpdateInstaller installer(run);
        install(installer, {{"Settings/app.xml", 5, "settings/first", "A1", {}},
                            {"Settings/b.xml", 5, "b/v", "B1", {}}});
        EXPECT_EQ(text("Settings/app.xml", "/settings/first"), "A1"); // committed when b.xml came
        EXPECT_EQ(text("Settings/b.xml", "/b/v"), "0");
        // Going back to app.xml commits b.xml and takes a new working copy of app.xml from the
        // device. That copy already holds A1, which is why both texts are there at the end.
        install(installer, {{"Settings/app.xml", 5, "settings/second", "A2", {}}});
        EXPECT_EQ(text("Settings/b.xml", "/b/v"), "B1");
        EXPECT_EQ(text("Settings/app.xml", "/settings/second"), "");
    }
    EXPECT_EQ(text("Settings/app.xml", "/settings/first"), "A1");
    EXPECT_EQ(text("Settings/app.xml", "/settings/second"), "A2");
}

TEST_F(XmlInstallerTest, FailedReplacementLeavesTheDeviceFile) {
    {
        DefaultXmlUpdateInstaller installer(run);
        install(installer, {{"Settings/app.xml", 0, "settings/items/item", "name/one", {"value/10"}}});
        // The storage turns read-only after the working copy was changed and before the installer
        // ends, so it is the replacement that fails and not the edit.
        simulate(8000000000LL, 4000000000LL, 100000000000LL, "readonly=\"true\"");
    }
    EXPECT_EQ(readFile(device / "Settings/app.xml"), kSettings);
    bool renameLogged = false;
    for (const std::string& entry : logEntries())
        renameLogged = renameLogged || entry.rfind("Xml update installer: rename from ", 0) == 0;
    EXPECT_TRUE(renameLogged);
    std::size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(device / "Settings")) {
        (void)entry;
        ++leftovers;
    }
    EXPECT_EQ(leftovers, 1u); // nothing staged beside the device file
}

TEST_F(XmlInstallerTest, MalformedEntriesChangeNothing) {
    installAll(
        {{"Settings/app.xml", 1, "other/items", "item", {"x"}},         // base of another root
         {"Settings/app.xml", 3, "/settings/items/item", "name/9", {}}, // leading "/" never matches the root
         {"Settings/app.xml", 1, "settings/items", "", {"x"}},          // nothing to create
         {"Settings/app.xml", 5, "other/x", "v", {}}});
    EXPECT_EQ(count("Settings/app.xml", "items", "item"), 4u);
    tinyxml2::XMLDocument document;
    // The count above would miss changes outside the items, so the document's top level and the
    // root's children are checked as well.
    ASSERT_EQ(document.LoadFile((device / "Settings/app.xml").c_str()), tinyxml2::XML_SUCCESS);
    // tinyxml2 can hold several elements at the top level, so an "other" element made for the
    // foreign base would appear here as a sibling of the root.
    EXPECT_EQ(document.RootElement()->NextSiblingElement(), nullptr);
    EXPECT_EQ(document.RootElement()->FirstChildElement("x"), nullptr);
}

} // namespace
} // namespace installtest

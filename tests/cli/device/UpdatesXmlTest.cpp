// The device's update registry: its exact rewritten form, when it is written back and when not, the
// package rules of adding, removing and looking up entries, and registries it must never overwrite.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tinyxml2.h>
#include <vector>

#include "DeviceTestSupport.h"
#include "cli/core/Constants.h"
#include "cli/core/XmlPath.h"
#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/device/UpdatesXml.h"
#include "cli/device/UpdatesXmlReading.h"

using namespace ZorivanLorix;
using devtest::driveFolder;
using devtest::fileExists;
using devtest::readFile;
using devtest::writeFile;

namespace {

// Exercises the update registry through two classes that work together: ClientUpdatesXmlFile finds
// the registry on a drive and, when opened with true, works on a copy of it, while UpdatesXml
// loads, looks up, changes and saves the entries. A save reaches only the working copy; the
// device's file is replaced by writeBack or when the file object goes. A changed model saves
// itself when it goes, so it must go before its file object. Hence the tests declare the file
// first and the model second inside an inner block, and read the device once the block has ended.
UpdateInfo header(const std::wstring& company, const std::wstring& name, const std::wstring& version,
                  int update = 0, int uninstall = 1, const std::wstring& location = storageForSoftware) {
    UpdateInfo info;
    info.setCompany(company);
    info.setName(name);
    info.setVersion(version);
    info.setUpdate(update);
    info.setUninstall(uninstall);
    info.setInstallLocation(location);
    return info;
}

UpdateEntry entry(const UpdateInfo& info, const std::vector<FileEntry>& files = {},
                  const std::vector<XmlEntry>& xmlEntries = {}) {
    UpdateEntry result;
    result.setInfo(info);
    result.setFiles(files);
    result.setXmlEntries(xmlEntries);
    return result;
}

// Gives "name@version" in list order. The company is left out, so entries of two companies can
// look the same; where that matters the tests ask for the company as well.
std::vector<std::wstring> names(const std::vector<UpdateEntry>& entries) {
    std::vector<std::wstring> result;
    for (const UpdateEntry& e : entries)
        result.push_back(e.info().name() + L"@" + e.info().version());
    return result;
}

std::string deviceRegistry(char letter = 'E') {
    return driveFolder(letter) + "/ZORIVAN/updates.xml";
}

// Starts each test with empty drives. The folder listings compared below, and the choice of the
// registry's folder, would otherwise depend on what an earlier test left.
class UpdatesXmlTest : public ::testing::Test {
protected:
    void SetUp() override { devtest::clearDrives(); }
};

// Removes nothing and only notes each call as "name|storage root|device root". The list is held by
// reference, so a clone and its original write to the same one, in the order of the calls; it has
// to outlive them all. Whoever calls clone gets a plain pointer from new and has to delete it.
class RecordingUninstaller : public IUpdateUninstaller {
public:
    explicit RecordingUninstaller(std::vector<std::wstring>& calls) : m_calls(calls) {}
    IUpdateUninstaller* clone() const override { return new RecordingUninstaller(m_calls); }
    bool uninstall(const UpdateEntry& e, const std::wstring& storageRoot,
                   const std::wstring& deviceRoot) override {
        m_calls.push_back(e.info().name() + L"|" + storageRoot + L"|" + deviceRoot);
        return false; // results are not looked at
    }

private:
    std::vector<std::wstring>& m_calls;
};

} // namespace

// The registry is regenerated in its fixed form: declaration without encoding, element order, defaults
// for missing elements, nameless entries dropped, unwritten file and XML entries left out, one-step bases
// extended.
TEST_F(UpdatesXmlTest, RewritesRegistryInItsExactFormat) {
    writeFile(deviceRegistry(), devtest::fixture("updates_device.xml"));
    {
        // The drive is given here with a backslash and further down without one; both forms find
        // the same registry. With true the changes go to a working copy that is later put on the
        // device.
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:\\", true);
        UpdatesXml registry(file);
        ASSERT_TRUE(registry.isLoaded());
        const std::vector<UpdateEntry> read = registry.entries();
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(read[2].info().installLocation(), L"external");
        EXPECT_EQ(read[0].files().size(), 2u);
        EXPECT_EQ(read[0].xmlEntries().at(0).creationFlag(), 2);

        // The codes and flags differ so that the expected file shows which entries are written and
        // in what form. The last change, flag 0 with the one-step condition "Cameras", gets the
        // base "Settings/Cameras" and keeps its condition; with flag 4 base and condition stay as
        // given.
        registry.addEntry(
            entry(header(L"", L"Speed cameras", L"3"),
                  {FileEntry(L"ZORIVAN\\Cameras\\cams.db", 0), FileEntry(L"ZORIVAN\\Cameras\\old.db", 4),
                   FileEntry(L"ZORIVAN\\Cameras\\a.db", 6), FileEntry(L"ZORIVAN\\Cameras\\b.db", 7),
                   FileEntry(L"ZORIVAN\\Cameras\\c.db", 8)},
                  {XmlEntry(L"ZORIVAN\\Settings\\ApplicationSettings.xml", 1, L"Settings", L"X/Y"),
                   XmlEntry(L"ZORIVAN\\Settings\\ApplicationSettings.xml", 5, L"Settings", L"X/Y"),
                   XmlEntry(L"ZORIVAN\\Settings\\ApplicationSettings.xml", 4, L"Settings", L"Cameras/Camera"),
                   XmlEntry(L"ZORIVAN\\Settings\\ApplicationSettings.xml", 0, L"Settings", L"Cameras")}));
        // Until the model and then the locator are gone, the device keeps its old registry.
        registry.save();
        EXPECT_EQ(readFile(deviceRegistry()), devtest::fixture("updates_device.xml"));
        // What the document takes is known without writing it.
        EXPECT_EQ(registry.printedSize(), devtest::fixture("updates_golden.xml").size());
    }
    EXPECT_EQ(readFile(deviceRegistry()), devtest::fixture("updates_golden.xml"));
    // Nothing of the work is left behind, on the device or in the temp folder.
    EXPECT_EQ(devtest::listFolder(driveFolder('E') + "/ZORIVAN"), "updates.xml");
    EXPECT_EQ(devtest::listFolder(devtest::tempFolder()), "");

    // Read back, the written form is stable: an extended base is written unchanged.
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml registry(file);
        const std::vector<UpdateEntry> entries = registry.entries();
        // Three entries were read at first and one was added. The first one's base now has two
        // steps and so is no longer extended; were it extended on every rewrite, the registry
        // would grow and differ from the expected file.
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[0].xmlEntries().at(0).base(), L"Settings/Modules");
        registry.setEntries(entries);
    }
    EXPECT_EQ(readFile(deviceRegistry()), devtest::fixture("updates_golden.xml"));
}

TEST_F(UpdatesXmlTest, UnchangedModelLeavesTheFileAsItWas) {
    // The comparison is of bytes, not of entries, so a rewrite of the same entries in the
    // registry's own form would be noticed wherever it changes the text. A look-up alone must not
    // mark the model as modified.
    const std::string original = devtest::fixture("updates_device.xml");
    writeFile(deviceRegistry(), original);
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml registry(file);
        EXPECT_TRUE(registry.findEntry(header(L"", L"Voices", L"")).hasName());
    }
    EXPECT_EQ(readFile(deviceRegistry()), original);
}

TEST_F(UpdatesXmlTest, ReaderWithoutCopyNeverWritesTheDevice) {
    writeFile(deviceRegistry(), devtest::fixture("updates_device.xml"));
    // With false the path in use is the device's own file, though a path for a working copy is
    // still given. The model takes a plain pointer here and does not own the file object, which
    // therefore has to be declared first.
    ClientUpdatesXmlFile file(L"E:", false);
    EXPECT_EQ(file.getFilePath(), file.deviceFilePath());
    EXPECT_FALSE(file.workingCopyPath().empty());
    UpdatesXml registry(&file);
    EXPECT_TRUE(registry.isLoaded());
    EXPECT_EQ(registry.entries().size(), 3u);
}

TEST_F(UpdatesXmlTest, ChangeAndUninstallAreWrittenBack) {
    writeFile(deviceRegistry(), devtest::fixture("updates_device.xml"));
    std::vector<std::wstring> calls;
    // Both recorders note into one list, so each package removed appears twice, once for each
    // uninstaller handed over.
    RecordingUninstaller files(calls), xml(calls);
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml registry(file);
        UpdateInfo key = header(L"MapHouse", L"Europe West", L"2024.03");
        // This package lies on the card, and only the key knows where the card is: its files are
        // removed below F: while the device root stays E:. The package after it lies on the device
        // and gets E: for both roots.
        key.setCardRoot(L"F:");
        EXPECT_TRUE(registry.uninstallPackage(key, {&files, &xml}));
        EXPECT_TRUE(registry.uninstallPackage(header(L"", L"Navigation core", L""), {&files, &xml}));
        // None registered: nothing runs and nothing is reported.
        EXPECT_FALSE(registry.uninstallPackage(header(L"", L"Unknown", L""), {&files, &xml}));
    }
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"Europe West|F:|E:", L"Europe West|F:|E:",
                                                L"Navigation core|E:|E:", L"Navigation core|E:|E:"}));
    auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", false);
    UpdatesXml registry(file);
    EXPECT_EQ(names(registry.entries()), (std::vector<std::wstring>{L"Voices@1.0"}));
}

// A write-back puts the working copy on the device at once; a change made after it is not dropped
// either, but reaches the device when the file object goes.
TEST_F(UpdatesXmlTest, WriteBackNowAndAChangeAfterItStillReachesTheDevice) {
    writeFile(deviceRegistry(), devtest::fixture("updates_device.xml"));
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        {
            // This model goes before writeBack is called, so nothing it holds is still outside the
            // working copy by then.
            UpdatesXml registry(file);
            registry.addEntry(entry(header(L"Zorivan", L"First", L"1")));
            EXPECT_TRUE(registry.save());
        }
        EXPECT_TRUE(file->writeBack());
        EXPECT_NE(readFile(deviceRegistry()).find("<name>First</name>"), std::string::npos);
        // A second model on the same file object has to start from the working copy with "First"
        // in it; a list without it would erase that entry on the next write. It is not saved by
        // hand: its end saves it, and the end of the file object carries it to the device.
        UpdatesXml later(file);
        later.addEntry(entry(header(L"Zorivan", L"Later", L"1")));
    }
    auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", false);
    UpdatesXml registry(file);
    EXPECT_TRUE(registry.findEntry(header(L"Zorivan", L"First", L"1")).hasName());
    EXPECT_TRUE(registry.findEntry(header(L"Zorivan", L"Later", L"1")).hasName());
}

TEST_F(UpdatesXmlTest, CardPackageWithoutCardRootIsReportedAndStays) {
    writeFile(deviceRegistry(), devtest::fixture("updates_device.xml"));
    std::vector<std::wstring> calls;
    RecordingUninstaller files(calls);
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml registry(file);
        // The same package as in the test above, but the key names no card root. The refusal comes
        // before any uninstaller is called, and the entry stays, so the model is unchanged and the
        // device's file keeps its bytes.
        EXPECT_FALSE(registry.uninstallPackage(header(L"MapHouse", L"Europe West", L""), {&files}));
        EXPECT_EQ(registry.entries().size(), 3u);
    }
    EXPECT_TRUE(calls.empty());
    const std::string status = devtest::lastStatusDocument();
    EXPECT_NE(status.find("<description0>100</description0>"), std::string::npos) << status;
    EXPECT_NE(status.find("Storage card cannot be accessed. Was it ejected or is it write protected?"),
              std::string::npos);
    EXPECT_NE(status.find("<exitCode>1134</exitCode>"), std::string::npos);
    EXPECT_EQ(readFile(deviceRegistry()), devtest::fixture("updates_device.xml"));
}

TEST_F(UpdatesXmlTest, AddRemoveAndLookUpFollowThePackageRules) {
    // With the folder there but no registry in it, the model is not loaded, yet it can be filled
    // and searched like an empty one.
    devtest::makeFolder(driveFolder('E') + "/ZORIVAN");
    auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", false);
    UpdatesXml registry(file);
    EXPECT_FALSE(registry.isLoaded());

    registry.addEntry(entry(header(L"A", L"", L"1"))); // nameless: ignored
    EXPECT_FALSE(registry.isModified());
    registry.addEntry(entry(header(L"A", L"Maps", L"1")));
    registry.addEntry(entry(header(L"B", L"Maps", L"1")));
    registry.addEntry(entry(header(L"A", L"Maps", L"2"))); // update 0: both stay
    registry.addEntry(entry(header(L"A", L"Voices", L"1")));
    EXPECT_EQ(names(registry.entries()),
              (std::vector<std::wstring>{L"Maps@1", L"Maps@1", L"Maps@2", L"Voices@1"}));

    // In findEntry an empty company or version in the key matches whatever the entry has, while a
    // text given must be equal. The name with version 2 therefore skips the two entries of version
    // 1. When nothing matches, an empty entry comes back, which is why the last two rows expect
    // empty texts.
    struct Case {
        std::wstring company, name, version, expectedCompany, expectedVersion;
    } cases[] = {
        {L"", L"Maps", L"", L"A", L"1"}, // name alone: first in list order
        {L"B", L"Maps", L"", L"B", L"1"}, {L"A", L"Maps", L"2", L"A", L"2"}, {L"", L"Maps", L"2", L"A", L"2"},
        {L"C", L"Maps", L"", L"", L""},   {L"a", L"Maps", L"", L"", L""}, // case-sensitive
    };
    for (const Case& c : cases) {
        const UpdateEntry found = registry.findEntry(header(c.company, c.name, c.version));
        EXPECT_EQ(found.info().company(), c.expectedCompany);
        EXPECT_EQ(found.info().version(), c.expectedVersion);
    }
    // An empty key company matches only an empty company.
    EXPECT_FALSE(registry.findByCompanyAndName(header(L"", L"Maps", L"")).hasName());

    // update 1 replaces every registration of the same company and name, and goes to the end.
    registry.addEntry(entry(header(L"A", L"Maps", L"3", 1)));
    // Of A's Maps@1, B's Maps@1, A's Maps@2 and Voices@1, the first and third go, since the
    // version does not protect them. B's entry stays because its company differs, and the new one
    // is put last.
    EXPECT_EQ(names(registry.entries()), (std::vector<std::wstring>{L"Maps@1", L"Voices@1", L"Maps@3"}));
    EXPECT_EQ(registry.entries()[0].info().company(), L"B");

    // Removal drops identical copies only; any compared difference keeps an entry.
    const UpdateEntry copy = entry(header(L"A", L"Voices", L"1"), {FileEntry(L"v\\a", 0)});
    // Four entries: two equal copies, one with another operation code and one with another
    // uninstall number. The key differs from the copies only in its location, so it removes both
    // of them and two entries are left. A second removal finds no equal entry, while the removal
    // by company and name then takes both that remain, whatever their files and numbers.
    registry.setEntries({copy, copy, entry(header(L"A", L"Voices", L"1"), {FileEntry(L"v\\a", 2)}),
                         entry(header(L"A", L"Voices", L"1", 0, 0), {FileEntry(L"v\\a", 0)})});
    UpdateEntry otherLocation = copy;
    UpdateInfo info = copy.info();
    info.setInstallLocation(storageForContent); // not compared
    otherLocation.setInfo(info);
    EXPECT_TRUE(registry.removeEntry(otherLocation));
    EXPECT_EQ(registry.entries().size(), 2u);
    EXPECT_FALSE(registry.removeEntry(copy));
    EXPECT_TRUE(registry.removeByCompanyAndName(header(L"A", L"Voices", L"")));
    EXPECT_TRUE(registry.entries().empty());
    EXPECT_FALSE(registry.removeByCompanyAndName(header(L"A", L"Voices", L"")));
}

// Look-ups go through an index of the names: every change of the list, and a reload of a file changed
// meanwhile, is seen by the next look-up.
TEST_F(UpdatesXmlTest, LookUpsFollowEveryChangeOfTheList) {
    devtest::makeFolder(driveFolder('E') + "/ZORIVAN");
    writeFile(deviceRegistry(), "<updates><update><company>A</company><name>Maps</name><version>1</version>"
                                "</update></updates>");
    auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", false);
    UpdatesXml registry(file);
    // Turns an entry not found into "none", so that it cannot be taken for one with an empty
    // version.
    const auto versionOf = [&registry](const std::wstring& company, const std::wstring& name) {
        const UpdateEntry found = registry.findEntry(header(company, name, L""));
        return found.hasName() ? found.info().version() : std::wstring(L"none");
    };
    EXPECT_EQ(versionOf(L"", L"Maps"), L"1");

    registry.addEntry(entry(header(L"B", L"Voices", L"1")));
    EXPECT_EQ(versionOf(L"", L"Voices"), L"1");
    registry.addEntry(entry(header(L"A", L"Maps", L"2", 1))); // replaces Maps@1, goes to the end
    EXPECT_EQ(versionOf(L"", L"Maps"), L"2");
    // The list is now B's Voices at position 0 and A's Maps@2 at position 1. Once Voices is
    // removed, Maps stands at 0; an index still holding 1 would point past the end of the list.
    EXPECT_TRUE(registry.removeByCompanyAndName(header(L"B", L"Voices", L"")));
    EXPECT_EQ(versionOf(L"", L"Voices"), L"none");
    EXPECT_EQ(versionOf(L"A", L"Maps"), L"2"); // its position moved with the removal before it
    EXPECT_TRUE(registry.removeEntry(registry.findEntry(header(L"A", L"Maps", L"2"))));
    EXPECT_EQ(versionOf(L"", L"Maps"), L"none");
    registry.setEntries({entry(header(L"C", L"Maps", L"7")), entry(header(L"A", L"Maps", L"8"))});
    EXPECT_EQ(versionOf(L"", L"Maps"), L"7");
    EXPECT_EQ(versionOf(L"A", L"Maps"), L"8");

    writeFile(deviceRegistry(), "<updates><update><company>D</company><name>Maps</name><version>9</version>"
                                "</update></updates>");
    // A load replaces the whole list, with the entries set above and never saved, so the index
    // must forget A's and C's names as well as learn D's.
    EXPECT_TRUE(registry.load());
    EXPECT_EQ(versionOf(L"", L"Maps"), L"9");
    EXPECT_EQ(versionOf(L"A", L"Maps"), L"none");
}

TEST_F(UpdatesXmlTest, XmlEntryKeyTexts) {
    // A base of one step takes over the steps of the condition except the last: "Settings" with
    // "A/B/C" becomes "Settings/A/B" with "C". If the condition has a single step, that step is
    // added to the base and also stays as the condition. A base that already has two steps is left
    // alone, and with flag 4 nothing is moved.
    struct Case {
        int flag;
        std::wstring base, condition, writtenBase, writtenCondition;
    } cases[] = {
        {0, L"Settings", L"Modules/Module", L"Settings/Modules", L"Module"},
        {2, L"Settings", L"A/B/C", L"Settings/A/B", L"C"},
        {0, L"Settings", L"Module", L"Settings/Module", L"Module"},
        {0, L"Settings/Modules", L"Module", L"Settings/Modules", L"Module"},
        {4, L"Settings", L"Modules/Module", L"Settings", L"Modules/Module"},
        // Blanks next to the cut would be dropped when the registry is read again.
        {0, L"Settings", L"Modules / Module", L"Settings/Modules", L"Module"},
    };
    for (const Case& c : cases) {
        std::wstring base, condition;
        UpdatesXml::xmlEntryKeyTexts(XmlEntry(L"f.xml", c.flag, c.base, c.condition), base, condition);
        EXPECT_EQ(base, c.writtenBase);
        EXPECT_EQ(condition, c.writtenCondition);
    }
}

TEST_F(UpdatesXmlTest, FailedWriteLeavesTheOldFileIntact) {
    // G is write-protected: the working copy is changed, but it never replaces the device's file.
    const std::string original = devtest::fixture("updates_device.xml");
    writeFile(deviceRegistry('G'), original);
    {
        // Reading works on a write-protected storage, so the model loads and takes the change. The
        // failure comes only when the file object goes and puts its copy back; no caller is left
        // to get a result then, so the test looks for it in the log.
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"G:", true);
        UpdatesXml registry(file);
        ASSERT_TRUE(registry.isLoaded());
        registry.addEntry(entry(header(L"A", L"New", L"1")));
    }
    EXPECT_EQ(readFile(deviceRegistry('G')), original);
    EXPECT_EQ(devtest::listFolder(driveFolder('G') + "/ZORIVAN"), "updates.xml");
    EXPECT_NE(
        devtest::takeLog().find("Could not copy updates.xml back to the client, client update xml file!"),
        std::string::npos);

    // A copy that fails half-way (the source is no readable file) keeps the old file as well.
    writeFile(deviceRegistry(), original);
    // A folder in place of the source makes the copy fail, and so does a path that does not exist.
    // The listing afterwards shows that neither attempt leaves a partly written file beside the
    // registry.
    devtest::makeFolder(driveFolder('E') + "/ZORIVAN/folder");
    EXPECT_FALSE(ClientUpdatesXmlFile::copyBack(L"E:\\ZORIVAN\\folder", L"E:\\ZORIVAN\\updates.xml"));
    EXPECT_FALSE(ClientUpdatesXmlFile::copyBack(L"E:\\ZORIVAN\\missing.xml", L"E:\\ZORIVAN\\updates.xml"));
    EXPECT_EQ(readFile(deviceRegistry()), original);
    EXPECT_EQ(devtest::listFolder(driveFolder('E') + "/ZORIVAN"), "folder updates.xml");
}

TEST_F(UpdatesXmlTest, UnreadableRegistryIsKeptBeforeItIsReplaced) {
    const std::string broken = "<updates><update><name>Old</name></update>";
    writeFile(deviceRegistry(), broken);
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml registry(file);
        EXPECT_FALSE(registry.isLoaded());
        registry.addEntry(entry(header(L"A", L"New", L"1")));
    }
    auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", false);
    UpdatesXml registry(file);
    EXPECT_EQ(names(registry.entries()), (std::vector<std::wstring>{L"New@1"}));
    const std::string listing = devtest::listFolder(driveFolder('E') + "/ZORIVAN");
    // Finding the text at position 0 makes this a test of how the listing starts. The names are
    // sorted, so the registry comes first and the kept copy, whose name goes on after the
    // underscore, second. What follows the first name and its blank is then the copy's whole name,
    // as long as nothing else is in the folder.
    ASSERT_EQ(listing.rfind("updates.xml updates.xml_", 0), 0u) << listing;
    EXPECT_EQ(readFile(driveFolder('E') + "/ZORIVAN/" + listing.substr(std::string("updates.xml ").size())),
              broken);
    EXPECT_NE(devtest::takeLog().find("is kept as"), std::string::npos);
}

// Installing a package again brings the entry the registry holds already, read back as it was written
// (operation codes gone, files and changes that are not written left out, a one-step base extended): it
// is not added again. An entry that differs in anything written is.
TEST_F(UpdatesXmlTest, AnEntryTheRegistryHoldsAsWrittenIsNotAddedAgain) {
    // Gives the package as an installation brings it, not as the registry stores it: the file with
    // code 4 and the change with flag 1 are not written, and the code of a.map is lost on reading.
    // Comparing this raw form with the stored entry would find a difference each time and add the
    // package again.
    const auto installed = [](int flag, const std::wstring& version = L"1",
                              const std::wstring& location = storageForSoftware) {
        return entry(header(L"Z", L"Maps", version, 0, 1, location),
                     {FileEntry(L"ZORIVAN\\MAP\\a.map", flag), FileEntry(L"ZORIVAN\\MAP\\old.map", 4)},
                     {XmlEntry(L"ZORIVAN\\version.xml", 3, L"config", L"contents/content/name/Maps"),
                      XmlEntry(L"ZORIVAN\\version.xml", 1, L"config", L"x")});
    };
    writeFile(deviceRegistry(), devtest::fixture("updates_device.xml"));
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml registry(file);
        registry.addEntry(installed(2));
    }
    const std::string written = readFile(deviceRegistry());

    // The missing old.map alone would make no difference, as it is never written; b.map is what
    // makes this another entry.
    UpdateEntry withAnotherFile = installed(2);
    withAnotherFile.setFiles({FileEntry(L"ZORIVAN\\MAP\\a.map", 2), FileEntry(L"ZORIVAN\\MAP\\b.map", 2)});
    UpdateEntry withAnotherChange = installed(2);
    withAnotherChange.setXmlEntries(
        {XmlEntry(L"ZORIVAN\\version.xml", 3, L"config", L"contents/content/name/X")});
    const struct {
        const char* what;
        UpdateEntry again;
        bool added;
    } cases[] = {
        {"the same installation", installed(2), false},
        {"another operation code", installed(0), false},
        {"another version", installed(2, L"2"), true},
        {"on the card", installed(2, L"1", storageForContent), true},
        {"other files", withAnotherFile, true},
        {"another XML change", withAnotherChange, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that add an entry rewrite the registry, so each case starts again from the one
        // written first.
        writeFile(deviceRegistry(), written);
        {
            auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
            UpdatesXml registry(file);
            const std::size_t before = registry.entries().size();
            registry.addEntry(c.again);
            EXPECT_EQ(registry.entries().size(), before + (c.added ? 1 : 0));
            EXPECT_EQ(registry.isModified(), c.added);
        }
        EXPECT_EQ(readFile(deviceRegistry()) == written, !c.added);
    }
}

// A registry larger than the back end reads of a device document cannot be read whole: it is never
// written over, nor kept aside as a broken one. Neither is a registry written that could not be read
// back whole.
TEST_F(UpdatesXmlTest, ARegistryThatCannotBeReadWholeIsNeverWritten) {
    // The blanks stand inside a comment, so the text is well formed and is refused for its size
    // alone. The blanks by themselves reach the limit and the elements around them take the text
    // beyond it.
    std::string large = "<?xml version=\"1.0\"?>\n<updates><update><name>Old</name></update><!--";
    large.append(kMaxXmlFileBytes, ' ');
    large += "--></updates>\n";
    writeFile(deviceRegistry(), large);
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml registry(file);
        // Being unreadable is kept apart from merely not being loaded. The broken registry of the
        // earlier test is set aside and replaced, whereas this one may be in order beyond the
        // limit, so a save must fail and leave it where it is.
        EXPECT_TRUE(registry.isUnreadable());
        EXPECT_FALSE(registry.isLoaded());
        registry.addEntry(entry(header(L"A", L"New", L"1")));
        EXPECT_FALSE(registry.save());
    }
    EXPECT_TRUE(readFile(deviceRegistry()) == large);
    EXPECT_EQ(devtest::listFolder(driveFolder('E') + "/ZORIVAN"), "updates.xml");

    const std::string original = devtest::fixture("updates_device.xml");
    writeFile(deviceRegistry(), original);
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml registry(file);
        EXPECT_FALSE(registry.isUnreadable());
        // The path alone is as long as the limit, so the elements around it take the document
        // beyond it. The size is known from printing, before anything is written; the save
        // refuses, and the end of the model must not write it either.
        registry.addEntry(
            entry(header(L"A", L"Huge", L"1"), {FileEntry(std::string(kMaxXmlFileBytes, 'a'), 0)}));
        EXPECT_GT(registry.printedSize(), kMaxXmlFileBytes);
        EXPECT_FALSE(registry.save());
    }
    EXPECT_EQ(readFile(deviceRegistry()), original);
    EXPECT_EQ(devtest::listFolder(driveFolder('E') + "/ZORIVAN"), "updates.xml");
    EXPECT_EQ(devtest::listFolder(devtest::tempFolder()), "");
}

TEST_F(UpdatesXmlTest, FolderChoiceAndMissingRegistry) {
    // Neither folder: nothing is found, read or written.
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        EXPECT_TRUE(file->getFilePath().empty());
        UpdatesXml registry(file);
        EXPECT_FALSE(registry.isLoaded());
        registry.addEntry(entry(header(L"A", L"New", L"1")));
        EXPECT_FALSE(registry.save());
    }
    EXPECT_EQ(devtest::listFolder(driveFolder('E')), "");

    // Only QX6: its registry is used. Nothing added: no file appears.
    devtest::makeFolder(driveFolder('E') + "/QX6");
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        EXPECT_TRUE(file->isQx6Folder());
        EXPECT_FALSE(file->isZorivanFolder());
        UpdatesXml registry(file);
        EXPECT_FALSE(registry.isLoaded());
    }
    EXPECT_FALSE(fileExists(driveFolder('E') + "/QX6/updates.xml"));
    {
        auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", true);
        UpdatesXml registry(file);
        registry.addEntry(entry(header(L"A", L"New", L"1")));
    }
    EXPECT_TRUE(fileExists(driveFolder('E') + "/QX6/updates.xml"));

    // ZORIVAN wins over QX6.
    devtest::makeFolder(driveFolder('E') + "/ZORIVAN");
    // The folder decides, not the registry in it: QX6 holds an updates.xml by now and ZORIVAN
    // holds none, yet the path leads to ZORIVAN.
    ClientUpdatesXmlFile file(L"E:", false);
    EXPECT_TRUE(file.isZorivanFolder());
    EXPECT_FALSE(file.isQx6Folder());
    EXPECT_EQ(file.getFilePath(), L"E:\\ZORIVAN\\updates.xml");
}

TEST_F(UpdatesXmlTest, PathsLeavingTheStorageAreSkipped) {
    // Of seven file paths one is kept: the others climb above the root, name a drive, start at a
    // root with either slash, or are empty. "Maps\..map\ok.map" stays because "..map" is a
    // folder's name and not a step upwards, so a search for two dots would drop too much. Of the
    // two XML files only the one below ZORIVAN stays.
    writeFile(deviceRegistry(),
              "<?xml version=\"1.0\"?>\n<updates><update install_location=\"storage_for_content\">"
              "<company>X</company><name>Evil</name><version>1</version>"
              "<file><client>..\\..\\etc\\passwd</client></file>"
              "<file><client>Maps\\..\\..\\x.map</client></file>"
              "<file><client>E:\\other.map</client></file>"
              "<file><client>\\abs.map</client></file>"
              "<file><client>/abs.map</client></file>"
              "<file><client></client></file>"
              "<file><client>Maps\\..map\\ok.map</client></file>"
              "<xmlentry><file>../outside.xml</file><key creationflag=\"0\"><base>a/b</base>"
              "<condition>c</condition></key></xmlentry>"
              "<xmlentry><file>ZORIVAN\\ok.xml</file><key creationflag=\"0\"><base>a/b</base>"
              "<condition>c</condition></key></xmlentry>"
              "</update></updates>\n");
    auto file = std::make_shared<ClientUpdatesXmlFile>(L"E:", false);
    UpdatesXml registry(file);
    const std::vector<UpdateEntry> entries = registry.entries();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].files().size(), 1u);
    EXPECT_EQ(entries[0].files()[0].client(), L"Maps\\..map\\ok.map");
    ASSERT_EQ(entries[0].xmlEntries().size(), 1u);
    EXPECT_EQ(entries[0].xmlEntries()[0].file(), L"ZORIVAN\\ok.xml");
    const std::string log = devtest::takeLog();
    EXPECT_NE(log.find("..\\..\\etc\\passwd"), std::string::npos);
    EXPECT_NE(log.find("../outside.xml"), std::string::npos);
}

// A location that is no UTF-8 text reads like a missing one, so the registry's stored form is the same
// after every rewrite.
TEST_F(UpdatesXmlTest, LocationThatIsNoTextReadsAsTheDefault) {
    std::vector<UpdateEntry> entries;
    // The bytes 0xFF and 0xFE never occur in UTF-8. The second update has no location at all, so
    // comparing the two needs no knowledge of what the default is.
    ASSERT_TRUE(readRegistryText("<updates><update install_location=\"\xff\xfe_for_software\">"
                                 "<company>M</company><name>Alps</name><version>1</version></update>"
                                 "<update><company>M</company><name>Plain</name><version>1</version>"
                                 "</update></updates>",
                                 entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].info().installLocation(), entries[1].info().installLocation());

    // Printing, reading and printing again must give the same text. A location that came back
    // changed after the first round would alter the registry on each rewrite.
    tinyxml2::XMLPrinter written;
    UpdatesXml::printDocument(entries, written);
    std::vector<UpdateEntry> reread;
    ASSERT_TRUE(readRegistryText(written.CStr(), reread));
    tinyxml2::XMLPrinter rewritten;
    UpdatesXml::printDocument(reread, rewritten);
    EXPECT_STREQ(rewritten.CStr(), written.CStr());
}

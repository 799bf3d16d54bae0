// Removing an installed package: its files on the storage that holds them, the XML elements its
// installation added, its registration; and the failures of the job.

#include "InstallJobTestSupport.h"

#include "cli/core/Utf8Text.h"
#include "cli/device/PendingActionFile.h"
#include "cli/install/UninstallPackageJob.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

// One XML element that an installation added: the file relative to its storage, the path of the
// element from the root down, and the child path with the text that picks it out among its
// siblings.
struct Change {
    std::string file;
    std::string base;
    std::string condition;
};

// Builds the registry's element for one installed package. The values go into the text unescaped,
// so callers must pass strings without markup characters.
std::string registration(const std::string& name, const std::string& location,
                         const std::vector<std::string>& files, const std::vector<Change>& changes) {
    std::string text = "<update install_location=\"" + location + "\"><company>Zorivan</company><name>" +
                       name + "</name><version>1.0</version><update>0</update><uninstall>1</uninstall>";
    for (const std::string& file : files)
        text += "<file><client>" + file + "</client></file>";
    // Each change becomes an xmlentry of its own, even when several name the same file, and their
    // order is the order in which the uninstaller meets them.
    for (const Change& change : changes)
        text += "<xmlentry><file>" + change.file + "</file><key creationflag=\"3\"><base>" + change.base +
                "</base><condition>" + change.condition + "</condition></key></xmlentry>";
    return text + "</update>";
}

// Fixture for removing packages that are registered by hand. writeRegistry puts the registry on
// the simulated device, and uninstall() takes the whole job through init and run.
// uninstallPoiSteps works on a PackageUninstaller that the test creates itself, so that the test
// can also ask it about its failure.
class UninstallPackageJobTest : public InstallJobTest {
protected:
    void writeRegistry(const std::vector<std::string>& registrations) {
        std::string text = "<?xml version=\"1.0\"?><updates>";
        for (const std::string& item : registrations)
            text += item;
        // Replaces the whole registry, so a test has to pass all its packages in one call.
        writeFile(device / "ZORIVAN/updates.xml", text + "</updates>");
    }
    int uninstall(const std::wstring& name, const std::wstring& cardPath = L"F:") {
        UninstallPackageJob job;
        const int initResult = job.init(L"E:", L"Zorivan", name, L"1.0", cardPath);
        // Keeps the two stages apart: an init that fails with -1 comes back as 99, so a plain -1
        // in a test means that run() itself failed.
        if (initResult != 0)
            return 100 + initResult;
        return job.run();
    }
    // The files' and the XML's uninstallers, as the job puts them together, undoing Zorivan's Poi 1.0.
    static bool uninstallPoiSteps(PackageUninstaller& uninstaller) {
        uninstaller.addUninstaller(new DefaultFileUpdateUninstaller());
        uninstaller.addUninstaller(new DefaultXmlUpdateUninstaller());
        // The key holds only company, name and version; the files and changes to undo come from
        // the registry entry with the same three values.
        UpdateInfo key;
        key.setCompany(L"Zorivan");
        key.setName(L"Poi");
        key.setVersion(L"1.0");
        return uninstaller.uninstall(key);
    }
};

// Two elements match Poi, one does not, and a further Poi stands under another parent. Only the
// first two have a version, so the tests can tell by that tag whether both are gone.
const char* const kSettings = "<config><contents>"
                              "<content><name>Poi</name><version>1</version></content>"
                              "<content><name>Other</name></content>"
                              "<content><name>Poi</name><version>2</version></content>"
                              "</contents><extra><name>Poi</name></extra></config>";

TEST_F(UninstallPackageJobTest, FilesXmlChangesAndRegistrationGo) {
    writeFile(device / "ZORIVAN/POI/a.poi", "a");
    writeFile(device / "ZORIVAN/POI/b.poi", "b");
    writeFile(device / "Settings/ApplicationSettings.xml", kSettings);
    // gone.poi is registered but was never put on the device: a listed file that is already
    // missing must not stop the removal.
    writeRegistry(
        {registration("Poi", "storage_for_software", {"ZORIVAN/POI/a.poi", "ZORIVAN/POI/gone.poi"},
                      {{"Settings/ApplicationSettings.xml", "config/contents/content", "name/Poi"}}),
         registration("Other", "storage_for_software", {"ZORIVAN/POI/b.poi"}, {})});
    EXPECT_EQ(uninstall(L"Poi"), 0);

    EXPECT_FALSE(fs::exists(device / "ZORIVAN/POI/a.poi"));
    // This file belongs to the other registered package.
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/POI/b.poi"));
    const std::string settings = readFile(device / "Settings/ApplicationSettings.xml");
    EXPECT_EQ(settings.find("<version>"), std::string::npos) << settings; // both matching elements
    EXPECT_NE(settings.find("<name>Other</name>"), std::string::npos);
    EXPECT_NE(settings.find("<extra>"), std::string::npos); // another parent is not touched
    const auto entries = registry();
    // An ASSERT, because the next line reads the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "Other");
}

TEST_F(UninstallPackageJobTest, CardPackageFilesGoFromTheCardAndItsXmlFromThePrimaryStorage) {
    writeFile(card / "ZORIVAN/MAP/europe.map", "m");
    // The same relative path on the primary storage shows whether the files are looked up on the
    // storage the registration names.
    writeFile(device / "ZORIVAN/MAP/europe.map", "same path on the primary storage");
    writeFile(device / "Settings/ApplicationSettings.xml", kSettings);
    // The condition names Other although the package is Europe: the registered condition picks the
    // element, not the name of the package.
    writeRegistry(
        {registration("Europe", "storage_for_content", {"ZORIVAN/MAP/europe.map"},
                      {{"Settings/ApplicationSettings.xml", "config/contents/content", "name/Other"}})});
    EXPECT_EQ(uninstall(L"Europe"), 0);
    EXPECT_FALSE(fs::exists(card / "ZORIVAN/MAP/europe.map"));
    EXPECT_TRUE(fs::exists(device / "ZORIVAN/MAP/europe.map"));
    EXPECT_EQ(readFile(device / "Settings/ApplicationSettings.xml").find("<name>Other</name>"),
              std::string::npos);
    EXPECT_TRUE(registry().empty());
}

TEST_F(UninstallPackageJobTest, CardPackageWithoutCardIsRefusedAndStaysRegistered) {
    writeRegistry({registration("Europe", "storage_for_content", {"ZORIVAN/MAP/europe.map"}, {})});
    // The empty card path is accepted by init. The refusal comes from run, hence -1 and not 99,
    // and the entry stays so that the package can be removed once the card is back.
    EXPECT_EQ(uninstall(L"Europe", L""), -1);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.descriptions, (std::vector<std::string>{"115", "Zorivan", "Europe", "1.0"}));
    EXPECT_EQ(status.exitCode(), "1137");
    EXPECT_EQ(registry().size(), 1u);
}

TEST_F(UninstallPackageJobTest, MissingXmlFileStopsTheXmlStepButTheRegistrationGoes) {
    writeFile(device / "a.xml", "<config><contents><content><name>Poi</name></content></contents></config>");
    writeFile(device / "c.xml", "<config><contents><content><name>Poi</name></content></contents></config>");
    const std::string third = readFile(device / "c.xml");
    // b.xml does not exist. The changes are worked through in order, so a.xml has already lost its
    // element when the step stops, and c.xml is never reached.
    writeRegistry({registration("Poi", "storage_for_software", {},
                                {{"a.xml", "config/contents/content", "name/Poi"},
                                 {"b.xml", "config/contents/content", "name/Poi"},
                                 {"c.xml", "config/contents/content", "name/Poi"}})});
    // The stopped XML step does not count as a failure of the job, and a.xml is not put back.
    EXPECT_EQ(uninstall(L"Poi"), 0);
    EXPECT_EQ(readFile(device / "a.xml").find("Poi"), std::string::npos);
    EXPECT_EQ(readFile(device / "c.xml"), third);
    EXPECT_TRUE(registry().empty());
}

TEST_F(UninstallPackageJobTest, FileOfAnotherRootOrAShortBaseIsLeftAsItIs) {
    const std::string text = "<settings><content><name>Poi</name></content></settings>";
    writeFile(device / "a.xml", text);
    // The first base starts with "config" while the root of the file is "settings". The second has
    // a single part, which names the root itself and no element below it.
    writeRegistry({registration("Poi", "storage_for_software", {},
                                {{"a.xml", "config/content", "name/Poi"}, {"a.xml", "settings", "Poi"}})});
    EXPECT_EQ(uninstall(L"Poi"), 0);
    EXPECT_EQ(readFile(device / "a.xml"), text);
}

// The registry is a file on the device like any other: one that lists the pending-action file, as a file
// or as an XML file, by its name or by one that reaches it (a folder link to the root, an XML file that
// is a link to it), leaves the record of the run where it is.
TEST_F(UninstallPackageJobTest, ARegistryThatListsThePendingActionFileLeavesIt) {
    const std::string record = "<?xml version=\"1.0\"?><action><name>Poi</name></action>";
    writeFile(device / "lorix-action.xml", record);
    writeFile(device / "ZORIVAN/POI/a.poi", "a");
    // "up" leads back to the device root, so "up/lorix-action.xml" is the record under another
    // path.
    fs::create_directory_symlink(".", device / "up");
    fs::create_symlink(device / "lorix-action.xml", device / "ZORIVAN/linked.xml");
    // The record holds action/name with the text Poi, so each of the three changes would match. It
    // can survive only if the file is recognised behind its spelling: upper case, a leading dot, a
    // backslash or a link.
    writeRegistry({registration("Poi", "storage_for_software",
                                {"LORIX-ACTION.XML", "up/lorix-action.xml", "ZORIVAN/POI/a.poi"},
                                {{"./lorix-action.xml", "action/name", "Poi"},
                                 {"up\\lorix-action.xml", "action/name", "Poi"},
                                 {"ZORIVAN/linked.xml", "action/name", "Poi"}})});
    EXPECT_EQ(uninstall(L"Poi"), 0);
    EXPECT_EQ(readFile(device / "lorix-action.xml"), record);
    // This file is listed after the two names of the record, so skipping those must not end the
    // file step.
    EXPECT_FALSE(fs::exists(device / "ZORIVAN/POI/a.poi"));
    EXPECT_TRUE(registry().empty());
}

TEST_F(UninstallPackageJobTest, FailuresOfTheJob) {
    // Unknown package.
    writeRegistry({registration("Poi", "storage_for_software", {}, {})});
    // An unknown package passes init as well; only run finds that it is not registered.
    EXPECT_EQ(uninstall(L"Nothing"), -1);
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.descriptions, (std::vector<std::string>{"115", "Zorivan", "Nothing", "1.0"}));
    EXPECT_EQ(status.exitCode(), "1137");

    // Primary storage not there.
    UninstallPackageJob job;
    // Without a successful init, run does nothing and returns 1.
    EXPECT_EQ(job.run(), 1);
    clearStatus();
    EXPECT_EQ(job.init(L"G:", L"Zorivan", L"Poi", L"1.0", L""), -1);
    status = lastStatus();
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.descriptions,
              (std::vector<std::string>{
                  "100", "Storage card cannot be accessed. Was it ejected or is it write protected?", "G:"}));
    EXPECT_EQ(status.exitCode(), "1136");
    EXPECT_EQ(status.values["PATH"], "G:");
    EXPECT_EQ(status.values["DRIVE"], "G:");
    // The failed init has not made the job ready, so run still refuses and the registry below
    // keeps its entry.
    EXPECT_EQ(job.run(), 1);
    EXPECT_EQ(registry().size(), 1u);
}

// The device stops taking writes while the package is removed: its registry cannot be put back, so the
// run ends as for any device write that fails (1234, exit code 1), never as a removed package.
TEST_F(UninstallPackageJobTest, ARegistryTheDeviceNoLongerTakesIsNoSuccess) {
    writeFile(device / "ZORIVAN/POI/a.poi", "a");
    writeRegistry({registration("Poi", "storage_for_software", {"ZORIVAN/POI/a.poi"}, {})});
    const std::string before = readFile(device / "ZORIVAN/updates.xml");
    // The device turns read-only only after the test has written its own files and read the
    // registry for the comparison.
    writeSimulation("", "", "", " readonly=\"true\"");
    PackageUninstaller uninstaller(L"E:");
    EXPECT_FALSE(uninstallPoiSteps(uninstaller));
    expectRegistryNotWrittenBack(recordedExitCode(), before);
}

// The uninstallation's change begins only with the run's own record on the device, in place of an earlier
// run's that the run found: where that record cannot be written then (here a folder took the earlier
// record's name meanwhile), the failure is reported once, as the record's, and nothing of the package goes,
// its registration included.
TEST_F(UninstallPackageJobTest, NothingGoesWhereTheRunsOwnRecordCannotBeWritten) {
    writeFile(device / "lorix-action.xml", "<pendingAction>an earlier run</pendingAction>");
    writeFile(device / "ZORIVAN/POI/a.poi", "a");
    writeFile(device / "Settings/ApplicationSettings.xml", kSettings);
    writeRegistry(
        {registration("Poi", "storage_for_software", {"ZORIVAN/POI/a.poi"},
                      {{"Settings/ApplicationSettings.xml", "config/contents/content", "name/Poi"}})});
    const std::string before = readFile(device / "ZORIVAN/updates.xml");
    // The state of a device change is shared beyond this test, so it is cleared here and again at
    // the end.
    resetDeviceChange();
    // The record of an earlier run is already there, so the new one is held back until the first
    // change instead of being written at once.
    ASSERT_EQ(startPendingActionFile(L"E:", "<pendingAction>uninstall</pendingAction>"),
              PendingActionWrite::Deferred);
    // Swapping the file for a folder of the same name makes the held-back write fail at the moment
    // the uninstaller wants to begin.
    fs::remove(device / "lorix-action.xml");
    fs::create_directory(device / "lorix-action.xml");
    {
        // The inner block ends the uninstaller before the checks below, so whatever its
        // destruction does is covered by them too.
        PackageUninstaller uninstaller(L"E:");
        EXPECT_FALSE(uninstallPoiSteps(uninstaller));
        EXPECT_TRUE(uninstaller.failureReported());
    }
    const ReportedStatus status = lastStatus();
    EXPECT_EQ(status.stat, 7);
    EXPECT_EQ(status.exitCode(), "1234");
    // File, settings and registry are each compared with their full earlier content, as the record
    // has to come before any of the three steps.
    EXPECT_EQ(readFile(device / "ZORIVAN/POI/a.poi"), "a");
    EXPECT_EQ(readFile(device / "Settings/ApplicationSettings.xml"), kSettings);
    EXPECT_EQ(readFile(device / "ZORIVAN/updates.xml"), before);
    // at() throws when the description is missing, which fails the test instead of reading past
    // the end.
    EXPECT_EQ(status.descriptions.at(1),
              "The pending-action file cannot be written: a folder stands at E:/lorix-action.xml!");
    EXPECT_TRUE(fs::is_directory(device / "lorix-action.xml"));
    EXPECT_TRUE(foundPendingActionFileKept());
    // No change had begun when the record failed, so none may be marked as unfinished.
    EXPECT_FALSE(deviceChangeUnfinished());
    resetDeviceChange();
}

TEST_F(UninstallPackageJobTest, ConditionMatching) {
    struct Case {
        const char* element;
        const char* condition;
        bool matches;
    };
    // The last part of a condition is the wanted text and the parts before it are the path of
    // child elements. "a/b/x" goes from the element to a, then to b, and compares the text of b
    // with "x". The comparison is case-sensitive, and a condition with an empty text matches
    // nothing, not even an empty element.
    const std::vector<Case> cases = {
        {"<c><name>Poi</name></c>", "name/Poi", true},
        {"<c><name>Poi</name></c>", "name/poi", false},
        {"<c>Poi</c>", "Poi", true},              // no path: the element's own text
        {"<c>Poi</c>", "Poi/Poi", true},          // equal parts: the same
        {"<c><name></name></c>", "name/", false}, // an empty text never matches
        {"<c></c>", "", false},
        {"<c><a><b>x</b></a></c>", "a/b/x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.condition);
        // The document owns the element that is passed on, so it has to live until the call is
        // done.
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(c.element), tinyxml2::XML_SUCCESS);
        EXPECT_EQ(
            DefaultXmlUpdateUninstaller::matchesCondition(document.RootElement(), fromUtf8(c.condition)),
            c.matches);
    }
}

} // namespace

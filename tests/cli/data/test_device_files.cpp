// POI file sets (main file + icon) on both storages: listing with dates, line counts and the device's
// limits; import, icon change, delete and export with their failures; folders, names and extensions
// from the command that try to leave the POI folder.

#include "test_device_files_fixture.h"

#include "cli/core/Numbers.h"
#include "cli/data/DeviceFilesJob.h"

namespace ZorivanLorix {
namespace datatest {
namespace {

// Bytes an import wants free on the storage on top of the main file and the icon.
const long long kDeviceFilesMargin = 10485760;
// What the GUI sends.
const std::wstring kExtensions = L"csv";
// The helpers poi, hasPoi and poiBytes spell this same path out, so they must change together with
// it.
const std::wstring kFolder = L"ZORIVAN/MyPOIs";
// The order ranks the icons: with both Fuel.png and Fuel.bmp present, the tests expect the png to
// win. Upper and lower case are separate entries.
const std::wstring kIcons = L"png;bmp;PNG;BMP";
// Extension of the file derived from a main file: the set Fuel may also have Fuel.csv.raw, which
// goes stale when Fuel.csv changes.
const std::wstring kDerived = L"csv.raw";

class PoiTest : public DeviceFixture {
protected:
    // Writes straight into the simulated storage without going through a job, so a test can also
    // set up states that a job would refuse to create.
    void poi(const std::string& drive, const std::string& name, const std::string& bytes = "1;2;x\n") {
        write(drive + "/ZORIVAN/MyPOIs/" + name, bytes);
    }
    bool hasPoi(const std::string& drive, const std::string& name) const {
        return exists(drive + "/ZORIVAN/MyPOIs/" + name);
    }
    std::string poiBytes(const std::string& drive, const std::string& name) const {
        return read(drive + "/ZORIVAN/MyPOIs/" + name);
    }

    // One File element of the answer. The children keep their order because the tests check it.
    struct Listed {
        std::string nr;
        std::vector<std::pair<std::string, std::string>> children; // element name, path
    };
    // Runs the listing and checks the form every answer must have. The parsed document goes back
    // through the parameter so that callers can look at the root's attributes as well.
    std::vector<Listed> list(Document& answer, const std::wstring& second = L"F:") {
        DeviceFilesJob job;
        EXPECT_EQ(job.getFiles(L"E:", second, kExtensions, kFolder, kIcons), 0);
        answer = this->answer("GetFilesResponse");
        std::vector<Listed> sets;
        if (!answer.valid) {
            // The ASSERT macros return without a value and cannot be used in a function with a
            // result, hence the recorded failure and the early return.
            ADD_FAILURE() << "no answer";
            return sets;
        }
        EXPECT_EQ(answer.rootName, "GetFilesResponse");
        for (auto* file = answer.root()->FirstChildElement(); file; file = file->NextSiblingElement()) {
            EXPECT_STREQ(file->Name(), "File");
            Listed set;
            set.nr = file->Attribute("nr") ? file->Attribute("nr") : "";
            for (auto* child = file->FirstChildElement(); child; child = child->NextSiblingElement()) {
                const char* date = child->Attribute("CreationDate");
                // Both the main file and the icon must carry a date of exactly ten characters.
                EXPECT_TRUE(date != nullptr && std::string(date).size() == 10);
                set.children.emplace_back(child->Name(), child->GetText() ? child->GetText() : "");
            }
            sets.push_back(set);
        }
        // The count announced on the root has to match the File elements really present.
        EXPECT_EQ(answer.root()->Attribute("filesNumber"), std::to_string(sets.size()));
        return sets;
    }
};

// ---- GET_FILES ----

TEST_F(PoiTest, ListsCompleteSetsOfBothStoragesWithLineCounts) {
    // Three lines although the last has no line end. The empty Bank.csv counts 0 and "x\n" counts
    // 1. NoIcon.csv has no icon, Upper.CSV does not match the lower-case extension, and files in
    // sub are not searched. That leaves three sets on E and one on F.
    poi("E", "Fuel.csv", "a\nb\nc");
    poi("E", "Fuel.png");
    poi("E", "Bank.csv", "");
    poi("E", "Bank.bmp");
    poi("E", "Both.csv", "x\n");
    poi("E", "Both.png");
    poi("E", "Both.bmp");
    poi("E", "NoIcon.csv");
    poi("E", "Upper.CSV");
    poi("E", "Upper.png");
    poi("E", "sub/Deep.csv");
    poi("E", "sub/Deep.png");
    poi("F", "Fuel.csv", "1\n2\n");
    poi("F", "Fuel.PNG");
    Document answer;
    std::vector<Listed> sets = list(answer);
    // Fatal, because the loop below takes the first three entries for E and the fourth for F.
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_FALSE(answer.root()->Attribute("MaxPois"));
    EXPECT_FALSE(answer.root()->Attribute("MaxPoiFiles"));

    std::map<std::string, Listed> byMain;
    for (size_t i = 0; i < sets.size(); ++i) {
        const std::string& first = sets[i].children.front().second;
        // The sets of the primary storage come first.
        EXPECT_EQ(first.rfind(i < 3 ? "E:/" : "F:/", 0), 0u) << first;
        // The key is the file name of whichever child comes first, so a set whose icon sorts ahead
        // of its main file is found under the icon's name.
        byMain[first.substr(first.find_last_of('/') + 1)] = sets[i];
    }
    const Listed fuel = byMain["Fuel.csv"];
    EXPECT_EQ(fuel.nr, "3");
    EXPECT_EQ(fuel.children, (std::vector<std::pair<std::string, std::string>>{
                                 {"FileName", "E:/ZORIVAN/MyPOIs/Fuel.csv"},
                                 {"OptionalFileName", "E:/ZORIVAN/MyPOIs/Fuel.png"}}));
    const Listed bank = byMain["Bank.bmp"]; // the icon's path sorts before the csv
    EXPECT_EQ(bank.nr, "0");
    EXPECT_EQ(bank.children, (std::vector<std::pair<std::string, std::string>>{
                                 {"OptionalFileName", "E:/ZORIVAN/MyPOIs/Bank.bmp"},
                                 {"FileName", "E:/ZORIVAN/MyPOIs/Bank.csv"}}));
    const Listed both = byMain["Both.csv"];
    EXPECT_EQ(both.nr, "1");
    // Of the two icons only the png is listed; Both.bmp does not appear in the answer.
    EXPECT_EQ(both.children.back().second, "E:/ZORIVAN/MyPOIs/Both.png");
    EXPECT_EQ(both.children.size(), 2u);
    const Listed card = byMain["Fuel.PNG"]; // capitals sort first
    EXPECT_EQ(card.nr, "2");
    EXPECT_EQ(card.children.front(),
              std::make_pair(std::string("OptionalFileName"), std::string("F:/ZORIVAN/MyPOIs/Fuel.PNG")));
}

TEST_F(PoiTest, ReportsTheDevicesLimitsOnlyWhenBothAreGiven) {
    struct Case {
        std::string settings;
        const char* maxPois;
        const char* maxPoiFiles;
    };
    // The attributes appear only when both values are present, not empty and below a Settings
    // root. Half a pair, another root or broken XML gives neither attribute, and the listing
    // itself still succeeds.
    const std::vector<Case> cases = {
        {"<Settings><UserPois><MyPois><MaxPois>5000</MaxPois><MaxPoiFiles>20</MaxPoiFiles></MyPois>"
         "</UserPois></Settings>",
         "5000", "20"},
        {"<Settings><UserPois><MyPois><MaxPois>5000</MaxPois><MaxPoiFiles></MaxPoiFiles></MyPois>"
         "</UserPois></Settings>",
         nullptr, nullptr},
        {"<Settings><UserPois><MyPois><MaxPois>5000</MaxPois></MyPois></UserPois></Settings>", nullptr,
         nullptr},
        {"<Other><UserPois><MyPois><MaxPois>1</MaxPois><MaxPoiFiles>2</MaxPoiFiles></MyPois></UserPois></"
         "Other>",
         nullptr, nullptr},
        {"<Settings><broken>", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        write("E/ZORIVAN/Settings/ApplicationSettings.xml", c.settings);
        Document answer;
        EXPECT_TRUE(list(answer).empty());
        ASSERT_TRUE(answer.valid);
        EXPECT_EQ(answer.root()->Attribute("filesNumber"), std::string("0"));
        const char* pois = answer.root()->Attribute("MaxPois");
        const char* files = answer.root()->Attribute("MaxPoiFiles");
        // A missing attribute is compared as "-", because a std::string cannot be built from a
        // null pointer.
        EXPECT_EQ(pois ? std::string(pois) : "-", c.maxPois ? std::string(c.maxPois) : "-") << c.settings;
        EXPECT_EQ(files ? std::string(files) : "-", c.maxPoiFiles ? std::string(c.maxPoiFiles) : "-");
    }
}

TEST_F(PoiTest, AListingNeverLeavesTheDevicesFolder) {
    // A complete set lies just outside the POI folder, so a listing that got there would have
    // something to return.
    write("E/outside/Fuel.csv", "x");
    write("E/outside/Fuel.png", "x");
    for (const std::wstring& folder :
         std::vector<std::wstring>{L"../outside", L"ZORIVAN/../../outside", L"/outside", L"E:/outside"}) {
        DeviceFilesJob job;
        EXPECT_EQ(job.getFiles(L"E:", L"", kExtensions, folder, kIcons), -1) << toUtf8(folder);
        expectFailure("1199", "Error on reading the GET_FILES parameters!");
    }
    DeviceFilesJob job;
    // The extension is checked like the folder, because it becomes part of a path as well.
    EXPECT_EQ(job.getFiles(L"E:", L"", L"csv/../../x", kFolder, kIcons), -1);
    expectFailure("1199", "Error on reading the GET_FILES parameters!");
}

// ---- IMPORT_FILES ----

class PoiImportTest : public PoiTest {
protected:
    // Defaults to the main storage first, no overwriting and the card as second storage. The last
    // kFolder is the folder of the derived files, separate from the target folder before it.
    int import(const std::string& source, bool mainFirst = true, bool overwrite = false,
               const std::wstring& second = L"F:") {
        DeviceFilesJob job;
        return job.importFiles(L"E:", second, wpath(source), kExtensions, kFolder, mainFirst, overwrite,
                               kIcons, wpath("pc/default/star.bmp"), kDerived, kFolder);
    }
    void SetUp() override {
        PoiTest::SetUp();
        // Its content differs from the icons the tests write, so the device shows which icon was
        // taken.
        write("pc/default/star.bmp", "default icon");
    }
};

TEST_F(PoiImportTest, ImportsTheFileWithTheIconBesideIt) {
    write("pc/data/Fuel.csv", "a\nb\n");
    write("pc/data/Fuel.png", "png icon");
    write("pc/data/Fuel.bmp", "bmp icon");
    // A derived file left from an earlier import must go when its main file is imported anew; the
    // folder listing below no longer has it.
    poi("E", "Fuel.csv.raw", "derived");
    ASSERT_EQ(import("pc/data/Fuel.csv"), 0);
    // 1224 is the success code when the set has an icon of its own, 1225 when the default icon had
    // to be used.
    expectSuccess("1224");
    EXPECT_EQ(poiBytes("E", "Fuel.csv"), "a\nb\n");
    EXPECT_EQ(poiBytes("E", "Fuel.png"), "png icon");
    EXPECT_EQ(filesBelow("E/ZORIVAN/MyPOIs"), (std::vector<std::string>{"Fuel.csv", "Fuel.png"}));
}

TEST_F(PoiImportTest, TakesTheDefaultIconWhenNoneLiesBesideTheSource) {
    write("pc/data/Fuel.csv", "a\n");
    ASSERT_EQ(import("pc/data/Fuel.csv"), 0);
    expectSuccess("1225");
    // The default icon takes the name of the set but keeps its own extension: star.bmp arrives as
    // Fuel.bmp.
    EXPECT_EQ(poiBytes("E", "Fuel.bmp"), "default icon");
    EXPECT_EQ(filesBelow("E/ZORIVAN/MyPOIs"), (std::vector<std::string>{"Fuel.bmp", "Fuel.csv"}));
}

TEST_F(PoiImportTest, ChoosesTheStorageByOrderAndRoom) {
    write("pc/data/Fuel.csv", std::string(1000, 'x'));
    write("pc/data/Fuel.png", std::string(24, 'i'));
    // Both files count: 10485760 + 1000 + 24 = 10486784 bytes. Exactly that much is enough and one
    // byte less is not.
    const long long needed = kDeviceFilesMargin + 1024;
    struct Case {
        long long eFree;
        long long fFree;
        bool mainFirst;
        std::wstring second;
        // A single letter names the drive that must receive the set; anything longer is the exit
        // code of a refusal. The loop tells them apart by length.
        const char* target; // or the exit code
    };
    const std::vector<Case> cases = {
        {needed, needed, true, L"F:", "E"},
        {needed, needed, false, L"F:", "F"},    // the card is tried first
        {needed - 1, needed, true, L"F:", "F"}, // no room on the first
        {needed, needed - 1, false, L"F:", "E"},
        {needed, needed, false, L"", "E"}, // no second storage: the main one is first anyway
        {needed - 1, needed, true, L"", "1219"},
        {needed - 1, needed - 1, true, L"F:", "1220"},
    };
    for (const Case& c : cases) {
        DriveSpec e;
        e.free = c.eFree;
        DriveSpec f;
        f.free = c.fFree;
        configure(e, f);
        // Both drives start empty each time, since the import runs without overwriting and a set
        // left by the previous case would be refused as a duplicate.
        fs::remove_all(path("E/ZORIVAN"));
        fs::remove_all(path("F/ZORIVAN"));
        const int result = import("pc/data/Fuel.csv", c.mainFirst, false, c.second);
        const std::string target = c.target;
        if (target.size() == 1) {
            EXPECT_EQ(result, 0) << target;
            EXPECT_TRUE(hasPoi(target, "Fuel.csv")) << target;
            EXPECT_TRUE(hasPoi(target, "Fuel.png")) << target;
            // The set goes to one storage only; the other must stay empty.
            EXPECT_EQ(filesBelow(target == "E" ? "F" : "E").size(), 0u);
        } else {
            EXPECT_NE(result, 0);
            expectFailure(target, "The files does not fit to device.");
            Document report = status();
            // With one storage the code is 1219 and the path is E:. With two it is 1220 and the
            // path is the storage tried last, so F: when the main one comes first.
            EXPECT_EQ(report.text("PATH"), target == "1219" ? "E:" : (c.mainFirst ? "F:" : "E:"));
            EXPECT_EQ(report.text("PATH_SIZE"), toUtf8(formatDecimal2(static_cast<double>(needed))));
            EXPECT_TRUE(filesBelow("E").empty());
            EXPECT_TRUE(filesBelow("F").empty());
        }
    }
}

TEST_F(PoiImportTest, RefusesMissingAndOversizedSources) {
    EXPECT_NE(import("pc/data/None.csv"), 0);
    expectFailure("1218", "The files you specified does not exist.");
    // The missing file is reported with its full PC path, not only its name.
    EXPECT_EQ(status().text("FILE"), path("pc/data/None.csv"));

    // The largest size accepted; one byte more, as in Big.csv, is refused with 1268.
    write("pc/data/Edge.csv", std::string(10485760, 'e'));
    DriveSpec roomy;
    // File and margin together need 20971520 bytes besides the icon, so the drives get ample room
    // and only the size limit decides.
    roomy.free = 100000000;
    configure(roomy, roomy);
    EXPECT_EQ(import("pc/data/Edge.csv"), 0);
    write("pc/data/Big.csv", std::string(10485761, 'b'));
    EXPECT_NE(import("pc/data/Big.csv"), 0);
    expectFailure("1268", "File size to big!");
    EXPECT_FALSE(hasPoi("E", "Big.csv"));
}

TEST_F(PoiImportTest, ExistingFilesNeedOverwrite) {
    write("pc/data/Fuel.csv", "new");
    write("pc/data/Fuel.png", "new icon");
    // Only the main file exists on the device, and the import stops with 1222. The icon must not
    // be copied either, so no new half of a set is left next to the old one.
    poi("E", "Fuel.csv", "old");
    EXPECT_NE(import("pc/data/Fuel.csv"), 0);
    expectFailure("1222", "A file with the same name exist on the device.");
    EXPECT_EQ(status().text("FILE"), "E:/ZORIVAN/MyPOIs/Fuel.csv");
    EXPECT_FALSE(hasPoi("E", "Fuel.png"));

    fs::remove(path("E/ZORIVAN/MyPOIs/Fuel.csv"));
    // Now only the icon exists. This has its own code, 1203, and the main file must not arrive on
    // its own.
    poi("E", "Fuel.png", "old icon");
    EXPECT_NE(import("pc/data/Fuel.csv"), 0);
    expectFailure("1203", "A file with the same name exist on the device.");
    EXPECT_FALSE(hasPoi("E", "Fuel.csv"));

    poi("E", "Fuel.csv", "old");
    // With overwriting allowed, both files are replaced in one import.
    ASSERT_EQ(import("pc/data/Fuel.csv", true, true), 0);
    EXPECT_EQ(poiBytes("E", "Fuel.csv"), "new");
    EXPECT_EQ(poiBytes("E", "Fuel.png"), "new icon");
    EXPECT_EQ(filesBelow("E/ZORIVAN/MyPOIs"), (std::vector<std::string>{"Fuel.csv", "Fuel.png"}));
}

TEST_F(PoiImportTest, OnlyTheSourcesNameReachesTheDevice) {
    // Only the last component of the PC path names the set on the device.
    write("pc/data/Fuel.csv", "x");
    // The folder has to exist, because the file system resolves the ".." by way of it.
    fs::create_directories(path("pc/other"));
    DeviceFilesJob job;
    ASSERT_EQ(job.importFiles(L"E:", L"", fromUtf8(path("pc/other/../data/Fuel.csv")), kExtensions, kFolder,
                              true, false, kIcons, wpath("pc/default/star.bmp"), kDerived, kFolder),
              0);
    EXPECT_EQ(filesBelow("E"),
              (std::vector<std::string>{"ZORIVAN/MyPOIs/Fuel.bmp", "ZORIVAN/MyPOIs/Fuel.csv"}));
    // These values go in as the folder of the derived files, the last argument. It is checked as
    // strictly as the target folder, and overwriting being allowed does not help.
    for (const std::wstring& folder : std::vector<std::wstring>{L"../x", L"/x"}) {
        DeviceFilesJob refused;
        EXPECT_NE(refused.importFiles(L"E:", L"", wpath("pc/data/Fuel.csv"), kExtensions, kFolder, true, true,
                                      kIcons, wpath("pc/default/star.bmp"), kDerived, folder),
                  0);
        expectFailure("1199", "Error on reading the IMPORT_FILES parameters!");
    }
}

// ---- ADD_FILE ----

class PoiIconTest : public PoiTest {
protected:
    // Puts an icon from the PC on the set named by its main file. mainFirst decides which storage
    // counts as primary.
    int addIcon(const std::string& icon, bool mainFirst = true, const std::wstring& set = L"Fuel.csv") {
        DeviceFilesJob job;
        return job.addFile(L"E:", L"F:", wpath(icon), kFolder, set, mainFirst, kIcons);
    }
};

TEST_F(PoiIconTest, ReplacesTheIconWhereTheSetLies) {
    write("pc/pics/star.png", "star");
    poi("E", "Fuel.csv");
    poi("E", "Fuel.bmp", "old");
    ASSERT_EQ(addIcon("pc/pics/star.png"), 0);
    expectSuccess();
    EXPECT_EQ(poiBytes("E", "Fuel.png"), "star");
    // The old bmp is gone although the new icon has another extension, so the set does not end up
    // with two icons.
    EXPECT_EQ(filesBelow("E/ZORIVAN/MyPOIs"), (std::vector<std::string>{"Fuel.csv", "Fuel.png"}));

    // The set's icon lies on the card: replaced there, even with the main storage first.
    poi("F", "Bank.csv");
    poi("F", "Bank.png", "old");
    ASSERT_EQ(addIcon("pc/pics/star.png", true, L"Bank.csv"), 0);
    EXPECT_EQ(poiBytes("F", "Bank.png"), "star");
    EXPECT_FALSE(hasPoi("E", "Bank.png"));
}

TEST_F(PoiIconTest, WithoutAnIconAnywhereTheSecondaryIsTriedFirst) {
    write("pc/pics/star.png", "star");
    // mainFirst is false, so F is primary and E secondary, and the icon lands on E. The main file
    // Fuel.csv is on neither storage, and the icon is accepted all the same.
    ASSERT_EQ(addIcon("pc/pics/star.png", false), 0); // primary F, secondary E
    EXPECT_TRUE(hasPoi("E", "Fuel.png"));
    EXPECT_FALSE(hasPoi("F", "Fuel.png"));

    DriveSpec full;
    // Far less than an import would need, so this storage is passed over.
    full.free = 100;
    configure(DriveSpec{}, full);
    ASSERT_EQ(addIcon("pc/pics/star.png", true, L"Bank.csv"), 0); // the card has no room: the main one
    EXPECT_TRUE(hasPoi("E", "Bank.png"));

    configure(full, full);
    EXPECT_EQ(addIcon("pc/pics/star.png", true, L"Cafe.csv"), -1);
    expectFailure("1227", "The file does not fit to device.");
    // With E as primary the card is tried first and E last; the reported path is the last one
    // tried.
    EXPECT_EQ(status().text("PATH"), "E:");
}

TEST_F(PoiIconTest, RefusesIconsOfOtherKinds) {
    write("pc/pics/star.gif", "gif");
    // "pn" is only the beginning of an allowed extension and the next file has none at all. Both
    // must be refused, so the extension has to match a whole entry of the list.
    write("pc/pics/star.pn", "pn");
    write("pc/pics/star", "none");
    poi("E", "Fuel.csv");
    poi("E", "Fuel.png", "old");
    for (const char* icon : {"pc/pics/star.gif", "pc/pics/star.pn", "pc/pics/star"}) {
        EXPECT_EQ(addIcon(icon), -1) << icon;
        expectFailure("1240", "BAD USAGE!");
    }
    EXPECT_EQ(addIcon("pc/pics/missing.png"), -1);
    expectFailure("1226", "The file " + path("pc/pics/missing.png") + " does not exist.");
    // The set's name must be a plain file name; a folder part or ".." is refused with 1199 before
    // the icon is copied.
    for (const std::wstring& set : std::vector<std::wstring>{L"../Fuel.csv", L"a/Fuel.csv", L".."}) {
        write("pc/pics/star.png", "star");
        EXPECT_EQ(addIcon("pc/pics/star.png", true, set), -1);
        expectFailure("1199", "Error on reading the ADD_FILE parameters!");
    }
    // After all the refusals above, the set still has its old icon and nothing new has appeared on
    // the drive.
    EXPECT_EQ(poiBytes("E", "Fuel.png"), "old");
    EXPECT_EQ(filesBelow("E"),
              (std::vector<std::string>{"ZORIVAN/MyPOIs/Fuel.csv", "ZORIVAN/MyPOIs/Fuel.png"}));
}

// ---- One icon per POI file ----

// What the POI page sends, step by step, against the card (the GUI names no default storage, so the card
// comes first): the card's POI folder after each step holds the set with exactly one icon of its name,
// whatever order the user imports, replaces, chooses an icon, takes the default one or deletes in.
class PoiIconSequenceTest : public PoiTest {
protected:
    // The default icon is a png here, while the icons to choose come in both kinds, so a step can
    // replace an icon with one of the same or of another extension.
    void SetUp() override {
        PoiTest::SetUp();
        write("pc/default/MyPOIs.png", "default");
        write("pc/pics/star.bmp", "star bmp");
        write("pc/pics/star.png", "star png");
    }
    // Runs one step; its exit code.
    std::string step(const std::string& action) {
        // An action that mentions "own" takes the source with a bmp beside it; the other source
        // has no icon, so the import must find one elsewhere.
        const std::string source =
            action.find("own") != std::string::npos ? "pc/own/Fuel.csv" : "pc/data/Fuel.csv";
        // Compares only the beginning, so "import own" and "replace own" land here too. The two
        // differ in the overwrite flag alone, and the false before it puts the card first.
        if (action.rfind("import", 0) == 0 || action.rfind("replace", 0) == 0) {
            DeviceFilesJob job;
            job.importFiles(L"E:", L"F:", wpath(source), kExtensions, kFolder, false,
                            action.rfind("replace", 0) == 0, kIcons, wpath("pc/default/MyPOIs.png"), kDerived,
                            kFolder);
        } else if (action == "choose bmp" || action == "choose png" || action == "default") {
            // The last three letters of the action are the extension: "choose bmp" picks
            // pc/pics/star.bmp.
            const std::string icon = action == "default" ? "pc/default/MyPOIs.png"
                                                         : "pc/pics/star." + action.substr(action.size() - 3);
            DeviceFilesJob job;
            job.addFile(L"E:", L"F:", wpath(icon), kFolder, L"Fuel.csv", false, kIcons);
        } else if (action == "delete") {
            DeviceFilesJob job;
            // Deleting takes the bare name of the set, whereas adding an icon takes the name of
            // the main file.
            job.deleteFiles(L"E:", L"F:", L"Fuel", kExtensions, kFolder, kIcons, kDerived, kFolder);
        } else {
            // A misspelt step must fail the test instead of doing nothing.
            ADD_FAILURE() << "no step " << action;
        }
        // The jobs' return values are dropped; each step is judged by the exit code in the status.
        return status().exitCode();
    }
    // The card's POI folder: each file with what it holds.
    std::vector<std::string> card() const {
        // The order is that of filesBelow, so the expected lists are written in name order:
        // Fuel.bmp, Fuel.csv, Fuel.png.
        std::vector<std::string> files;
        for (const std::string& name : filesBelow("F/ZORIVAN/MyPOIs"))
            files.push_back(name + "=" + poiBytes("F", name));
        return files;
    }
};

TEST_F(PoiIconSequenceTest, EveryStepLeavesTheSetWithOneIconOfItsName) {
    struct Step {
        std::string action;
        std::string exitCode;
        std::vector<std::string> card;
    };
    struct Sequence {
        const char* name;
        std::vector<std::string> before; // on the card, each "name=bytes"
        std::vector<Step> steps;
    };
    const std::vector<std::string> none;
    // Both PC sources hold the same bytes, so this entry fits whichever of them a step used.
    const std::string csv = "Fuel.csv=v1";
    // A replace without an icon beside the source keeps the icon already on the card and reports
    // 1224, not 1225. Where two icons are present it keeps the png, which kIcons lists first, and
    // removes the bmp. A plain import over a lone icon stops with 1203 and adds nothing.
    const std::vector<Sequence> sequences = {
        {"an icon chosen, then the file replaced without one",
         none,
         {{"import", "1225", {csv, "Fuel.png=default"}},
          {"choose bmp", "1010", {"Fuel.bmp=star bmp", csv}},
          {"replace", "1224", {"Fuel.bmp=star bmp", csv}},
          {"default", "1010", {csv, "Fuel.png=default"}},
          {"delete", "1010", none}}},
        {"the default taken over a chosen icon, then deleted",
         none,
         {{"import", "1225", {csv, "Fuel.png=default"}},
          {"choose bmp", "1010", {"Fuel.bmp=star bmp", csv}},
          {"default", "1010", {csv, "Fuel.png=default"}},
          {"choose bmp", "1010", {"Fuel.bmp=star bmp", csv}},
          {"delete", "1010", none}}},
        {"an icon chosen of the default's own kind",
         none,
         {{"import", "1225", {csv, "Fuel.png=default"}},
          {"choose png", "1010", {csv, "Fuel.png=star png"}},
          {"replace", "1224", {csv, "Fuel.png=star png"}},
          {"delete", "1010", none}}},
        {"the file's own icon replaces the one on the device",
         none,
         {{"import own", "1224", {"Fuel.bmp=own bmp", csv}},
          {"replace", "1224", {"Fuel.bmp=own bmp", csv}},
          {"default", "1010", {csv, "Fuel.png=default"}},
          {"replace own", "1224", {"Fuel.bmp=own bmp", csv}},
          {"delete", "1010", none}}},
        {"two icons an older version left",
         {csv, "Fuel.bmp=old bmp", "Fuel.png=old png"},
         {{"replace", "1224", {csv, "Fuel.png=old png"}}, {"delete", "1010", none}}},
        {"two icons an older version left, deleted at once",
         {csv, "Fuel.bmp=old bmp", "Fuel.png=old png", "Fuel.csv.raw=derived"},
         {{"delete", "1010", none}}},
        {"a lone icon of the name counts as the set's",
         {"Fuel.bmp=old bmp"},
         {{"import", "1203", {"Fuel.bmp=old bmp"}}, {"replace", "1224", {"Fuel.bmp=old bmp", csv}}}},
    };
    write("pc/data/Fuel.csv", "v1");
    write("pc/own/Fuel.csv", "v1");
    write("pc/own/Fuel.bmp", "own bmp");
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Only a new sequence starts with an empty card; within a sequence each step works on what
        // the one before left.
        fs::remove_all(path("F/ZORIVAN"));
        for (const std::string& file : sequence.before) {
            // Splits an entry such as "Fuel.bmp=old bmp" at its first equals sign into file name
            // and content.
            const std::size_t equals = file.find('=');
            poi("F", file.substr(0, equals), file.substr(equals + 1));
        }
        for (const Step& s : sequence.steps) {
            SCOPED_TRACE(s.action);
            EXPECT_EQ(step(s.action), s.exitCode);
            EXPECT_EQ(card(), s.card);
            // The card comes first and has room, so no step may put anything on the main storage.
            EXPECT_TRUE(filesBelow("E").empty());
        }
    }
}

// ---- DELETE_FILES ----

class PoiDeleteTest : public PoiTest {
protected:
    // The defaults delete from both storages and take the derived file along; each test changes
    // just the argument it is about.
    int remove(const std::wstring& name, const std::wstring& deleteExtension = kDerived,
               const std::wstring& second = L"F:", const std::wstring& derivedFolder = kFolder) {
        DeviceFilesJob job;
        return job.deleteFiles(L"E:", second, name, kExtensions, kFolder, kIcons, deleteExtension,
                               derivedFolder);
    }
};

TEST_F(PoiDeleteTest, RemovesTheCompleteSetFromEveryStorage) {
    // Bank is a second complete set on each drive, there to show that deleting Fuel touches files
    // of that name only.
    for (const char* drive : {"E", "F"}) {
        poi(drive, "Fuel.csv");
        poi(drive, "Fuel.bmp");
        poi(drive, "Fuel.csv.raw");
        poi(drive, "Bank.csv");
        poi(drive, "Bank.png");
    }
    ASSERT_EQ(remove(L"Fuel"), 0);
    expectSuccess();
    for (const char* drive : {"E", "F"}) {
        EXPECT_EQ(filesBelow(std::string(drive) + "/ZORIVAN/MyPOIs"),
                  (std::vector<std::string>{"Bank.csv", "Bank.png"}));
    }
    // Without a derived-file extension the derived file stays.
    poi("E", "Bank.csv.raw");
    ASSERT_EQ(remove(L"Bank", L""), 0);
    EXPECT_EQ(filesBelow("E/ZORIVAN/MyPOIs"), std::vector<std::string>{"Bank.csv.raw"});
}

TEST_F(PoiDeleteTest, AnIncompleteSetIsLeftAlone) {
    // The main file is on one storage and the icon on the other. The halves are not joined across
    // storages, so neither drive holds a set and nothing is deleted.
    poi("E", "Fuel.csv");
    poi("F", "Fuel.png");
    EXPECT_EQ(remove(L"Fuel"), -1);
    expectFailure("1210", "The specified file could not be found.");
    // Without a second storage the answer has the same code, unlike the export, where the code
    // depends on the number of storages.
    EXPECT_EQ(remove(L"Fuel", kDerived, L""), -1);
    expectFailure("1210", "The specified file could not be found.");
    EXPECT_TRUE(hasPoi("E", "Fuel.csv"));
    EXPECT_TRUE(hasPoi("F", "Fuel.png"));
}

TEST_F(PoiDeleteTest, HostileNamesAndFoldersTouchNothing) {
    // These files lie where the names below would lead: "../Fuel" from the POI folder points at
    // ZORIVAN/Fuel.csv and its icon.
    write("E/ZORIVAN/Fuel.csv", "outside");
    write("E/ZORIVAN/Fuel.png", "outside");
    write("E/Fuel.csv.raw", "outside");
    poi("E", "Keep.csv");
    poi("E", "Keep.png");
    // A backslash counts as a separator too, although the host file system would take it as part
    // of a name. The empty name is refused as well.
    for (const std::wstring& name :
         std::vector<std::wstring>{L"../Fuel", L"..\\Fuel", L"..", L"a/Keep", L""}) {
        EXPECT_EQ(remove(name), -1) << toUtf8(name);
        // A bad name gives 1200, while a bad folder or extension gives 1199.
        expectFailure("1200", "Error on reading the DELETE_FILES parameters!");
    }
    EXPECT_EQ(remove(L"Keep", kDerived, L"F:", L".."), -1);
    expectFailure("1199", "Error on reading the DELETE_FILES parameters!");
    EXPECT_EQ(remove(L"Keep", L"raw/../../x"), -1);
    expectFailure("1199", "Error on reading the DELETE_FILES parameters!");
    // Checked once after all the attempts: each planted file and the complete Keep set are still
    // there.
    EXPECT_EQ(filesBelow("E"),
              (std::vector<std::string>{"Fuel.csv.raw", "ZORIVAN/Fuel.csv", "ZORIVAN/Fuel.png",
                                        "ZORIVAN/MyPOIs/Keep.csv", "ZORIVAN/MyPOIs/Keep.png"}));
}

// ---- EXPORT_FILES ----

class PoiExportTest : public PoiTest {
protected:
    // Takes the name of the main file with its extension, unlike remove. No icon list is passed,
    // because only main files are exported.
    int exportSet(const std::wstring& name, bool mainFirst = true, const std::wstring& second = L"F:",
                  const std::string& folder = "pc/out") {
        DeviceFilesJob job;
        return job.exportFiles(L"E:", second, name, kExtensions, kFolder, mainFirst, wpath(folder));
    }
    void SetUp() override {
        PoiTest::SetUp();
        // The job does not create its destination; a missing folder is an error of its own, 1214.
        fs::create_directories(path("pc/out"));
    }
};

TEST_F(PoiExportTest, CopiesTheMainFilesOfTheFirstStorageThatHoldsThem) {
    poi("E", "Fuel.csv", "main");
    poi("E", "Fuel.png");
    poi("F", "Fuel.csv", "card");
    ASSERT_EQ(exportSet(L"Fuel.csv"), 0);
    expectSuccess();
    EXPECT_EQ(read("pc/out/Fuel.csv"), "main");
    EXPECT_EQ(filesBelow("pc/out"), std::vector<std::string>{"Fuel.csv"}); // no icon
    // The card now comes first. Its copy replaces the file exported a moment ago, so the
    // destination needs no overwrite flag.
    ASSERT_EQ(exportSet(L"Fuel.csv", false), 0);
    EXPECT_EQ(read("pc/out/Fuel.csv"), "card");
    fs::remove(path("F/ZORIVAN/MyPOIs/Fuel.csv"));
    ASSERT_EQ(exportSet(L"Fuel.csv", false), 0); // not on the card: from the main storage
    EXPECT_EQ(read("pc/out/Fuel.csv"), "main");
}

TEST_F(PoiExportTest, Failures) {
    // The length matters further down, where the free space on the PC is set just below and then
    // exactly to 300.
    poi("E", "Fuel.csv", std::string(300, 'f'));
    EXPECT_NE(exportSet(L"None.csv", true, L""), 0);
    expectFailure("1212", "The files you specified could not be found on the device.");
    // The status names the set without its extension. The code is 1212 with one storage and 1213
    // with two.
    EXPECT_EQ(status().text("FILE"), "None");
    EXPECT_NE(exportSet(L"None.csv"), 0);
    expectFailure("1213", "The files you specified could not be found on the device.");

    EXPECT_NE(exportSet(L"Fuel.csv", true, L"F:", "pc/missing"), 0);
    expectFailure("1214", "The destination folder does not exist or is write protected.");
    configure(DriveSpec{}, DriveSpec{}, 10, true); // write-protected and too small: 1214 first
    EXPECT_NE(exportSet(L"Fuel.csv"), 0);
    expectFailure("1214", "The destination folder does not exist or is write protected.");

    // One byte too few for the 300 byte file. The export wants no margin on the PC, unlike an
    // import to the device, so exactly 300 is enough below.
    configure(DriveSpec{}, DriveSpec{}, 299);
    EXPECT_NE(exportSet(L"Fuel.csv"), 0);
    expectFailure("1215", "The files could not fit to the destination folder.");
    EXPECT_EQ(status().text("PATH"), path("pc/out"));
    EXPECT_EQ(status().text("UNIT"), "MB");
    // The lack of room is found before anything is written, so no partial file stays behind.
    EXPECT_TRUE(filesBelow("pc/out").empty());
    configure(DriveSpec{}, DriveSpec{}, 300);
    EXPECT_EQ(exportSet(L"Fuel.csv"), 0);

    write("E/ZORIVAN/Secret.csv", "outside");
    // ".csv" is refused because nothing stands before the extension; the others contain a slash or
    // a backslash.
    for (const std::wstring& name :
         std::vector<std::wstring>{L"../Secret.csv", L"..\\Secret.csv", L"a/Fuel.csv", L".csv"}) {
        EXPECT_NE(exportSet(name), 0) << toUtf8(name);
        expectFailure("1200", "Error on reading the EXPORT_FILES parameters!");
    }
    // Only the one successful export has left a file; the refused names have added nothing.
    EXPECT_EQ(filesBelow("pc/out"), std::vector<std::string>{"Fuel.csv"});
}

} // namespace
} // namespace datatest
} // namespace ZorivanLorix

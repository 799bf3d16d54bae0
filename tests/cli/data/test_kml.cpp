// Track files on both drives: listing, import, export and delete, their failures, and names from the
// command that try to leave the Tracks folder.

#include "test_device_files_fixture.h"

#include <functional>

#include "cli/core/Numbers.h"
#include "cli/data/KmlJob.h"
#include "tests/harness/SwapFolderAtCheck.h"

namespace ZorivanLorix {
namespace datatest {
namespace {

// Puts track files into local folders that act as the drives E and F, runs KmlJob commands on
// them, and compares three results: the returned int, the status or answer document, and the files
// left behind. The fixture sets each drive's free space and write protection through configure.
// Main and second drive are separate arguments, so an empty or absent second drive is a case of
// its own. The status describes the latest command, so it has to be read before the next one runs.
const long long kKmlMargin = 10485760;

class KmlTest : public DeviceFixture {
protected:
    void track(const std::string& drive, const std::string& name, const std::string& bytes = "<kml/>") {
        write(drive + "/ZORIVAN/Tracks/" + name, bytes);
    }
    std::string trackBytes(const std::string& drive, const std::string& name) const {
        return read(drive + "/ZORIVAN/Tracks/" + name);
    }
    bool hasTrack(const std::string& drive, const std::string& name) const {
        return exists(drive + "/ZORIVAN/Tracks/" + name);
    }
};

// Extensions are matched by exact characters: Track.KML drops out for its capitals, notes.txt for
// its extension, .hidden.kml for its leading dot, and old/sub.kml because subfolders are not
// searched.
TEST_F(KmlTest, ListsTheTracksOfBothDrivesSortedByName) {
    track("E", "a.kml");
    track("E", "B.kml");
    track("E", "Track.KML");
    track("E", ".hidden.kml");
    track("E", "notes.txt");
    track("E", "old/sub.kml");
    track("F", "a.kml");
    track("F", "c.kml");
    KmlJob job;
    ASSERT_EQ(job.getKmlFiles(L"E:", L"F:"), 0);
    Document answer = this->answer("KmlResponse");
    ASSERT_TRUE(answer.valid);
    ASSERT_EQ(answer.rootName, "KmlResponse");
    std::vector<std::string> names;
    for (auto* entry = answer.root()->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        EXPECT_STREQ(entry->Name(), "kmlFile");
        const char* date = entry->Attribute("creationDate");
        // Stops the test when the attribute is missing, since the next lines build a string from
        // the pointer and index into it. The form checked is ten characters with dashes at 4 and
        // 7, as in YYYY-MM-DD.
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(std::string(date).size(), 10u) << date;
        EXPECT_EQ(date[4], '-');
        EXPECT_EQ(date[7], '-');
        names.push_back(entry->GetText() ? entry->GetText() : "");
    }
    // B.kml comes before a.kml because capitals have lower character codes (66 against 97). The
    // name found on both drives is listed twice, so entries are not merged across drives.
    EXPECT_EQ(names, (std::vector<std::string>{"B.kml", "a.kml", "a.kml", "c.kml"}));
    // The status reader may find no document, or the answer itself; a valid document with another
    // root would mean that the listing had also written a status.
    EXPECT_FALSE(status().valid && status().rootName != "KmlResponse"); // no status of its own
}

TEST_F(KmlTest, MissingTracksFoldersAndSecondDriveGiveAnEmptyAnswer) {
    KmlJob job;
    // No track was written, so E has no Tracks folder, and G: is a drive that is not there. Both
    // count as holding no tracks rather than as an error.
    ASSERT_EQ(job.getKmlFiles(L"E:", L"G:"), 0);
    Document answer = this->answer("KmlResponse");
    ASSERT_TRUE(answer.valid);
    EXPECT_EQ(answer.root()->FirstChildElement(), nullptr);
}

TEST_F(KmlTest, AWriteProtectedDeviceFailsEveryCommand) {
    DriveSpec readonly;
    readonly.readonly = true;
    configure(readonly, DriveSpec{});
    track("E", "a.kml");
    write("pc/tour.kml", "<kml/>");
    const std::vector<std::function<int(KmlJob&)>> commands = {
        [](KmlJob& job) { return job.getKmlFiles(L"E:", L"F:"); },
        [&](KmlJob& job) { return job.importKmlFile(L"E:", L"F:", wpath("pc/tour.kml"), true); },
        [&](KmlJob& job) { return job.exportKmlFile(L"E:", L"", L"a.kml", wpath("pc")); },
        [](KmlJob& job) { return job.deleteKmlFile(L"E:", L"", L"a.kml"); },
    };
    for (const auto& command : commands) {
        KmlJob job;
        EXPECT_EQ(command(job), -1);
        expectFailure("1233", "Device disconnected error!");
    }
    EXPECT_TRUE(hasTrack("E", "a.kml"));
    EXPECT_FALSE(exists("pc/a.kml"));
}

// The second drive is taken when its free space is strictly greater than the margin plus the file
// size. For 1000 bytes that limit is 10485760 + 1000 = 10486760: with 10486761 free the track goes
// to F, with 10486760 it goes to E.
TEST_F(KmlTest, ImportChoosesTheSecondDriveOnlyWhenItHasMoreThanTheMargin) {
    const std::string bytes(1000, 'k');
    write("pc/tour.kml", bytes);
    struct Case {
        long long secondFree;
        std::wstring second;
        const char* target;
    };
    const std::vector<Case> cases = {
        {kKmlMargin + 1000 + 1, L"F:", "F"},
        {kKmlMargin + 1000, L"F:", "E"},
        {kKmlMargin * 10, L"G:", "E"}, // a second drive that is not there
        {kKmlMargin * 10, L"", "E"},
    };
    for (const Case& c : cases) {
        DriveSpec f;
        // F gets this room even where the command names G: or no second drive, so E is then chosen
        // because F was not named, not because F was full.
        f.free = c.secondFree;
        configure(DriveSpec{}, f);
        // Clears the previous case's track. With overwrite off, a leftover tour.kml would end the
        // import with 1232 and keep the old copy.
        fs::remove_all(path("E/ZORIVAN"));
        fs::remove_all(path("F/ZORIVAN"));
        KmlJob job;
        ASSERT_EQ(job.importKmlFile(L"E:", c.second, wpath("pc/tour.kml"), false), 0) << c.target;
        expectSuccess();
        EXPECT_EQ(trackBytes(c.target, "tour.kml"), bytes) << c.target;
        EXPECT_EQ(filesBelow(c.target), std::vector<std::string>{"ZORIVAN/Tracks/tour.kml"});
    }
}

TEST_F(KmlTest, ImportFailures) {
    write("pc/tour.txt", "x");
    write("pc/big.kml", std::string(2000, 'b'));
    KmlJob job;
    EXPECT_EQ(job.importKmlFile(L"E:", L"F:", wpath("pc/tour.txt"), false), -1);
    expectFailure("1185", "The file has not kml extension!");
    EXPECT_EQ(job.importKmlFile(L"E:", L"F:", wpath("pc/missing.txt"), false), -1);
    expectFailure("1185", "The file has not kml extension!"); // the extension is checked first
    EXPECT_EQ(job.importKmlFile(L"E:", L"F:", wpath("pc/missing.kml"), false), -1);
    expectFailure("1186", "The file does not exist!");
    EXPECT_EQ(status().text("FILE"), path("pc/missing.kml"));

    DriveSpec full;
    // With 2000 bytes to import, the room equals margin plus size, 10485760 + 2000 = 10487760, and
    // the strict comparison refuses it on both drives.
    full.free = kKmlMargin + 2000;
    configure(full, full);
    EXPECT_EQ(job.importKmlFile(L"E:", L"F:", wpath("pc/big.kml"), false), -1);
    expectFailure("1190", "The file not fit to the device!");
    Document report = status();
    EXPECT_EQ(report.text("PATH"), "E:");
    EXPECT_EQ(report.text("DRIVE"), "E:");
    EXPECT_EQ(report.text("PATH_SIZE"), toUtf8(formatDecimal2(kKmlMargin + 2000.0)));
    EXPECT_EQ(report.text("UNIT"), "MB");
    EXPECT_TRUE(filesBelow("E").empty());
    EXPECT_TRUE(filesBelow("F").empty());
}

TEST_F(KmlTest, ImportOverAnExistingTrackNeedsOverwrite) {
    track("E", "tour.kml", "old");
    write("pc/tour.kml", "new");
    KmlJob job;
    // An existing track without overwrite is no error for the caller: the result is 0, and the
    // 1232 in the status is what tells that nothing was imported.
    ASSERT_EQ(job.importKmlFile(L"E:", L"", wpath("pc/tour.kml"), false), 0);
    expectSuccess("1232");
    EXPECT_EQ(trackBytes("E", "tour.kml"), "old");
    ASSERT_EQ(job.importKmlFile(L"E:", L"", wpath("pc/tour.kml"), true), 0);
    expectSuccess();
    EXPECT_EQ(trackBytes("E", "tour.kml"), "new");
    EXPECT_EQ(filesBelow("E"), std::vector<std::string>{"ZORIVAN/Tracks/tour.kml"});
}

TEST_F(KmlTest, AnAbortedImportLeavesTheOldTrackAndReportsTheAbort) {
    track("E", "tour.kml", "old");
    // The abort request is on disk before the import starts, so the test needs no second thread or
    // timing. The copy of 3 * 262144 = 786432 bytes must notice it before the new track replaces
    // the old one.
    write("pc/tour.kml", std::string(3 * 262144, 'n'));
    writeBytes(
        toUtf8(StatusXml::instance().abortFilePath()),
        "<lorixCLIAbortSequence><Command><abortFlag>true</abortFlag></Command></lorixCLIAbortSequence>");
    KmlJob job;
    EXPECT_EQ(job.importKmlFile(L"E:", L"", wpath("pc/tour.kml"), true), -1);
    Document report = status();
    EXPECT_EQ(report.stat(), 8);
    EXPECT_EQ(report.exitCode(), "1020");
    EXPECT_EQ(trackBytes("E", "tour.kml"), "old");
    EXPECT_EQ(filesBelow("E"), std::vector<std::string>{"ZORIVAN/Tracks/tour.kml"});
}

// The second drive is searched first and the main drive is the fallback: a.kml is on both and
// comes from F, while b.kml is on E alone and comes from there.
TEST_F(KmlTest, ExportTakesTheSecondDrivesTrackFirst) {
    track("E", "a.kml", "main");
    track("F", "a.kml", "card");
    track("E", "b.kml", "main b");
    KmlJob job;
    ASSERT_EQ(job.exportKmlFile(L"E:", L"F:", L"a.kml", wpath("pc")), 0);
    expectSuccess();
    EXPECT_EQ(read("pc/a.kml"), "card");
    ASSERT_EQ(job.exportKmlFile(L"E:", L"F:", L"b.kml", wpath("pc")), 0);
    EXPECT_EQ(read("pc/b.kml"), "main b");
    ASSERT_EQ(job.exportKmlFile(L"E:", L"", L"a.kml", wpath("pc")), 0);
    EXPECT_EQ(read("pc/a.kml"), "main"); // replaced without question
}

// The exit code tells which drive held the track: 1191 and 1192 for the second, 1194 and 1195 for
// the main one. The texts do not tell them apart, as 1191 shares its text with 1194 and 1192 with
// 1195.
TEST_F(KmlTest, ExportFailuresByBranch) {
    track("E", "main.kml", std::string(500, 'm'));
    track("F", "card.kml", std::string(500, 'c'));
    struct Case {
        std::wstring file;
        std::string folder;
        long long pcFree;
        std::string exitCode;
        std::string text;
    };
    const std::vector<Case> cases = {
        {L"none.kml", "pc", -1, "1193", "The file does not exist on the device!"},
        {L"card.kml", "pc/missing", -1, "1192", "The destination folder does not exist!"},
        {L"main.kml", "pc/missing", -1, "1195", "The destination folder does not exist!"},
        {L"card.kml", "pc", 500, "1191", "There is not enough space on destination folder!"},
        {L"main.kml", "pc", 500, "1194", "There is not enough space on destination folder!"},
    };
    for (const Case& c : cases) {
        configure(DriveSpec{}, DriveSpec{}, c.pcFree);
        KmlJob job;
        EXPECT_EQ(job.exportKmlFile(L"E:", L"F:", c.file, wpath(c.folder)), -1) << c.exitCode;
        expectFailure(c.exitCode, c.text);
        Document report = status();
        if (c.exitCode == "1193") {
            EXPECT_EQ(report.text("FILE"), "E:\\ZORIVAN\\Tracks\\none.kml");
        } else {
            EXPECT_EQ(report.text("PATH"), path(c.folder));
        }
        if (c.pcFree >= 0) {
            EXPECT_EQ(report.text("PATH_SIZE"), "0.00");
            EXPECT_EQ(report.text("UNIT"), "MB");
        }
        EXPECT_TRUE(filesBelow("pc").empty());
    }
    // The room must exceed the size: the 500-byte track was refused with 500 bytes free and fits
    // with 501.
    configure(DriveSpec{}, DriveSpec{}, 501);
    KmlJob job;
    EXPECT_EQ(job.exportKmlFile(L"E:", L"F:", L"main.kml", wpath("pc")), 0);
}

// One call removes one file, the second drive's copy first, in the same order as export. Clearing
// a name from both drives therefore takes two calls; the third finds nothing and reports the main
// drive's path.
TEST_F(KmlTest, DeleteRemovesTheSecondDrivesTrackThenTheMainOne) {
    track("E", "a.kml");
    track("F", "a.kml");
    KmlJob job;
    ASSERT_EQ(job.deleteKmlFile(L"E:", L"F:", L"a.kml"), 0);
    expectSuccess();
    EXPECT_TRUE(hasTrack("E", "a.kml"));
    EXPECT_FALSE(hasTrack("F", "a.kml"));
    ASSERT_EQ(job.deleteKmlFile(L"E:", L"F:", L"a.kml"), 0);
    EXPECT_FALSE(hasTrack("E", "a.kml"));
    EXPECT_EQ(job.deleteKmlFile(L"E:", L"F:", L"a.kml"), -1);
    expectFailure("1197", "The file does not exist on the device!");
    EXPECT_EQ(status().text("FILE"), "E:\\ZORIVAN\\Tracks\\a.kml");
}

TEST_F(KmlTest, NamesThatLeaveTheTracksFolderAreRefused) {
    // Targets a hostile name would reach from the Tracks folder.
    write("E/ZORIVAN/x.kml", "outside");
    write("E/x.kml", "outside");
    track("E", "a.kml");
    // A track name has to be a plain file name. "../x.kml" would reach E/ZORIVAN/x.kml and
    // "../../x.kml" would reach E/x.kml; the backslash form is treated the same, and sub/a.kml is
    // refused although it stays below Tracks.
    const std::vector<std::wstring> names = {L"../x.kml", L"..\\x.kml", L"../../x.kml", L"..",
                                             L".",        L"sub/a.kml", L"E:x.kml",     L""};
    for (const std::wstring& name : names) {
        KmlJob exporter;
        EXPECT_EQ(exporter.exportKmlFile(L"E:", L"", name, wpath("pc")), -1) << toUtf8(name);
        expectFailure("1182", "Error on reading the export kml files parameters!");
        KmlJob deleter;
        EXPECT_EQ(deleter.deleteKmlFile(L"E:", L"", name), -1) << toUtf8(name);
        expectFailure("1183", "Error on reading the delete kml files parameters!");
    }
    EXPECT_EQ(read("E/ZORIVAN/x.kml"), "outside");
    EXPECT_EQ(read("E/x.kml"), "outside");
    EXPECT_TRUE(hasTrack("E", "a.kml"));
    EXPECT_TRUE(filesBelow("pc").empty());
}

// The copy grows under a temporary name beside the track: a long name that the device takes must
// not fail because the temporary name is longer still.
TEST_F(KmlTest, ATrackWithALongNameIsImported) {
    // 120 letters of two bytes make 240 bytes, and ten c's with .kml bring the name to 254. The a
    // name has 244 bytes and the b name 255, the usual limit for one name on Linux file systems,
    // which leaves no room for a suffix.
    std::string umlauts;
    for (int i = 0; i < 120; ++i)
        umlauts += "\xC3\xA4"; // two bytes each in UTF-8
    const std::vector<std::string> names = {
        std::string(240, 'a') + ".kml",
        std::string(251, 'b') + ".kml",
        umlauts + std::string(10, 'c') + ".kml",
    };
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        write("pc/" + name, "<kml/>");
        KmlJob job;
        ASSERT_EQ(job.importKmlFile(L"E:", L"", fromUtf8(path("pc/" + name)), false), 0) << name.size();
        expectSuccess();
        EXPECT_EQ(trackBytes("E", name), "<kml/>") << name.size();
        expected.push_back("ZORIVAN/Tracks/" + name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow("E"), expected); // no temporary file is left
}

// The PC path may hold dot-dot, unlike a track name given for export or delete: its last part,
// tour.kml, becomes the name on the device and the folders before it are dropped.
TEST_F(KmlTest, AnImportedTrackKeepsOnlyItsName) {
    write("pc/in/tour.kml", "t");
    KmlJob job;
    ASSERT_EQ(job.importKmlFile(L"E:", L"", fromUtf8(path("pc/in/../in/tour.kml")), false), 0);
    EXPECT_EQ(filesBelow("E"), std::vector<std::string>{"ZORIVAN/Tracks/tour.kml"});
}

// Another user who can write the device's folders swaps the Tracks folder for a link to a folder of the
// victim's right after a change of the import passed its check: the import makes, renames and removes
// nothing there, whichever change the swap meets.
TEST_F(KmlTest, ATracksFolderSwappedForALinkDuringAnImportGetsNothingOutside) {
    write("pc/tour.kml", "new track");
    struct Row {
        const char* what;
        platform::EntryChange kind;
        // False where the import has to make the folder itself; with Tracks already there, that
        // change would not occur and the swap would not be triggered.
        bool tracksFolderThere;
    };
    const Row rows[] = {
        {"the removal of an unfinished copy of an earlier run", platform::EntryChange::Removal, true},
        {"the making of the Tracks folder", platform::EntryChange::Folder, false},
        {"the making of the copy", platform::EntryChange::File, true},
        {"the copy's rename into place", platform::EntryChange::Rename, true},
    };
    const auto victimsFiles = [this] {
        std::map<std::string, std::string> files;
        for (const std::string& file : filesBelow("victim"))
            files[file] = read("victim/" + file);
        return files;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The previous row left a link at Tracks. remove_all deletes a link itself without going
        // into its target, and both trees are then built anew.
        fs::remove_all(path("E/ZORIVAN"));
        fs::remove_all(path("victim"));
        write("victim/tour.kml", "the victim's");
        write("victim/tour.kml.5.lorixpart", "the victim's too");
        fs::create_directories(path("E/ZORIVAN"));
        if (row.tracksFolderThere)
            track("E", "tour.kml.5.lorixpart", "left over");
        const auto before = victimsFiles();
        {
            harness::SwapFolderAtCheck swap(path("E/ZORIVAN/Tracks"), path("victim"), row.kind);
            KmlJob job;
            EXPECT_EQ(job.importKmlFile(L"E:", L"", wpath("pc/tour.kml"), true), -1);
            // Shows that the row's change was reached. Without this, an import that failed earlier
            // for another cause would pass as well.
            EXPECT_TRUE(swap.swapped());
        }
        EXPECT_EQ(victimsFiles(), before);
    }
}

} // namespace
} // namespace datatest
} // namespace ZorivanLorix

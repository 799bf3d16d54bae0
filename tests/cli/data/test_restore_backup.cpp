// RESTORE_BACKUP on a simulated device (E: internal memory, F: storage card, both volumes of one USB
// device) with backups written by hand into the backup root.

#include "test_backup_support.h"

#include <functional>
#include <sys/stat.h>

#include "cli/data/RestoreBackupJob.h"
#include "cli/device/PendingActionFile.h"
#include "platform/Platform.h"
#include "tests/harness/RecordWatch.h"
#include "tests/harness/RewriteInPlace.h"
#include "tests/harness/SwapFolderAtCheck.h"
#include "tests/support/SimulationFile.h"

namespace ZorivanLorix {
namespace {

using namespace backuptest;

// Every file below a folder (hidden ones too) with its content; a snapshot of a storage.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file()) {
            files[fs::relative(it->path(), folder).string()] = readText(it->path());
        }
    }
    return files;
}

std::string labelOf(char letter) {
    platform::VolumeInformation info;
    return platform::volumeInformation(letter, info) ? info.label : std::string("?");
}

class RestoreBackupTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        deviceSimulation();
        writeText(internal / "ZORIVAN" / "version.xml", versionXml("HW-1", "UID-1"));
    }

    // Drives E and F as one device; `driveAttributes` go on E and F, `extra` inside <platform>.
    void deviceSimulation(const std::string& primaryAttributes = std::string(),
                          const std::string& cardAttributes = std::string(), bool withTree = true) {
        const fs::path file = tree / "sim.xml";
        writeText(file, "<platform>\n  <drive letter=\"E\" root=\"" + internal.string() +
                            "\" label=\"NAVI\" " + primaryAttributes + "/>\n  <drive letter=\"F\" root=\"" +
                            card.string() + "\" label=\"CARD\" " + cardAttributes + "/>\n" +
                            (withTree ? harness::nodeXml(harness::deviceTree("SN0001", "E", "F")) : "") +
                            "</platform>\n");
        setenv("LORIX_PLATFORM", file.c_str(), 1);
        platform::reloadForTests();
    }

    struct BackupFile {
        std::string path; // as stored, "\" between the parts
        std::string content;
    };

    // A backup as MAKE_BACKUP leaves it: the description and the files below the backup folder.
    void storeBackup(const std::string& name, const std::string& personal,
                     const std::vector<BackupFile>& files, const std::string& hardwareId = "HW-1",
                     const std::string& productId = "UID-1", const std::string& brand = "Zorivan",
                     const std::string& platformName = "NX") {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BackupContents><backup><name>" +
                           name + "</name><brand>" + brand + "</brand><platform>" + platformName +
                           "</platform><version>5.2</version><creationdate>2012-05-07</creationdate>"
                           "<size>0</size><hardwareID>" +
                           hardwareId + "</hardwareID><deviceUID>" + productId +
                           "</deviceUID><personalBackup>" + personal +
                           "</personalBackup><converted>false</converted></backup><BackupFiles>";
        for (const BackupFile& file : files) {
            text += "<File path=\"" + file.path + "\" size=\"" + std::to_string(file.content.size()) +
                    "\" hash=\"\"/>";
            std::string local = file.path;
            std::replace(local.begin(), local.end(), '\\', '/');
            if (local.find("..") == std::string::npos) {
                writeText(backupRoot / name / local, file.content);
            }
        }
        writeText(backupRoot / name / (name + ".xml"), text + "</BackupFiles></BackupContents>\n");
    }

    // init and restoreBackup as the executor calls them.
    int restore(const std::string& name, const std::wstring& cardPath = L"F:",
                bool primaryDisableFormat = true, bool cardDisableFormat = true,
                const char* pendingAction = nullptr) {
        RestoreBackupJob job;
        int result =
            job.init(L"E:", fromUtf8(name), cardPath, primaryDisableFormat, cardDisableFormat, false);
        if (result == 0) {
            job.setPendingActionContent(pendingAction);
            result = job.restoreBackup();
        }
        return result;
    }

    // The device as the full backup "Full" holds it, and the device holding other things.
    void fullBackupAndChangedDevice() {
        storeBackup("Full", "false",
                    {{"storage_for_software\\ZORIVAN\\version.xml", versionXml("HW-1", "UID-1")},
                     {"storage_for_software\\ZORIVAN\\MAP\\europe.map", std::string(2 * 1048576 + 5, 'm')},
                     {"storage_for_software\\empty.dat", ""},
                     {"storage_for_content\\Music\\song.mp3", "song"}});
        writeText(internal / "ZORIVAN" / "MAP" / "europe.map", "old map");
        writeText(internal / "extra" / "deep" / "junk.txt", "junk");
        writeText(internal / ".hidden", "h");
        writeText(card / "Photos" / "p.jpg", "photo");
        fs::permissions(internal / ".hidden", fs::perms::owner_read);
    }
};

TEST_F(RestoreBackupTest, FullBackupWithFormattingDisabledReplacesTheDeviceContents) {
    fullBackupAndChangedDevice();
    const char* pending = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";

    ASSERT_EQ(restore("Full", L"F:", true, true, pending), 0);
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "9");
    EXPECT_EQ(status["exitCode"], "1010");

    std::map<std::string, std::string> expectedInternal = {
        {"ZORIVAN/version.xml", versionXml("HW-1", "UID-1")},
        {"ZORIVAN/MAP/europe.map", std::string(2 * 1048576 + 5, 'm')},
        {"empty.dat", ""},
        {"lorix-action.xml", pending},
    };
    EXPECT_EQ(contentsOf(internal), expectedInternal);
    EXPECT_EQ(contentsOf(card), (std::map<std::string, std::string>{{"Music/song.mp3", "song"}}));
    // Emptied, not formatted: the folders (the mount points) and the volume labels stay.
    EXPECT_FALSE(fs::exists(internal / "extra"));
    EXPECT_EQ(labelOf('E'), "NAVI");
    EXPECT_EQ(labelOf('F'), "CARD");
}

TEST_F(RestoreBackupTest, FullBackupFormatsBothStoragesWithTheirLabels) {
    fullBackupAndChangedDevice();
    ASSERT_EQ(restore("Full", L"F:", false, false), 0);
    EXPECT_EQ(contentsOf(internal).size(), 3u);
    EXPECT_FALSE(fs::exists(internal / ".hidden"));
    EXPECT_EQ(contentsOf(card), (std::map<std::string, std::string>{{"Music/song.mp3", "song"}}));
    EXPECT_EQ(labelOf('E'), "ZORIVAN");
    EXPECT_EQ(labelOf('F'), "ROREVAVID");
    // Without a pending-action text nothing is written back.
    EXPECT_FALSE(fs::exists(internal / "lorix-action.xml"));
}

// A full restore cut off at any moment of the emptying leaves the record of the unfinished run on the
// device, whichever way each storage is emptied and whether there is a card: no change is made on either
// storage while the record is missing, and the record itself is never taken away (the simulated format
// leaves it, and it is put back by a rename over it). A file of the record's name on the card is not the
// record.
TEST_F(RestoreBackupTest, TheRecordOfTheRunIsOnTheDeviceAtEveryStepOfTheEmptying) {
    struct Case {
        const char* what;
        bool primaryDisableFormat, cardDisableFormat, withCard;
    };
    const std::vector<Case> cases = {
        {"both formatted", false, false, true},
        {"both emptied", true, true, true},
        {"primary formatted, card emptied", false, true, true},
        {"primary emptied, card formatted", true, false, true},
        {"no card, formatted", false, false, false},
        {"no card, emptied", true, true, false},
    };
    const char* pending = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& storage : {internal, card}) {
            fs::remove_all(storage);
            fs::create_directories(storage);
        }
        fs::remove(tree / "sim.xml.format");
        deviceSimulation();
        std::vector<BackupFile> files = {
            {"storage_for_software\\ZORIVAN\\version.xml", versionXml("HW-1", "UID-1")},
            {"storage_for_software\\restored.txt", "restored"}};
        if (c.withCard)
            files.push_back({"storage_for_content\\Music\\song.mp3", "song"});
        storeBackup("Full", "false", files);
        writeText(internal / "ZORIVAN" / "version.xml", versionXml("HW-1", "UID-1"));
        writeText(internal / "ZORIVAN" / "MAP" / "europe.map", "old map");
        for (const char* name : {"a.txt", "m.txt", "z.txt"}) {
            writeText(internal / name, name);
            writeText(card / name, name);
        }
        writeText(card / "Photos" / "p.jpg", "photo");
        writeText(card / "lorix-action.xml", "the card's own");
        writeText(internal / "lorix-action.xml", pending);

        harness::RecordWatch watch(internal / "lorix-action.xml", {internal, card});
        ASSERT_EQ(
            restore("Full", c.withCard ? L"F:" : L"", c.primaryDisableFormat, c.cardDisableFormat, pending),
            0);
        const harness::RecordWatch::Verdict verdict = watch.verdict();
        ASSERT_TRUE(verdict.watched);
        EXPECT_GE(verdict.removals, c.withCard ? 10 : 5);
        EXPECT_EQ(verdict.unguarded, std::vector<std::string>());
        EXPECT_EQ(verdict.recordTakenAway, 0);
        EXPECT_EQ(readText(internal / "lorix-action.xml"), pending);
        EXPECT_FALSE(fs::exists(internal / "z.txt"));
        if (c.withCard) {
            EXPECT_EQ(contentsOf(card), (std::map<std::string, std::string>{{"Music/song.mp3", "song"}}));
        }
    }
}

TEST_F(RestoreBackupTest, EmptyFullBackupStillEmptiesTheDeviceAndSucceeds) {
    storeBackup("Nothing", "false", {});
    writeText(internal / "a.txt", "a");
    ASSERT_EQ(restore("Nothing", L"F:", true, true, "<p/>"), 0);
    EXPECT_EQ(contentsOf(internal), (std::map<std::string, std::string>{{"lorix-action.xml", "<p/>"}}));
    EXPECT_EQ(lastStatus()["exitCode"], "1010");
}

TEST_F(RestoreBackupTest, PersonalBackupIsRestoredInPlace) {
    storeBackup("Mine", "true",
                {{"storage_for_software\\ZORIVAN\\Settings\\a.xml", "new settings"},
                 {"storage_for_software\\ZORIVAN\\Settings\\a.xml", "listed twice"},
                 {"storage_for_software\\b.txt", "bbbb"}});
    writeText(internal / "ZORIVAN" / "Settings" / "a.xml", "old");
    writeText(internal / "keep.txt", "keep");

    ASSERT_EQ(restore("Mine", L"", false, false), 0);
    EXPECT_EQ(readText(internal / "ZORIVAN" / "Settings" / "a.xml"), "listed twice");
    EXPECT_EQ(readText(internal / "b.txt"), "bbbb");
    EXPECT_EQ(readText(internal / "keep.txt"), "keep");
    EXPECT_EQ(labelOf('E'), "NAVI");
}

TEST_F(RestoreBackupTest, PersonalBackupCountsOnlyWhatTheDeviceDoesNotHoldYet) {
    storeBackup("Mine", "true", {{"storage_for_software\\same.txt", "1234567890"}});
    writeText(internal / "same.txt", "0987654321");
    deviceSimulation("free=\"0\"");
    EXPECT_EQ(restore("Mine"), 0);
    EXPECT_EQ(readText(internal / "same.txt"), "1234567890");

    storeBackup("Bigger", "true", {{"storage_for_software\\new.txt", "x"}});
    EXPECT_NE(restore("Bigger"), 0);
    auto status = lastStatus();
    EXPECT_EQ(status["description0"], "110");
    EXPECT_EQ(status["exitCode"], "1081");
    EXPECT_EQ(status["PATH"], "E:");
    EXPECT_EQ(status["DRIVE"], "E:");
}

TEST_F(RestoreBackupTest, FullBackupCountsTheCapacityOfEachStorage) {
    storeBackup("Full", "false",
                {{"storage_for_software\\a.bin", std::string(600, 'a')},
                 {"storage_for_content\\c.bin", std::string(300, 'c')}});
    writeText(card / "old.bin", std::string(200, 'o'));
    // The card is full, but it is emptied first: its capacity counts.
    deviceSimulation("total=\"1000\" free=\"1000\"", "total=\"300\" free=\"0\"");
    EXPECT_EQ(restore("Full"), 0);

    deviceSimulation("total=\"1000\" free=\"1000\"", "total=\"299\" free=\"299\"");
    EXPECT_NE(restore("Full"), 0);
    auto status = lastStatus();
    EXPECT_EQ(status["exitCode"], "1081");
    EXPECT_EQ(status["PATH"], "F:");
}

// Every refusal comes before the first change: the device is exactly as it was.
TEST_F(RestoreBackupTest, RefusalsLeaveTheDeviceUntouched) {
    struct Case {
        const char* what;
        std::string personal;
        std::vector<BackupFile> files;
        std::string hardwareId, productId, brand, platformName;
        std::wstring cardPath;
        std::string exitCode;
    };
    const std::vector<BackupFile> usual = {{"storage_for_software\\a.txt", "a"},
                                           {"storage_for_content\\c.txt", "c"}};
    const std::vector<Case> cases = {
        {"another device", "false", usual, "HW-2", "UID-1", "Zorivan", "NX", L"F:", "1079"},
        {"same hardware, another unit", "false", usual, "HW-1", "UID-9", "Zorivan", "NX", L"F:", "1079"},
        {"no identifiers, other platform", "false", usual, "", "", "Zorivan", "QX", L"F:", "1163"},
        {"no identifiers, other brand", "true", usual, "", "", "Other", "NX", L"F:", "1163"},
        {"card files without a card", "false", usual, "HW-1", "UID-1", "Zorivan", "NX", L"", "1080"},
        {"full: neither storage",
         "false",
         {{"elsewhere\\a.txt", "a"}},
         "HW-1",
         "UID-1",
         "Zorivan",
         "NX",
         L"F:",
         "1087"},
        {"personal: neither storage",
         "true",
         {{"elsewhere\\a.txt", "a"}},
         "HW-1",
         "UID-1",
         "Zorivan",
         "NX",
         L"F:",
         "1164"},
        {"storage name inside the path",
         "false",
         {{"x\\storage_for_software\\a.txt", "a"}},
         "HW-1",
         "UID-1",
         "Zorivan",
         "NX",
         L"F:",
         "1085"},
        {"climbs out of the storage",
         "false",
         {{"storage_for_software\\..\\..\\escape.txt", "a"}},
         "HW-1",
         "UID-1",
         "Zorivan",
         "NX",
         L"F:",
         "1085"},
        {"storage name run into the file name",
         "false",
         {{"storage_for_softwareX.txt", "a"}},
         "HW-1",
         "UID-1",
         "Zorivan",
         "NX",
         L"F:",
         "1085"},
        {"a drive in the path",
         "true",
         {{"storage_for_software\\C:\\a.txt", "a"}},
         "HW-1",
         "UID-1",
         "Zorivan",
         "NX",
         L"F:",
         "1085"},
    };
    writeText(internal / "keep.txt", "keep");
    writeText(card / "keep.txt", "keep");
    const auto internalBefore = contentsOf(internal);
    const auto cardBefore = contentsOf(card);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeBackup("B", c.personal, c.files, c.hardwareId, c.productId, c.brand, c.platformName);
        EXPECT_NE(restore("B", c.cardPath, false, false), 0);
        auto status = lastStatus();
        EXPECT_EQ(status["stat"], "7");
        EXPECT_EQ(status["exitCode"], c.exitCode);
        EXPECT_EQ(contentsOf(internal), internalBefore);
        EXPECT_EQ(contentsOf(card), cardBefore);
        EXPECT_EQ(labelOf('E'), "NAVI");
        fs::remove_all(backupRoot / "B");
    }
}

TEST_F(RestoreBackupTest, CompatibleBackupsPass) {
    // Same brand and platform without identifiers; identifiers under their older names do not count.
    storeBackup("Anonymous", "true", {{"storage_for_software\\a.txt", "a"}}, "", "");
    EXPECT_EQ(restore("Anonymous"), 0);
    std::string text = readText(backupRoot / "Anonymous" / "Anonymous.xml");
    text.replace(text.find("<hardwareID></hardwareID>"), 25, "<id>HW-7</id>");
    writeText(backupRoot / "Anonymous" / "Anonymous.xml", text);
    EXPECT_EQ(restore("Anonymous"), 0);
    // A device without a version description takes any backup.
    fs::remove(internal / "ZORIVAN" / "version.xml");
    storeBackup("Stranger", "true", {{"storage_for_software\\a.txt", "a"}}, "HW-9", "UID-9", "Other", "QX");
    EXPECT_EQ(restore("Stranger"), 0);
    // The older layout of the device description is read too.
    writeText(internal / "QX6" / "version.xml",
              "<config><qx6><brand>Zorivan</brand><platform>NX</platform><id>HW-5</id></qx6></config>");
    EXPECT_NE(restore("Stranger"), 0);
    EXPECT_EQ(lastStatus()["exitCode"], "1079");
}

TEST_F(RestoreBackupTest, InitRefusesMissingOrProtectedPlaces) {
    storeBackup("Mine", "true", {{"storage_for_software\\a.txt", "a"}});
    struct Case {
        const char* what;
        std::wstring primary, name, cardPath;
        std::string primaryAttributes, cardAttributes;
        std::string exitCode;
    };
    const std::vector<Case> cases = {
        {"no primary", L"", L"Mine", L"F:", "", "", "1075"},
        {"no name", L"E:", L"", L"F:", "", "", "1075"},
        {"no such backup", L"E:", L"Gone", L"F:", "", "", "1076"},
        {"unknown primary drive", L"Q:", L"Mine", L"F:", "", "", "1077"},
        {"unknown card drive", L"E:", L"Mine", L"Q:\\", "", "", "1078"},
        {"write-protected primary", L"E:", L"Mine", L"F:", "readonly=\"true\"", "", "1103"},
        {"write-protected card", L"E:", L"Mine", L"F:", "", "readonly=\"true\"", "1166"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deviceSimulation(c.primaryAttributes, c.cardAttributes);
        RestoreBackupJob job;
        EXPECT_NE(job.init(c.primary, c.name, c.cardPath, false, false, false), 0);
        EXPECT_EQ(lastStatus()["exitCode"], c.exitCode);
        // Without a successful init the run does nothing and reports nothing.
        fs::remove(statusFile());
        EXPECT_EQ(job.restoreBackup(), -1);
        EXPECT_FALSE(fs::exists(statusFile()));
    }
    auto status = lastStatus();
    deviceSimulation();
    RestoreBackupJob job;
    EXPECT_NE(job.init(L"E:", L"Gone", L"F:", false, false, false), 0);
    status = lastStatus();
    EXPECT_EQ(status["PATH"], (backupRoot / "Gone").string());
    EXPECT_FALSE(fs::exists(internal / "Lorix_131284_tmp"));
}

TEST_F(RestoreBackupTest, BrokenDescriptionsAreRefused) {
    struct Case {
        const char* what;
        std::string text; // empty: no description file
        std::string exitCode;
    };
    const std::vector<Case> cases = {
        {"no file", "", "1088"},
        {"not XML", "<BackupContents><backup>", "1088"},
        {"another root", "<Backup><BackupFiles/></Backup>", "1089"},
        {"no file list", "<BackupContents><backup/></BackupContents>", "1090"},
        {"file without size",
         "<BackupContents><BackupFiles><File path=\"storage_for_software\\a\" size=\"1\"/>"
         "<File path=\"storage_for_software\\b\"/></BackupFiles></BackupContents>",
         "1091"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(backupRoot / "B");
        fs::create_directories(backupRoot / "B");
        if (!c.text.empty()) {
            writeText(backupRoot / "B" / "B.xml", c.text);
        }
        EXPECT_NE(restore("B"), 0);
        auto status = lastStatus();
        EXPECT_EQ(status["exitCode"], c.exitCode);
        EXPECT_EQ(status["PATH"], (backupRoot / "B").string());
    }
}

TEST_F(RestoreBackupTest, AbortDuringTheCopyRemovesThePartlyWrittenFile) {
    storeBackup("Mine", "true",
                {{"storage_for_software\\big.bin", std::string(3 * 1048576, 'b')},
                 {"storage_for_software\\small.txt", "s"}});
    requestAbort(); // read after the first buffer written
    EXPECT_NE(restore("Mine"), 0);
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "8");
    EXPECT_EQ(status["exitCode"], "1020");
    EXPECT_FALSE(fs::exists(internal / "big.bin"));
    EXPECT_FALSE(fs::exists(internal / "small.txt"));
}

// A backup whose files could not all be copied is refused before anything on the device changes, full
// or restored in place: no storage is emptied or formatted, no file of it is copied over the device's,
// and no change of the device is under way for the run's record to stand for. The failure names the
// backup folder and the file.
TEST_F(RestoreBackupTest, BackupFilesThatCannotBeCopiedAreRefusedBeforeTheDeviceChanges) {
    const std::string bad = "storage_for_software\\ZORIVAN\\z.dat";
    const fs::path badFile = backupRoot / "B" / "storage_for_software" / "ZORIVAN" / "z.dat";
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"missing", [&] { fs::remove(badFile); }},
        {"a folder in its place",
         [&] {
             fs::remove(badFile);
             fs::create_directories(badFile / "inside");
         }},
        {"a FIFO in its place",
         [&] {
             fs::remove(badFile);
             ASSERT_EQ(::mkfifo(badFile.c_str(), 0600), 0);
         }},
        {"shorter than listed", [&] { writeText(badFile, "zz"); }},
        {"longer than listed", [&] { writeText(badFile, "zzzz"); }},
    };
    const char* pending = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
    writeText(internal / "ZORIVAN" / "a.txt", "old a");
    writeText(internal / "junk.txt", "junk");
    writeText(card / "Photos" / "p.jpg", "photo");
    const auto internalBefore = contentsOf(internal);
    const auto cardBefore = contentsOf(card);
    for (const char* personal : {"false", "true"}) {
        for (const bool disableFormat : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) +
                             (std::string(personal) == "true" ? ", personal" : ", full") +
                             (disableFormat ? ", emptied" : ", formatted"));
                fs::remove_all(backupRoot / "B");
                // The good files sort before the bad one: a copy that began would have put them back.
                storeBackup("B", personal,
                            {{"storage_for_content\\Music\\song.mp3", "song"},
                             {"storage_for_software\\ZORIVAN\\a.txt", "new a"},
                             {bad, "zzz"}});
                c.spoil();
                fs::remove(tree / "sim.xml.format");
                finishDeviceChange();
                EXPECT_NE(restore("B", L"F:", disableFormat, disableFormat, pending), 0);
                auto status = lastStatus();
                EXPECT_EQ(status["stat"], "7");
                EXPECT_EQ(status["exitCode"], "1092");
                EXPECT_EQ(status["description1"], "The source file could not be open!");
                EXPECT_EQ(status["PATH"], (backupRoot / "B").string());
                EXPECT_EQ(status["FILE"],
                          (backupRoot / "B").string() + "/storage_for_software/ZORIVAN/z.dat");
                EXPECT_EQ(contentsOf(internal), internalBefore);
                EXPECT_EQ(contentsOf(card), cardBefore);
                EXPECT_EQ(labelOf('E'), "NAVI");
                EXPECT_FALSE(fs::exists(tree / "sim.xml.format"));
                EXPECT_FALSE(deviceChangeUnfinished());
            }
        }
    }
}

// What the test's tick source does each time a chunk of a copy is counted (the progress asks the clock
// then): the place where another program's change lands in the middle of a copy, whatever the speed.
std::function<void()> g_afterChunk;
std::uint32_t tickAfterChunk() {
    if (g_afterChunk)
        g_afterChunk();
    return 0;
}

// A backup file that another program changes after the backup passed its check (shortened, grown,
// replaced by another file of its size renamed over it, or its bytes rewritten in place at its size, its
// write time put back or not) is not put back as it is found: the restore fails naming the file as the one
// changed, the device keeps nothing of it, and the run's change of the device stays unfinished, so that its
// record is kept for the next start. The change comes at the first change of the device, when every file
// has passed its check and before the file's copy (copied after two others: the look-ahead of the copy has
// not opened it then), or in the middle of its copy, once its first chunk is across (the copy has read
// its old bytes and reads the new ones after).
TEST_F(RestoreBackupTest, ABackupFileChangedAfterItsCheckFailsTheRestoreAndKeepsTheRecord) {
    const std::string listed(3000000, 'z');
    const std::string rewritten(listed.size(), 'y');
    const fs::path badFile = backupRoot / "B" / "storage_for_software" / "NEW" / "z.dat";
    const std::string other = badFile.string() + ".other";
    struct Case {
        const char* what;
        std::function<void()> change;
        bool midCopy;
    };
    const Case cases[] = {
        {"shortened", [&] { fs::resize_file(badFile, 1000); }, false},
        {"grown", [&] { std::ofstream(badFile, std::ios::binary | std::ios::app) << "more"; }, false},
        {"replaced by another file of its size",
         [&] {
             writeText(other, std::string(listed.size(), 'o'));
             fs::rename(other, badFile);
         },
         false},
        {"rewritten in place at its size", [&] { harness::rewriteInPlace(badFile, rewritten); }, false},
        {"rewritten in place at its size, its write time put back",
         [&] { harness::rewriteInPlace(badFile, rewritten, true); }, false},
        {"rewritten in place at its size mid-copy", [&] { harness::rewriteInPlace(badFile, rewritten); },
         true},
    };
    const char* pending = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
    const std::string device = fs::canonical(internal).string() + "/";
    for (const char* personal : {"false", "true"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (std::string(personal) == "true" ? ", personal" : ", full"));
            fs::remove_all(backupRoot / "B");
            fs::remove_all(internal / "NEW");
            storeBackup("B", personal,
                        {{"storage_for_software\\NEW\\a.txt", "new a"},
                         {"storage_for_software\\NEW\\b.txt", "new b"},
                         {"storage_for_software\\NEW\\z.dat", listed}});
            finishDeviceChange();
            RestoreBackupJob job;
            ASSERT_EQ(job.init(L"E:", L"B", L"F:", true, true, false), 0);
            job.setPendingActionContent(pending);
            bool changed = false;
            platform::setEntryCheckedHook([&](platform::EntryChange, const std::string& native) {
                if (!c.midCopy && !changed && native.compare(0, device.size(), device) == 0) {
                    changed = true;
                    c.change();
                }
            });
            g_afterChunk = [&] {
                ProgressObserver* observer = ProgressObserver::instance();
                const std::vector<ProgressPhase>& phases = observer->phases();
                if (!c.midCopy || changed || observer->position() >= phases.size())
                    return;
                const ProgressPhase& phase = phases[observer->position()];
                if (phase.total == static_cast<std::int64_t>(listed.size()) && phase.done > 0 &&
                    phase.done < phase.total) {
                    changed = true;
                    c.change();
                }
            };
            ProgressObserver::setTickSourceForTests(&tickAfterChunk);
            const int result = job.restoreBackup();
            ProgressObserver::setTickSourceForTests(nullptr);
            g_afterChunk = nullptr;
            platform::setEntryCheckedHook(nullptr);
            EXPECT_TRUE(changed);
            EXPECT_NE(result, 0);
            auto status = lastStatus();
            EXPECT_EQ(status["stat"], "7");
            EXPECT_EQ(status["exitCode"], "1094");
            EXPECT_EQ(status["description1"], "An error occurred at the copy process!");
            EXPECT_EQ(status["FILE"], badFile.string());
            EXPECT_EQ(status["CHANGED"], badFile.string());
            EXPECT_TRUE(deviceChangeUnfinished());
            EXPECT_FALSE(fs::exists(internal / "NEW" / "z.dat"));
            EXPECT_EQ(readText(internal / "NEW" / "b.txt"), "new b");
        }
    }
    finishDeviceChange();
}

// A backup restored in place writes into the device's folders one file after the other: a link there
// that leads off the device is never written through (the files before it in the same folder are
// restored), and one that stays on the device is written through as before.
TEST_F(RestoreBackupTest, LinksOnTheDeviceLeadingOutAreNeverWrittenThrough) {
    const fs::path settings = internal / "ZORIVAN" / "Settings";
    const fs::path outside = tree / "outside";
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* exitCode;
    };
    const Case cases[] = {
        {"the folder is a link out",
         [&] {
             fs::create_directories(outside);
             fs::create_directory_symlink(outside, settings);
         },
         "1093"},
        {"the file is a link out",
         [&] {
             fs::create_directories(settings);
             fs::create_symlink(outside / "b.xml", settings / "b.xml");
         },
         "1093"},
        {"the file is a link to another file of the device",
         [&] {
             fs::create_directories(settings);
             fs::create_symlink(internal / "real.xml", settings / "b.xml");
         },
         "1010"},
    };
    storeBackup("Mine", "true",
                {{"storage_for_software\\ZORIVAN\\Settings\\a.xml", "new a"},
                 {"storage_for_software\\ZORIVAN\\Settings\\b.xml", "new b"},
                 {"storage_for_software\\ZORIVAN\\Settings\\c.xml", "new c"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(settings);
        fs::remove_all(outside);
        fs::create_directories(outside);
        writeText(outside / "b.xml", "outside");
        writeText(internal / "real.xml", "real");
        c.plant();
        // The looks at the device's folders that the previous case left are not taken for this one.
        platform::reloadForTests();

        restore("Mine", L"", false, false);
        EXPECT_EQ(lastStatus()["exitCode"], c.exitCode);
        EXPECT_EQ(readText(outside / "b.xml"), "outside");
        EXPECT_FALSE(fs::exists(outside / "a.xml"));
        EXPECT_FALSE(fs::exists(outside / "c.xml"));
        if (std::string(c.exitCode) == "1010") {
            EXPECT_EQ(readText(internal / "real.xml"), "new b");
            EXPECT_TRUE(fs::is_symlink(settings / "b.xml"));
            EXPECT_EQ(readText(settings / "c.xml"), "new c");
        } else if (!fs::is_symlink(settings)) {
            EXPECT_EQ(readText(settings / "a.xml"), "new a");
        }
    }
}

// A backup's file whose name on the device reaches the run's record (a link to it here; on a FAT volume
// the record's short name) is left out, as the record's own name is: the record stays the run's.
TEST_F(RestoreBackupTest, ANameReachingTheRecordIsLeftOut) {
    const fs::path settings = internal / "ZORIVAN" / "Settings";
    fs::create_directories(settings);
    writeText(internal / "lorix-action.xml", "the run's record");
    fs::create_symlink(internal / "lorix-action.xml", settings / "b.xml");
    storeBackup("Mine", "true",
                {{"storage_for_software\\ZORIVAN\\Settings\\a.xml", "new a"},
                 {"storage_for_software\\ZORIVAN\\Settings\\b.xml", "new b"}});
    EXPECT_EQ(restore("Mine", L"", false, false), 0);
    EXPECT_EQ(readText(internal / "lorix-action.xml"), "the run's record");
    EXPECT_TRUE(fs::is_symlink(settings / "b.xml"));
    EXPECT_EQ(readText(settings / "a.xml"), "new a");
}

// Another user who can write the device's folders swaps the folder a restore writes into for a link to a
// folder of the victim's right after the check of the first file the restore makes there, or of the
// folder it makes for it: nothing is made in the victim's folder, and the restore fails as with a
// destination it cannot create.
TEST_F(RestoreBackupTest, AFolderSwappedForALinkDuringARestoreGetsNothingOutside) {
    const fs::path settings = internal / "ZORIVAN" / "Settings";
    const fs::path victim = tree / "victim";
    storeBackup("Mine", "true",
                {{"storage_for_software\\ZORIVAN\\Settings\\a.xml", "new a"},
                 {"storage_for_software\\ZORIVAN\\Settings\\b.xml", "new b"}});
    for (const platform::EntryChange kind : {platform::EntryChange::File, platform::EntryChange::Folder}) {
        SCOPED_TRACE(kind == platform::EntryChange::File ? "file" : "folder");
        fs::remove_all(settings);
        fs::remove_all(settings.string() + ".aside");
        fs::remove_all(victim);
        writeText(victim / "other.xml", "the victim's");
        {
            harness::SwapFolderAtCheck swap(settings.string(), victim.string(), kind);
            restore("Mine", L"", false, false);
            EXPECT_TRUE(swap.swapped());
        }
        EXPECT_EQ(lastStatus()["exitCode"], "1093");
        EXPECT_EQ(contentsOf(victim), (std::map<std::string, std::string>{{"other.xml", "the victim's"}}));
    }
}

TEST_F(RestoreBackupTest, FormatFailuresAreReportedWithTheirCodes) {
    struct Case {
        const char* what;
        std::string primaryAttributes, cardAttributes;
        bool withTree;
        std::string exitCode;
        bool primaryUntouched, cardUntouched;
    };
    const std::vector<Case> cases = {
        {"primary format fails", "format=\"1\"", "", true, "1255", true, true},
        {"card format fails", "", "format=\"4\"", true, "1259", false, true},
        {"primary file system unknown", "filesystem=\"\"", "", true, "1260", true, true},
        {"card file system unknown", "", "filesystem=\"\"", true, "1260", true, true},
        {"drives of no device", "", "", false, "1255", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(backupRoot / "Full");
        storeBackup("Full", "false", {{"storage_for_software\\a.txt", "a"}});
        writeText(internal / "ZORIVAN" / "version.xml", versionXml("HW-1", "UID-1"));
        writeText(card / "keep.txt", "keep");
        deviceSimulation(c.primaryAttributes, c.cardAttributes, c.withTree);
        fs::remove(tree / "sim.xml.format");
        platform::reloadForTests();
        EXPECT_NE(restore("Full", L"F:", false, false), 0);
        auto status = lastStatus();
        EXPECT_EQ(status["stat"], "7");
        EXPECT_EQ(status["description0"], "100");
        EXPECT_EQ(status["exitCode"], c.exitCode);
        EXPECT_EQ(fs::exists(internal / "ZORIVAN" / "version.xml"), c.primaryUntouched);
        EXPECT_EQ(fs::exists(card / "keep.txt"), c.cardUntouched);
        EXPECT_FALSE(fs::exists(internal / "a.txt"));
    }
}

} // namespace
} // namespace ZorivanLorix

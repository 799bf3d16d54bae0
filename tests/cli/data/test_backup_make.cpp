// MAKE_BACKUP and MAKE_PERSONAL_BACKUP on a simulated device with internal memory (E:) and card (F:).

#include "test_backup_support.h"

#include <functional>

#include "cli/data/BackupJob.h"
#include "cli/data/RestoreBackupJob.h"
#include "cli/device/PendingActionFile.h"
#include "platform/Platform.h"
#include "tests/harness/SwapFolderAtCheck.h"
#include "tests/support/SimulationFile.h"

namespace ZorivanLorix {
namespace {

using namespace backuptest;

class BackupMakeTest : public BackupTest {
protected:
    // validate and run as the executor calls them; the job is gone afterwards, as there.
    int makeBackup(const std::string& name, bool personal = false, const std::wstring& card = L"F:") {
        BackupJob job;
        int result = job.validate(L"E:", fromUtf8(name), card, personal);
        if (result == 0) {
            result = job.run();
        }
        return result;
    }

    std::vector<std::string> storedPaths(const std::string& name) {
        std::vector<std::string> paths;
        tinyxml2::XMLDocument document;
        const fs::path file = backupRoot / name / (name + ".xml");
        if (document.LoadFile(file.string().c_str()) != tinyxml2::XML_SUCCESS) {
            return paths;
        }
        for (auto* f = document.RootElement()->FirstChildElement("BackupFiles")->FirstChildElement("File"); f;
             f = f->NextSiblingElement("File")) {
            paths.push_back(f->Attribute("path"));
        }
        return paths;
    }

    std::map<std::string, std::string> storedIdentity(const std::string& name) {
        tinyxml2::XMLDocument document;
        std::map<std::string, std::string> values;
        const fs::path file = backupRoot / name / (name + ".xml");
        if (document.LoadFile(file.string().c_str()) != tinyxml2::XML_SUCCESS) {
            return values;
        }
        for (auto* e = document.RootElement()->FirstChildElement("backup")->FirstChildElement(); e;
             e = e->NextSiblingElement()) {
            values[e->Name()] = e->GetText() ? e->GetText() : "";
        }
        return values;
    }

    // A backup folder left by an earlier run.
    void storedBackup(const std::string& name, const std::string& hardwareId, const std::string& productId,
                      const std::string& personal = "false") {
        writeText(backupRoot / name / (name + ".xml"),
                  description(name, hardwareId, productId, personal, {"storage_for_software\\old.txt"}));
        writeText(backupRoot / name / "storage_for_software" / "old.txt", "old!");
    }

    std::vector<std::string> backupFolders() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(backupRoot)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(BackupMakeTest, CopiesBothStoragesAndDescribesThem) {
    fillDevice();
    ASSERT_EQ(makeBackup("Mine"), 0);

    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "9");
    EXPECT_EQ(status["exitCode"], "1010");

    const fs::path backup = backupRoot / "Mine";
    EXPECT_EQ(readText(backup / "storage_for_software" / "ZORIVAN" / "MAP" / "europe.map"),
              readText(internal / "ZORIVAN" / "MAP" / "europe.map"));
    EXPECT_EQ(readText(backup / "storage_for_content" / "Music" / "song.mp3"),
              readText(card / "Music" / "song.mp3"));
    EXPECT_TRUE(fs::exists(backup / "storage_for_software" / "empty.dat"));
    EXPECT_EQ(fs::file_size(backup / "storage_for_software" / "empty.dat"), 0u);
    EXPECT_FALSE(fs::exists(backup / "storage_for_software" / ".Trashes"));
    EXPECT_FALSE(fs::exists(backup / "storage_for_content" / ".hidden"));

    // Map order: full source paths, so the card's files (F:) follow the internal ones (E:).
    EXPECT_EQ(storedPaths("Mine"), (std::vector<std::string>{
                                       "storage_for_software\\.DeviceConfigurationBackupFile\\version_bkp",
                                       "storage_for_software\\ZORIVAN\\MAP\\europe.map",
                                       "storage_for_software\\ZORIVAN\\version.xml",
                                       "storage_for_software\\a.txt",
                                       "storage_for_software\\empty.dat",
                                       "storage_for_content\\Music\\song.mp3",
                                   }));
    auto identity = storedIdentity("Mine");
    EXPECT_EQ(identity["name"], "Mine");
    EXPECT_EQ(identity["brand"], "Zorivan");
    EXPECT_EQ(identity["hardwareID"], "HW-1");
    EXPECT_EQ(identity["deviceUID"], "UID-1");
    EXPECT_EQ(identity["personalBackup"], "false");
    EXPECT_EQ(identity["converted"], "false");
    const auto expectedSize = fs::file_size(internal / "ZORIVAN" / "MAP" / "europe.map") +
                              fs::file_size(internal / "ZORIVAN" / "version.xml") + 5 + 3 + 300000;
    EXPECT_EQ(identity["size"], std::to_string(expectedSize));
    EXPECT_EQ(identity["creationdate"].size(), 10u);
}

// A backup carries the user's files, not the program's own: what an installation or a copy cut off left
// beside the file it was writing (in any letter case, as the device's file system names it), and the
// pending-action record at the primary storage's root. A file of the record's name elsewhere is the
// user's.
TEST_F(BackupMakeTest, TheProgramsOwnFilesOnTheDeviceAreNotBackedUp) {
    fillDevice();
    writeText(internal / "ZORIVAN" / "MAP" / "europe.map.lorix-new", std::string(2600000, 'p'));
    writeText(internal / "ZORIVAN" / "POI.LORIX-NEW", "an upper-case beside copy");
    writeText(internal / "ZORIVAN" / "contacts.txt.12345678.lorixpart", "a copy in progress");
    writeText(internal / "lorix-action.xml", "<pendingAction>install</pendingAction>");
    writeText(internal / "ZORIVAN" / "lorix-action.xml", "the user's own");
    writeText(card / "lorix-action.xml", "the user's own too");
    ASSERT_EQ(makeBackup("Mine"), 0);
    EXPECT_EQ(storedPaths("Mine"), (std::vector<std::string>{
                                       "storage_for_software\\.DeviceConfigurationBackupFile\\version_bkp",
                                       "storage_for_software\\ZORIVAN\\MAP\\europe.map",
                                       "storage_for_software\\ZORIVAN\\lorix-action.xml",
                                       "storage_for_software\\ZORIVAN\\version.xml",
                                       "storage_for_software\\a.txt",
                                       "storage_for_software\\empty.dat",
                                       "storage_for_content\\Music\\song.mp3",
                                       "storage_for_content\\lorix-action.xml",
                                   }));
    EXPECT_FALSE(fs::exists(backupRoot / "Mine" / "storage_for_software" / "lorix-action.xml"));
    EXPECT_FALSE(fs::exists(backupRoot / "Mine" / "storage_for_software" / "ZORIVAN" / "MAP" /
                            "europe.map.lorix-new"));
}

// The backup folder is held to its root as a device is: a folder of the backup being written, swapped
// for a link to a folder of the victim's right after the check of a file or folder the backup makes
// there, gets nothing, and the backup fails.
TEST_F(BackupMakeTest, AFolderSwappedForALinkWhileTheBackupIsWrittenGetsNothingOutside) {
    fillDevice();
    platform::confinePathsBelow(backupRoot.string());
    const fs::path victim = tree / "victim";
    // The folder of the device's files in the backup being written, whatever its work name.
    const auto storageFolder = [this](const std::string& native) {
        const std::string top = backupRoot.string() + "/";
        const std::string storage = "/storage_for_software";
        const std::size_t at = native.find(storage);
        return native.compare(0, top.size(), top) == 0 && at != std::string::npos
                   ? native.substr(0, at + storage.size())
                   : std::string();
    };
    for (const platform::EntryChange kind : {platform::EntryChange::File, platform::EntryChange::Folder}) {
        SCOPED_TRACE(kind == platform::EntryChange::File ? "file" : "folder");
        fs::remove_all(victim);
        writeText(victim / "keep.txt", "the victim's");
        {
            harness::SwapFolderAtCheck swap(storageFolder, victim.string(), kind);
            EXPECT_NE(makeBackup("Mine"), 0);
            EXPECT_TRUE(swap.swapped());
        }
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(victim))
            left.push_back(fs::relative(entry.path(), victim).string());
        EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});
    }
    platform::clearConfinementRoots();
}

// A device file that changes while the backup runs, after the files were listed or after its own copy
// opened it, growing or shrinking, is listed at the size of its copy (the backup's size too), and the
// backup the program called good restores.
TEST_F(BackupMakeTest, AFileChangedWhileTheBackupRunsIsListedAsCopiedAndRestores) {
    const fs::path map = internal / "ZORIVAN" / "MAP" / "europe.map";
    const std::string stored = "storage_for_software\\ZORIVAN\\MAP\\europe.map";
    const fs::path copy = backupRoot / "Mine" / "storage_for_software" / "ZORIVAN" / "MAP" / "europe.map";
    enum class Moment { Listed, Opened };
    struct Case {
        const char* what;
        Moment moment;
        std::function<void()> change;
    };
    const auto grow = [&] {
        std::ofstream(map, std::ios::binary | std::ios::app) << std::string(1500000, 'g');
    };
    const auto shrink = [&] { fs::resize_file(map, 1000); };
    const Case cases[] = {
        {"grows after the listing", Moment::Listed, grow},
        {"shrinks after the listing", Moment::Listed, shrink},
        {"grows while it is copied", Moment::Opened, grow},
        {"shrinks while it is copied", Moment::Opened, shrink},
    };
    // Listed: the new backup's folder, made once the files are listed. Opened: the map's copy, made once
    // the map is open for its copy.
    platform::confinePathsBelow(backupRoot.string());
    const std::string root = fs::canonical(backupRoot).string() + "/";
    const std::string copyEnd = "/storage_for_software/ZORIVAN/MAP/europe.map";
    writeSimulation(harness::nodeXml(harness::deviceTree("SN0001", "E", "F")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillDevice();
        bool changed = false;
        platform::setEntryCheckedHook([&](platform::EntryChange, const std::string& native) {
            const bool atCopy = native.size() > copyEnd.size() &&
                                native.compare(native.size() - copyEnd.size(), copyEnd.size(), copyEnd) == 0;
            if (!changed && native.compare(0, root.size(), root) == 0 &&
                (c.moment == Moment::Listed || atCopy)) {
                changed = true;
                c.change();
            }
        });
        const int made = makeBackup("Mine");
        platform::setEntryCheckedHook(nullptr);
        ASSERT_TRUE(changed);
        ASSERT_EQ(made, 0);
        EXPECT_EQ(readText(copy), readText(map));

        tinyxml2::XMLDocument description;
        ASSERT_EQ(description.LoadFile((backupRoot / "Mine" / "Mine.xml").c_str()), tinyxml2::XML_SUCCESS);
        tinyxml2::XMLElement* contents = description.RootElement();
        std::uintmax_t sum = 0;
        for (auto* f = contents->FirstChildElement("BackupFiles")->FirstChildElement("File"); f;
             f = f->NextSiblingElement("File")) {
            sum += std::stoull(f->Attribute("size"));
            if (std::string(f->Attribute("path")) == stored) {
                EXPECT_EQ(std::stoull(f->Attribute("size")), fs::file_size(copy));
            }
        }
        EXPECT_EQ(std::to_string(sum),
                  contents->FirstChildElement("backup")->FirstChildElement("size")->GetText());

        RestoreBackupJob restore;
        ASSERT_EQ(restore.init(L"E:", L"Mine", L"F:", true, true, false), 0);
        EXPECT_EQ(restore.restoreBackup(), 0);
        EXPECT_EQ(lastStatus()["exitCode"], "1010");
        EXPECT_EQ(readText(map), readText(copy));
    }
    platform::clearConfinementRoots();
    finishDeviceChange();
}

// Every name a card's file system may hold (a Linux one takes any bytes but "/" and NUL) is either backed
// up so that the restore puts the file back under the very same bytes, or the backup is refused before it
// takes its name, naming the file: the device's older backup stays, where a backup that its own restore
// refuses, or that restores the file under another name, would have replaced it. The refusal names on its
// own the one name of the path that holds what the backup cannot keep, a folder's anywhere in a long path
// too, and that character by its code point: a tab shows as U+2409 in a name, which a name may also hold.
TEST_F(BackupMakeTest, EveryFileNameIsRestoredAsItStandsOrTheBackupIsRefused) {
    struct Case {
        const char* what;
        std::string name;      // below ZORIVAN on the internal storage
        std::string beside;    // another file written there, if any
        const char* refused;   // how the refusal names the file below ZORIVAN; null for a name that is kept
        const char* part;      // the name of the path the refusal says holds the character, if any
        const char* character; // that character's code point
    };
    const std::string longFolder(53, 'x');
    const std::string middleFolder =
        "Trips/2025/" + longFolder + "/Summer\tCamp/" + longFolder + "/notes.txt";
    const std::string middleShown =
        "Trips\\2025\\" + longFolder + "\\Summer\xE2\x90\x89" + "Camp\\" + longFolder + "\\notes.txt";
    const Case cases[] = {
        {"U+0001", "a\x01z.txt", "", "a\xE2\x90\x81z.txt", "a\xE2\x90\x81z.txt", "1"},
        {"a line feed", "line\nfeed", "",
         "line\xE2\x90\x8A"
         "feed",
         "line\xE2\x90\x8A"
         "feed",
         "10"},
        {"a carriage return", "a\rz", "", "a\xE2\x90\x8Dz", "a\xE2\x90\x8Dz", "13"},
        {"a tab", "a\tz", "", "a\xE2\x90\x89z", "a\xE2\x90\x89z", "9"},
        {"a tab beside a name holding its picture", "Trip\tNotes.txt", "Trip\xE2\x90\x89Notes.txt",
         "Trip\xE2\x90\x89Notes.txt", "Trip\xE2\x90\x89Notes.txt", "9"},
        {"a tab in a folder in the middle of a long path", middleFolder, "", middleShown.c_str(),
         "Summer\xE2\x90\x89"
         "Camp",
         "9"},
        {"a colon, read as a drive", "a:z", "", "a:z", "a:z", "58"},
        {"a colon and a tab: the first of them", "b\tc/d:e", "",
         "b\xE2\x90\x89"
         "c\\d:e",
         "b\xE2\x90\x89"
         "c",
         "9"},
        {"a backslash, read as the file below a folder beside", "sub\\f", "sub/f", "sub\\f", nullptr,
         nullptr},
        {"blanks at both ends and two in a row", "  a  z  ", "", nullptr, nullptr, nullptr},
        {"the characters XML escapes", "a&<>\"'z", "", nullptr, nullptr, nullptr},
        {"DEL and a C1 control", "a\x7Fz\xC2\x85", "", nullptr, nullptr, nullptr},
        {"U+FFFE and U+FFFF", "a\xEF\xBF\xBEz\xEF\xBF\xBF", "", nullptr, nullptr, nullptr},
        {"bytes that are not UTF-8", "a\xFF\xC0z", "", nullptr, nullptr, nullptr},
        {"a character of the range that carries such bytes", "a\xEF\x9E\x80z", "", nullptr, nullptr, nullptr},
    };
    writeSimulation(harness::nodeXml(harness::deviceTree("SN0001", "E", "F")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& folder : {internal, card, backupRoot}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        fillDevice();
        const fs::path file = internal / "ZORIVAN" / c.name;
        writeText(file, "named");
        if (!c.beside.empty()) {
            writeText(internal / "ZORIVAN" / c.beside, "beside");
        }
        storedBackup("Older", "HW-1", "UID-1");
        const int made = makeBackup("Mine");
        if (c.refused) {
            EXPECT_EQ(made, -1);
            auto status = lastStatus();
            EXPECT_EQ(status["stat"], "7");
            EXPECT_EQ(status["exitCode"], "1067");
            EXPECT_EQ(status["FILE"], std::string("E:\\ZORIVAN\\") + c.refused);
            // The device file's name is the cause: the user can rename it, and the same backup fails alike.
            EXPECT_EQ(status["NAME_REFUSED"], status["FILE"]);
            EXPECT_EQ(status["REFUSED_PART"], c.part ? c.part : "");
            EXPECT_EQ(status["REFUSED_CHARACTER"], c.character ? c.character : "");
            EXPECT_EQ(backupFolders(), (std::vector<std::string>{"Older"}));
            EXPECT_EQ(readText(backupRoot / "Older" / "storage_for_software" / "old.txt"), "old!");
            continue;
        }
        ASSERT_EQ(made, 0);
        EXPECT_EQ(backupFolders(), (std::vector<std::string>{"Mine"}));
        fs::remove(file);
        RestoreBackupJob restore;
        ASSERT_EQ(restore.init(L"E:", L"Mine", L"F:", true, true, false), 0);
        EXPECT_EQ(restore.restoreBackup(), 0);
        EXPECT_EQ(lastStatus()["exitCode"], "1010");
        EXPECT_EQ(readText(file), "named");
    }
    finishDeviceChange();
}

TEST_F(BackupMakeTest, WithoutCardOnlyThePrimaryStorageIsCopied) {
    fillDevice();
    ASSERT_EQ(makeBackup("Mine", false, L""), 0);
    EXPECT_TRUE(fs::exists(backupRoot / "Mine" / "storage_for_software"));
    EXPECT_FALSE(fs::exists(backupRoot / "Mine" / "storage_for_content"));
}

TEST_F(BackupMakeTest, ReplacesTheBackupOfTheSameDeviceAndRemovesItsOtherBackups) {
    fillDevice();
    storedBackup("Mine", "HW-1", "");
    storedBackup("Older", "", "UID-1");
    storedBackup("MyPersonal", "HW-1", "UID-1", "true");
    storedBackup("Stranger", "HW-2", "UID-2");
    writeText(backupRoot / "NoBackup" / "notes.txt", "keep");

    ASSERT_EQ(makeBackup("Mine"), 0);
    EXPECT_EQ(backupFolders(), (std::vector<std::string>{"Mine", "MyPersonal", "NoBackup", "Stranger"}));
    EXPECT_FALSE(fs::exists(backupRoot / "Mine" / "storage_for_software" / "old.txt"));
    EXPECT_TRUE(fs::exists(backupRoot / "Mine" / "storage_for_software" / "a.txt"));
}

TEST_F(BackupMakeTest, AFailedReplacementPutsTheOlderBackupBack) {
    fillDevice();
    storedBackup("Mine", "HW-1", "UID-1");
    const std::string before = readText(backupRoot / "Mine" / "Mine.xml");
    requestAbort(); // stops the first copy after its first buffer

    EXPECT_EQ(makeBackup("Mine"), -1);
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "8");
    EXPECT_EQ(status["exitCode"], "1020");
    EXPECT_EQ(backupFolders(), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(readText(backupRoot / "Mine" / "Mine.xml"), before);
    EXPECT_EQ(readText(backupRoot / "Mine" / "storage_for_software" / "old.txt"), "old!");
}

TEST_F(BackupMakeTest, NotEnoughRoomFailsBeforeAnythingIsCreated) {
    fillDevice();
    storedBackup("Mine", "HW-1", "UID-1");
    writeSimulation("  <folder path=\"" + backupRoot.string() + "\" free=\"1000\"/>\n");
    EXPECT_EQ(makeBackup("Mine"), -1);
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "7");
    EXPECT_EQ(status["exitCode"], "1059");
    EXPECT_EQ(status["PATH"], backupRoot.string());
    EXPECT_EQ(backupFolders(), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(readText(backupRoot / "Mine" / "storage_for_software" / "old.txt"), "old!");
}

TEST_F(BackupMakeTest, RefusalsLeaveTheBackupRootAsItWas) {
    struct Case {
        const char* what;
        std::string name;
        std::wstring primary;
        std::wstring card;
        bool versionXml;
        int exitCode;
    };
    const Case cases[] = {
        {"name taken by another device", "Taken", L"E:", L"F:", true, 1052},
        {"name taken by a folder without description", "Plain", L"E:", L"F:", true, 1053},
        {"name climbs out of the root", "../outside", L"E:", L"F:", true, 1037},
        {"name is absolute", "/tmp/x", L"E:", L"F:", true, 1037},
        {"name too long to hold its description", std::string(252, 'n'), L"E:", L"F:", true, 1037},
        {"no primary", "New", L"", L"F:", true, 1049},
        {"primary missing", "New", L"G:", L"F:", true, 1050},
        {"card missing", "New", L"E:", L"H:", true, 1051},
        {"no version.xml", "New", L"E:", L"F:", false, 1149},
    };
    for (const Case& c : cases) {
        fs::remove_all(internal);
        fs::create_directories(internal);
        if (c.versionXml) {
            writeText(internal / "ZORIVAN" / "version.xml", versionXml("HW-1", "UID-1"));
        }
        fs::remove_all(backupRoot);
        storedBackup("Taken", "HW-2", "UID-2");
        writeText(backupRoot / "Plain" / "file.txt", "x");
        const auto before = backupFolders();

        BackupJob job;
        EXPECT_EQ(job.validate(c.primary, fromUtf8(c.name), c.card, false), -1) << c.what;
        EXPECT_EQ(job.run(), -1) << c.what; // not ready: nothing happens
        auto status = lastStatus();
        EXPECT_EQ(status["stat"], "7") << c.what;
        EXPECT_EQ(status["exitCode"], std::to_string(c.exitCode)) << c.what;
        EXPECT_EQ(backupFolders(), before) << c.what;
        EXPECT_FALSE(fs::exists(tree / "outside")) << c.what;
    }
}

TEST_F(BackupMakeTest, APersonalBackupHoldsOnlyItsDescription) {
    fillDevice();
    storedBackup("Full", "HW-1", "UID-1");
    storedBackup("OldPersonal", "HW-1", "UID-1", "true");
    ASSERT_EQ(makeBackup("Personal", true), 0);
    EXPECT_TRUE(storedPaths("Personal").empty());
    auto identity = storedIdentity("Personal");
    EXPECT_EQ(identity["size"], "0");
    EXPECT_EQ(identity["personalBackup"], "true");
    EXPECT_EQ(backupFolders(), (std::vector<std::string>{"Full", "Personal"}));
}

} // namespace
} // namespace ZorivanLorix

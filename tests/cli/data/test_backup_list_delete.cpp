// GET_BACKUPS and DELETE_BACKUP over a backup root with complete, broken and foreign folders.

#include "test_backup_support.h"

#include <sys/stat.h>

#include "cli/data/BackupDescription.h"
#include "cli/data/BackupListJob.h"
#include "cli/data/DeleteBackupJob.h"

namespace ZorivanLorix {
namespace {

using namespace backuptest;

class BackupListTest : public BackupTest {
protected:
    void storedBackup(const std::string& name, const std::vector<std::string>& listed,
                      const std::vector<std::string>& present) {
        writeText(backupRoot / name / (name + ".xml"), description(name, "HW-" + name, "", "false", listed));
        for (const std::string& file : present) {
            writeText(backupRoot / name / file, "data");
        }
    }

    // The names of the listed backups, in answer order.
    std::vector<std::string> listedNames() {
        BackupListJob job;
        EXPECT_EQ(job.writeResponse(), 1); // nothing before a scan
        EXPECT_EQ(job.scanBackups(), 0);
        EXPECT_EQ(job.writeResponse(), 0);
        tinyxml2::XMLDocument answer;
        const fs::path file = workFolder() / ("ud_" + toUtf8(StatusXml::instance().name()) + ".xml");
        EXPECT_EQ(answer.LoadFile(file.string().c_str()), tinyxml2::XML_SUCCESS);
        std::vector<std::string> names;
        if (!answer.RootElement()) {
            return names;
        }
        EXPECT_EQ(answer.RootElement()->Name(), toUtf8(StatusXml::instance().name()));
        for (auto* b = answer.RootElement()->FirstChildElement(); b; b = b->NextSiblingElement()) {
            EXPECT_STREQ(b->Name(), "backup");
            EXPECT_EQ(b->FirstChildElement("BackupFiles"), nullptr);
            names.push_back(b->FirstChildElement("name")->GetText());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(BackupListTest, ListsOnlyCompleteBackups) {
    storedBackup("Complete", {"storage_for_software\\a.txt", "storage_for_content\\b\\c.txt"},
                 {"storage_for_software/a.txt", "storage_for_content/b/c.txt"});
    storedBackup("Personal", {}, {});
    storedBackup("LostFile", {"storage_for_software\\a.txt", "storage_for_software\\gone.txt"},
                 {"storage_for_software/a.txt"});
    storedBackup("Escapes", {"..\\Complete\\storage_for_software\\a.txt"}, {});
    storedBackup("EmptyPath", {""}, {});
    writeText(backupRoot / "Broken" / "Broken.xml", "<BackupContents><backup>");
    writeText(backupRoot / "NoFiles" / "NoFiles.xml", "<BackupContents><backup><name>NoFiles</name></backup>"
                                                      "</BackupContents>");
    writeText(backupRoot / "Folder" / "x.txt", "x");
    // Stored before the identity elements got their names: listed as it stands.
    writeText(backupRoot / "OldIds" / "OldIds.xml", "<BackupContents><backup><name>OldIds</name><id>7</id>"
                                                    "<productid>8</productid></backup><BackupFiles/>"
                                                    "</BackupContents>");

    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Complete", "OldIds", "Personal"}));
}

TEST_F(BackupListTest, AnEmptyOrMissingRootGivesAnEmptyAnswer) {
    EXPECT_TRUE(listedNames().empty());
    fs::remove_all(backupRoot);
    EXPECT_TRUE(listedNames().empty());
}

TEST_F(BackupListTest, AnAnswerThatCannotBeStoredFails) {
    storedBackup("Personal", {}, {});
    BackupListJob job;
    job.scanBackups();
    // In file mode the answer and the status share one file; a folder in its place stops both.
    fs::create_directories(statusFile());
    EXPECT_EQ(job.writeResponse(), -1);
}

// What a run killed half way leaves in the backup root: the new backup under its work name, or the old
// one that was leaving under such a name. A work name is "<name>_<number>", or, for a name too long for
// that, "_<number>", named by the description inside; the number's tick count may be negative. A
// listing lists a whole one whose name stands free under its name again; the next backup removes the
// rest, and leaves folders that are no work of a backup alone.
TEST_F(BackupListTest, WorkFoldersOfEveryFormAreListedAgainOrRemovedByTheNextBackup) {
    const std::string longName = [] {
        std::string name;
        for (int i = 0; i < 125; ++i)
            name += "\xc3\xa9"; // two bytes
        return name + "a";      // 251 bytes: with ".xml", the longest name a folder entry takes
    }();
    enum Held { Whole, Half, Foreign };
    struct Case {
        const char* what;
        std::string name;
        std::string workFolder;
        Held held;
        bool nameTaken;
        bool listed;          // listed after the listing
        bool leftAfterBackup; // the work folder after the next backup's clean-up
    };
    const std::vector<Case> cases = {
        {"a new backup, complete", "Trip", "Trip_1234", Whole, false, true, false},
        {"a new backup, half written", "Trip", "Trip_1234", Half, false, false, false},
        {"the old backup leaving", "Trip", "Trip_-1234", Whole, true, true, false},
        {"a long name's new backup, complete", longName, "_1234", Whole, false, true, false},
        {"a long name's new backup, negative tick", longName, "_-98765", Whole, false, true, false},
        {"a long name's new backup, half written", longName, "_1234", Half, false, false, false},
        {"a long name's old backup leaving", longName, "_1234", Whole, true, true, false},
        {"a folder of the user's", "Trip", "_1234", Foreign, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(backupRoot);
        fs::create_directories(backupRoot);
        const fs::path work = backupRoot / c.workFolder;
        writeText(work / "storage_for_software" / "a.txt", "data");
        if (c.held == Whole)
            writeText(work / (c.name + ".xml"),
                      description(c.name, "HW", "", "false", {"storage_for_software\\a.txt"}));
        if (c.held == Foreign)
            writeText(work / "notes.txt", "mine");
        if (c.nameTaken)
            storedBackup(c.name, {}, {});

        EXPECT_EQ(listedNames(), c.listed ? std::vector<std::string>{c.name} : std::vector<std::string>{});
        recoverBackupWorkFolders(fromUtf8(backupRoot.string()), true);
        EXPECT_EQ(fs::exists(work), c.leftAfterBackup);
        EXPECT_EQ(fs::exists(backupRoot / c.name), c.listed);
    }
}

class BackupDeleteTest : public BackupTest {};

TEST_F(BackupDeleteTest, RemovesTheWholeBackupReadOnlyFilesIncluded) {
    writeText(backupRoot / "Mine" / "Mine.xml", description("Mine", "HW", "", "false", {}));
    writeText(backupRoot / "Mine" / "storage_for_software" / "deep" / "ro.txt", "x");
    chmod((backupRoot / "Mine" / "storage_for_software" / "deep" / "ro.txt").c_str(), 0444);
    fs::create_directories(backupRoot / "Mine" / "empty");
    writeText(backupRoot / "Other" / "keep.txt", "keep");

    DeleteBackupJob job;
    EXPECT_EQ(job.deleteBackup(), 1); // nothing found yet
    ASSERT_EQ(job.findBackup(L"Mine"), 0);
    EXPECT_EQ(job.deleteBackup(), 0);
    EXPECT_FALSE(fs::exists(backupRoot / "Mine"));
    EXPECT_TRUE(fs::exists(backupRoot / "Other" / "keep.txt"));
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "9");
    EXPECT_EQ(status["exitCode"], "1010");
}

TEST_F(BackupDeleteTest, AMissingBackupIsReportedAndNothingIsDeleted) {
    writeText(backupRoot / "Other" / "keep.txt", "keep");
    DeleteBackupJob job;
    EXPECT_EQ(job.findBackup(L"Gone"), -1);
    EXPECT_EQ(job.deleteBackup(), 1);
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "7");
    EXPECT_EQ(status["description0"], "101");
    EXPECT_EQ(status["description1"], "Gone");
    EXPECT_EQ(status["description2"], "The specified backup could not be found.");
    EXPECT_EQ(status["exitCode"], "1147");
    EXPECT_EQ(status["PATH"], (backupRoot / "Gone").string());
    EXPECT_TRUE(fs::exists(backupRoot / "Other" / "keep.txt"));
}

TEST_F(BackupDeleteTest, NamesOutsideTheBackupRootAreRefused) {
    // Places a hostile name could reach: the root's parent, a sibling folder, an absolute path.
    writeText(tree / "precious.txt", "p");
    writeText(tree / "sibling" / "x.txt", "s");
    writeText(backupRoot / "Mine" / "Mine.xml", "m");
    for (const std::wstring& name :
         {std::wstring(L".."), std::wstring(L"../sibling"), std::wstring(L"..\\sibling"),
          fromUtf8((tree / "sibling").string()), std::wstring(L"."), std::wstring(L"")}) {
        DeleteBackupJob job;
        EXPECT_EQ(job.findBackup(name), -1) << toUtf8(name);
        EXPECT_EQ(job.deleteBackup(), 1) << toUtf8(name);
        auto status = lastStatus();
        EXPECT_EQ(status["exitCode"], "1039") << toUtf8(name);
        EXPECT_EQ(status["description1"], "Error on reading the delete backup command's parameters!");
    }
    EXPECT_TRUE(fs::exists(tree / "precious.txt"));
    EXPECT_TRUE(fs::exists(tree / "sibling" / "x.txt"));
    EXPECT_TRUE(fs::exists(backupRoot / "Mine" / "Mine.xml"));
}

} // namespace
} // namespace ZorivanLorix

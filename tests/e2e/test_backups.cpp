// The real LorixCLI making, listing, replacing, deleting, converting and moving backups of a simulated
// device with internal memory (E:) and a storage card (F:), in file mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "tests/e2e/BackupRunSupport.h"
#include "tests/harness/BackendHarness.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
using namespace backuprun;

// Runs one command document after another through the program and checks what each leaves behind:
// exit code, status report, answer file and folders on disk. Two temporary folders stand for the
// two storages, and version.xml on the internal one decides which device a backup belongs to.
// SetUp fills them once per test. Within a test, a later run works on what the earlier ones left
// in the same tree, so the steps can't be reordered.
class BackupCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        internal = tree.makeFolder("internal");
        card = tree.makeFolder("card");
        run.setSimulation(deviceWithCard(internal, card));
        // HW-1 is the hardware ID Lifecycle looks for in the backup's description. Writing this
        // file again with HW-2 turns the same folders into another device.
        tree.writeFile("internal/ZORIVAN/version.xml", versionXml("HW-1"));
        // The size is 2097157 bytes, five past a whole number of MiB, so a copy that lost its last
        // short block would fail the comparison in Lifecycle.
        tree.writeFile("internal/ZORIVAN/MAP/europe.map", std::string(2 * 1024 * 1024 + 5, 'm'));
        tree.writeFile("internal/.Trashes/junk", "junk");
        tree.writeFile("card/Music/song.mp3", std::string(70000, 's'));
    }

    Command makeBackup(const std::string& name, const std::string& command = "MAKE_BACKUP") {
        return {command,
                {{"BackupName", name},
                 {"StorageCardDriveLetter", base64("E:")},
                 {"SecondDriveLetter", base64("F:")}}};
    }

    // Runs one document and answers the exit code.
    int runDocument(const std::vector<Command>& commands) {
        ProcessResult result = run.runFileMode(commandDocument(commands));
        // An ASSERT macro returns without a value and won't compile in a function that returns
        // int, so a run killed by a signal is only recorded here.
        EXPECT_FALSE(result.signaled);
        return result.exitCode;
    }

    // The backup names of the GET_BACKUPS answer, sorted.
    std::vector<std::string> listedBackups() {
        // This is a run of its own, so the tests read the status of their own command before they
        // ask for the list.
        EXPECT_EQ(runDocument({{"GET_BACKUPS", {}}}), 0);
        tinyxml2::XMLDocument answer;
        const std::string text = readFile(run.workFolder() + "/ud_LorixCLI.xml");
        std::vector<std::string> names;
        // Empty text fails to parse too. Returning here keeps a null root element from being used.
        if (answer.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
            ADD_FAILURE() << "no answer: " << text;
            return names;
        }
        EXPECT_STREQ(answer.RootElement()->Name(), "LorixCLI");
        for (auto* backup = answer.RootElement()->FirstChildElement(); backup;
             backup = backup->NextSiblingElement()) {
            EXPECT_STREQ(backup->Name(), "backup");
            std::vector<std::string> values;
            for (auto* value = backup->FirstChildElement(); value; value = value->NextSiblingElement()) {
                values.push_back(value->Name());
            }
            // The whole vector is compared, so an absent, extra or reordered child fails the test.
            EXPECT_EQ(values, (std::vector<std::string>{"name", "brand", "platform", "version",
                                                        "creationdate", "size", "hardwareID", "deviceUID",
                                                        "personalBackup", "converted"}));
            names.push_back(backup->FirstChildElement("name")->GetText());
        }
        // Sorting frees the callers from the order in the answer, but they must write their
        // expected names sorted, as Again before Personal.
        std::sort(names.begin(), names.end());
        return names;
    }

    static bool folderExists(const std::string& path) { return std::filesystem::is_directory(path); }
    std::string backup(const std::string& relative) const { return run.backupRoot() + "/" + relative; }

    // Members are built in the order of declaration and run takes tree, so tree has to stay first.
    TempTree tree{"lorix-backups"};
    BackendRun run{tree};
    std::string internal, card;
};

TEST_F(BackupCommandsTest, Lifecycle) {
    ASSERT_EQ(runDocument({makeBackup("Mine")}), 0);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 9);
    EXPECT_EQ(status.exitCode(), "1010");
    EXPECT_EQ(readFile(backup("Mine/storage_for_software/ZORIVAN/MAP/europe.map")),
              readFile(internal + "/ZORIVAN/MAP/europe.map"));
    EXPECT_EQ(readFile(backup("Mine/storage_for_content/Music/song.mp3")),
              readFile(card + "/Music/song.mp3"));
    EXPECT_FALSE(fileExists(backup("Mine/storage_for_software/.Trashes/junk")));
    const std::string description = readFile(backup("Mine/Mine.xml"));
    EXPECT_NE(description.find("<File path=\"storage_for_software\\ZORIVAN\\version.xml\""),
              std::string::npos);
    EXPECT_NE(description.find("<hardwareID>HW-1</hardwareID>"), std::string::npos);
    EXPECT_EQ(listedBackups(), (std::vector<std::string>{"Mine"}));

    // The same device under a new name replaces its backup; a personal backup stays beside it.
    ASSERT_EQ(runDocument({makeBackup("Personal", "MAKE_PERSONAL_BACKUP"), makeBackup("Again")}), 0);
    // Personal was made before Again in the same document, so it was already there when Again took
    // the place of Mine.
    EXPECT_FALSE(folderExists(backup("Mine")));
    EXPECT_EQ(listedBackups(), (std::vector<std::string>{"Again", "Personal"}));

    // Another device may not take the name.
    tree.writeFile("internal/ZORIVAN/version.xml", versionXml("HW-2"));
    // Again still belongs to HW-1 while the device now says HW-2. The refusal must also leave the
    // existing backup in place.
    EXPECT_EQ(runDocument({makeBackup("Again")}), 255);
    EXPECT_EQ(run.status().exitCode(), "1052");
    EXPECT_TRUE(fileExists(backup("Again/Again.xml")));

    // Deletion, then the same name again, then names that would leave the backup root.
    ASSERT_EQ(runDocument({{"DELETE_BACKUP", {{"BackupName", "Again"}}}}), 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_FALSE(folderExists(backup("Again")));
    EXPECT_EQ(runDocument({{"DELETE_BACKUP", {{"BackupName", "Again"}}}}), 255);
    status = run.status();
    EXPECT_EQ(status.description(0), "101");
    EXPECT_EQ(status.exitCode(), "1147");
    // The names stand for the parent of the root, the root reached by way of its parent, and the
    // root as a full path. They get 1039, not the 1147 of a name that has no backup, and the
    // checks after the loop show that nothing was removed.
    for (const std::string& name : std::vector<std::string>{"..", "../backup", run.backupRoot()}) {
        EXPECT_EQ(runDocument({{"DELETE_BACKUP", {{"BackupName", name}}}}), 255) << name;
        EXPECT_EQ(run.status().exitCode(), "1039") << name;
    }
    EXPECT_TRUE(fileExists(backup("Personal/Personal.xml")));
    EXPECT_TRUE(fileExists(internal + "/ZORIVAN/version.xml"));
}

TEST_F(BackupCommandsTest, ConversionOfTheOlderLayout) {
    // The older layout keeps its files under single. HW-OLD differs from the HW-1 on the device,
    // so finding it in the new description shows that the ID came from the backup itself.
    tree.writeFile("backup/Old/single/ZORIVAN/version.xml", versionXml("HW-OLD"));
    tree.writeFile("backup/Old/single/a.txt", "alpha");
    ASSERT_EQ(runDocument({{"CONVERT_BACKUPS", {}}}), 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_EQ(readFile(backup("Old/storage_for_software/a.txt")), "alpha");
    const std::string description = readFile(backup("Old/Old.xml"));
    EXPECT_NE(description.find("<converted>true</converted>"), std::string::npos);
    EXPECT_NE(description.find("<hardwareID>HW-OLD</hardwareID>"), std::string::npos);
    EXPECT_EQ(listedBackups(), (std::vector<std::string>{"Old"}));
}

TEST_F(BackupCommandsTest, BackupFolderMove) {
    ASSERT_EQ(runDocument({makeBackup("Mine")}), 0);
    const std::string target = tree.makeFolder("target");
    ASSERT_EQ(runDocument({{"MOVE_BACKUP_FOLDER", {{"OldFolder", run.backupRoot()}, {"NewFolder", target}}}}),
              0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_EQ(readFile(target + "/Mine/storage_for_content/Music/song.mp3"),
              readFile(card + "/Music/song.mp3"));
    EXPECT_TRUE(fileExists(target + "/Mine/Mine.xml"));
    EXPECT_FALSE(folderExists(backup("Mine")));

    // The same place spelled differently is refused.
    tree.makeFolder("backup");
    // The added slash and dot change the text but not the folder, so comparing the two strings
    // alone would not catch this. The root was made again just above, so both paths exist.
    EXPECT_EQ(runDocument({{"MOVE_BACKUP_FOLDER",
                            {{"OldFolder", run.backupRoot()}, {"NewFolder", run.backupRoot() + "/."}}}}),
              255);
    EXPECT_EQ(run.status().exitCode(), "1011");
}

TEST_F(BackupCommandsTest, TempFolderMove) {
    const std::string oldWork = tree.writeFile("usertemp/ZORIVANLorix_tmp/download.part", "partial");
    const std::string target = tree.makeFolder("newtemp");
    // NewFolder is the parent: the work folder keeps its own name below it, and the report gives
    // the resulting path.
    ASSERT_EQ(runDocument({{"MOVE_TEMP_FOLDER", {{"OldFolder", run.userTempRoot()}, {"NewFolder", target}}}}),
              0);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 9);
    EXPECT_EQ(status.description(0), target + "/ZORIVANLorix_tmp");
    EXPECT_EQ(status.exitCode(), "1010");
    EXPECT_FALSE(fileExists(oldWork));
}

} // namespace
} // namespace ZorivanLorix

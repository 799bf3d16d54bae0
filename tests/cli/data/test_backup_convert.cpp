// CONVERT_BACKUPS: older single-folder backups get the present layout and a description; descriptions
// with the old identity element names are upgraded in place.

#include "test_backup_support.h"

#include "cli/data/BackupJob.h"

namespace ZorivanLorix {
namespace {

using namespace backuptest;

class BackupConvertTest : public BackupTest {
protected:
    std::map<std::string, std::string> identity(const std::string& name) {
        std::map<std::string, std::string> values;
        tinyxml2::XMLDocument document;
        const fs::path file = backupRoot / name / (name + ".xml");
        if (document.LoadFile(file.string().c_str()) != tinyxml2::XML_SUCCESS) {
            return values;
        }
        for (auto* e = document.RootElement()->FirstChildElement("backup")->FirstChildElement(); e;
             e = e->NextSiblingElement()) {
            values[e->Name()] = e->GetText() ? e->GetText() : "";
        }
        for (auto* f = document.RootElement()->FirstChildElement("BackupFiles")->FirstChildElement("File"); f;
             f = f->NextSiblingElement("File")) {
            values[std::string("file:") + f->Attribute("path")] = f->Attribute("size");
        }
        return values;
    }
};

TEST_F(BackupConvertTest, GivesOldBackupsThePresentLayout) {
    // Old layout: the primary storage's files in "single", no description.
    writeText(backupRoot / "Old" / "single" / "QX6" / "version.xml",
              "<config><qx6><brand>Zorivan</brand><platform>Q</platform><version>1.0</version><id>HW-Q</id>"
              "</qx6></config>");
    writeText(backupRoot / "Old" / "single" / "a.txt", "alpha");
    writeText(backupRoot / "Old" / "single" / ".Trashes" / "x", "hidden");
    // Present folders but no description yet.
    writeText(backupRoot / "Half" / "storage_for_software" / "ZORIVAN" / "version.xml",
              versionXml("HW-H", "UID-H"));
    writeText(backupRoot / "Half" / "storage_for_content" / "b.txt", "bb");
    // Description with the old identity names.
    const std::string oldIds =
        "<BackupContents><backup><name>Ids</name><id>HW-I</id><productid>UID-I</productid>"
        "</backup><BackupFiles/></BackupContents>";
    writeText(backupRoot / "Ids" / "Ids.xml", oldIds);
    // Present description: left byte for byte.
    const std::string present = description("Now", "HW-N", "UID-N", "false", {});
    writeText(backupRoot / "Now" / "Now.xml", present);
    writeText(backupRoot / "Other" / "notes.txt", "not a backup");

    BackupJob job;
    ASSERT_EQ(job.convertBackups(), 0);
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "9");
    EXPECT_EQ(status["exitCode"], "1010");

    EXPECT_FALSE(fs::exists(backupRoot / "Old" / "single"));
    EXPECT_EQ(readText(backupRoot / "Old" / "storage_for_software" / "a.txt"), "alpha");
    auto old = identity("Old");
    EXPECT_EQ(old["name"], "Old");
    EXPECT_EQ(old["platform"], "Q");
    EXPECT_EQ(old["hardwareID"], "HW-Q");
    EXPECT_EQ(old["deviceUID"], "");
    EXPECT_EQ(old["converted"], "true");
    EXPECT_EQ(old["personalBackup"], "false");
    EXPECT_EQ(old["size"], std::to_string(5 + fs::file_size(backupRoot / "Old" / "storage_for_software" /
                                                            "QX6" / "version.xml")));
    EXPECT_EQ(old.count("file:storage_for_software\\a.txt"), 1u);
    EXPECT_EQ(old.count("file:storage_for_software\\.Trashes\\x"), 0u);

    auto half = identity("Half");
    EXPECT_EQ(half["deviceUID"], "UID-H");
    EXPECT_EQ(half["file:storage_for_content\\b.txt"], "2");
    EXPECT_TRUE(fs::exists(backupRoot / "Half" / "storage_for_software" / "ZORIVAN" / "version.xml"));

    auto ids = identity("Ids");
    EXPECT_EQ(ids["hardwareID"], "HW-I");
    EXPECT_EQ(ids["deviceUID"], "UID-I");
    EXPECT_EQ(ids.count("id"), 0u);
    EXPECT_EQ(readText(backupRoot / "Now" / "Now.xml"), present);
    EXPECT_FALSE(fs::exists(backupRoot / "Other" / "Other.xml"));
}

// A file the description cannot list as a restore would read it back stops the conversion before the
// description is written: one beside the storage folders, or one whose name holds a control character
// (the status names that file).
TEST_F(BackupConvertTest, AStrayFileStopsTheConversionWithoutADescription) {
    const fs::path storage = backupRoot / "Stray" / "storage_for_software";
    struct Case {
        const char* what;
        fs::path stray;    // below the backup folder
        std::string named; // the FILE value; empty for none
    };
    const Case cases[] = {
        {"a file beside the storage folders", "readme.txt", ""},
        {"a file name with a control character", fs::path("single") / "a\x01z",
         (storage / "a\xE2\x90\x81z").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(backupRoot / "Stray");
        writeText(backupRoot / "Stray" / "single" / "ZORIVAN" / "version.xml", versionXml("HW", "UID"));
        writeText(backupRoot / "Stray" / c.stray, "stray");
        BackupJob job;
        EXPECT_NE(job.convertBackups(), 0);
        auto status = lastStatus();
        EXPECT_EQ(status["stat"], "7");
        EXPECT_EQ(status["exitCode"], "1067");
        EXPECT_EQ(status["FILE"], c.named);
        // A backup's own file is none the user renames on the device.
        EXPECT_EQ(status.count("NAME_REFUSED"), 0u);
        EXPECT_FALSE(fs::exists(backupRoot / "Stray" / "Stray.xml"));
        // The step it reached stays.
        EXPECT_TRUE(fs::exists(storage / "ZORIVAN" / "version.xml"));
    }
}

TEST_F(BackupConvertTest, AnEmptyOrMissingRootIsASuccess) {
    for (bool present : {true, false}) {
        if (!present) {
            fs::remove_all(backupRoot);
        }
        BackupJob job;
        EXPECT_EQ(job.convertBackups(), 0);
        auto status = lastStatus();
        EXPECT_EQ(status["stat"], "9");
        EXPECT_EQ(status["exitCode"], "1010");
    }
}

} // namespace
} // namespace ZorivanLorix

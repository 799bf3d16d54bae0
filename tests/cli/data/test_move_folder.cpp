// MOVE_BACKUP_FOLDER and MOVE_TEMP_FOLDER: the copy and clean-up, and every refusal that protects the
// data being moved.

#include "test_backup_support.h"

#include <limits>
#include <set>
#include <tuple>

#include "cli/data/MoveBackupFolderJob.h"
#include "cli/data/MoveTempFolderJob.h"

namespace ZorivanLorix {
namespace {

using namespace backuptest;

// Builds backups and temp folders in a real folder tree, moves them with two jobs, and judges the
// result by the returned int, the last status and the bytes on disk. Both jobs work in two steps:
// a validate call takes the old and new folders, and the move call acts on what was accepted,
// returning 1 when nothing was. A backup move copies the files its descriptions list before the
// old copies go, so failed runs are checked against a snapshot of the old folder. The temp folder
// move also changes what tempFolder() answers, which those tests read back.
class MoveBackupFolderTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        target = tree / "target";
        fs::create_directories(target);
    }

    // A folder counts as a backup through the description named after it, One/One.xml for One. The
    // list inside has paths with backslashes while the files are written with forward slashes, and
    // the description does not list itself.
    void storedBackup(const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<std::string> listed;
        for (const auto& file : files) {
            listed.push_back(file.first);
            std::string local = file.first;
            std::replace(local.begin(), local.end(), '\\', '/');
            writeText(backupRoot / name / local, file.second);
        }
        writeText(backupRoot / name / (name + ".xml"), description(name, "HW", "", "false", listed));
    }

    void twoBackups() {
        storedBackup("One", {{"storage_for_software\\ZORIVAN\\version.xml", "v1"},
                             {"storage_for_content\\big.bin", std::string(2500000, 'b')}});
        storedBackup("Two", {{"storage_for_software\\a.txt", "two"}});
    }

    // Goes on to the move only when validation returned 0, so a refusal comes back as -1 with its
    // own status and not as the 1 of a move without validated folders.
    int move(const std::wstring& oldFolder, const std::wstring& newFolder) {
        MoveBackupFolderJob job;
        int result = job.validateNewBackupFolder(oldFolder, newFolder);
        if (result == 0) {
            result = job.moveBackupFolder();
        }
        return result;
    }

    std::wstring oldText() const { return fromUtf8(backupRoot.string()); }
    std::wstring newText() const { return fromUtf8(target.string()); }

    // Every file below a folder with a digest of its content.
    std::map<std::string, std::string> snapshot(const fs::path& folder) {
        std::map<std::string, std::string> files;
        // The iterator below throws on a missing folder. An empty map is returned instead, so a
        // folder that is gone and one without files compare equal; tests that need the difference
        // use exists or is_empty.
        if (!fs::exists(folder)) {
            return files;
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                // Keys are relative, so the same backup can be compared at its old and its new
                // place. std::hash is stable within one run of the program, which is enough
                // because the digests are not kept.
                files[fs::relative(entry.path(), folder).string()] =
                    std::to_string(std::hash<std::string>()(readText(entry.path())));
            }
        }
        return files;
    }

    fs::path target;
};

TEST_F(MoveBackupFolderTest, MovesEveryDescribedBackup) {
    twoBackups();
    writeText(backupRoot / "One" / "unlisted.txt", "stays");
    writeText(backupRoot / "NotABackup" / "x.txt", "stays too");
    const auto one = snapshot(backupRoot / "One");

    ASSERT_EQ(move(oldText(), newText()), 0);
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "9");
    EXPECT_EQ(status["exitCode"], "1010");

    auto moved = snapshot(target / "One");
    EXPECT_EQ(moved.size(), 3u); // two listed files and the description
    // A file missing at the new place makes operator[] give an empty string, which no digest
    // equals, so absence fails here too.
    EXPECT_EQ(moved["storage_for_content/big.bin"], one.at("storage_for_content/big.bin"));
    EXPECT_EQ(moved["One.xml"], one.at("One.xml"));
    EXPECT_EQ(readText(target / "Two" / "storage_for_software" / "a.txt"), "two");
    // The backups alone: nothing of the copying is left beside them.
    std::set<std::string> inTarget;
    for (const auto& entry : fs::directory_iterator(target))
        inTarget.insert(entry.path().filename().string());
    EXPECT_EQ(inTarget, (std::set<std::string>{"One", "Two"}));
    // Old copies gone; what no description names stays, and so does the old folder holding it.
    EXPECT_EQ(snapshot(backupRoot / "One").size(), 1u);
    EXPECT_EQ(readText(backupRoot / "One" / "unlisted.txt"), "stays");
    EXPECT_FALSE(fs::exists(backupRoot / "One" / "storage_for_software"));
    EXPECT_FALSE(fs::exists(backupRoot / "Two"));
    EXPECT_TRUE(fs::exists(backupRoot / "NotABackup" / "x.txt"));
}

TEST_F(MoveBackupFolderTest, AnEmptyOldFolderIsRemovedAfterTheMove) {
    twoBackups();
    ASSERT_EQ(move(oldText(), newText()), 0);
    EXPECT_FALSE(fs::exists(backupRoot));
    EXPECT_EQ(snapshot(target / "Two").size(), 2u);
}

// Copies land beside the old folder, at tree/One and tree/Two, so removing the old one does not
// touch them. The reverse, a new folder inside the old one, is refused with 1011.
TEST_F(MoveBackupFolderTest, MovingToTheParentOfTheOldFolderIsAllowed) {
    twoBackups();
    ASSERT_EQ(move(oldText(), fromUtf8(tree.string())), 0);
    EXPECT_EQ(readText(tree / "Two" / "storage_for_software" / "a.txt"), "two");
}

TEST_F(MoveBackupFolderTest, RefusalsChangeNothing) {
    twoBackups();
    fs::create_directory_symlink(backupRoot, tree / "link");
    fs::create_directories(tree / "ZORIVANLorix_tmp");
    fs::create_directories(tree / "holder" / "Two");
    writeText(tree / "Lorix_move_tmp" / "One" / "One.xml", "a backup folder of that name");
    struct Case {
        const char* what;
        std::wstring oldFolder;
        std::wstring newFolder;
        int exitCode;
    };
    const std::wstring root = fromUtf8(backupRoot.string());
    const std::wstring base = fromUtf8(tree.string());
    // The respelled forms of the old folder and the folder inside it exist on disk, so their 1011
    // comes from where they lead and not from a failed lookup. In the last case the copies would
    // be made under Lorix_move_tmp in the new folder, which is the old folder itself.
    const Case cases[] = {
        {"same text", root, root, 1011},
        {"empty new folder", root, L"", 1011},
        {"trailing separator", root, root + L"/", 1011},
        {"dot and dot-dot", root, base + L"/./backup/../backup", 1011},
        {"through a link", root, base + L"/link", 1011},
        {"inside the old folder", root, root + L"/One/storage_for_software", 1011},
        {"work folder name", root, base + L"/ZORIVANLorix_tmp", 1054},
        {"old folder missing", base + L"/nowhere", fromUtf8(target.string()), 1012},
        {"new folder missing", root, base + L"/nowhere", 1013},
        {"target holds a backup's name", root, base + L"/holder", 1013},
        {"old folder where the copies are made", base + L"/Lorix_move_tmp", base, 1013},
    };
    auto everything = [&] {
        return std::make_tuple(snapshot(backupRoot), snapshot(tree / "holder"),
                               snapshot(tree / "Lorix_move_tmp"));
    };
    const auto before = everything();
    for (const Case& c : cases) {
        MoveBackupFolderJob job;
        EXPECT_EQ(job.validateNewBackupFolder(c.oldFolder, c.newFolder), -1) << c.what;
        // After a failed validation the job does not move anything and leaves the status alone:
        // the code read below is still the one the validation wrote.
        EXPECT_EQ(job.moveBackupFolder(), 1) << c.what;
        auto status = lastStatus();
        EXPECT_EQ(status["stat"], "7") << c.what;
        EXPECT_EQ(status["exitCode"], std::to_string(c.exitCode)) << c.what;
        EXPECT_TRUE(everything() == before) << c.what;
        EXPECT_TRUE(fs::is_empty(target)) << c.what;
    }
}

// A folder at a backup's name in the new folder is the copy of a move cut off after that backup only when
// it holds the old backup's very bytes: then the backup counts as moved and only its old copy goes. One of
// the same sizes with other bytes (zeros where a crash lost the data) is not the move's to replace, and the
// old backup, perhaps the only whole one, stays.
TEST_F(MoveBackupFolderTest, ACopyAtABackupsNameCountsAsMovedOnlyWithTheSameBytes) {
    struct Case {
        const char* what;
        bool zeros;
    };
    for (const Case& c : {Case{"the same bytes", false}, Case{"zeros of the same size", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(backupRoot);
        fs::remove_all(target);
        fs::create_directories(target);
        twoBackups();
        // Stands for a move cut off after One: its full copy is in place, the old one is still
        // there, and Two has not been started.
        fs::copy(backupRoot / "One", target / "One", fs::copy_options::recursive);
        const fs::path big = target / "One" / "storage_for_content" / "big.bin";
        // Equal size leaves the content as the sole difference, so a comparison by size would take
        // this copy for a finished one.
        if (c.zeros)
            writeText(big, std::string(fs::file_size(big), '\0'));
        const auto oldBefore = snapshot(backupRoot);
        const auto copyBefore = snapshot(target / "One");

        const int result = move(oldText(), newText());
        // One copy with other bytes stops the whole move: Two is not copied either, and both sides
        // keep what they had.
        if (c.zeros) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(lastStatus()["exitCode"], "1013");
            EXPECT_EQ(snapshot(backupRoot), oldBefore);
            EXPECT_EQ(snapshot(target / "One"), copyBefore);
            EXPECT_FALSE(fs::exists(target / "Two"));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(lastStatus()["exitCode"], "1010");
            EXPECT_FALSE(fs::exists(backupRoot));
            EXPECT_EQ(snapshot(target / "One"), copyBefore);
            EXPECT_EQ(readText(target / "Two" / "storage_for_software" / "a.txt"), "two");
        }
    }
}

TEST_F(MoveBackupFolderTest, NotEnoughSpaceIsRefusedBeforeCopying) {
    twoBackups();
    // This job is used for its validation alone, which sums the sizes without copying. In the
    // loop, need - 1 comes first because that run is refused and leaves the backups in place for
    // the run that succeeds.
    MoveBackupFolderJob probe;
    ASSERT_EQ(probe.validateNewBackupFolder(oldText(), newText()), 0);
    const std::int64_t need = probe.totalSize();
    for (std::int64_t free : {need - 1, need}) {
        writeSimulation("  <folder path=\"" + target.string() + "\" free=\"" + std::to_string(free) +
                        "\"/>\n");
        const int result = move(oldText(), newText());
        if (free < need) {
            EXPECT_EQ(result, -1);
            auto status = lastStatus();
            EXPECT_EQ(status["description0"], "104");
            EXPECT_EQ(status["exitCode"], "1022");
            EXPECT_EQ(status["PATH"], target.string());
            EXPECT_TRUE(snapshot(target).empty());
        } else {
            EXPECT_EQ(result, 0) << "a need equal to the room fits";
        }
    }
}

// Sizes a description states are summed without overflow: absurd ones make a need no folder meets.
TEST_F(MoveBackupFolderTest, AbsurdDescribedSizesAreRefusedAsTooBig) {
    writeText(backupRoot / "Huge" / "a.bin", "a");
    writeText(backupRoot / "Huge" / "b.bin", "b");
    writeText(backupRoot / "Huge" / "c.bin", "c");
    // The first size does not fit in 64 bits, the second is the largest signed 64-bit value, and
    // the third is negative. A sum that wrapped could turn into a small or negative need that
    // passes the room check; it has to stop at the maximum instead, and -5 must not lower it.
    writeText(
        backupRoot / "Huge" / "Huge.xml",
        "<BackupContents><backup><name>Huge</name></backup><BackupFiles>"
        "<File path=\"a.bin\" size=\"99999999999999999999999\"/><File path=\"b.bin\" "
        "size=\"9223372036854775807\"/><File path=\"c.bin\" size=\"-5\"/></BackupFiles></BackupContents>");
    MoveBackupFolderJob probe;
    ASSERT_EQ(probe.validateNewBackupFolder(oldText(), newText()), 0);
    EXPECT_EQ(probe.totalSize(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(move(oldText(), newText()), -1);
    EXPECT_EQ(lastStatus()["exitCode"], "1022");
    EXPECT_TRUE(snapshot(target).empty());
    EXPECT_EQ(readText(backupRoot / "Huge" / "a.bin"), "a");
}

TEST_F(MoveBackupFolderTest, AnAbortLeavesTheSourceWhole) {
    twoBackups();
    const auto before = snapshot(backupRoot);
    MoveBackupFolderJob job;
    ASSERT_EQ(job.validateNewBackupFolder(oldText(), newText()), 0);
    requestAbort(); // seen after the first buffer written
    EXPECT_EQ(job.moveBackupFolder(), -1);
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "8");
    EXPECT_EQ(status["exitCode"], "1020");
    EXPECT_EQ(snapshot(backupRoot), before);
    EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(MoveBackupFolderTest, AListedFileThatIsMissingFailsTheMove) {
    twoBackups();
    // One is complete and could be copied, yet nothing of it may stay in the target: the backups
    // are moved together or not at all.
    fs::remove(backupRoot / "Two" / "storage_for_software" / "a.txt");
    const auto before = snapshot(backupRoot);
    EXPECT_EQ(move(oldText(), newText()), -1);
    auto status = lastStatus();
    EXPECT_EQ(status["exitCode"], "1024");
    EXPECT_EQ(status["FILE"], (backupRoot / "Two" / "storage_for_software" / "a.txt").string());
    EXPECT_EQ(snapshot(backupRoot), before);
    EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(MoveBackupFolderTest, ADescriptionThatPointsOutsideIsRefused) {
    writeText(tree / "victim.txt", "must survive");
    // From backup/Evil, two steps up lead to tree/victim.txt. That file exists, so the refusal
    // with 1019 is about where the path points and not about a missing file.
    writeText(backupRoot / "Evil" / "Evil.xml",
              description("Evil", "HW", "", "false", {"..\\..\\victim.txt"}));
    writeText(backupRoot / "NoList" / "NoList.xml", "<BackupContents><backup/></BackupContents>");
    struct Case {
        const char* folder;
        int exitCode;
    };
    for (const Case& c : {Case{"Evil", 1019}, Case{"NoList", 1018}}) {
        fs::path aside = tree / "aside";
        fs::remove_all(aside);
        // Both descriptions are bad, and the first one met would decide the exit code. The other
        // folder is parked outside the backup root so that each case is judged alone, and it is
        // put back afterwards.
        for (const char* other : {"Evil", "NoList"}) {
            if (std::string(other) != c.folder) {
                fs::rename(backupRoot / other, aside);
            }
        }
        EXPECT_EQ(move(oldText(), newText()), -1) << c.folder;
        auto status = lastStatus();
        EXPECT_EQ(status["exitCode"], std::to_string(c.exitCode)) << c.folder;
        EXPECT_EQ(status["PATH"], (backupRoot / c.folder).string()) << c.folder;
        for (const char* other : {"Evil", "NoList"}) {
            if (std::string(other) != c.folder) {
                fs::rename(aside, backupRoot / other);
            }
        }
    }
    // A move that followed the listed path would have copied this file and then deleted it as an
    // old copy.
    EXPECT_EQ(readText(tree / "victim.txt"), "must survive");
}

// The old temp folder starts with a work folder that holds a file and is set as the current one,
// so tests can check its removal and the switch separately. The new temp folder exists but has no
// work folder yet.
class MoveTempFolderTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        oldTemp = tree / "oldtemp";
        newTemp = tree / "newtemp";
        writeText(oldTemp / "ZORIVANLorix_tmp" / "download.part", "partial");
        fs::create_directories(newTemp);
        setTempFolder(fromUtf8((oldTemp / "ZORIVANLorix_tmp").string()));
    }
    fs::path oldTemp, newTemp;
};

TEST_F(MoveTempFolderTest, MakesANewWorkFolderAndRemovesTheOldOne) {
    // Content from earlier use at the new place: the job has to end with an empty work folder, not
    // one merged with what was there.
    writeText(newTemp / "ZORIVANLorix_tmp" / "stale", "old leftovers");
    MoveTempFolderJob job;
    EXPECT_EQ(job.moveTempFolder(), 1);
    ASSERT_EQ(job.validateNewTempFolder(fromUtf8(oldTemp.string()), fromUtf8(newTemp.string())), 0);
    ASSERT_EQ(job.moveTempFolder(), 0);
    const fs::path newWork = newTemp / "ZORIVANLorix_tmp";
    EXPECT_TRUE(fs::is_directory(newWork));
    EXPECT_TRUE(fs::is_empty(newWork));
    // The mask drops special bits such as sticky and leaves the permission bits: read, write and
    // execute for the owner, nothing for group or others.
    EXPECT_EQ(fs::status(newWork).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(oldTemp / "ZORIVANLorix_tmp"));
    EXPECT_EQ(toUtf8(tempFolder()), newWork.string());
    auto status = lastStatus();
    EXPECT_EQ(status["stat"], "9");
    EXPECT_EQ(status["description0"], newWork.string());
    EXPECT_EQ(status["exitCode"], "1010");
}

TEST_F(MoveTempFolderTest, TheSystemWorkFolderIsNeverRemoved) {
    // The old temp folder is the system temp folder: its work folder holds the status and abort files.
    writeText(workFolder() / "keep.me", "x");
    MoveTempFolderJob job;
    ASSERT_EQ(job.validateNewTempFolder(fromUtf8(tmp.string()), fromUtf8(newTemp.string())), 0);
    // Keeping the old work folder is no failure here, and the move still returns 0. Deleting it
    // would take away the folder in which the job's own status is kept.
    ASSERT_EQ(job.moveTempFolder(), 0);
    EXPECT_TRUE(fs::exists(workFolder() / "keep.me"));
}

TEST_F(MoveTempFolderTest, ALinkInPlaceOfTheNewWorkFolderIsNotFollowed) {
    writeText(tree / "elsewhere" / "precious.txt", "p");
    // Leftovers in an existing new work folder are cleared, so a link taken for a folder would
    // cost precious.txt. The move stops with 1009 instead, and the old work folder stays the
    // current one.
    fs::create_directory_symlink(tree / "elsewhere", newTemp / "ZORIVANLorix_tmp");
    MoveTempFolderJob job;
    ASSERT_EQ(job.validateNewTempFolder(fromUtf8(oldTemp.string()), fromUtf8(newTemp.string())), 0);
    EXPECT_EQ(job.moveTempFolder(), -1);
    EXPECT_EQ(lastStatus()["exitCode"], "1009");
    EXPECT_EQ(readText(tree / "elsewhere" / "precious.txt"), "p");
    EXPECT_EQ(toUtf8(tempFolder()), (oldTemp / "ZORIVANLorix_tmp").string());
}

TEST_F(MoveTempFolderTest, RefusalsAndFailures) {
    struct Case {
        const char* what;
        std::wstring oldFolder;
        std::wstring newFolder;
        // Missing folders pass validation here and are found by the move itself, with 1006 and
        // 1008; the backup job reports them from its validation.
        bool validates;
        int exitCode;
    };
    const std::wstring oldText = fromUtf8(oldTemp.string());
    const std::wstring base = fromUtf8(tree.string());
    const Case cases[] = {
        {"same text", oldText, oldText, false, 1005},
        {"empty", L"", oldText, false, 1005},
        {"same place spelled differently", oldText, oldText + L"/.", false, 1005},
        {"inside the old folder", oldText, oldText + L"/ZORIVANLorix_tmp", false, 1005},
        {"old folder missing", base + L"/nowhere", fromUtf8(newTemp.string()), true, 1006},
        {"new folder missing", oldText, base + L"/nowhere", true, 1008},
    };
    for (const Case& c : cases) {
        MoveTempFolderJob job;
        const int validated = job.validateNewTempFolder(c.oldFolder, c.newFolder);
        EXPECT_EQ(validated == 0, c.validates) << c.what;
        if (validated == 0) {
            EXPECT_EQ(job.moveTempFolder(), -1) << c.what;
        }
        auto status = lastStatus();
        EXPECT_EQ(status["stat"], "7") << c.what;
        EXPECT_EQ(status["exitCode"], std::to_string(c.exitCode)) << c.what;
        // Whichever step fails, the old work folder keeps its content, so its removal has to wait
        // until the new one is ready.
        EXPECT_EQ(readText(oldTemp / "ZORIVANLorix_tmp" / "download.part"), "partial") << c.what;
    }
    // After a missing new folder the run keeps working in the old work folder.
    EXPECT_EQ(toUtf8(tempFolder()), (oldTemp / "ZORIVANLorix_tmp").string());
}

} // namespace
} // namespace ZorivanLorix

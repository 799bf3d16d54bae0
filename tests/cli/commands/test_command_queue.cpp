// The queue around the readers: the work-folder checks before every command, the pending-action file
// on the device, and running the records.

#include "test_command_fixture.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace commandtest {
namespace {

const std::string kQueueDriveE = b64("E:");

std::string restoreBackup(const std::string& drive, const std::string& indicator) {
    return "<Command CommandName=\"RESTORE_BACKUP\"><BackupName>b1</BackupName><StorageCardDriveLetter>" +
           b64(drive) + "</StorageCardDriveLetter><IndicatorFileContent>" + b64(indicator) +
           "</IndicatorFileContent></Command>";
}

std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- Work folders ----

TEST_F(CommandQueueTest, WorkFoldersAreMadePrivateAndRemembered) {
    fs::remove(tmp + "/ZORIVANLorix_tmp");
    CommandQueue queue;
    ASSERT_TRUE(load(queue, "<Command CommandName=\"GET_BACKUPS\"/>"));
    for (const std::string& folder : {tmp + "/ZORIVANLorix_tmp", userTemp + "/ZORIVANLorix_tmp"}) {
        struct stat info {};
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(tempFolder(), fromUtf8(userTemp + "/ZORIVANLorix_tmp"));
    EXPECT_EQ(userTempRoot(), fromUtf8(userTemp));
    EXPECT_EQ(backupFolder(), fromUtf8(backups));
    EXPECT_FALSE(fs::exists(backups + "/Lorix_131284_tmp"));
}

TEST_F(CommandQueueTest, WorkFolderThatCannotBeUsedFailsWith1000) {
    const std::string text = "The Zorivan temp folder inside windows folder couldn't be created!";
    const std::string elsewhere = root + "/elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        const char* label;
        std::function<bool()> prepare; // false: the case cannot be set up here
    };
    const Case cases[] = {
        {"a symbolic link",
         [&] {
             fs::create_directory_symlink(elsewhere, tmp + "/ZORIVANLorix_tmp");
             return true;
         }},
        {"a file in its place",
         [&] {
             std::ofstream(tmp + "/ZORIVANLorix_tmp") << "x";
             return true;
         }},
        {"another user's folder",
         [&] {
             fs::create_directory(tmp + "/ZORIVANLorix_tmp");
             return ::chown((tmp + "/ZORIVANLorix_tmp").c_str(), ::geteuid() + 4242,
                            static_cast<gid_t>(-1)) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::error_code ec;
        fs::remove_all(tmp + "/ZORIVANLorix_tmp", ec);
        if (!c.prepare())
            continue;
        StatusXml::resetForTests();
        CommandQueue queue;
        EXPECT_FALSE(load(queue, "<Command CommandName=\"GET_BACKUPS\"/>"));
        EXPECT_EQ(queue.recordCount(), 0u);
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}

TEST_F(CommandQueueTest, WorkFolderChecksReportTheirFolder) {
    const std::string missing = root + "/missing";
    struct Case {
        const char* label;
        std::string userTempRoot;
        std::string backupRoot;
        std::string command;
        std::string description0, text, exitCode, path;
    };
    const Case cases[] = {
        {"user temp root missing", missing, backups, "GET_BACKUPS", "119",
         "The user default temp folder does not exist!", "1001", missing},
        {"user temp root missing, move command", missing, backups, "MOVE_TEMP_FOLDER", "119",
         "The user default temp folder does not exist!", "1001", missing},
        {"backup root missing", userTemp, missing, "GET_BACKUPS", "120",
         "The backup folder path does not exist!", "1003", missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StatusXml::resetForTests();
        CommandQueue queue;
        const std::string document =
            writeDocument("<Command CommandName=\"" + c.command +
                          "\"><OldFolder>/a</OldFolder><NewFolder>/b</NewFolder></Command>");
        EXPECT_FALSE(
            queue.loadCommandXml(fromUtf8(document), fromUtf8(c.userTempRoot), fromUtf8(c.backupRoot)));
        ReportedStatus status = takeStatus();
        ASSERT_TRUE(status.present);
        EXPECT_EQ(status.stat, "7");
        EXPECT_EQ(status.description0, c.description0);
        EXPECT_EQ(status.description1, c.text);
        EXPECT_EQ(status.exitCode, c.exitCode);
        EXPECT_EQ(status.path, c.path);
        EXPECT_FALSE(status.drive.empty());
    }
}

TEST_F(CommandQueueTest, DownloadFolderAndWriteTestArePassedOverOnlyForFolderMoves) {
    const std::string elsewhere = root + "/elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, userTemp + "/ZORIVANLorix_tmp");
    writeSimulation("<folder path=\"" + backups + "\" readonly=\"true\"/>");
    const std::string move = "<OldFolder>/a</OldFolder><NewFolder>/b</NewFolder>";

    {
        CommandQueue queue;
        EXPECT_FALSE(load(queue, "<Command CommandName=\"GET_BACKUPS\"/>"));
        ReportedStatus status = takeStatus();
        EXPECT_EQ(status.description0, "100");
        EXPECT_EQ(status.description1, "The Zorivan temp folder inside user temp folder coudn't be created!");
        EXPECT_EQ(status.exitCode, "1002");
        EXPECT_EQ(status.path, userTemp);
    }
    fs::remove(userTemp + "/ZORIVANLorix_tmp");
    {
        CommandQueue queue;
        EXPECT_FALSE(load(queue, "<Command CommandName=\"GET_BACKUPS\"/>"));
        ReportedStatus status = takeStatus();
        EXPECT_EQ(status.description1, "The folder for the new backup is write protected!");
        EXPECT_EQ(status.exitCode, "1004");
        EXPECT_EQ(status.path, backups);
    }
    fs::remove(userTemp + "/ZORIVANLorix_tmp");
    fs::create_directory_symlink(elsewhere, userTemp + "/ZORIVANLorix_tmp");
    for (const char* name : {"MOVE_TEMP_FOLDER", "MOVE_BACKUP_FOLDER"}) {
        SCOPED_TRACE(name);
        CommandQueue queue;
        EXPECT_TRUE(load(queue, std::string("<Command CommandName=\"") + name + "\">" + move + "</Command>"));
        EXPECT_FALSE(takeStatus().present);
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(CommandQueueTest, LeftoverWriteTestFolderIsRemoved) {
    fs::create_directories(backups + "/Lorix_131284_tmp/inner");
    std::ofstream(backups + "/Lorix_131284_tmp/inner/f") << "x";
    CommandQueue queue;
    EXPECT_TRUE(load(queue, "<Command CommandName=\"GET_BACKUPS\"/>"));
    EXPECT_FALSE(fs::exists(backups + "/Lorix_131284_tmp"));
}

// ---- Pending-action file ----

TEST_F(CommandQueueTest, PendingActionFileLivesUntilTheQueueEnds) {
    const std::string content = "<?xml version=\"1.0\"?>\n<action kind=\"restore\">\xc3\xa4</action>\n";
    const std::string file = device + "/lorix-action.xml";
    {
        CommandQueue queue;
        ASSERT_TRUE(load(queue, restoreBackup("E:", content)));
        EXPECT_EQ(slurp(file), content);
        ASSERT_NE(queue.indicatorContent(), nullptr);
        EXPECT_EQ(std::string(queue.indicatorContent()), content);
        // The command fails (its job is not there): the file must still go at the orderly end.
        EXPECT_EQ(queue.runCommands(), -1);
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_FALSE(fs::exists(file));

    {
        CommandQueue queue;
        // A later command that cannot be read: nothing runs, and the file goes all the same.
        EXPECT_FALSE(
            load(queue, restoreBackup("E:\\", content) + "<Command CommandName=\"DELETE_BACKUP\"/>"));
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(CommandQueueTest, PendingActionFileGoesToTheFirstRecordsDriveWithTheLastContent) {
    CommandQueue queue;
    ASSERT_TRUE(load(queue, restoreBackup("e:", "first") + restoreBackup("F:", "second")));
    EXPECT_EQ(slurp(device + "/lorix-action.xml"), "second");
    EXPECT_FALSE(fs::exists(card + "/lorix-action.xml"));
    EXPECT_STREQ(queue.indicatorContent(), "second");
}

TEST_F(CommandQueueTest, PendingActionFileOnlyAtTheRootOfADriveThatResolves) {
    fs::create_directories(device + "/sub");
    const struct {
        const char* label;
        std::string commands;
    } cases[] = {
        {"first record without a drive", "<Command CommandName=\"GET_BACKUPS\"/>" + restoreBackup("E:", "x")},
        {"drive not mapped", restoreBackup("Q:", "x")},
        {"a folder, not a drive root", restoreBackup("E:\\sub", "x")},
        {"a PC folder", restoreBackup(device, "x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        {
            CommandQueue queue;
            ASSERT_TRUE(load(queue, c.commands));
            EXPECT_NE(queue.indicatorContent(), nullptr);
            EXPECT_TRUE(queue.indicatorFilePath().empty());
        }
        std::size_t found = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            found += entry.path().filename() == "lorix-action.xml" ? 1 : 0;
        EXPECT_EQ(found, 0u);
    }
}

// What stands at the pending-action file's name decides whether the run may start. A regular file (an
// earlier run's record, a hard link of one of the device's files) gives way to the new record, never
// written into; a folder, a link (to a device file, or leading nowhere) or a FIFO is left as it is, and
// nothing runs, with a report that says why: a run without its record would go unreported if cut off.
TEST_F(CommandQueueTest, PendingActionFileTakesItsNameOnlyFromARegularFile) {
    const std::string content = "<pendingAction>restore</pendingAction>";
    const std::string file = device + "/lorix-action.xml";
    const std::string deviceFile = device + "/ZORIVAN/version.xml";
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* blocker; // null: the record is written
    } cases[] = {
        {"nothing", [] {}, nullptr},
        {"an earlier run's record", [&] { std::ofstream(file) << "an earlier run's"; }, nullptr},
        {"a hard link of a device file", [&] { fs::create_hard_link(deviceFile, file); }, nullptr},
        {"a folder",
         [&] {
             fs::create_directories(file);
             std::ofstream(file + "/inside.txt") << "inside";
         },
         "a folder"},
        {"a symbolic link to a device file", [&] { fs::create_symlink(deviceFile, file); },
         "a symbolic link"},
        {"a dangling symbolic link", [&] { fs::create_symlink(device + "/nowhere.xml", file); },
         "a symbolic link"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "a special file (a FIFO or a device)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        fs::create_directories(device + "/ZORIVAN");
        std::ofstream(deviceFile) << "the device's own";
        c.plant();
        const fs::file_type planted = fs::symlink_status(file).type();
        {
            CommandQueue queue;
            const bool loaded = load(queue, restoreBackup("E:", content));
            const ReportedStatus status = takeStatus();
            if (c.blocker) {
                EXPECT_FALSE(loaded);
                EXPECT_EQ(status.stat, "7");
                EXPECT_EQ(status.exitCode, "1234");
                EXPECT_EQ(status.description1, std::string("The pending-action file cannot be written: ") +
                                                   c.blocker + " stands at E:/lorix-action.xml!");
            } else {
                EXPECT_TRUE(loaded);
                EXPECT_FALSE(status.present);
                EXPECT_EQ(slurp(file), content);
            }
            EXPECT_EQ(slurp(deviceFile), "the device's own");
            EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".lorix-new")));
        }
        // The orderly end takes only the record away; what stood in its way stays as it was.
        EXPECT_EQ(fs::symlink_status(file).type(), c.blocker ? planted : fs::file_type::not_found);
        EXPECT_EQ(slurp(deviceFile), "the device's own");
        EXPECT_EQ(fs::hard_link_count(deviceFile), 1u);
    }
}

// The record is written under its beside name and renamed over its own, and whatever stands at the
// beside name (what a run killed while writing left, or anything planted there) is cleared first, never
// followed or written through.
TEST_F(CommandQueueTest, PendingActionFileClearsItsBesideNameFirst) {
    const std::string content = "<pendingAction>restore</pendingAction>";
    const std::string file = device + "/lorix-action.xml";
    const std::string beside = file + ".lorix-new";
    const std::string deviceFile = device + "/ZORIVAN/version.xml";
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a copy a killed run left", [&] { std::ofstream(beside) << "<pendingAct"; }},
        {"a hard link of a device file", [&] { fs::create_hard_link(deviceFile, beside); }},
        {"a symbolic link to a device file", [&] { fs::create_symlink(deviceFile, beside); }},
        {"a dangling symbolic link", [&] { fs::create_symlink(device + "/nowhere.xml", beside); }},
        {"a folder",
         [&] {
             fs::create_directories(beside + "/sub");
             std::ofstream(beside + "/sub/f") << "f";
         }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(beside.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        fs::create_directories(device + "/ZORIVAN");
        std::ofstream(deviceFile) << "the device's own";
        c.plant();
        {
            CommandQueue queue;
            ASSERT_TRUE(load(queue, restoreBackup("E:", content)));
            EXPECT_EQ(slurp(file), content);
            EXPECT_FALSE(fs::exists(fs::symlink_status(beside)));
        }
        EXPECT_EQ(slurp(deviceFile), "the device's own");
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    }
}

TEST_F(CommandQueueTest, AbruptEndLeavesThePendingActionFile) {
    const std::string file = device + "/lorix-action.xml";
    EXPECT_EXIT(
        {
            auto* queue = new CommandQueue;
            queue->loadCommandXml(fromUtf8(writeDocument(restoreBackup("E:", "pending"))), fromUtf8(userTemp),
                                  fromUtf8(backups));
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(slurp(file), "pending");
}

TEST_F(CommandQueueTest, NoPendingActionContentNoFileTouched) {
    std::ofstream(device + "/lorix-action.xml") << "left by an earlier run";
    {
        CommandQueue queue;
        ASSERT_TRUE(load(queue, "<Command CommandName=\"RESTORE_BACKUP\"><BackupName>b1</BackupName>"
                                "<StorageCardDriveLetter>" +
                                    kQueueDriveE + "</StorageCardDriveLetter></Command>"));
        EXPECT_EQ(queue.indicatorContent(), nullptr);
    }
    // Only the file this run wrote is this run's to remove.
    EXPECT_TRUE(fs::exists(device + "/lorix-action.xml"));
}

// ---- Running ----

TEST_F(CommandQueueTest, DocumentWithoutCommandsRunsNothingAndSucceeds) {
    CommandQueue queue;
    ASSERT_TRUE(load(queue, ""));
    EXPECT_EQ(queue.recordCount(), 0u);
    EXPECT_EQ(queue.runCommands(), 0);
    EXPECT_FALSE(takeStatus().present);
}

TEST_F(CommandQueueTest, NameWithoutExecutorFailsWithoutReport) {
    CommandQueue queue;
    CommandRecord record;
    record.commandName = L"FORMAT_EVERYTHING";
    queue.appendRecord(record);
    EXPECT_FALSE(queue.executeCommand(0));
    EXPECT_FALSE(queue.executeCommand(5));
    EXPECT_FALSE(takeStatus().present);
}

TEST_F(CommandQueueTest, RunningStopsAtTheFirstFailure) {
    CommandQueue queue;
    CommandRecord first, second;
    // A restore without a device and backup fails in its first step.
    first.commandName = L"RESTORE_BACKUP";
    second.commandName = L"CONVERT_BACKUPS";
    queue.appendRecord(first);
    queue.appendRecord(second);
    EXPECT_EQ(queue.runCommands(), -1);
    ReportedStatus status = takeStatus();
    EXPECT_EQ(status.exitCode, "1075");
}

} // namespace
} // namespace commandtest
} // namespace ZorivanLorix

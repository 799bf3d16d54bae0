// The queue around the readers: the work-folder checks before every command, the pending-action file
// on the device, and running the records.

#include "test_command_fixture.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/device/PendingActionFile.h"
#include "tests/cli/install/PackageTestSupport.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {
namespace commandtest {
namespace {

const std::string kQueueDriveE = b64("E:");

std::string restoreBackup(const std::string& drive, const std::string& indicator) {
    return "<Command CommandName=\"RESTORE_BACKUP\"><BackupName>b1</BackupName><StorageCardDriveLetter>" +
           b64(drive) + "</StorageCardDriveLetter><IndicatorFileContent>" + b64(indicator) +
           "</IndicatorFileContent></Command>";
}

// This process no longer writes where file permissions forbid it, the administrator included (which
// otherwise overrides them); for a child of a test only.
bool dropPermissionOverride() {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_DAC_OVERRIDE / 32].effective &= ~(1u << (CAP_DAC_OVERRIDE % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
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
             return ::chown((tmp + "/ZORIVANLorix_tmp").c_str(), testUsers::kAnotherUser,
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
// earlier run's record, a hard link of one of the device's files) is the record the run found: it stays as
// it is, never written into, until the run changes the device, and a run that changes nothing leaves it so;
// a folder, a link (to a device file, or leading nowhere) or a FIFO is left as it is, and nothing runs,
// with a report that says why: a run without its record would go unreported if cut off.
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
        const bool found = planted == fs::file_type::regular;
        const std::string before = found ? slurp(file) : std::string();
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
                EXPECT_EQ(slurp(file), found ? before : content);
            }
            EXPECT_EQ(slurp(deviceFile), "the device's own");
            EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".lorix-new")));
        }
        // The orderly end takes only the run's own record away; what stood in its way, or the record it
        // found, stays as it was.
        EXPECT_EQ(fs::symlink_status(file).type(), c.blocker || found ? planted : fs::file_type::not_found);
        if (found) {
            EXPECT_EQ(slurp(file), before);
        }
        EXPECT_EQ(slurp(deviceFile), "the device's own");
        EXPECT_EQ(fs::hard_link_count(deviceFile),
                  std::string(c.what) == "a hard link of a device file" ? 2u : 1u);
    }
}

// The record is written under a fresh work name no one could hold beforehand and renamed over its own.
// What a run killed while writing left (a work file, or the fixed beside name of an earlier version) goes
// as a file; whatever else stands under such names (a link, a hard link's other name, a folder, a FIFO
// planted there) is never followed, written through or in the way.
TEST_F(CommandQueueTest, PendingActionFileIsWrittenUnderAFreshNameAndTakesLeftoversAway) {
    const std::string content = "<pendingAction>restore</pendingAction>";
    const std::string file = device + "/lorix-action.xml";
    const std::string deviceFile = device + "/ZORIVAN/version.xml";
    const struct {
        const char* what;
        const char* name;
        std::function<void(const std::string&)> plant;
        bool goes; // a leftover of the program's own
    } cases[] = {
        {"a work file a killed run left", "lorix-action.xml.4815162342.lorixpart",
         [](const std::string& at) { std::ofstream(at) << "<pendingAct"; }, true},
        {"an earlier version's beside copy", "lorix-action.xml.lorix-new",
         [](const std::string& at) { std::ofstream(at) << "<pendingAct"; }, true},
        {"a symbolic link to a device file at the earlier fixed name", "lorix-action.xml.lorix-new",
         [&](const std::string& at) { fs::create_symlink(deviceFile, at); }, false},
        {"a dangling symbolic link at a work name", "lorix-action.xml.1.lorixpart",
         [&](const std::string& at) { fs::create_symlink(device + "/nowhere.xml", at); }, false},
        {"a folder at a work name", "lorix-action.xml.2.lorixpart",
         [](const std::string& at) {
             fs::create_directories(at + "/sub");
             std::ofstream(at + "/sub/f") << "f";
         },
         false},
        {"a FIFO at the earlier fixed name", "lorix-action.xml.lorix-new",
         [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(device);
        fs::create_directories(device + "/ZORIVAN");
        std::ofstream(deviceFile) << "the device's own";
        const std::string planted = device + "/" + c.name;
        c.plant(planted);
        const fs::file_type kind = fs::symlink_status(planted).type();
        {
            CommandQueue queue;
            ASSERT_TRUE(load(queue, restoreBackup("E:", content)));
            EXPECT_EQ(slurp(file), content);
            EXPECT_EQ(fs::symlink_status(planted).type(), c.goes ? fs::file_type::not_found : kind);
        }
        EXPECT_EQ(slurp(deviceFile), "the device's own");
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        // Nothing of the writing stays beside the record but what was planted there.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(device))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected{"ZORIVAN"};
        if (!c.goes)
            expected.push_back(c.name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

// A command that changes the device runs only with its record on the device, written whole: where the
// record cannot be written, for whatever reason, nothing runs and the report names the record. The
// restore's size check, which changes nothing, runs without it, and so does every command on a
// write-protected drive, which nothing can change: each reports the write protection itself. A full storage
// is a file system of its own (a tmpfs in a mount namespace of a child); a read-only root folder stops the
// administrator too in a child that has given up its right to override file permissions.
TEST_F(CommandQueueTest, NoDeviceChangingCommandRunsWithoutItsRecord) {
    const std::string content = "<pendingAction>changes the device</pendingAction>";
    const std::string description = "<install><update install_location=\"storage_for_software\"><company>Z"
                                    "</company><name>Nav</name><version>1</version><file><local>a.bin</local>"
                                    "<client>ZORIVAN/a.bin</client></file></update></install>";
    // One package, as the installation, the device restore and its size check carry it.
    const auto packageCommand = [&](const std::string& name) {
        return "<Command CommandName=\"" + name + "\" LocalInstall=\"0\"><StorageCardDriveLetter>" +
               kQueueDriveE +
               "</StorageCardDriveLetter><PackageSequence><content><fileSize>10</fileSize>"
               "<fileSizeUncompressed>20</fileSizeUncompressed><md5>0123456789ABCDEF0123456789ABCDEF</md5>"
               "<index>1</index><url>http://packages.example/nav.zip</url><name>Nav</name><installXML>" +
               b64(packagetest::zipBytes(root + "/description.zip", {{"install.xml", description}})) +
               "</installXML><id>nav</id></content></PackageSequence><IndicatorFileContent>" + b64(content) +
               "</IndicatorFileContent></Command>";
    };
    const std::string uninstall =
        "<Command CommandName=\"UNINSTALL_PACKAGE\"><PackageSequence><UninstallPackage>"
        "<CompanyName>Z</CompanyName><ProductName>Nav</ProductName><ProductVersion>1"
        "</ProductVersion></UninstallPackage></PackageSequence><StorageCardDriveLetter>" +
        kQueueDriveE + "</StorageCardDriveLetter><IndicatorFileContent>" + b64(content) +
        "</IndicatorFileContent></Command>";
    const struct {
        const char* what;
        bool inChild;
        std::function<bool()> plant; // false: this machine cannot make it
        const char* reason;          // null: every command runs
    } plants[] = {
        {"a simulated write-protected drive", false,
         [&] {
             writeSimulation("");
             std::ofstream(root + "/sim.xml")
                 << "<platform><drive letter=\"E\" root=\"" << device
                 << "\" readonly=\"true\"/><drive letter=\"F\" root=\"" << card << "\"/></platform>";
             platform::reloadForTests();
             return true;
         },
         nullptr},
        {"a full storage", true,
         [&] {
             if (::unshare(CLONE_NEWNS) != 0 ||
                 ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("lorix-full", device.c_str(), "tmpfs", 0, "size=64k") != 0)
                 return false;
             std::ofstream(device + "/ZORIVAN.bin") << std::string(1 << 20, 'f');
             return true;
         },
         "No space left on device"},
        {"a read-only root folder", true,
         [&] {
             fs::permissions(device, fs::perms::owner_read | fs::perms::owner_exec);
             return dropPermissionOverride();
         },
         "Permission denied"},
    };
    const struct {
        const char* what;
        std::string command;
        bool runs;
    } commands[] = {
        {"a backup restore", restoreBackup("E:", content), false},
        {"an uninstallation", uninstall, false},
        {"an installation", packageCommand("INSTALL_PACKAGE"), false},
        {"a device restore", packageCommand("RESTORE_DEVICE"), false},
        {"the device restore's size check", packageCommand("CHECK_SIZE_RESTORE_DEVICE"), true},
    };
    std::vector<std::string> unmade;
    for (const auto& plant : plants) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(plant.what) + ", " + command.what);
            fs::remove_all(device);
            fs::create_directories(device);
            writeSimulation("");
            // What the run answers, one line: whether it loads, the status, the record and what else the
            // root folder holds.
            const auto runPlanted = [&]() -> std::string {
                if (!plant.plant())
                    return "cannot plant";
                std::string answer;
                {
                    CommandQueue queue;
                    const bool loaded = load(queue, command.command);
                    const ReportedStatus status = takeStatus();
                    answer = std::string(loaded ? "runs" : "stops") + "|" + status.stat + "|" +
                             status.exitCode + "|" + status.description1 + "|" + status.file + "|";
                }
                for (const auto& entry : fs::directory_iterator(device))
                    answer += entry.path().filename().string() + " ";
                return answer;
            };
            std::string answer;
            if (plant.inChild) {
                const std::string notes = root + "/answer.txt";
                std::remove(notes.c_str());
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    std::ofstream(notes) << runPlanted();
                    ::_exit(0);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                answer = slurp(notes);
                fs::permissions(device, fs::perms::owner_all);
            } else {
                answer = runPlanted();
            }
            if (answer == "cannot plant") {
                unmade.push_back(plant.what);
                break;
            }
            const std::string filler = std::string(plant.what) == "a full storage" ? "ZORIVAN.bin " : "";
            EXPECT_EQ(answer, command.runs || !plant.reason
                                  ? "runs|||||" + filler
                                  : std::string("stops|7|1234|The pending-action file cannot be written to "
                                                "E:/lorix-action.xml: ") +
                                        plant.reason + "!|E:/lorix-action.xml|" + filler);
        }
    }
    if (!unmade.empty())
        GTEST_SKIP() << "not made on this machine: " << unmade.front();
}

// A run that leaves its change of the device unfinished ends with its record on the device. A record that
// could not be put back during the run, or is not there at the end, is written again by the orderly end;
// where it still cannot be, the run's final status says so and names it. A record that stands whole is
// left as it is, and a finished change leaves nothing to keep.
TEST_F(CommandQueueTest, TheOrderlyEndOfAnUnfinishedChangeLeavesItsRecordOnTheDevice) {
    const std::string content = "<pendingAction>restore</pendingAction>";
    const std::string file = device + "/lorix-action.xml";
    const struct {
        const char* what;
        bool putBackFails;  // a folder stands in the way while the run puts the record back
        bool stillInTheWay; // ... and at the end too
        bool recordGone;    // the record is not there at the end, nothing in its way
        bool finished;      // the change was finished
        bool kept;          // the end's answer
    } cases[] = {
        {"a record that could not be put back", true, false, false, false, true},
        {"a record that went", false, false, true, false, true},
        {"a record that still cannot be written", true, true, false, false, false},
        {"a record that stands whole", false, false, false, false, true},
        {"a finished change", true, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        {
            CommandQueue queue;
            ASSERT_TRUE(load(queue, restoreBackup("E:", content)));
            beginDeviceChange();
            struct stat before {};
            ASSERT_EQ(::stat(file.c_str(), &before), 0);
            if (c.putBackFails) {
                fs::remove(file);
                fs::create_directories(file + "/inside");
                EXPECT_FALSE(putBackPendingActionFile(L"E:", content.c_str()));
                EXPECT_TRUE(pendingActionPutBackFailed());
                if (!c.stillInTheWay)
                    fs::remove_all(file);
            }
            if (c.recordGone)
                fs::remove(file);
            if (c.finished)
                finishDeviceChange();
            takeStatus();
            EXPECT_EQ(queue.keepIndicatorFileOfUnfinishedChange(), c.kept);
            const ReportedStatus status = takeStatus();
            if (c.kept) {
                EXPECT_FALSE(status.present);
                if (!c.finished) {
                    EXPECT_EQ(slurp(file), content);
                }
            } else {
                EXPECT_EQ(status.stat, "7");
                EXPECT_EQ(status.exitCode, "1234");
                EXPECT_EQ(
                    status.description1,
                    "The pending-action file cannot be written: a folder stands at E:/lorix-action.xml!");
                EXPECT_EQ(status.file, "E:/lorix-action.xml");
            }
            if (!c.putBackFails && !c.recordGone) {
                struct stat after {};
                ASSERT_EQ(::stat(file.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino);
            }
        }
        // The end keeps what an unfinished run leaves, and takes a finished run's record away.
        if (c.finished) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        } else if (c.kept) {
            EXPECT_EQ(slurp(file), content);
        } else {
            EXPECT_TRUE(fs::is_directory(file + "/inside"));
        }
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

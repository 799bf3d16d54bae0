// The real LorixCLI restoring backups onto a simulated device with internal memory (E:) and a storage
// card (F:), in file mode: a full backup made by MAKE_BACKUP is put back over a changed device.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/e2e/BackupRunSupport.h"
#include "tests/e2e/CancelledRunSupport.h"
#include "tests/e2e/HeldFileSupport.h"
#include "tests/harness/BackendHarness.h"
#include "tests/harness/RewriteInPlace.h"
#include "tests/support/TestUsers.h"

extern char** environ;

namespace ZorivanLorix {
namespace {

using namespace harness;
using namespace backuprun;
using namespace cancelledrun;
namespace fs = std::filesystem;

std::map<std::string, std::string> contentsOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file()) {
            files[fs::relative(it->path(), folder).string()] = readFile(it->path().string());
        }
    }
    return files;
}

class RestoreBackupCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        internal = tree.makeFolder("internal");
        card = tree.makeFolder("card");
        run.setSimulation(deviceWithCard(internal, card, {{"label", "NAVI"}}, {{"label", "CARD"}}));
        run.enableLog();
        tree.writeFile("internal/ZORIVAN/version.xml", versionXml("HW-1"));
        tree.writeFile("internal/ZORIVAN/MAP/europe.map", std::string(2 * 1024 * 1024 + 5, 'm'));
        tree.writeFile("card/Music/song.mp3", std::string(70000, 's'));
    }

    int makeBackup(const std::string& name) {
        ProcessResult result = run.runFileMode(commandDocument({{"MAKE_BACKUP",
                                                                 {{"BackupName", name},
                                                                  {"StorageCardDriveLetter", base64("E:")},
                                                                  {"SecondDriveLetter", base64("F:")}}}}));
        return result.exitCode;
    }

    // The GUI's RESTORE_BACKUP document; the drive elements carry DisableFormat. `record`: the run's
    // pending-action document, kPendingAction when empty.
    std::string restoreDocument(const std::string& name, bool withCard, bool disableFormat,
                                const std::string& record = std::string()) const {
        return restoreBackupDocument(name, withCard, disableFormat, record.empty() ? kPendingAction : record);
    }

    int restore(const std::string& name, bool withCard, bool disableFormat) {
        ProcessResult result = run.runFileMode(restoreDocument(name, withCard, disableFormat));
        EXPECT_FALSE(result.signaled);
        return result.exitCode;
    }

    // The device as the backup found it, then changed: files the restore must take away.
    void layOutChangedDevice() {
        for (const std::string& folder : {internal, card}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        tree.writeFile("internal/ZORIVAN/version.xml", versionXml("HW-1"));
        tree.writeFile("internal/ZORIVAN/MAP/europe.map", std::string(2 * 1024 * 1024 + 5, 'm'));
        tree.writeFile("card/Music/song.mp3", std::string(70000, 's'));
        tree.writeFile("internal/junk/new.txt", "junk");
        for (int i = 0; i < 6; ++i)
            tree.writeFile("card/Photos/p" + std::to_string(i) + ".jpg", "photo");
    }

    bool logged(const std::string& entry) const {
        for (const std::string& line : run.logEntries()) {
            if (line == entry) {
                return true;
            }
        }
        return false;
    }

    // Where the tests run as root, whose reads no file mode stops, the run goes as another user (through
    // setpriv), to whom the tree is handed for the run; otherwise the run's own user is such a user.
    // Nothing when neither can be had.
    static std::optional<ChildFaults> unprivilegedLauncher() {
        if (::geteuid() != 0)
            return ChildFaults{};
        ChildFaults faults;
        faults.launcher = userLauncher(kAnotherUser);
        if (faults.launcher.empty())
            return std::nullopt;
        return faults;
    }
    // Runs `runIt` with the whole tree owned by `owner`, and gives the tree back to this process's user.
    ProcessResult runOwnedBy(uid_t owner, const std::function<ProcessResult()>& runIt) {
        // The command document is written before the run: it must be the run's user's too.
        tree.writeFile("commands.xml", "");
        const uid_t mine = ::geteuid();
        handTreeTo(tree.root(), owner);
        const ProcessResult result = runIt();
        handTreeTo(tree.root(), mine);
        return result;
    }

    // Runs the document with the back end halted (SIGSTOP) right after its removal number `afterRemovals`
    // below `below` (tests/support/stopping_removals.cpp), does `whileHalted` there, and lets the back end
    // go on to its end. `halted` tells whether the halt came.
    ProcessResult runHalted(const std::string& commandXml, const std::string& below, int afterRemovals,
                            const std::function<void()>& whileHalted, bool& halted) {
        halted = false;
        const std::string commands = tree.writeFile("commands.xml", commandXml);
        std::map<std::string, std::string> changes = run.environment();
        changes["LD_PRELOAD"] = LORIX_STOPPING_REMOVALS;
        changes["LORIX_STOP_BELOW"] = fs::canonical(below).string();
        changes["LORIX_STOP_AFTER_REMOVALS"] = std::to_string(afterRemovals);
        changes["LORIX_STOP_SIGNAL"] = std::to_string(SIGSTOP);
        // A sanitizer's run time wants to come first among the libraries; the module comes before it.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        changes["ASAN_OPTIONS"] = (sanitizer && *sanitizer ? std::string(sanitizer) + ":" : std::string()) +
                                  "verify_asan_link_order=0";
        std::vector<std::string> texts;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text(*entry);
            if (changes.count(text.substr(0, text.find('='))) == 0)
                texts.push_back(text);
        }
        for (const auto& [name, value] : changes) {
            if (!value.empty())
                texts.push_back(name + "=" + value);
        }
        std::vector<std::string> argumentTexts = {
            lorixCliPath(),
            encodeArgument(commands, run.userTempRoot(), run.backupRoot(),
                           run.logPath().empty() ? std::nullopt : std::optional<std::string>(run.logPath()))};
        std::vector<char*> arguments;
        for (std::string& text : argumentTexts)
            arguments.push_back(text.data());
        arguments.push_back(nullptr);
        std::vector<char*> environment;
        for (std::string& text : texts)
            environment.push_back(text.data());
        environment.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                             fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        pid_t child = 0;
        const int spawned =
            ::posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environment.data());
        posix_spawn_file_actions_destroy(&actions);
        ProcessResult result;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << arguments[0];
            return result;
        }
        // The halt waits for the test, however long; the run itself may take two minutes at most.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (;;) {
            int status = 0;
            const pid_t seen = ::waitpid(child, &status, WUNTRACED | WNOHANG);
            if (seen == child && WIFSTOPPED(status)) {
                halted = true;
                whileHalted();
                ::kill(child, SIGCONT);
            } else if (seen == child) {
                result.signaled = WIFSIGNALED(status);
                result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return result;
            } else if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                result.timedOut = true;
                return result;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    static constexpr uid_t kAnotherUser = testUsers::kUnplantedUser;
    const std::string kPendingAction = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
    TempTree tree;
    BackendRun run{tree};
    std::string internal, card;
};

TEST_F(RestoreBackupCommandTest, FullBackupWithFormattingDisabledPutsTheDeviceBack) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const auto internalBefore = contentsOf(internal);
    const auto cardBefore = contentsOf(card);
    // Changes after the backup: a new file, a changed one, a lost one.
    tree.writeFile("internal/junk/new.txt", "junk");
    tree.writeFile("internal/ZORIVAN/MAP/europe.map", "changed");
    fs::remove(card + "/Music/song.mp3");
    tree.writeFile("card/Photos/p.jpg", "photo");

    EXPECT_EQ(restore("Mine", true, true), 0);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 9);
    EXPECT_EQ(status.exitCode(), "1010");
    EXPECT_EQ(contentsOf(internal), internalBefore);
    EXPECT_EQ(contentsOf(card), cardBefore);
    EXPECT_FALSE(fs::exists(internal + "/junk"));
    // Written again after the emptying, removed at the orderly end.
    EXPECT_TRUE(logged("Deleted indicator file!"));
    EXPECT_FALSE(fileExists(internal + "/lorix-action.xml"));
}

TEST_F(RestoreBackupCommandTest, FullBackupWithFormattingEnabledFormatsTheSimulatedDevice) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const auto internalBefore = contentsOf(internal);
    tree.writeFile("internal/junk/new.txt", "junk");
    EXPECT_EQ(restore("Mine", true, false), 0);
    EXPECT_EQ(run.status().exitCode(), "1010");
    EXPECT_EQ(contentsOf(internal), internalBefore);
}

TEST_F(RestoreBackupCommandTest, RefusedBackupsLeaveTheDeviceUntouched) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    tree.writeFile("internal/junk/new.txt", "junk");

    // The same backup on another device.
    tree.writeFile("internal/ZORIVAN/version.xml", versionXml("HW-2"));
    const auto internalBefore = contentsOf(internal);
    const auto cardBefore = contentsOf(card);
    EXPECT_EQ(restore("Mine", true, false), 255);
    XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.description(1),
              "The backup you want to restore is not compatible with the software device!");
    EXPECT_EQ(status.exitCode(), "1079");
    EXPECT_EQ(contentsOf(internal), internalBefore);
    EXPECT_EQ(contentsOf(card), cardBefore);

    // The right device, but its card is missing.
    tree.writeFile("internal/ZORIVAN/version.xml", versionXml("HW-1"));
    EXPECT_EQ(restore("Mine", false, false), 255);
    status = run.status();
    EXPECT_EQ(status.description(1), "This backup required the card to be inserted!");
    EXPECT_EQ(status.exitCode(), "1080");
    EXPECT_TRUE(fileExists(internal + "/junk/new.txt"));
    EXPECT_FALSE(fileExists(internal + "/lorix-action.xml"));
}

// A backup that could not be put back whole is refused before anything on the device changes, whichever
// of its files is missing, replaced by a folder or a FIFO, unreadable to the run's user or of another
// size than its description lists: the device keeps all it holds, the record the command reader wrote is
// removed at the orderly end, and the failure names the backup folder and the file. The file is the
// last one of the backup: a restore that began would have emptied the device and copied the others.
TEST_F(RestoreBackupCommandTest, ABackupThatCannotBePutBackWholeLeavesTheDeviceAsItWas) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const std::string folder = run.backupRoot() + "/Mine";
    const std::string last = folder + "/storage_for_software/ZORIVAN/version.xml";
    const std::string saved = readFile(last);
    struct Case {
        const char* what;
        std::function<void()> spoil;
        bool asAnotherUser; // run as a user to whom a file of mode 0 is unreadable
    };
    const Case cases[] = {
        {"missing", [&] { fs::remove(last); }, false},
        {"a folder in its place",
         [&] {
             fs::remove(last);
             fs::create_directories(last + "/inside");
         },
         false},
        {"a FIFO in its place",
         [&] {
             fs::remove(last);
             ASSERT_EQ(::mkfifo(last.c_str(), 0600), 0);
         },
         false},
        {"unreadable to the run's user", [&] { fs::permissions(last, fs::perms::none); }, true},
        {"of another size", [&] { writeFileAt(last, saved + "more"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layOutChangedDevice();
        fs::remove_all(last);
        writeFileAt(last, saved);
        c.spoil();
        const auto internalBefore = contentsOf(internal);
        const auto cardBefore = contentsOf(card);
        const std::string document = restoreDocument("Mine", true, false);
        ProcessResult result;
        if (c.asAnotherUser) {
            const std::optional<ChildFaults> launcher = unprivilegedLauncher();
            if (!launcher) {
                ADD_FAILURE() << "no way to run as a user whose reads a file's mode stops";
                continue;
            }
            result = runOwnedBy(launcher->launcher.empty() ? ::geteuid() : kAnotherUser,
                                [&] { return run.runFileMode(document, *launcher); });
        } else {
            result = run.runFileMode(document);
        }
        EXPECT_FALSE(result.signaled);
        EXPECT_EQ(result.exitCode, 255);
        const XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.exitCode(), "1092");
        EXPECT_EQ(status.description(1), "The source file could not be open!");
        EXPECT_EQ(status.text("PATH"), folder);
        EXPECT_EQ(status.text("FILE"), last);
        EXPECT_EQ(contentsOf(internal), internalBefore);
        EXPECT_EQ(contentsOf(card), cardBefore);
        EXPECT_TRUE(logged("Deleted indicator file!"));
        EXPECT_FALSE(fileExists(internal + "/lorix-action.xml"));
    }
}

// A device file whose name a backup's description cannot hold as it stands (a control character or a line
// break, which any program may write on a card of a Linux file system) makes MAKE_BACKUP fail naming the
// file, whether it makes a new backup of the device or updates the one of its name: the device's backup
// is left as it was and still restores.
TEST_F(RestoreBackupCommandTest, ABackupRefusedForAFileNameLeavesTheOlderBackupThatRestores) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const auto internalBefore = contentsOf(internal);
    const auto cardBefore = contentsOf(card);
    const std::string description = readFile(run.backupRoot() + "/Mine/Mine.xml");
    struct Case {
        const char* what;
        std::string name;
        std::string shown; // as the refusal names it
    };
    const Case cases[] = {
        {"U+0001", "a\x01z.txt", "a\xE2\x90\x81z.txt"},
        {"a line feed", "line\nfeed.txt",
         "line\xE2\x90\x8A"
         "feed.txt"},
    };
    for (const Case& c : cases) {
        for (const std::string made : {"Newer", "Mine"}) {
            SCOPED_TRACE(std::string(c.what) + ", backup " + made);
            const std::string file = tree.writeFile("internal/ZORIVAN/" + c.name, "named");
            EXPECT_EQ(makeBackup(made), 255);
            const XmlSummary status = run.status();
            EXPECT_EQ(status.stat(), 7);
            EXPECT_EQ(status.exitCode(), "1067");
            EXPECT_EQ(status.text("FILE"), "E:\\ZORIVAN\\" + c.shown);
            EXPECT_EQ(status.text("NAME_REFUSED"), status.text("FILE"));
            EXPECT_EQ(readFile(run.backupRoot() + "/Mine/Mine.xml"), description);
            std::vector<std::string> folders;
            for (const auto& entry : fs::directory_iterator(run.backupRoot()))
                folders.push_back(entry.path().filename().string());
            EXPECT_EQ(folders, std::vector<std::string>{"Mine"});

            fs::remove(file);
            layOutChangedDevice();
            EXPECT_EQ(restore("Mine", true, true), 0);
            EXPECT_EQ(run.status().exitCode(), "1010");
            EXPECT_EQ(contentsOf(internal), internalBefore);
            EXPECT_EQ(contentsOf(card), cardBefore);
        }
    }
}

// A backup file that another program shortens, grows, replaces by another file of its size (renamed over
// it) or rewrites in place at its size after the restore checked it, while the device is being emptied:
// the restore fails naming the file as the one changed and never reports success, the device keeps
// nothing of that file, and the record stays on the device for the next start to report.
TEST_F(RestoreBackupCommandTest, ABackupFileChangedAfterItsCheckFailsTheRestoreAndTheRecordStays) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const std::string folder = run.backupRoot() + "/Mine";
    const std::string map = folder + "/storage_for_software/ZORIVAN/MAP/europe.map";
    const std::string saved = readFile(map);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"shortened", [&] { fs::resize_file(map, 1000); }},
        {"grown", [&] { std::ofstream(map, std::ios::binary | std::ios::app) << "more"; }},
        {"replaced by another file of its size",
         [&] {
             writeFileAt(map + ".other", std::string(saved.size(), 'o'));
             fs::rename(map + ".other", map);
         }},
        {"rewritten in place at its size", [&] { rewriteInPlace(map, std::string(saved.size(), 'o')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layOutChangedDevice();
        writeFileAt(map, saved);
        bool halted = false;
        // The first removal below the internal memory is the write test's; the second one empties it.
        const ProcessResult result =
            runHalted(restoreDocument("Mine", true, true), internal, 2, c.change, halted);
        EXPECT_TRUE(halted);
        EXPECT_FALSE(result.signaled);
        EXPECT_EQ(result.exitCode, 255);
        const XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 7);
        EXPECT_EQ(status.exitCode(), "1094");
        EXPECT_EQ(status.description(1), "An error occurred at the copy process!");
        EXPECT_EQ(status.text("FILE"), map);
        EXPECT_EQ(status.text("CHANGED"), map);
        EXPECT_FALSE(fileExists(internal + "/ZORIVAN/MAP/europe.map"));
        EXPECT_EQ(readFile(card + "/Music/song.mp3"), std::string(70000, 's'));
        EXPECT_EQ(readFile(internal + "/lorix-action.xml"), kPendingAction);
    }
}

// A restore that failed once it had emptied the device leaves its record, which tells the next start
// that the device is not whole. A retry refused before it changes anything (a file of the backup gone
// since) leaves that record as it found it, though it brought its own.
TEST_F(RestoreBackupCommandTest, ARetryRefusedBeforeItChangesTheDeviceLeavesTheRecordOfTheFailedRestore) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const std::string folder = run.backupRoot() + "/Mine";
    const std::string map = folder + "/storage_for_software/ZORIVAN/MAP/europe.map";
    layOutChangedDevice();
    bool halted = false;
    const ProcessResult failed = runHalted(
        restoreDocument("Mine", true, true), internal, 2, [&] { fs::resize_file(map, 1000); }, halted);
    ASSERT_TRUE(halted);
    ASSERT_EQ(failed.exitCode, 255);
    ASSERT_EQ(run.status().exitCode(), "1094");
    ASSERT_EQ(readFile(internal + "/lorix-action.xml"), kPendingAction);

    fs::remove(folder + "/storage_for_content/Music/song.mp3");
    const std::string retryRecord = "<?xml version=\"1.0\"?>\n<pendingAction>retry</pendingAction>\n";
    const ProcessResult refused = run.runFileMode(restoreDocument("Mine", true, true, retryRecord));
    EXPECT_EQ(refused.exitCode, 255);
    const XmlSummary status = run.status();
    EXPECT_EQ(status.stat(), 7);
    EXPECT_EQ(status.exitCode(), "1092");
    EXPECT_EQ(readFile(internal + "/lorix-action.xml"), kPendingAction);
}

// Links that lead off the device are left out of a backup (a file link with a log line, a folder link
// not descended), so that no file of the PC reaches the backup or, through a restore, the device; a
// restore never reads through a link in the backup that leads out of it. A link that stays inside is
// taken as it is today (a folder link is not descended, a file link is copied as its file).
TEST_F(RestoreBackupCommandTest, LinksLeadingOutOfTheDeviceOrTheBackupAreNeverFollowed) {
    tree.writeFile("outside/secret.txt", "secret");
    tree.writeFile("outside/folder/f.txt", "secret folder");
    fs::create_symlink(tree.path("outside/secret.txt"), internal + "/ZORIVAN/secret.txt");
    fs::create_symlink(tree.path("outside/folder"), internal + "/Linked");
    fs::create_symlink(internal + "/ZORIVAN/version.xml", internal + "/ZORIVAN/alias.xml");
    ASSERT_EQ(makeBackup("Mine"), 0);
    const std::string saved = run.backupRoot() + "/Mine/storage_for_software";
    EXPECT_FALSE(fs::exists(saved + "/ZORIVAN/secret.txt"));
    EXPECT_FALSE(fs::exists(saved + "/Linked"));
    EXPECT_EQ(readFile(saved + "/ZORIVAN/alias.xml"), versionXml("HW-1"));
    EXPECT_TRUE(logged("Symbolic link leading out of its folder skipped: E:\\ZORIVAN\\secret.txt"));

    EXPECT_EQ(restore("Mine", true, true), 0);
    EXPECT_EQ(readFile(tree.path("outside/secret.txt")), "secret");
    EXPECT_EQ(readFile(tree.path("outside/folder/f.txt")), "secret folder");
    EXPECT_FALSE(fs::exists(fs::symlink_status(internal + "/ZORIVAN/secret.txt")));

    // A backup file turned into a link to a file of the PC: the restore does not copy it onto the device.
    fs::remove(saved + "/ZORIVAN/MAP/europe.map");
    fs::create_symlink(tree.path("outside/secret.txt"), saved + "/ZORIVAN/MAP/europe.map");
    restore("Mine", true, true);
    EXPECT_NE(readFile(internal + "/ZORIVAN/MAP/europe.map"), "secret");
    EXPECT_EQ(readFile(tree.path("outside/secret.txt")), "secret");

    // A backup folder turned into a link to a folder of the PC: nothing below it reaches the device.
    tree.writeFile("outside/maps/europe.map", "secret map");
    fs::remove_all(saved + "/ZORIVAN/MAP");
    fs::create_directory_symlink(tree.path("outside/maps"), saved + "/ZORIVAN/MAP");
    EXPECT_NE(restore("Mine", true, true), 0);
    EXPECT_NE(readFile(internal + "/ZORIVAN/MAP/europe.map"), "secret map");
}

// A full restore cancelled once it has begun to empty the device (by the user's Cancel, or by the end of
// the session's SIGTERM), while it empties the internal memory or the card, formatted or emptied file by
// file: the device cannot be left as it was, so the run ends with its record on the device, and the next
// start reports the unfinished restore.
TEST_F(RestoreBackupCommandTest, FullRestoreCancelledWhileItEmptiesTheDeviceKeepsItsRecord) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const struct {
        const char* label;
        bool disableFormat;
        std::string below;
        int afterRemovals; // the first removal below a storage is the write test's
    } moments[] = {
        {"emptying the internal memory", true, internal, 2},
        {"formatting the card", false, card, 3},
    };
    for (const auto& moment : moments) {
        for (const CancelBy by : {CancelBy::AbortRequest, CancelBy::EndSignal}) {
            SCOPED_TRACE(std::string(nameOf(by)) + " while " + moment.label);
            layOutChangedDevice();
            const ProcessResult result =
                runCancelled(tree, run, restoreDocument("Mine", true, moment.disableFormat),
                             {by, moment.below, moment.afterRemovals});
            EXPECT_FALSE(result.signaled);
            EXPECT_EQ(result.exitCode, 255);
            const XmlSummary status = run.status();
            EXPECT_EQ(status.stat(), 8);
            EXPECT_EQ(status.exitCode(), "1020");
            EXPECT_EQ(readFile(internal + "/lorix-action.xml"), kPendingAction);
        }
    }
}

// Killed right after any removal on the device, while a full restore empties the internal memory and the
// card, formatted (simulated) or emptied file by file: the record is on the device, whole, at every one of
// those moments, so that the next start reports the unfinished restore.
TEST_F(RestoreBackupCommandTest, KilledAtAnyRemovalWhileItEmptiesTheDeviceLeavesItsRecord) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    for (const bool disableFormat : {false, true}) {
        for (const std::string& below : {internal, card}) {
            int removals = 0;
            for (int after = 1;; ++after) {
                SCOPED_TRACE(std::string(disableFormat ? "emptied" : "formatted") +
                             ", killed after removal " + std::to_string(after) + " below " + below);
                layOutChangedDevice();
                for (int i = 0; i < 4; ++i)
                    tree.writeFile("internal/DATA" + std::to_string(i) + "/f.txt", "data");
                fs::remove(internal + "/lorix-action.xml");
                fs::remove(run.workFolder() + "/ud_LorixCLI.xml");
                const ProcessResult result = runCancelled(
                    tree, run, restoreDocument("Mine", true, disableFormat), {CancelBy::Kill, below, after});
                if (!result.signaled)
                    break;
                ASSERT_LT(after, 200);
                // The last removal may be the finished run's own of its record, after its success.
                if (run.status().stat() == 9) {
                    EXPECT_FALSE(fileExists(internal + "/lorix-action.xml"));
                    continue;
                }
                ++removals;
                EXPECT_EQ(readFile(internal + "/lorix-action.xml"), kPendingAction);
            }
            // The emptying was cut at every removal of it.
            EXPECT_GE(removals, below == internal ? 10 : 8);
        }
    }
}

// Cancelled before the emptying (while the job checks the device and the backup): nothing on the device
// changes, and no record stays.
TEST_F(RestoreBackupCommandTest, FullRestoreCancelledBeforeItEmptiesTheDeviceLeavesItAsItWas) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    for (const CancelBy by : {CancelBy::AbortRequest, CancelBy::EndSignal}) {
        SCOPED_TRACE(nameOf(by));
        layOutChangedDevice();
        const auto internalBefore = contentsOf(internal);
        const auto cardBefore = contentsOf(card);
        // The write test's removal on the internal memory, before any check of the backup.
        const ProcessResult result =
            runCancelled(tree, run, restoreDocument("Mine", true, false), {by, internal, 1});
        EXPECT_FALSE(result.signaled);
        EXPECT_EQ(result.exitCode, 255);
        const XmlSummary status = run.status();
        EXPECT_EQ(status.stat(), 8);
        EXPECT_EQ(status.exitCode(), "1020");
        EXPECT_EQ(contentsOf(internal), internalBefore);
        EXPECT_EQ(contentsOf(card), cardBefore);
    }
}

// A restore that fails once it has begun to change the device keeps its record there for the next start;
// one that fails before leaves the device as it was, and no record.
TEST_F(RestoreBackupCommandTest, FailedFormatKeepsTheRecordOnlyOnceTheDeviceChanged) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const struct {
        const char* what;
        std::map<std::string, std::string> cardAttributes;
        const char* exitCode;
        bool deviceChanged;
    } cases[] = {
        {"the card's format fails after the internal memory's", {{"format", "5"}}, "1259", true},
        {"the card's file system cannot be told", {{"filesystem", ""}}, "1260", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        layOutChangedDevice();
        run.setSimulation(deviceWithCard(internal, card, {{"label", "NAVI"}}, c.cardAttributes));
        const auto internalBefore = contentsOf(internal);
        EXPECT_EQ(restore("Mine", true, false), 255);
        EXPECT_EQ(run.status().exitCode(), c.exitCode);
        if (c.deviceChanged) {
            EXPECT_EQ(readFile(internal + "/lorix-action.xml"), kPendingAction);
        } else {
            EXPECT_TRUE(contentsOf(internal) == internalBefore);
        }
    }
}

// A full restore that formats the simulated device while another program holds one of its files open: as a
// real volume that something holds cannot be unmounted to be formatted, the restore is refused before
// anything is emptied, whichever storage is held (the card's too, so the internal memory is not formatted
// first), and whether the program reads the file or keeps a descriptor of its bare path alone, the user's
// own or another user's: the device as it was, no record of an unfinished restore. Once the program lets
// go, it restores.
TEST_F(RestoreBackupCommandTest, AFormatThatWouldFindTheDeviceBusyLeavesItAsItWas) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const std::string map = internal + "/ZORIVAN/MAP/europe.map";
    const std::string song = card + "/Music/song.mp3";
    const struct {
        const char* what;
        std::string held;
        OpenFor how;
        uid_t user; // the holder's; 0 the test's own
        const char* exitCode;
        std::string named; // the held file as the refusal names it
    } cases[] = {
        {"a map of the internal memory held", map, OpenFor::reading, 0, "1255", "E:/ZORIVAN/MAP/europe.map"},
        {"a song of the card held", song, OpenFor::reading, 0, "1259", "F:/Music/song.mp3"},
        {"a map held by its bare path", map, OpenFor::barePath, 0, "1255", "E:/ZORIVAN/MAP/europe.map"},
        {"a map held by its bare path by another user", map, OpenFor::barePath, testUsers::kAnotherUser,
         "1255", "E:/ZORIVAN/MAP/europe.map"},
        {"a song held by its bare path by another user", song, OpenFor::barePath, testUsers::kAnotherUser,
         "1259", "F:/Music/song.mp3"},
    };
    // The other user reaches the device's files through the test's folder.
    ASSERT_EQ(::chmod(tree.root().c_str(), 0711), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.user != 0 && ::geteuid() != 0) {
            std::cout << "[   NOTE   ] " << c.what << ": only root starts a program as another user\n";
            continue;
        }
        layOutChangedDevice();
        const auto internalBefore = contentsOf(internal);
        const auto cardBefore = contentsOf(card);
        const pid_t holder = holdOpen(c.held, c.how, c.user);
        ASSERT_GT(holder, 0);
        EXPECT_EQ(restore("Mine", true, false), 255);
        EXPECT_EQ(run.status().stat(), 7);
        EXPECT_EQ(run.status().exitCode(), c.exitCode);
        // Named, so that the user can close the program that holds it.
        EXPECT_EQ(run.status().text("IN_USE"), c.named);
        EXPECT_EQ(run.status().text("FILE"), c.named);
        EXPECT_EQ(contentsOf(internal), internalBefore);
        EXPECT_EQ(contentsOf(card), cardBefore);
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        EXPECT_EQ(restore("Mine", true, false), 0);
        EXPECT_EQ(run.status().exitCode(), "1010");
    }
}

// Killed right after the record is made, before a byte of it is written (at the first write into a file of
// the record's name, which a trace of the same run finds): the device holds the earlier record whole, or
// none, never an empty or partial one; and the next run leaves nothing of the killed one behind.
TEST_F(RestoreBackupCommandTest, KilledRightAfterTheRecordIsMadeLeavesNoEmptyRecord) {
    ASSERT_EQ(makeBackup("Mine"), 0);
    const std::string log = tree.path("strace.log");
    for (const char* earlier : {"", "an earlier run's record"}) {
        SCOPED_TRACE(*earlier ? "over an earlier record" : "no record before");
        layOutChangedDevice();
        if (*earlier)
            tree.writeFile("internal/lorix-action.xml", earlier);
        const std::string document = restoreDocument("Mine", true, true);
        ChildFaults traced;
        traced.launcher = straceLauncher({"-y", "-e", "trace=write,pwrite64,pwritev,writev"}, log);
        if (traced.launcher.empty())
            GTEST_SKIP() << "strace is missing or cannot trace here";
        ASSERT_EQ(run.runFileMode(document, traced).exitCode, 0) << readFile(log);
        const TracedCall first = tracedCallWith(log, {"lorix-action.xml"});
        ASSERT_GT(first.number, 0) << readFile(log);

        layOutChangedDevice();
        if (*earlier)
            tree.writeFile("internal/lorix-action.xml", earlier);
        ChildFaults kill;
        kill.launcher =
            straceLauncher({"-y", "-e", "trace=" + first.name, "-e",
                            "inject=" + first.name + ":signal=KILL:when=" + std::to_string(first.number)},
                           log);
        const ProcessResult killed = run.runFileMode(document, kill);
        ASSERT_TRUE(killed.signaled) << readFile(log);
        const std::string trace = readFile(log);
        ASSERT_NE(trace.rfind("lorix-action.xml"), std::string::npos) << trace;
        const std::string record = internal + "/lorix-action.xml";
        if (*earlier)
            EXPECT_EQ(readFile(record), earlier);
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(record)));

        EXPECT_EQ(restore("Mine", true, true), 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(record)));
        for (const auto& entry : fs::directory_iterator(internal))
            EXPECT_EQ(entry.path().filename().string().rfind("lorix-action.xml", 0), std::string::npos)
                << entry.path();
    }
}

} // namespace
} // namespace ZorivanLorix

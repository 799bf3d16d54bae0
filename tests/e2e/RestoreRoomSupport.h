#pragma once
// A full restore run for real onto a device whose volume is the test's own: RESTORE_BACKUP or RESTORE_DEVICE
// (and its check), run as another user, onto a tmpfs or an ext4 image that a child of the test mounts in a
// mount namespace of its own, with the device's map held open (by a descriptor that reads it or by one of its
// bare path), unreadable, another user's, owned by root or immutable, or with a volume
// that holds few files or little room. The back end's tests read what each run did; the window's tests read
// the last status the run left.

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/BackupRunSupport.h"
#include "tests/e2e/Ext4ImageSupport.h"
#include "tests/e2e/HeldFileSupport.h"
#include "tests/e2e/RestoreRunSupport.h"
#include "tests/harness/OwnMounts.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {
namespace restoreroom {

using namespace harness;
namespace fs = std::filesystem;

class RestoreRoomRun : public restorerun::RestoreRunFixture {
protected:
    static constexpr uid_t kRunner = testUsers::kUser;
    // The user of another program that reads the device, and the owner of files the runner did not make.
    static constexpr uid_t kOtherUser = testUsers::kAnotherUser;
    static constexpr const char* kIndicator =
        "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
    static constexpr const char* kMap = "ZORIVAN/MAP/europe.map";
    static constexpr const char* kVersion = "ZORIVAN/version.xml";

    enum class Job { restoreBackup, restoreDevice };
    // The device's volume: a tmpfs of 48 MiB, the same that holds 64 files and folders, an ext4 image made
    // with few of them; a tmpfs of 6 MiB and an ext4 image with about as much room, both of 4 KiB blocks.
    enum class Volume { tmpfs, tmpfsFewFiles, ext4FewFiles, tmpfsSmall, ext4Small };
    // What keeps the device's map from giving its room back, or might: held open by a program of the runner
    // or of another user, held by a descriptor of its bare path (which reads nothing) by either, the runner's
    // own with no permission at all, another user's that nothing holds, root's in root's folder, immutable.
    enum class Map {
        nothing,
        heldOpen,
        heldByAnotherUser,
        heldByPath,
        heldByPathOfAnotherUser,
        ownUnreadable,
        anotherUsersFile,
        rootsInRootsFolder,
        immutable
    };
    struct Row {
        const char* what;
        Job job;
        Volume volume;
        Map map;
        // CHECK_SIZE_RESTORE_DEVICE's "<stat> <exitCode>" (a device restore), then the run's, and what became
        // of the device's version file and map and of the run's record.
        std::string expected;
        // The back end runs as root, who sees every program, instead of as the runner.
        bool asRoot = false;
    };

    // On a volume of 48 MiB (50,331,648 bytes) a map of 25,000,000 bytes stands; the restore brings one of
    // 40,000,000 (a backup) or 30,000,000 (a package, with the margin and the last clusters: 40,551,... bytes
    // to find). Both fit the emptied volume, not the 25 MB the map leaves beside itself. On the volumes that
    // keep a count of files, the restore brings 200 small ones, which they cannot hold. On the small volumes
    // it brings 3,000 files of 100 bytes: 300,000 bytes, but 12,288,000 in blocks of 4 KiB.
    static bool manyFiles(const Row& row) { return row.volume != Volume::tmpfs; }
    static bool smallVolume(const Row& row) {
        return row.volume == Volume::tmpfsSmall || row.volume == Volume::ext4Small;
    }

    // The restore's files below the primary storage, with their sizes (a map of zeros, or many small files).
    std::vector<std::pair<std::string, std::int64_t>> restoredFiles(const Row& row) const {
        std::vector<std::pair<std::string, std::int64_t>> files;
        if (!manyFiles(row)) {
            files.push_back({kMap, row.job == Job::restoreBackup ? 40000000 : 30000000});
            return files;
        }
        const int count = smallVolume(row) ? 3000 : 200;
        for (int i = 0; i < count; ++i)
            files.push_back({"ZORIVAN/POI/p" + std::to_string(i) + ".bin", smallVolume(row) ? 100 : 10});
        return files;
    }

    // The cause a refusal names beside its code, the file as the same path in FILE; and, for a device
    // restore's figures, whether bytes are said to lack.
    static std::string causeOf(const XmlSummary& status) {
        std::string cause;
        for (const auto& [name, said] : {std::pair<std::string, std::string>{"IN_USE", "in use"},
                                         std::pair<std::string, std::string>{"UNREMOVABLE", "unremovable"},
                                         std::pair<std::string, std::string>{"UNCHECKED", "unchecked"}}) {
            if (status.has(name))
                cause += ", " + said + " " + status.text(name) +
                         (status.text("FILE") == status.text(name) ? "" : " but FILE " + status.text("FILE"));
        }
        if (status.has("TOO_MANY_FILES"))
            cause += ", too many files " + status.text("TOO_MANY_FILES");
        if (status.stat() == 10)
            cause += std::stoll("0" + status.text("neededSpaceSoftwareStorage")) > 0 ? ", bytes missing"
                                                                                     : ", no bytes missing";
        return cause;
    }

    // In the child whose mount namespace holds the device's volume: the row laid out, the back end run as
    // the other user, and what the run left.
    std::string runRow(const Row& row) {
        std::ostringstream notes;
        const std::string version = backuprun::versionXml("HW-1");
        const std::string map(manyFiles(row) ? 1000 : 25000000, 'u');
        tree.writeFile("device/" + std::string(kVersion), version);
        tree.writeFile("device/" + std::string(kMap), map);
        // The device is emptied file by file; a package brings a lone map as a run of zeros.
        const std::string document =
            row.job == Job::restoreBackup
                ? backupDocument(restoredFiles(row), version, true, kIndicator, notes)
                : deviceDocument(restoredFiles(row), "RESTORE_DEVICE", true, !manyFiles(row), kIndicator,
                                 notes);
        const std::string check = row.job == Job::restoreDevice
                                      ? deviceDocument(restoredFiles(row), "CHECK_SIZE_RESTORE_DEVICE", true,
                                                       !manyFiles(row), kIndicator, notes)
                                      : "";
        simulate("", "");
        // The command documents are written before the runs: they must be the run's user's too.
        tree.writeFile("commands.xml", "");
        if (!handTreeTo(tree.root(), row.asRoot ? 0 : kRunner))
            return "the tree was not handed to the run's user\n";
        if (row.map == Map::rootsInRootsFolder && (::chown((device + "/ZORIVAN/MAP").c_str(), 0, 0) != 0 ||
                                                   ::chown((device + "/" + kMap).c_str(), 0, 0) != 0))
            notes << "the map was not handed to root, ";
        if (row.map == Map::immutable && !setInodeFlag(device + "/" + kMap, FS_IMMUTABLE_FL, true))
            notes << "the map was not made immutable, ";
        if (row.map == Map::ownUnreadable && ::chmod((device + "/" + kMap).c_str(), 0) != 0)
            notes << "the map was not made unreadable, ";
        if (row.map == Map::anotherUsersFile &&
            ::chown((device + "/" + kMap).c_str(), kOtherUser, kOtherUser) != 0)
            notes << "the map was not handed to the other user, ";
        // The other user reaches the device's files through the test's folder.
        if ((row.map == Map::heldByAnotherUser || row.map == Map::heldByPathOfAnotherUser) &&
            ::chmod(tree.root().c_str(), 0711) != 0)
            notes << "the test's folder was not opened to the other user, ";
        const auto holdMap = [&](OpenFor how, uid_t user) {
            return holdOpen(device + "/" + kMap, how, user);
        };
        const pid_t holder = row.map == Map::heldOpen            ? holdMap(OpenFor::reading, kRunner)
                             : row.map == Map::heldByAnotherUser ? holdMap(OpenFor::reading, kOtherUser)
                             : row.map == Map::heldByPath        ? holdMap(OpenFor::barePath, kRunner)
                             : row.map == Map::heldByPathOfAnotherUser
                                 ? holdMap(OpenFor::barePath, kOtherUser)
                                 : 0;
        if (holder < 0)
            notes << "the map is not held open, ";
        const ChildFaults runAs = row.asRoot ? ChildFaults{} : asUser(kRunner);
        if (!check.empty()) {
            run.runFileMode(check, runAs);
            notes << "check " << run.status().stat() << " " << run.status().exitCode()
                  << causeOf(run.status()) << "; ";
        }
        run.runFileMode(document, runAs);
        const XmlSummary status = run.status();
        notes << status.stat() << " " << status.exitCode() << causeOf(status) << ", version "
              << became(kVersion, version) << ", map " << became(kMap, map) << ", record "
              << (fileExists(device + "/lorix-action.xml") ? "kept" : "gone");
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
        if (row.map == Map::immutable)
            setInodeFlag(device + "/" + kMap, FS_IMMUTABLE_FL, false);
        handTreeTo(tree.root(), 0);
        return notes.str() + "\n";
    }

    // How a row's volume is made: an ext4 image of these mkfs.ext4 options and size, or else a tmpfs mounted
    // with these options.
    struct VolumeMaking {
        const char* ext4Options = nullptr;
        int ext4Mib = 0;
        const char* tmpfsOptions = nullptr;
    };
    static VolumeMaking makingOf(Volume volume) {
        switch (volume) {
        case Volume::tmpfsFewFiles:
            return {nullptr, 0, "size=48m,nr_inodes=64"};
        case Volume::ext4FewFiles:
            // Room enough for the device restore's margin and last clusters: only files lack.
            return {"-N 32", 32, nullptr};
        case Volume::tmpfsSmall:
            return {nullptr, 0, "size=6m"};
        case Volume::ext4Small:
            // 8 MiB without a journal leave about 6 MiB to the files once the inode table is made.
            return {"-b 4096 -N 4096 -m 0 -O ^has_journal", 8, nullptr};
        case Volume::tmpfs:
            break;
        }
        return {nullptr, 0, "size=48m"};
    }

    // Whether this machine lets the test run the back end as another user (root, and setpriv).
    static bool runsAsAnotherUser() { return ::geteuid() == 0 && !harness::userLauncher(kRunner).empty(); }

    // The row run on a volume of its own, mounted in a mount namespace of a child: runRow's notes, or
    // nothing where this machine cannot make that volume (why in `skipped`). The run's last status stays in
    // the work folder.
    std::optional<std::string> runOnItsVolume(const Row& row, std::string& skipped) {
        std::filesystem::remove_all(run.backupRoot() + "/Mine");
        std::filesystem::remove_all(tree.path("packages"));
        const VolumeMaking making = makingOf(row.volume);
        if (making.ext4Options) {
            const std::string unmade = harness::makeExt4Image(image, making.ext4Options, making.ext4Mib);
            if (!unmade.empty()) {
                skipped = unmade;
                return std::nullopt;
            }
        }
        const std::optional<std::string> notes = harness::writtenInOwnMounts([&](std::ostream& out) {
            const bool mounted = making.ext4Options ? harness::mountExt4Image(image, device)
                                                    : ::mount("lorix-room", device.c_str(), "tmpfs", 0,
                                                              making.tmpfsOptions) == 0;
            if (!mounted)
                return false;
            out << runRow(row);
            return true;
        });
        std::filesystem::remove(image);
        if (!notes)
            skipped = "no mount of its volume in a mount namespace here";
        return notes;
    }

    std::string image = tree.path("device.ext4");
};

} // namespace restoreroom
} // namespace ZorivanLorix

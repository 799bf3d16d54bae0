// The real LorixCLI restores a full backup (RESTORE_BACKUP) and the delivered state (RESTORE_DEVICE) onto a
// device whose volume is an image of its own, mounted in a mount namespace of a child of the test: ext4 that
// allocates clusters of 64 KiB (a file of 100 bytes takes 65,536 bytes, though its blocks are of 4 KiB),
// ext4 with thousands of long names in one folder (the names fill directory blocks), xfs (which takes its
// files' records from the free blocks), exFAT through FUSE with clusters of 128 KiB and 32 KiB, and a
// simulated device short of files whose format empties it entry by entry. A restore whose files, with
// their names and their folders, do not fit is refused before anything is emptied, the device as it was,
// and no figure of the refusal is below zero; a device's own backup, made when it was nearly full, still
// restores onto it.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/BackupRunSupport.h"
#include "tests/e2e/Ext4ImageSupport.h"
#include "tests/e2e/RestoreRunSupport.h"
#include "tests/harness/OwnMounts.h"

namespace ZorivanLorix {
namespace restoreunits {

using namespace harness;
namespace fs = std::filesystem;

constexpr const char* kRestoreRecord = "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";
constexpr const char* kVersion = "ZORIVAN/version.xml";
constexpr const char* kMap = "ZORIVAN/MAP/europe.map";
constexpr const char* kFolder = "ZORIVAN/POI/";

// How the device's volume is made: an image of a file system (these options, this size) mounted through a
// loop device, or a tmpfs mounted with these options.
struct Volume {
    enum class Kind { ext4, xfs, exfat, tmpfs } kind;
    const char* options;
    int mib = 0;
};

// The restored files, all in one folder: `count` files of `size` bytes named "p<i>" made up to `nameLength`
// characters. A count of 0 takes as many as the emptied volume holds in blocks of `block` bytes, less a few
// (what a check that counts each file one block and each folder it makes one more finds to fit).
struct Files {
    int count = 0;
    std::int64_t size = 100;
    std::size_t nameLength = 8;
    std::int64_t block = 4096;
};

class RestoreUnitsTest : public restorerun::RestoreRunFixture {
protected:
    // A full backup of other files; the delivered state in one package; the device's own full backup made
    // from the device itself once its files filled it.
    enum class Job { restoreBackup, restoreDevice, ownBackup };
    struct Row {
        const char* what;
        Job job;
        Volume volume;
        Files files;
        bool format = false; // the device's storage is formatted rather than emptied file by file
        // The run's "<stat> <exitCode>", whether a refusal says the files are too many, whether a device
        // restore's refusal says bytes lack (or gives a figure below zero), and what became of the device's
        // version file and map (and of its own files).
        std::string expected;
    };

    static std::string nameOf(int index, std::size_t length) {
        std::string name = "p" + std::to_string(index);
        if (name.size() < length)
            name += std::string(length - name.size(), 'n');
        return name;
    }

    // The room the device's volume has once its own files went: its free room and their blocks.
    std::int64_t roomOnceEmptied() const {
        struct statvfs info {};
        if (::statvfs(device.c_str(), &info) != 0)
            return 0;
        std::int64_t room =
            static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
        for (const auto& entry : fs::recursive_directory_iterator(device)) {
            struct stat look {};
            if (::lstat(entry.path().c_str(), &look) == 0)
                room += static_cast<std::int64_t>(look.st_blocks) * 512;
        }
        return room;
    }

    std::vector<std::pair<std::string, std::int64_t>> restoredFiles(const Row& row) const {
        int count = row.files.count;
        if (count == 0)
            count = static_cast<int>(roomOnceEmptied() / row.files.block) - 8;
        std::vector<std::pair<std::string, std::int64_t>> files;
        for (int i = 0; i < count; ++i)
            files.push_back({kFolder + nameOf(i, row.files.nameLength), row.files.size});
        return files;
    }

    // The device filled with its own files (many small ones, then a map that takes nearly all the rest),
    // and its full backup made from it.
    std::string ownBackupDocument(const Row& row, std::ostream& notes) {
        for (const auto& [client, size] : restoredFiles(row))
            tree.writeFile("device/" + client, std::string(static_cast<std::size_t>(size), 'o'));
        struct statvfs info {};
        ::statvfs(device.c_str(), &info);
        const std::int64_t free =
            static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
        // A few clusters stay free: the map's own records, the run's record and its write test.
        tree.writeFile("device/" + std::string(kMap),
                       std::string(static_cast<std::size_t>(free - 4 * 65536), 'u'));
        const std::string made = backuprun::makeBackupMine(run, device, card);
        if (made != "1010")
            notes << "no backup (" << made << "), ";
        return backuprun::restoreBackupDocument("Mine", false, !row.format, kRestoreRecord);
    }

    // In the child whose mount namespace holds the device's volume: the row laid out and run as root.
    std::string runRow(const Row& row) {
        std::ostringstream notes;
        const std::string version = backuprun::versionXml("HW-1");
        tree.writeFile("device/" + std::string(kVersion), version);
        std::string document;
        if (row.job == Job::ownBackup) {
            document = ownBackupDocument(row, notes);
        } else {
            tree.writeFile("device/" + std::string(kMap), std::string(1000, 'u'));
            document = row.job == Job::restoreBackup
                           ? backupDocument(restoredFiles(row), version, !row.format, kRestoreRecord, notes)
                           : deviceDocument(restoredFiles(row), "RESTORE_DEVICE", !row.format, false,
                                            kRestoreRecord, notes);
        }
        const std::string map = readFile(device + "/" + kMap);
        const std::string own = row.job == Job::ownBackup
                                    ? readFile(device + "/" + kFolder + nameOf(0, row.files.nameLength))
                                    : "";
        simulate("", "");
        run.runFileMode(document);
        const XmlSummary status = run.status();
        notes << status.stat() << " " << status.exitCode();
        if (status.has("TOO_MANY_FILES"))
            notes << ", too many files";
        if (status.has("neededSpaceSoftwareStorage")) {
            const std::int64_t needed = std::stoll("0" + status.text("neededSpaceSoftwareStorage"));
            notes << (status.text("neededSpaceSoftwareStorage").find('-') != std::string::npos
                          ? ", below zero"
                      : needed > 0 ? ", bytes missing"
                                   : ", no bytes missing");
        }
        notes << ", version " << became(kVersion, version) << ", map " << became(kMap, map);
        if (row.job == Job::ownBackup)
            notes << ", own files " << became(std::string(kFolder) + nameOf(0, row.files.nameLength), own);
        return notes.str() + "\n";
    }

    // The image of `volume` at `image`; why it cannot be made, or empty.
    static std::string makeImage(const Volume& volume, const std::string& image) {
        if (volume.kind == Volume::Kind::ext4)
            return makeExt4Image(image, volume.options, volume.mib);
        if (volume.kind == Volume::Kind::tmpfs)
            return std::string();
        if (!fs::exists("/dev/loop-control"))
            return "no loop devices here (/dev/loop-control) to mount an image";
        fs::remove(image);
        { std::ofstream(image, std::ios::binary); }
        fs::resize_file(image, std::uintmax_t(volume.mib) << 20);
        std::vector<std::string> arguments;
        std::istringstream options(volume.options);
        for (std::string option; options >> option;)
            arguments.push_back(option);
        arguments.push_back(image);
        if (volume.kind == Volume::Kind::xfs) {
            const std::string mkfs = firstProgram({"/usr/sbin/mkfs.xfs", "/sbin/mkfs.xfs"});
            if (mkfs.empty())
                return "no mkfs.xfs here (xfsprogs)";
            // mkfs.xfs makes a volume this small only for file-system tests, which these variables tell it.
            const ProcessResult made =
                runProgram(mkfs, arguments, {{"TEST_DIR", "1"}, {"TEST_DEV", "1"}, {"QA_CHECK_FS", "1"}});
            return made.exitCode == 0 ? std::string() : "mkfs.xfs refused: " + made.errorOutput;
        }
        const std::string mkfs = firstProgram({"/usr/sbin/mkfs.exfat", "/sbin/mkfs.exfat"});
        if (mkfs.empty() || firstProgram({"/usr/sbin/mount.exfat-fuse", "/sbin/mount.exfat-fuse"}).empty() ||
            !fs::exists("/dev/fuse"))
            return "no mkfs.exfat, mount.exfat-fuse or /dev/fuse here (exfatprogs, exfat-fuse)";
        const ProcessResult made = runProgram(mkfs, arguments, {});
        return made.exitCode == 0 ? std::string() : "mkfs.exfat refused: " + made.errorOutput;
    }

    // Mounts the row's volume at the device folder in this (the child's) mount namespace; the loop device
    // a FUSE mount is made through in `loop`. False when it cannot be.
    bool mountVolume(const Volume& volume, std::string& loop) {
        const std::string mount = firstProgram({"/usr/bin/mount", "/bin/mount"});
        switch (volume.kind) {
        case Volume::Kind::tmpfs:
            return ::mount("lorix-units", device.c_str(), "tmpfs", 0, volume.options) == 0;
        case Volume::Kind::ext4:
            return mountExt4Image(image, device);
        case Volume::Kind::xfs:
            return !mount.empty() &&
                   runProgram(mount, {"-t", "xfs", "-o", "loop", image, device}, {}).exitCode == 0;
        case Volume::Kind::exfat: {
            // exFAT through FUSE wants a block device: the image's loop device.
            const ProcessResult attached =
                runProgram(firstProgram({"/usr/sbin/losetup", "/sbin/losetup"}), {"-f", "--show", image}, {});
            loop = attached.output.substr(0, attached.output.find('\n'));
            return attached.exitCode == 0 && !loop.empty() &&
                   runProgram(firstProgram({"/usr/sbin/mount.exfat-fuse", "/sbin/mount.exfat-fuse"}),
                              {"-o", "nonempty", loop, device}, {})
                           .exitCode == 0;
        }
        }
        return false;
    }

    // The row run on its volume: runRow's notes, or nothing where this machine cannot make the volume (why in
    // `skipped`).
    std::optional<std::string> runOnItsVolume(const Row& row, std::string& skipped) {
        fs::remove_all(run.backupRoot() + "/Mine");
        fs::remove_all(tree.path("packages"));
        skipped = makeImage(row.volume, image);
        if (!skipped.empty())
            return std::nullopt;
        const std::optional<std::string> notes = writtenInOwnMounts([&](std::ostream& out) {
            std::string loop;
            if (!mountVolume(row.volume, loop)) {
                if (!loop.empty())
                    runProgram(firstProgram({"/usr/sbin/losetup", "/sbin/losetup"}), {"-d", loop}, {});
                return false;
            }
            out << runRow(row);
            // A FUSE mount's daemon and its loop device outlive the namespace unless let go of here.
            if (row.volume.kind == Volume::Kind::exfat) {
                runProgram(firstProgram({"/usr/bin/umount", "/bin/umount"}), {device}, {});
                runProgram(firstProgram({"/usr/sbin/losetup", "/sbin/losetup"}), {"-d", loop}, {});
            }
            return true;
        });
        fs::remove(image);
        if (!notes)
            skipped = "no mount of its volume in a mount namespace here";
        return notes;
    }

    std::string image = tree.path("device.img");
};

TEST_F(RestoreUnitsTest, AFullRestoreCountsWhatTheStorageReallyTakes) {
    const std::string untouched = ", version old, map old\n";
    const Volume clusters64k16{Volume::Kind::ext4,
                               "-b 4096 -O bigalloc -C 65536 -N 1024 -m 0 -O ^has_journal", 16};
    const Volume clusters64k56{Volume::Kind::ext4,
                               "-b 4096 -O bigalloc -C 65536 -N 2048 -m 0 -O ^has_journal", 56};
    const Volume blocks4k{Volume::Kind::ext4, "-b 4096 -N 8192 -m 0 -O ^has_journal", 16};
    const Volume blocks4kLarge{Volume::Kind::ext4, "-b 4096 -N 8192 -m 0 -O ^has_journal", 128};
    const Volume xfs{Volume::Kind::xfs, "-q -f", 20};
    const Volume exfat128k{Volume::Kind::exfat, "-c 128K", 64};
    const Volume exfat32k{Volume::Kind::exfat, "-c 32K", 24};
    const Volume fewFiles{Volume::Kind::tmpfs, "size=48m,nr_inodes=60", 0};
    const std::vector<Row> rows = {
        {"RESTORE_BACKUP, 300 files of 100 bytes onto ext4 of 64 KiB clusters",
         Job::restoreBackup,
         clusters64k16,
         {300},
         false,
         "7 1081" + untouched},
        {"RESTORE_DEVICE, 1,000 files of 100 bytes onto ext4 of 64 KiB clusters",
         Job::restoreDevice,
         clusters64k56,
         {1000},
         false,
         "10 1254, bytes missing" + untouched},
        {"RESTORE_BACKUP, long names in one folder onto ext4 of 4 KiB blocks",
         Job::restoreBackup,
         blocks4k,
         {0, 100, 200},
         false,
         "7 1081" + untouched},
        // The fixed cluster of a device restore covers the names: it still fits where it fits.
        {"RESTORE_DEVICE, long names in one folder onto ext4 of 4 KiB blocks",
         Job::restoreDevice,
         blocks4kLarge,
         {3000, 100, 200},
         false,
         "9 1010, version other, map missing\n"},
        {"RESTORE_BACKUP, short names onto xfs", Job::restoreBackup, xfs, {0}, false, "7 1081" + untouched},
        {"RESTORE_DEVICE, 300 files of 129 KiB onto exFAT of 128 KiB clusters",
         Job::restoreDevice,
         exfat128k,
         {300, 132096},
         false,
         "10 1254, bytes missing" + untouched},
        {"RESTORE_BACKUP, long names onto exFAT of 32 KiB clusters",
         Job::restoreBackup,
         exfat32k,
         {0, 100, 200, 32768},
         false,
         "7 1081" + untouched},
        {"RESTORE_BACKUP, formatted, onto a simulated device short of files",
         Job::restoreBackup,
         fewFiles,
         {100},
         true,
         "7 1081, too many files" + untouched},
        {"RESTORE_DEVICE, formatted, onto a simulated device short of files",
         Job::restoreDevice,
         fewFiles,
         {100},
         true,
         "10 1254, too many files, no bytes missing" + untouched},
        {"RESTORE_DEVICE, emptied, onto a simulated device short of files",
         Job::restoreDevice,
         fewFiles,
         {100},
         false,
         "10 1254, too many files, no bytes missing" + untouched},
        {"the device's own backup, made nearly full, onto ext4 of 4 KiB blocks",
         Job::ownBackup,
         blocks4k,
         {300},
         false,
         "9 1010, version old, map old, own files old\n"},
        {"the device's own backup, made nearly full, onto ext4 of 64 KiB clusters",
         Job::ownBackup,
         clusters64k16,
         {100},
         false,
         "9 1010, version old, map old, own files old\n"},
    };
    expectEachRow(rows, [&](const Row& row, std::string& skipped) { return runOnItsVolume(row, skipped); });
}

} // namespace restoreunits
} // namespace ZorivanLorix

// The real LorixCLI, run as a user, on a card formatted ext4: the file system keeps a part of its free room
// back (for the administrator, and for itself) that the volume counts as free and no write of the user's
// takes. Where the run fits the volume's count and not the room the user's writes may take, the
// installation stops before the user's copy of the file it replaces goes, and a full restore is refused
// before it empties the device: the device keeps what it held. An installation that ends leaves its margin
// free as the user's writes count it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/install/DeviceRestoreJob.h"
#include "cli/install/UpdateDistributor.h"
#include "tests/e2e/BackupRunSupport.h"
#include "tests/e2e/Ext4ImageSupport.h"
#include "tests/e2e/InstallRunSupport.h"
#include "tests/harness/OwnMounts.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {
namespace {

using namespace harness;
namespace fs = std::filesystem;

// A mounted volume's figures, in bytes.
struct Volume {
    std::int64_t block = 0;
    std::int64_t capacity = -1;
    std::int64_t free = -1;      // the reserves among them
    std::int64_t available = -1; // what a write of the user's may take
    std::int64_t reserved() const { return free - available; }
    std::int64_t capacityForWrites() const { return capacity - reserved(); }
};

Volume volumeAt(const std::string& folder) {
    struct statvfs info {};
    Volume volume;
    if (::statvfs(folder.c_str(), &info) != 0)
        return volume;
    volume.block = static_cast<std::int64_t>(info.f_frsize);
    volume.capacity = static_cast<std::int64_t>(info.f_blocks) * volume.block;
    volume.free = static_cast<std::int64_t>(info.f_bfree) * volume.block;
    volume.available = static_cast<std::int64_t>(info.f_bavail) * volume.block;
    return volume;
}

class ReservedRoomRunTest : public installrun::InstallRunFixture {
protected:
    static constexpr std::int64_t M = 10485760;
    static constexpr uid_t kRunner = testUsers::kUser;
    static constexpr const char* kRestoreIndicator =
        "<?xml version=\"1.0\"?>\n<pendingAction>restore</pendingAction>\n";

    // An installation of f.bin in place of its copy; one whose first file needs the room of another file's
    // copy, which goes before its own replacement; the two full restores.
    enum class Job { install, installBeforeAnother, restoreBackup, restoreDevice };
    // Where the room lands against what the run needs: the volume's count fits and the user's room lacks
    // by more than the write (a restore: what it restores cannot be written at all); the user's room lacks
    // 8.6 MB of the margin only; the user's room fits.
    enum class Room { volumeCountOnly, underMargin, there };
    struct Row {
        const char* what;
        Job job;
        Room room;
        // Where the room landed, then the run's "<stat> <exitCode>" and the device's files after it.
        std::string expected;
    };
    // What became of a file the row laid out: its bytes before, and those the run was to write (empty:
    // not told).
    struct Laid {
        std::string name;
        std::string before;
        std::string after;
    };

    // A fresh ext4 image of `mib` MiB, made by the system's mkfs.ext4 with `format`; why not, or empty.
    std::string makeImage(const std::string& format, int mib) const {
        return makeExt4Image(image, format, mib);
    }

    // Takes room with a file of allocated blocks (none of its bytes written) until the room a write of the
    // user's may take is at most `available`.
    bool fillTo(std::int64_t available) const {
        const Volume volume = volumeAt(device);
        const std::int64_t over = volume.available - available;
        if (over <= 0)
            return true;
        const int fd = ::open((device + "/filler.bin").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const bool taken =
            fd >= 0 && ::fallocate(fd, 0, 0, (over + volume.block - 1) / volume.block * volume.block) == 0;
        if (fd >= 0)
            ::close(fd);
        return taken;
    }
    static const char* fits(bool fitting) { return fitting ? "fits" : "short"; }

    // f.bin replaced by a larger one where there is room for one copy only: the new copy needs its room and
    // the margin, less what the old copy gives back.
    std::string layOutInstall(Room room, std::ostream& notes, std::vector<Laid>& laid) {
        const std::string before(12500000, 'o');
        const std::string after(12600000, 'n');
        tree.writeFile("device/ZORIVAN/version.xml",
                       "<config><software><version>1</version></software><contents/></config>");
        tree.writeFile("device/ZORIVAN/POI/f.bin", before);
        const std::string content = localContent({"Big", {{"ZORIVAN/POI/f.bin", after}}});
        const std::int64_t size = static_cast<std::int64_t>(after.size());
        const std::int64_t needs = M + size + clusterSlackOf(size) - static_cast<std::int64_t>(before.size());
        const std::int64_t available = room == Room::volumeCountOnly ? 40000
                                       : room == Room::underMargin   ? needs + 40000 - 8600000
                                                                     : needs + 40000;
        const bool filled = fillTo(available);
        const Volume volume = volumeAt(device);
        notes << (filled ? "" : "not filled, ") << "free " << fits(volume.free >= needs) << ", available "
              << fits(volume.available >= needs);
        laid = {{"ZORIVAN/POI/f.bin", before, after}};
        return installCommand({content}, true, false, false);
    }

    // a.bin replaced by a larger one that needs the room of x.bin's copy, which a later file of the package
    // replaces by a small one: x.bin's copy goes first, but only where the user's room is then there.
    std::string layOutInstallBeforeAnother(std::ostream& notes, std::vector<Laid>& laid) {
        const std::string a(100000, 'a');
        const std::string aNew(3000000, 'n');
        const std::string x(12500000, 'x');
        const std::string xNew(100000, 'm');
        tree.writeFile("device/ZORIVAN/version.xml",
                       "<config><software><version>1</version></software><contents/></config>");
        tree.writeFile("device/ZORIVAN/POI/a.bin", a);
        tree.writeFile("device/ZORIVAN/POI/x.bin", x);
        const std::string content =
            localContent({"Big", {{"ZORIVAN/POI/a.bin", aNew}, {"ZORIVAN/POI/x.bin", xNew}}});
        std::int64_t needs = M;
        for (const std::string* written : {&aNew, &xNew}) {
            const std::int64_t size = static_cast<std::int64_t>(written->size());
            needs += size + clusterSlackOf(size);
        }
        needs -= static_cast<std::int64_t>(a.size() + x.size());
        const bool filled = fillTo(40000);
        const Volume volume = volumeAt(device);
        notes << (filled ? "" : "not filled, ") << "free " << fits(volume.free >= needs) << ", available "
              << fits(volume.available >= needs);
        laid = {{"ZORIVAN/POI/a.bin", a, aNew}, {"ZORIVAN/POI/x.bin", x, xNew}};
        return installCommand({content}, true, false, false);
    }

    // A full backup of a map larger than the device's, made by MAKE_BACKUP from another folder: it takes the
    // emptied volume less half its reserves, more than a write of the user's can take.
    std::string layOutRestoreBackup(std::ostream& notes, std::vector<Laid>& laid) {
        const std::string version = backuprun::versionXml("HW-1");
        const std::string map(20000000, 'u');
        tree.writeFile("device/ZORIVAN/version.xml", version);
        tree.writeFile("device/ZORIVAN/MAP/europe.map", map);
        const Volume volume = volumeAt(device);
        const std::int64_t restored = volume.capacity - volume.reserved() / 2;
        // Backed up under the software before.
        std::string backedUp = version;
        backedUp.replace(backedUp.find("5.2"), 3, "5.1");
        const std::string source = tree.makeFolder("source");
        tree.writeFile("source/ZORIVAN/version.xml", backedUp);
        tree.writeFile("source/ZORIVAN/MAP/europe.map",
                       std::string(static_cast<std::size_t>(restored) - backedUp.size(), 'b'));
        const std::string made = backuprun::makeBackupMine(run, source, card);
        if (made != "1010")
            notes << "no backup (" << made << "), ";
        fs::remove_all(source);
        simulate("", "");
        notes << "capacity " << fits(restored <= volume.capacity) << ", capacity for writes "
              << fits(restored <= volume.capacityForWrites());
        laid = {{"ZORIVAN/version.xml", version, backedUp}, {"ZORIVAN/MAP/europe.map", map, ""}};
        return backuprun::restoreBackupDocument("Mine", false, true, kRestoreIndicator);
    }

    // A local package whose map takes the emptied volume less the margin, the files' last clusters and a
    // MiB: the volume's count lets it in; a write of the user's cannot hold it.
    std::string layOutRestoreDevice(std::ostream& notes, std::vector<Laid>& laid) {
        const std::string version = "<config><software><version>0</version></software></config>";
        const std::string newVersion = "<config><software><version>1</version></software></config>";
        const std::string map(20000000, 'u');
        tree.writeFile("device/ZORIVAN/version.xml", version);
        tree.writeFile("device/ZORIVAN/MAP/europe.map", map);
        const Volume volume = volumeAt(device);
        const std::int64_t margins = M + 2 * kRestoreClusterSize;
        const std::int64_t mapBytes = volume.capacity - margins - (1 << 20) - std::int64_t(newVersion.size());
        const std::int64_t total = mapBytes + std::int64_t(newVersion.size());
        const std::string zip = tree.path("packages/Base.zip");
        if (!packagetest::writeZipWithZeros(zip, {{"ZORIVAN/version.xml", newVersion}},
                                            "ZORIVAN/MAP/europe.map", static_cast<std::uint32_t>(mapBytes)))
            notes << "no package, ";
        std::string description =
            "<install version=\"1\"><update install_location=\"storage_for_software\" update_size=\"" +
            std::to_string(total) +
            "\"><company>Zorivan</company><name>Base</name><version>1.0</version><update>0</update>"
            "<uninstall>1</uninstall>";
        for (const auto& [client, size] :
             {std::pair<std::string, std::int64_t>{"ZORIVAN/version.xml", newVersion.size()},
              {"ZORIVAN/MAP/europe.map", mapBytes}})
            description += "<file file_size=\"" + std::to_string(size) + "\"><client updateflag=\"0\">" +
                           client + "</client><local>" + client + "</local></file>";
        description += "</update></install>";
        const std::string content =
            installrun::packageContent("Base", zip, zip, total, description, tree.path("description.zip"), 1);
        notes << "capacity " << fits(total + margins < volume.capacity) << ", capacity for writes "
              << fits(mapBytes <= volume.capacityForWrites());
        laid = {{"ZORIVAN/version.xml", version, newVersion}, {"ZORIVAN/MAP/europe.map", map, ""}};
        return installrun::restoreDeviceCommand("RESTORE_DEVICE", false, content, kRestoreIndicator, false,
                                                true);
    }

    // In the child whose mount namespace holds the image at the device's folder: the row laid out, the back
    // end run as the other user, and what the run left.
    std::string runRow(const Row& row) {
        std::ostringstream notes;
        std::vector<Laid> laid;
        fs::remove_all(run.backupRoot() + "/Mine");
        fs::remove_all(tree.path("packages"));
        const std::string document = row.job == Job::install ? layOutInstall(row.room, notes, laid)
                                     : row.job == Job::installBeforeAnother
                                         ? layOutInstallBeforeAnother(notes, laid)
                                     : row.job == Job::restoreBackup ? layOutRestoreBackup(notes, laid)
                                                                     : layOutRestoreDevice(notes, laid);
        fs::remove(run.workFolder() + "/ud_LorixCLI.xml");
        // The command document is written before the run: it must be the run's user's too.
        tree.writeFile("commands.xml", "");
        if (!handTreeTo(tree.root(), kRunner))
            return "the tree was not handed to the run's user\n";
        run.runFileMode(document, asUser(kRunner));
        const XmlSummary status = run.status();
        notes << "; " << status.stat() << " " << status.exitCode();
        for (const Laid& file : laid) {
            const std::string path = device + "/" + file.name;
            const std::string now = readFile(path);
            notes << ", " << file.name << " "
                  << (!fileExists(path)                          ? "missing"
                      : now == file.before                       ? "old"
                      : !file.after.empty() && now == file.after ? "new"
                                                                 : "other");
        }
        notes << ", record " << (fileExists(device + "/lorix-action.xml") ? "kept" : "gone");
        if (status.stat() == 9)
            notes << ", margin " << (volumeAt(device).available >= M ? "kept" : "passed");
        handTreeTo(tree.root(), 0);
        return notes.str() + "\n";
    }

    std::string image = tree.path("card.ext4");
};

TEST_F(ReservedRoomRunTest, RoomTheFileSystemKeepsBackIsNoRoomForTheUsersWrites) {
    // Stopped before anything changed: the run leaves the device's record as it found it (none).
    const std::string stopped = "free fits, available short; 10 1100, ZORIVAN/POI/f.bin old, record gone";
    const std::string untouched = ", ZORIVAN/version.xml old, ZORIVAN/MAP/europe.map old, record gone";
    const std::vector<Row> rows = {
        {"the one-copy road, the room there by the volume's count only", Job::install, Room::volumeCountOnly,
         stopped},
        {"the one-copy road, the user's room 8.6 MB short of the margin", Job::install, Room::underMargin,
         stopped},
        {"the one-copy road, the room there for the user's writes", Job::install, Room::there,
         "free fits, available fits; 9 1010, ZORIVAN/POI/f.bin new, record gone, margin kept"},
        {"another file's copy that the first file's room needs", Job::installBeforeAnother,
         Room::volumeCountOnly,
         "free fits, available short; 10 1100, ZORIVAN/POI/a.bin old, ZORIVAN/POI/x.bin old, record gone"},
        {"RESTORE_BACKUP of a full backup, emptied file by file", Job::restoreBackup, Room::volumeCountOnly,
         "capacity fits, capacity for writes short; 7 1081" + untouched},
        {"RESTORE_DEVICE of a local package, emptied file by file", Job::restoreDevice, Room::volumeCountOnly,
         "capacity fits, capacity for writes short; 10 1254" + untouched},
    };
    // Volumes whose reserves pass the margin, and leave the volume's count no room for a second f.bin: the
    // system's defaults (1 KiB blocks at this size, 5 % for the administrator and 2 % for the file system
    // itself, at most 4 MiB), and no reserve for the administrator, where the file system's own (2 % of the
    // blocks, at most 4096) reaches 16 MiB. A full backup is as large as the volume it fills, and its check
    // keeps no margin: any volume shows it, a small one at once.
    const struct {
        const char* options;
        int imageMiB;
    } formats[] = {{"-m 5", 256}, {"-m 0 -b 4096", 1024}};
    constexpr int kBackupImageMiB = 36;
    if (userLauncher(kRunner).empty()) {
        std::cout << "[   NOTE   ] no setpriv here to run the back end as another user\n";
        return;
    }
    for (const auto& format : formats) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(format.options) + ": " + row.what);
            const std::string unmade =
                makeImage(format.options, row.job == Job::restoreBackup ? kBackupImageMiB : format.imageMiB);
            if (!unmade.empty())
                GTEST_SKIP() << unmade;
            const std::optional<std::string> notes = writtenInOwnMounts([&](std::ostream& out) {
                if (!mountExt4Image(image, device))
                    return false;
                out << runRow(row);
                return true;
            });
            if (!notes)
                GTEST_SKIP() << "no mount of an ext4 image from a loop device in a mount namespace here";
            EXPECT_EQ(*notes, row.expected + "\n");
            fs::remove(image);
        }
    }
}

} // namespace
} // namespace ZorivanLorix

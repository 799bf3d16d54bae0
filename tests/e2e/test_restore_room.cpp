// The real LorixCLI, run as a user, restores a full backup (RESTORE_BACKUP) and the delivered state
// (RESTORE_DEVICE) onto a device emptied file by file, on a volume of its own that a child of the test
// mounts in a mount namespace of its own. The emptying gives back only what it really takes away: a map
// another program holds open keeps its blocks once its name goes, whichever user runs that program and
// whether it reads the map or holds a descriptor of its bare path alone, and root's map in root's folder
// stays, as does an immutable one; another user's map, of which nobody can tell the user whether a program
// holds it, is not counted on, while the user's own map goes even where the user may not read it; a volume
// that keeps a count of its files (a tmpfs with nr_inodes, an ext4 made with few) holds only so many; and
// every file takes whole blocks of its volume, however small. Where the restore would not fit what the device
// holds once emptied, it is refused before anything is emptied, naming what the user can act on (the file
// another program holds, the file the user may not remove, the file nobody can tell of, the number of files),
// and CHECK_SIZE_RESTORE_DEVICE answers the same.

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/RestoreRoomSupport.h"

namespace ZorivanLorix {
namespace {

using namespace harness;

class RestoreRoomRunTest : public restoreroom::RestoreRoomRun {};

TEST_F(RestoreRoomRunTest, AFullRestoreEmptiesNothingItCannotFillAgain) {
    const std::string untouched = ", version old, map old, record gone";
    const std::string restored = "9 1010, version other, map other, record gone";
    const std::string heldMap = "in use E:/" + std::string(kMap);
    const std::string rootsMap = "unremovable E:/" + std::string(kMap);
    const std::string othersMap = "unchecked E:/" + std::string(kMap);
    const std::vector<Row> rows = {
        {"RESTORE_BACKUP, nothing holds the map", Job::restoreBackup, Volume::tmpfs, Map::nothing, restored},
        {"RESTORE_BACKUP, the map held open by another program", Job::restoreBackup, Volume::tmpfs,
         Map::heldOpen, "7 1081, " + heldMap + untouched},
        {"RESTORE_BACKUP, the map held open by a program of another user", Job::restoreBackup, Volume::tmpfs,
         Map::heldByAnotherUser, "7 1081, " + heldMap + untouched},
        {"RESTORE_BACKUP, the map held by a bare path by another program", Job::restoreBackup, Volume::tmpfs,
         Map::heldByPath, "7 1081, " + heldMap + untouched},
        {"RESTORE_BACKUP as root, the map held by a bare path by a program of another user",
         Job::restoreBackup, Volume::tmpfs, Map::heldByPathOfAnotherUser, "7 1081, " + heldMap + untouched,
         true},
        {"RESTORE_BACKUP, the user's own map that nobody may read", Job::restoreBackup, Volume::tmpfs,
         Map::ownUnreadable, restored},
        {"RESTORE_BACKUP, another user's map that nothing holds", Job::restoreBackup, Volume::tmpfs,
         Map::anotherUsersFile, "7 1081, " + othersMap + untouched},
        {"RESTORE_BACKUP, root's map in root's folder", Job::restoreBackup, Volume::tmpfs,
         Map::rootsInRootsFolder, "7 1081, " + rootsMap + untouched},
        {"RESTORE_BACKUP, the map immutable", Job::restoreBackup, Volume::tmpfs, Map::immutable,
         "7 1081, " + rootsMap + untouched},
        {"RESTORE_BACKUP, a tmpfs of 64 files", Job::restoreBackup, Volume::tmpfsFewFiles, Map::nothing,
         "7 1081, too many files 203" + untouched},
        {"RESTORE_BACKUP, an ext4 of few files", Job::restoreBackup, Volume::ext4FewFiles, Map::nothing,
         "7 1081, too many files 203" + untouched},
        {"RESTORE_BACKUP, small files onto a tmpfs of 6 MiB", Job::restoreBackup, Volume::tmpfsSmall,
         Map::nothing, "7 1081" + untouched},
        {"RESTORE_BACKUP, small files onto an ext4 of 4 KiB blocks", Job::restoreBackup, Volume::ext4Small,
         Map::nothing, "7 1081" + untouched},
        {"RESTORE_DEVICE, nothing holds the map", Job::restoreDevice, Volume::tmpfs, Map::nothing,
         "check 11 1264; " + restored},
        {"RESTORE_DEVICE, the map held open by another program", Job::restoreDevice, Volume::tmpfs,
         Map::heldOpen,
         "check 10 1263, " + heldMap + ", bytes missing; 10 1254, " + heldMap + ", bytes missing" +
             untouched},
        {"RESTORE_DEVICE, the map held open by a program of another user", Job::restoreDevice, Volume::tmpfs,
         Map::heldByAnotherUser,
         "check 10 1263, " + heldMap + ", bytes missing; 10 1254, " + heldMap + ", bytes missing" +
             untouched},
        {"RESTORE_DEVICE, the map held by a bare path by another program", Job::restoreDevice, Volume::tmpfs,
         Map::heldByPath,
         "check 10 1263, " + heldMap + ", bytes missing; 10 1254, " + heldMap + ", bytes missing" +
             untouched},
        {"RESTORE_DEVICE as root, the map held by a bare path by a program of another user",
         Job::restoreDevice, Volume::tmpfs, Map::heldByPathOfAnotherUser,
         "check 10 1263, " + heldMap + ", bytes missing; 10 1254, " + heldMap + ", bytes missing" + untouched,
         true},
        {"RESTORE_DEVICE, the user's own map that nobody may read", Job::restoreDevice, Volume::tmpfs,
         Map::ownUnreadable, "check 11 1264; " + restored},
        {"RESTORE_DEVICE, another user's map that nothing holds", Job::restoreDevice, Volume::tmpfs,
         Map::anotherUsersFile,
         "check 10 1263, " + othersMap + ", bytes missing; 10 1254, " + othersMap + ", bytes missing" +
             untouched},
        {"RESTORE_DEVICE, root's map in root's folder", Job::restoreDevice, Volume::tmpfs,
         Map::rootsInRootsFolder,
         "check 10 1263, " + rootsMap + ", bytes missing; 10 1254, " + rootsMap + ", bytes missing" +
             untouched},
        {"RESTORE_DEVICE, the map immutable", Job::restoreDevice, Volume::tmpfs, Map::immutable,
         "check 10 1263, " + rootsMap + ", bytes missing; 10 1254, " + rootsMap + ", bytes missing" +
             untouched},
        {"RESTORE_DEVICE, a tmpfs of 64 files", Job::restoreDevice, Volume::tmpfsFewFiles, Map::nothing,
         "check 10 1263, too many files 203, no bytes missing; 10 1254, too many files 203, no bytes "
         "missing" +
             untouched},
        {"RESTORE_DEVICE, an ext4 of few files", Job::restoreDevice, Volume::ext4FewFiles, Map::nothing,
         "check 10 1263, too many files 203, no bytes missing; 10 1254, too many files 203, no bytes "
         "missing" +
             untouched},
    };
    if (!runsAsAnotherUser()) {
        std::cout << "[   NOTE   ] not root, or no setpriv here to run the back end as another user\n";
        return;
    }
    expectEachRow(
        rows, [&](const Row& row, std::string& skipped) { return runOnItsVolume(row, skipped); }, "\n");
}

} // namespace
} // namespace ZorivanLorix

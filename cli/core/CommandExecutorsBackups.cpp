// Executors of the backup commands and of the moves of the work and backup folders. Each waits for its
// job and fails openly until then.

#include "cli/core/CommandExecutors.h"
#include "cli/core/CommandQueue.h"

namespace ZorivanLorix {

// BackupListJob: scanBackups, then writeResponse.
bool CommandQueue::executeGetBackups(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// BackupJob: convertBackups.
bool CommandQueue::executeConvertBackups(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// BackupJob: validate(storageCardDrive, item, secondDrive, false), then run.
bool CommandQueue::executeMakeBackup(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// As MAKE_BACKUP with the personal flag set.
bool CommandQueue::executeMakePersonalBackup(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// RestoreBackupJob: init(storageCardDrive, item, secondDrive, disableFormatStorageCard,
// disableFormatSecond, windows7); hand over indicatorContent(); then restoreBackup.
bool CommandQueue::executeRestoreBackup(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// DeleteBackupJob: findBackup(item), then deleteBackup.
bool CommandQueue::executeDeleteBackup(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// MoveTempFolderJob: validateNewTempFolder(sourceFolder, target), then moveTempFolder.
bool CommandQueue::executeMoveTempFolder(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// MoveBackupFolderJob: validateNewBackupFolder(sourceFolder, target), then moveBackupFolder.
bool CommandQueue::executeMoveBackupFolder(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

} // namespace ZorivanLorix

// Executors of the backup commands and of the moves of the work and backup folders: each makes the job,
// calls its operations in order while they succeed, and destroys it.

#include "cli/commands/CommandQueue.h"
#include "cli/data/BackupJob.h"
#include "cli/data/BackupListJob.h"
#include "cli/data/DeleteBackupJob.h"
#include "cli/data/MoveBackupFolderJob.h"
#include "cli/data/MoveTempFolderJob.h"
#include "cli/data/RestoreBackupJob.h"

namespace ZorivanLorix {

bool CommandQueue::executeGetBackups(std::size_t index) {
    (void)index;
    BackupListJob job;
    return job.scanBackups() == 0 && job.writeResponse() == 0;
}

bool CommandQueue::executeConvertBackups(std::size_t index) {
    (void)index;
    BackupJob job;
    return job.convertBackups() == 0;
}

bool CommandQueue::executeMakeBackup(std::size_t index) {
    const CommandRecord& command = record(index);
    BackupJob job;
    return job.validate(command.storageCardDrive, command.item, command.secondDrive, false) == 0 &&
           job.run() == 0;
}

bool CommandQueue::executeMakePersonalBackup(std::size_t index) {
    const CommandRecord& command = record(index);
    BackupJob job;
    return job.validate(command.storageCardDrive, command.item, command.secondDrive, true) == 0 &&
           job.run() == 0;
}

// The job formats the device, which takes the pending-action file with it: it writes it again.
bool CommandQueue::executeRestoreBackup(std::size_t index) {
    const CommandRecord& command = record(index);
    RestoreBackupJob job;
    if (job.init(command.storageCardDrive, command.item, command.secondDrive,
                 command.disableFormatStorageCard, command.disableFormatSecond, command.windows7) != 0) {
        return false;
    }
    job.setPendingActionContent(indicatorContent());
    return job.restoreBackup() == 0;
}

bool CommandQueue::executeDeleteBackup(std::size_t index) {
    DeleteBackupJob job;
    return job.findBackup(record(index).item) == 0 && job.deleteBackup() == 0;
}

bool CommandQueue::executeMoveTempFolder(std::size_t index) {
    const CommandRecord& command = record(index);
    MoveTempFolderJob job;
    return job.validateNewTempFolder(command.sourceFolder, command.target) == 0 && job.moveTempFolder() == 0;
}

bool CommandQueue::executeMoveBackupFolder(std::size_t index) {
    const CommandRecord& command = record(index);
    MoveBackupFolderJob job;
    return job.validateNewBackupFolder(command.sourceFolder, command.target) == 0 &&
           job.moveBackupFolder() == 0;
}

} // namespace ZorivanLorix

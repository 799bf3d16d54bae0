// The backup commands (GET_BACKUPS, CONVERT_BACKUPS, MAKE_BACKUP, MAKE_PERSONAL_BACKUP, RESTORE_BACKUP,
// DELETE_BACKUP) and the moves of the work and backup folders (MOVE_TEMP_FOLDER, MOVE_BACKUP_FOLDER).
// Each executor makes the job, calls its operations in order while they succeed, and destroys it.

#include "cli/commands/CommandQueue.h"
#include "cli/commands/CommandReaders.h"
#include "cli/core/ResultCodes.h"
#include "cli/data/BackupDescription.h"
#include "cli/data/BackupJob.h"
#include "cli/data/BackupListJob.h"
#include "cli/data/DeleteBackupJob.h"
#include "cli/data/MoveBackupFolderJob.h"
#include "cli/data/MoveTempFolderJob.h"
#include "cli/data/RestoreBackupJob.h"

namespace ZorivanLorix {

// ---- Readers ----

bool CommandQueue::readGetBackupsParameters(tinyxml2::XMLElement* command) {
    // GET_BACKUPS has no parameters to check but still needs a record: runCommands walks
    // m_records, so a command that left none there would be passed over without a word.
    appendRecord(newRecord(command));
    return true;
}

bool CommandQueue::readConvertBackupsParameters(tinyxml2::XMLElement* command) {
    appendRecord(newRecord(command));
    return true;
}

// Fills the slots that executeMakeBackup and executeMakePersonalBackup both read: the name in item
// and the two drives. The record is appended only after the checks, so a refused command adds
// nothing to the queue.
bool CommandQueue::readMakeBackupParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/BackupName");
    readDrives(command, record);
    // The backup name becomes a folder of the backup root: one name, nothing that leads elsewhere, and
    // one its description's name fits beside (refused before a byte is copied).
    if (record.storageCardDrive.empty() || !isBackupName(record.item))
        return reportReadError(L"Error on reading the make backup command's parameters!",
                               exitCodeMakeBackupParametersUnreadable);
    appendRecord(record);
    return true;
}

// Only the first drive and the backup name are required; the second drive may stay empty. The
// record joins the queue once both checks have passed.
bool CommandQueue::readRestoreBackupParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/BackupName");
    readDrives(command, record);
    // DisableFormat is an attribute of the drive's own element, so it is looked up only after that
    // drive was read as non-empty. Without a second drive, disableFormatSecond keeps the value
    // newRecord gave it.
    if (!record.storageCardDrive.empty())
        record.disableFormatStorageCard =
            attributeIsTrue(command->FirstChildElement("StorageCardDriveLetter"), "DisableFormat");
    if (!record.secondDrive.empty())
        record.disableFormatSecond =
            attributeIsTrue(command->FirstChildElement("SecondDriveLetter"), "DisableFormat");
    if (record.storageCardDrive.empty() || !isSingleName(record.item))
        return reportReadError(L"Error on reading the restore backup command's parameters!",
                               exitCodeRestoreBackupParametersUnreadable);
    // Unlike the DisableFormat flags, this one sits on the Command element itself and is a number:
    // a non-zero value sets it.
    record.windows7 = attributeIsNonZero(command, "windows7");
    appendRecord(record);
    return true;
}

bool CommandQueue::readDeleteBackupParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/BackupName");
    // The name decides what gets deleted, so it must be a single name before the record is queued.
    // executeDeleteBackup hands it unchanged to findBackup.
    if (!isSingleName(record.item))
        return reportReadError(L"Error on reading the delete backup command's parameters!",
                               exitCodeDeleteBackupParametersUnreadable);
    appendRecord(record);
    return true;
}

// Puts the old folder in sourceFolder and the new one in target, the slots both move executors
// read. Only emptiness is refused here; judging the new folder is left to the job's validate call
// just before the move.
bool CommandQueue::readMoveFolderParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.sourceFolder = readTextParameter(command, "/Command/OldFolder");
    record.target = readTextParameter(command, "/Command/NewFolder");
    if (record.sourceFolder.empty() || record.target.empty())
        return reportReadError(L"Error on reading the move folder command's parameters!",
                               exitCodeMoveFolderParametersUnreadable);
    appendRecord(record);
    return true;
}

// ---- Executors ----

bool CommandQueue::executeGetBackups(std::size_t index) {
    (void)index;
    // The response is written only after the scan returned 0, so a failed scan fails the command
    // without an answer from writeResponse.
    BackupListJob job;
    return job.scanBackups() == 0 && job.writeResponse() == 0;
}

bool CommandQueue::executeConvertBackups(std::size_t index) {
    (void)index;
    // Conversion takes nothing from the record and, unlike the two make executors, calls no
    // validate first.
    BackupJob job;
    return job.convertBackups() == 0;
}

// Differs from executeMakePersonalBackup only in the last argument of validate: false here, true
// there. That call also gives the job its drives and name, so it has to come before run, which
// takes no arguments and is skipped when validate returns non-zero.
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
    // The content has to be in the job before restoreBackup starts, because the format removes the
    // file on the device and the job writes it again from this text.
    job.setPendingActionContent(indicatorContent());
    return job.restoreBackup() == 0;
}

bool CommandQueue::executeDeleteBackup(std::size_t index) {
    DeleteBackupJob job;
    // deleteBackup takes no name: it works on what findBackup settled in the same job. When the
    // search returns non-zero, no deletion is tried.
    return job.findBackup(record(index).item) == 0 && job.deleteBackup() == 0;
}

bool CommandQueue::executeMoveTempFolder(std::size_t index) {
    const CommandRecord& command = record(index);
    MoveTempFolderJob job;
    // The move takes no paths of its own, so the validation must run first on the same job; a
    // non-zero result there leaves moveTempFolder uncalled.
    return job.validateNewTempFolder(command.sourceFolder, command.target) == 0 && job.moveTempFolder() == 0;
}

bool CommandQueue::executeMoveBackupFolder(std::size_t index) {
    const CommandRecord& command = record(index);
    MoveBackupFolderJob job;
    return job.validateNewBackupFolder(command.sourceFolder, command.target) == 0 &&
           job.moveBackupFolder() == 0;
}

} // namespace ZorivanLorix

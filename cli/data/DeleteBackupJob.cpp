/*
 * Finds a named backup below the backup root and deletes it, in two steps that must run in order.
 * findBackup checks the name and the folder and remembers the name; deleteBackup works only from
 * that remembered name, so nothing is deleted before a successful search. Both report their
 * outcome through the shared StatusXml instance, and removeFolder adds a progress report for each
 * file it is about to remove.
 */
#include "cli/data/DeleteBackupJob.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/StatusXml.h"
#include "cli/core/WorkFolders.h"
#include "cli/data/BackupDescription.h"

namespace ZorivanLorix {

DeleteBackupJob::DeleteBackupJob() = default;

DeleteBackupJob::~DeleteBackupJob() {
    m_found = false;
    m_backupName.clear();
}

int DeleteBackupJob::findBackup(std::wstring name) {
    if (!isSingleName(name)) {
        // The command reader refuses such names; the job never deletes outside the backup root.
        StatusXml::instance().reportFailure(
            {100, L"Error on reading the delete backup command's parameters!"},
            exitCodeDeleteBackupParametersUnreadable);
        return -1;
    }
    StatusXml::instance().reportCode(statPreparing, exitCodePreparing);
    const std::wstring folder = joinPath(backupFolder(), name);
    if (Directory_new(folder, false).exists()) {
        m_backupName = name;
        m_found = true;
        return 0;
    }
    logLine(L"Backup folder does not exists: " + folder);
    StatusXml::instance().reportFailure({101, name, L"The specified backup could not be found."},
                                        exitCodeDeleteBackupNotFound,
                                        {pathValue(folder), driveValue(folder)});
    return -1;
}

int DeleteBackupJob::deleteBackup() {
    if (!m_found) {
        return 1;
    }
    const std::wstring folder = joinPath(backupFolder(), m_backupName);
    if (removeFolder(folder)) {
        StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
        return 0;
    }
    StatusXml::instance().reportFailure({100, L"The backup could not be deleted."}, exitCodeBackupNotDeleted,
                                        {pathValue(folder), driveValue(folder)});
    return -1;
}

bool DeleteBackupJob::removeFolder(const std::wstring& path) {
    Directory_new folder(path, false);
    std::vector<std::wstring> files;
    // The list is taken in full, subfolders included, before the first removal, so deleting does
    // not disturb the listing.
    folder.listFilePaths(true, files);
    StatusXml& status = StatusXml::instance();
    for (const std::wstring& file : files) {
        File_platformIndependent object(file, false);
        status.setStatus(statDeleteInProgress);
        status.addDescription(object.fileName());
        status.addDescription(shownPath(file));
        status.setStatusValue(exitCodeKey, formatInt(exitCodeDeleteBackupRemovingFile));
        status.reportStatus();
        object.remove();
    }
    folder.remove();
    // Success is judged by the folder's absence, not by the single remove calls: a file that
    // cannot be deleted does not stop the loop, and a folder that was already gone counts as
    // removed.
    return !folder.exists();
}

} // namespace ZorivanLorix

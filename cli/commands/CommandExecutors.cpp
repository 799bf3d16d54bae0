// Running the records: the dispatch from a command name to its executor.

#include "cli/commands/CommandQueue.h"

namespace ZorivanLorix {

// Runs the records in document order and stops at the first failure. With three records of which
// the second fails, the first stays done, the third never starts and the result is -1. An empty
// queue gives 0.
int CommandQueue::runCommands() {
    for (std::size_t index = 0; index < m_records.size(); ++index) {
        if (!executeCommand(index))
            return -1;
    }
    return 0;
}

bool CommandQueue::executeCommand(std::size_t index) {
    using Executor = bool (CommandQueue::*)(std::size_t);
    struct Entry {
        const wchar_t* name;
        Executor executor;
    };
    // Built once, on the first call. Each name must match the document's CommandName exactly,
    // including case. IMPORT_CONTACTS and GET_CONTACTS share one executor, which looks at the
    // record's commandName again to tell them apart.
    static const Entry executors[] = {
        {L"CHECK_SIZE", &CommandQueue::executeCheckSize},
        {L"CONVERT_BACKUPS", &CommandQueue::executeConvertBackups},
        {L"DELETE_BACKUP", &CommandQueue::executeDeleteBackup},
        {L"GET_BACKUPS", &CommandQueue::executeGetBackups},
        {L"GET_INFO", &CommandQueue::executeGetInfo},
        {L"INSTALL_PACKAGE", &CommandQueue::executeInstallPackage},
        {L"MAKE_BACKUP", &CommandQueue::executeMakeBackup},
        {L"MAKE_PERSONAL_BACKUP", &CommandQueue::executeMakePersonalBackup},
        {L"MOVE_BACKUP_FOLDER", &CommandQueue::executeMoveBackupFolder},
        {L"MOVE_TEMP_FOLDER", &CommandQueue::executeMoveTempFolder},
        {L"RESTORE_BACKUP", &CommandQueue::executeRestoreBackup},
        {L"UNINSTALL_PACKAGE", &CommandQueue::executeUninstallPackage},
        {L"UPLOAD_FILES", &CommandQueue::executeUploadFiles},
        {L"GET_KML_FILES", &CommandQueue::executeGetKmlFiles},
        {L"IMPORT_KML_FILE", &CommandQueue::executeImportKmlFile},
        {L"EXPORT_KML_FILE", &CommandQueue::executeExportKmlFile},
        {L"DELETE_KML_FILE", &CommandQueue::executeDeleteKmlFile},
        {L"INSTALL_LORIX", &CommandQueue::executeInstallLorix},
        {L"REMOVE_DEVICE", &CommandQueue::executeRemoveDevice},
        {L"GET_FILES", &CommandQueue::executeGetFiles},
        {L"DELETE_FILES", &CommandQueue::executeDeleteFiles},
        {L"EXPORT_FILES", &CommandQueue::executeExportFiles},
        {L"IMPORT_FILES", &CommandQueue::executeImportFiles},
        {L"ADD_FILE", &CommandQueue::executeAddFile},
        {L"RESTORE_DEVICE", &CommandQueue::executeRestoreDevice},
        {L"CHECK_SIZE_RESTORE_DEVICE", &CommandQueue::executeCheckSizeRestoreDevice},
        {L"IMPORT_CONTACTS", &CommandQueue::executeContacts},
        {L"GET_CONTACTS", &CommandQueue::executeContacts},
        {L"CHECK_DISK", &CommandQueue::executeCheckDisk},
    };
    // Must come before the access below, since operator[] does not check its range.
    if (index >= m_records.size())
        return false;
    const std::wstring& name = m_records[index].commandName;
    for (const Entry& entry : executors) {
        if (name == entry.name) {
            // The executor gets the index, not the record, and fetches the record itself. Its
            // result goes straight back to runCommands, where false ends the run.
            return (this->*entry.executor)(index);
        }
    }
    // A name without an entry counts as a failed command, so runCommands returns -1 and the
    // records after it are not run. No status is reported here.
    return false;
}

} // namespace ZorivanLorix

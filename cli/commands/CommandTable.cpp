// Every command the back end knows: its name, the reader of its parameters and its executor, once.
// A command's reader and executor live in the file of its family (DeviceCommands.cpp,
// BackupCommands.cpp, DeviceFileCommands.cpp, PackageCommands.cpp, ProgramCommands.cpp).

#include <string>

#include "cli/commands/CommandQueue.h"
#include "cli/commands/CommandReaders.h"
#include "cli/core/Utf8Text.h"

namespace ZorivanLorix {

namespace {

struct CommandEntry {
    const char* name;
    bool (CommandQueue::*reader)(tinyxml2::XMLElement*);
    bool (CommandQueue::*executor)(std::size_t);
};

const CommandEntry kCommands[] = {
    // Device
    {"GET_INFO", &CommandQueue::readGetInfoParameters, &CommandQueue::executeGetInfo},
    {"REMOVE_DEVICE", &CommandQueue::readRemoveDeviceParameters, &CommandQueue::executeRemoveDevice},
    {"CHECK_DISK", &CommandQueue::readCheckDiskParameters, &CommandQueue::executeCheckDisk},
    // Packages
    {"CHECK_SIZE", &CommandQueue::readPackageParameters, &CommandQueue::executeCheckSize},
    {"INSTALL_PACKAGE", &CommandQueue::readPackageParameters, &CommandQueue::executeInstallPackage},
    {"UNINSTALL_PACKAGE", &CommandQueue::readUninstallParameters, &CommandQueue::executeUninstallPackage},
    {"RESTORE_DEVICE", &CommandQueue::readRestoreDeviceParameters, &CommandQueue::executeRestoreDevice},
    {"CHECK_SIZE_RESTORE_DEVICE", &CommandQueue::readRestoreDeviceParameters,
     &CommandQueue::executeCheckSizeRestoreDevice},
    // Backups and folders
    {"GET_BACKUPS", &CommandQueue::readGetBackupsParameters, &CommandQueue::executeGetBackups},
    {"MAKE_BACKUP", &CommandQueue::readMakeBackupParameters, &CommandQueue::executeMakeBackup},
    {"MAKE_PERSONAL_BACKUP", &CommandQueue::readMakeBackupParameters,
     &CommandQueue::executeMakePersonalBackup},
    {"RESTORE_BACKUP", &CommandQueue::readRestoreBackupParameters, &CommandQueue::executeRestoreBackup},
    {"DELETE_BACKUP", &CommandQueue::readDeleteBackupParameters, &CommandQueue::executeDeleteBackup},
    {"CONVERT_BACKUPS", &CommandQueue::readConvertBackupsParameters, &CommandQueue::executeConvertBackups},
    {"MOVE_BACKUP_FOLDER", &CommandQueue::readMoveFolderParameters, &CommandQueue::executeMoveBackupFolder},
    {"MOVE_TEMP_FOLDER", &CommandQueue::readMoveFolderParameters, &CommandQueue::executeMoveTempFolder},
    // Files on the device
    {"GET_KML_FILES", &CommandQueue::readGetKmlFilesParameters, &CommandQueue::executeGetKmlFiles},
    {"IMPORT_KML_FILE", &CommandQueue::readImportKmlFileParameters, &CommandQueue::executeImportKmlFile},
    {"EXPORT_KML_FILE", &CommandQueue::readExportKmlFileParameters, &CommandQueue::executeExportKmlFile},
    {"DELETE_KML_FILE", &CommandQueue::readDeleteKmlFileParameters, &CommandQueue::executeDeleteKmlFile},
    {"GET_FILES", &CommandQueue::readFilesParameters, &CommandQueue::executeGetFiles},
    {"IMPORT_FILES", &CommandQueue::readFilesParameters, &CommandQueue::executeImportFiles},
    {"EXPORT_FILES", &CommandQueue::readFilesParameters, &CommandQueue::executeExportFiles},
    {"DELETE_FILES", &CommandQueue::readFilesParameters, &CommandQueue::executeDeleteFiles},
    {"ADD_FILE", &CommandQueue::readFilesParameters, &CommandQueue::executeAddFile},
    {"GET_CONTACTS", &CommandQueue::readContactsParameters, &CommandQueue::executeContacts},
    {"IMPORT_CONTACTS", &CommandQueue::readContactsParameters, &CommandQueue::executeContacts},
    // Program and reports
    {"INSTALL_LORIX", &CommandQueue::readPackageParameters, &CommandQueue::executeInstallLorix},
    {"UPLOAD_FILES", &CommandQueue::readUploadFilesParameters, &CommandQueue::executeUploadFiles},
};

// The entry of a command name (compared exactly, as the document spells it); null for an unknown name.
const CommandEntry* findCommand(const std::string& name) {
    for (const CommandEntry& entry : kCommands) {
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

} // namespace

bool CommandQueue::readCommand(tinyxml2::XMLElement* command) {
    if (command == nullptr)
        return false;
    const CommandEntry* entry = findCommand(attributeText(command, "CommandName"));
    return entry != nullptr && (this->*entry->reader)(command);
}

int CommandQueue::runCommands() {
    for (std::size_t index = 0; index < m_records.size(); ++index) {
        if (!executeCommand(index))
            return -1;
    }
    return 0;
}

bool CommandQueue::executeCommand(std::size_t index) {
    if (index >= m_records.size())
        return false;
    const CommandEntry* entry = findCommand(toUtf8(m_records[index].commandName));
    return entry != nullptr && (this->*entry->executor)(index);
}

} // namespace ZorivanLorix

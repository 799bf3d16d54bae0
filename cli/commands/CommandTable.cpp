// Every command the back end knows: its name, the reader of its parameters and its executor, once.
// A command's reader and executor live in the file of its family (DeviceCommands.cpp,
// BackupCommands.cpp, DeviceFileCommands.cpp, PackageCommands.cpp, ProgramCommands.cpp).

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands/CommandQueue.h"
#include "cli/commands/CommandReaders.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

struct CommandEntry {
    const char* name;
    bool (CommandQueue::*reader)(tinyxml2::XMLElement*);
    bool (CommandQueue::*executor)(std::size_t);
    // Writes, removes or formats on the device: run only while this back end holds the device.
    bool changesDevice = false;
    // Writes the pending-action file, once its record is read, when its IndicatorFileContent holds text.
    // A command that writes it and changes the device passes beginDeviceChange before its first change.
    bool writesRecord = false;
};

constexpr bool kChangesDevice = true;
constexpr bool kWritesRecord = true;

const CommandEntry kCommands[] = {
    // Device
    {"GET_INFO", &CommandQueue::readGetInfoParameters, &CommandQueue::executeGetInfo},
    {"REMOVE_DEVICE", &CommandQueue::readRemoveDeviceParameters, &CommandQueue::executeRemoveDevice},
    {"CHECK_DISK", &CommandQueue::readCheckDiskParameters, &CommandQueue::executeCheckDisk, kChangesDevice},
    // Packages
    {"CHECK_SIZE", &CommandQueue::readPackageParameters, &CommandQueue::executeCheckSize},
    {"INSTALL_PACKAGE", &CommandQueue::readPackageParameters, &CommandQueue::executeInstallPackage,
     kChangesDevice, kWritesRecord},
    {"UNINSTALL_PACKAGE", &CommandQueue::readUninstallParameters, &CommandQueue::executeUninstallPackage,
     kChangesDevice, kWritesRecord},
    {"RESTORE_DEVICE", &CommandQueue::readRestoreDeviceParameters, &CommandQueue::executeRestoreDevice,
     kChangesDevice, kWritesRecord},
    // The restore's size check writes the record as the restore does, but changes nothing on the device.
    {"CHECK_SIZE_RESTORE_DEVICE", &CommandQueue::readRestoreDeviceParameters,
     &CommandQueue::executeCheckSizeRestoreDevice, !kChangesDevice, kWritesRecord},
    // Backups and folders
    {"GET_BACKUPS", &CommandQueue::readGetBackupsParameters, &CommandQueue::executeGetBackups},
    {"MAKE_BACKUP", &CommandQueue::readMakeBackupParameters, &CommandQueue::executeMakeBackup},
    {"MAKE_PERSONAL_BACKUP", &CommandQueue::readMakeBackupParameters,
     &CommandQueue::executeMakePersonalBackup},
    {"RESTORE_BACKUP", &CommandQueue::readRestoreBackupParameters, &CommandQueue::executeRestoreBackup,
     kChangesDevice, kWritesRecord},
    {"DELETE_BACKUP", &CommandQueue::readDeleteBackupParameters, &CommandQueue::executeDeleteBackup},
    {"CONVERT_BACKUPS", &CommandQueue::readConvertBackupsParameters, &CommandQueue::executeConvertBackups},
    {"MOVE_BACKUP_FOLDER", &CommandQueue::readMoveFolderParameters, &CommandQueue::executeMoveBackupFolder},
    {"MOVE_TEMP_FOLDER", &CommandQueue::readMoveFolderParameters, &CommandQueue::executeMoveTempFolder},
    // Files on the device
    {"GET_KML_FILES", &CommandQueue::readGetKmlFilesParameters, &CommandQueue::executeGetKmlFiles},
    {"IMPORT_KML_FILE", &CommandQueue::readImportKmlFileParameters, &CommandQueue::executeImportKmlFile,
     kChangesDevice},
    {"EXPORT_KML_FILE", &CommandQueue::readExportKmlFileParameters, &CommandQueue::executeExportKmlFile},
    {"DELETE_KML_FILE", &CommandQueue::readDeleteKmlFileParameters, &CommandQueue::executeDeleteKmlFile,
     kChangesDevice},
    {"GET_FILES", &CommandQueue::readFilesParameters, &CommandQueue::executeGetFiles},
    {"IMPORT_FILES", &CommandQueue::readFilesParameters, &CommandQueue::executeImportFiles, kChangesDevice},
    {"EXPORT_FILES", &CommandQueue::readFilesParameters, &CommandQueue::executeExportFiles},
    {"DELETE_FILES", &CommandQueue::readFilesParameters, &CommandQueue::executeDeleteFiles, kChangesDevice},
    {"ADD_FILE", &CommandQueue::readFilesParameters, &CommandQueue::executeAddFile, kChangesDevice},
    {"GET_CONTACTS", &CommandQueue::readContactsParameters, &CommandQueue::executeContacts},
    {"IMPORT_CONTACTS", &CommandQueue::readContactsParameters, &CommandQueue::executeContacts,
     kChangesDevice},
    // Program and reports
    {"INSTALL_LORIX", &CommandQueue::readPackageParameters, &CommandQueue::executeInstallLorix},
    {"UPLOAD_FILES", &CommandQueue::readUploadFilesParameters, &CommandQueue::executeUploadFiles,
     kChangesDevice},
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

std::vector<DeviceCommand> commandsWritingPendingActionFile() {
    std::vector<DeviceCommand> commands;
    for (const CommandEntry& entry : kCommands)
        if (entry.writesRecord)
            commands.push_back({entry.name, entry.changesDevice});
    return commands;
}

// The lock is taken before the command's reader runs, since the pending-action file is written onto the
// device as soon as the command is read.
bool CommandQueue::readCommand(tinyxml2::XMLElement* command) {
    if (command == nullptr)
        return false;
    const CommandEntry* entry = findCommand(attributeText(command, "CommandName"));
    if (entry == nullptr || (entry->changesDevice && !lockDevice(command)) ||
        !(this->*entry->reader)(command))
        return false;
    if (!entry->writesRecord)
        return true;
    std::string indicator;
    queryXmlText(command, "/Command/IndicatorFileContent", indicator);
    return indicator.empty() || writeIndicatorFile(indicator, entry->changesDevice);
}

bool CommandQueue::lockDevice(tinyxml2::XMLElement* command) {
    constexpr unsigned kWaitMilliseconds = 5000;
    constexpr unsigned kPollMilliseconds = 100;
    CommandRecord drives;
    readDrives(command, drives);
    std::vector<std::wstring> letters;
    for (const std::wstring* drive : {&drives.storageCardDrive, &drives.secondDrive}) {
        if (drive->size() >= 2 && (*drive)[1] == L':')
            letters.push_back(std::wstring(1, static_cast<wchar_t>(std::towupper((*drive)[0]))));
    }
    // Always in the order of the letters, so that two back ends never wait for each other in a ring.
    std::sort(letters.begin(), letters.end());
    for (const std::wstring& letter : letters) {
        if (std::find(m_lockedDrives.begin(), m_lockedDrives.end(), letter) != m_lockedDrives.end())
            continue;
        const std::string root = toUtf8(letter) + ":\\";
        auto lock = std::make_unique<platform::FolderLock>();
        for (unsigned waited = 0; !lock->lock(root); waited += kPollMilliseconds) {
            // A drive that is not there is the command's own error, reported when it runs.
            if (!platform::isFolderLocked(root))
                break;
            if (waited >= kWaitMilliseconds) {
                StatusXml::instance().reportError(100, L"The device is busy: another program is changing it!",
                                                  exitCodeDeviceBusy);
                return false;
            }
            platform::sleepMilliseconds(kPollMilliseconds);
        }
        m_lockedDrives.push_back(letter);
        m_deviceLocks.push_back(std::move(lock));
    }
    return true;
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
    if (entry == nullptr)
        return false;
    // Such a command changes the device without the record's gate: the record found is then no proof
    // that the run left the device as it was.
    if (entry->changesDevice && !entry->writesRecord)
        m_ranUnrecordedChange = true;
    return (this->*entry->executor)(index);
}

} // namespace ZorivanLorix

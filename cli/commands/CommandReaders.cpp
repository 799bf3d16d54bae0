#include "cli/commands/CommandReaders.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "cli/core/BackendLogger.h"
#include "cli/commands/CommandQueue.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextHelpers.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

// ---------------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------------

bool reportReadError(const std::wstring& text, int exitCode) {
    StatusXml::instance().reportError(100, text, exitCode);
    return false;
}

std::wstring commandParametersError(const std::wstring& commandName) {
    return L"Error on reading the " + commandName + L" parameters!";
}

std::wstring readTextParameter(tinyxml2::XMLElement* command, const char* path) {
    std::string text;
    queryXmlText(command, path, text);
    return fromUtf8(text);
}

std::wstring readBase64Parameter(tinyxml2::XMLElement* command, const char* path) {
    std::string text;
    queryXmlText(command, path, text);
    return decodeParameter(text);
}

std::string attributeText(const tinyxml2::XMLElement* element, const char* name) {
    if (element == nullptr)
        return std::string();
    const char* value = element->Attribute(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool attributeIsTrue(const tinyxml2::XMLElement* element, const char* name) {
    return attributeText(element, name) == "true";
}

bool attributeIsNonZero(const tinyxml2::XMLElement* element, const char* name) {
    return parseNarrowInt(attributeText(element, name)) != 0;
}

bool textIsTrue(tinyxml2::XMLElement* command, const char* path) {
    std::string text;
    queryXmlText(command, path, text);
    return text == "true";
}

namespace {

bool hasControlCharacter(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

} // namespace

bool isSingleName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..")
        return false;
    if (name.find_first_of(L"/\\:") != std::wstring::npos)
        return false;
    return !hasControlCharacter(name);
}

bool isRelativeDeviceFolder(const std::wstring& folder) {
    return folder.empty() || (isConfinedClientPath(folder) && !hasControlCharacter(folder));
}

// ---------------------------------------------------------------------------------------------------
// Work folders
// ---------------------------------------------------------------------------------------------------

namespace {

// A work folder holds what this user's runs exchange with the GUI, so it must be this user's own real
// folder: it is made private, and one that is a symbolic link or belongs to someone else is refused
// rather than followed.
bool preparePrivateFolder(const std::wstring& path) {
    const std::string native = nativePath(path);
    if (native.empty())
        return false;
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return false;
        std::string parent = native;
        while (parent.size() > 1 && parent.back() == '/')
            parent.pop_back();
        const std::size_t cut = parent.find_last_of('/');
        parent =
            cut == std::string::npos ? std::string() : (cut == 0 ? std::string("/") : parent.substr(0, cut));
        if (!parent.empty()) {
            Directory_new parentFolder(fromUtf8(parent), false);
            if (!parentFolder.create())
                return false;
        }
        if (platform::isWriteProtected(native))
            return false;
        if (::mkdir(native.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::lstat(native.c_str(), &info) != 0)
            return false;
    }
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        logLine(L"Work folder refused (not a private folder of this user): " + path);
        return false;
    }
    return true;
}

void reportFolderError(int number, const std::wstring& text, int exitCode, const std::wstring& path) {
    StatusXml& status = StatusXml::instance();
    status.setStatus(statErrorOccured);
    status.addDescriptionNumber(number);
    status.addDescription(text);
    status.setStatusValue(exitCodeKey, formatInt(exitCode));
    status.setStatusValue(pathKey, path);
    status.setStatusValue(driveKey, driveOfPath(path));
    status.reportStatus();
}

} // namespace

bool checkWorkFolders(const std::wstring& userTempRootPath, const std::wstring& backupRoot,
                      bool moveFolderCommand) {
    // The work name also names folders; a name that could climb out of them is no name for a folder.
    const std::wstring workName = fromUtf8(workFolderName);
    if (!isSingleName(workName) || !preparePrivateFolder(workFolderPath())) {
        StatusXml::instance().reportError(
            100, L"The Zorivan temp folder inside windows folder couldn't be created!", 1000);
        return false;
    }

    if (userTempRootPath.empty() || !Directory_new(userTempRootPath, false).exists()) {
        reportFolderError(119, L"The user default temp folder does not exist!", 1001, userTempRootPath);
        return false;
    }

    const std::wstring downloadFolder = userTempRootPath + slash + workName;
    if (!preparePrivateFolder(downloadFolder) && !moveFolderCommand) {
        reportFolderError(100, L"The Zorivan temp folder inside user temp folder coudn't be created!", 1002,
                          userTempRootPath);
        return false;
    }
    setTempFolder(downloadFolder);
    setUserTempRoot(userTempRootPath);

    if (backupRoot.empty() || !Directory_new(backupRoot, false).exists()) {
        reportFolderError(120, L"The backup folder path does not exist!", 1003, backupRoot);
        return false;
    }

    Directory_new writeTest(backupRoot + slash + writeTestName, false);
    if (!writeTest.create() && !moveFolderCommand) {
        reportFolderError(100, L"The folder for the new backup is write protected!", 1004, backupRoot);
        return false;
    }
    writeTest.remove();

    setBackupFolder(backupRoot);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Dispatcher
// ---------------------------------------------------------------------------------------------------

bool CommandQueue::readCommand(tinyxml2::XMLElement* command) {
    using Reader = bool (CommandQueue::*)(tinyxml2::XMLElement*);
    struct Entry {
        const char* name;
        Reader reader;
    };
    static const Entry readers[] = {
        {"CHECK_SIZE", &CommandQueue::readPackageParameters},
        {"CONVERT_BACKUPS", &CommandQueue::readConvertBackupsParameters},
        {"DELETE_BACKUP", &CommandQueue::readDeleteBackupParameters},
        {"GET_BACKUPS", &CommandQueue::readGetBackupsParameters},
        {"GET_INFO", &CommandQueue::readGetInfoParameters},
        {"INSTALL_PACKAGE", &CommandQueue::readPackageParameters},
        {"INSTALL_LORIX", &CommandQueue::readPackageParameters},
        {"MAKE_BACKUP", &CommandQueue::readMakeBackupParameters},
        {"MAKE_PERSONAL_BACKUP", &CommandQueue::readMakeBackupParameters},
        {"RESTORE_BACKUP", &CommandQueue::readRestoreBackupParameters},
        {"MOVE_TEMP_FOLDER", &CommandQueue::readMoveFolderParameters},
        {"MOVE_BACKUP_FOLDER", &CommandQueue::readMoveFolderParameters},
        {"UPLOAD_FILES", &CommandQueue::readUploadFilesParameters},
        {"GET_KML_FILES", &CommandQueue::readGetKmlFilesParameters},
        {"IMPORT_KML_FILE", &CommandQueue::readImportKmlFileParameters},
        {"EXPORT_KML_FILE", &CommandQueue::readExportKmlFileParameters},
        {"DELETE_KML_FILE", &CommandQueue::readDeleteKmlFileParameters},
        {"GET_FILES", &CommandQueue::readFilesParameters},
        {"IMPORT_FILES", &CommandQueue::readFilesParameters},
        {"EXPORT_FILES", &CommandQueue::readFilesParameters},
        {"DELETE_FILES", &CommandQueue::readFilesParameters},
        {"ADD_FILE", &CommandQueue::readFilesParameters},
        {"GET_CONTACTS", &CommandQueue::readContactsParameters},
        {"IMPORT_CONTACTS", &CommandQueue::readContactsParameters},
        {"REMOVE_DEVICE", &CommandQueue::readRemoveDeviceParameters},
        {"CHECK_DISK", &CommandQueue::readCheckDiskParameters},
        {"RESTORE_DEVICE", &CommandQueue::readRestoreDeviceParameters},
        {"CHECK_SIZE_RESTORE_DEVICE", &CommandQueue::readRestoreDeviceParameters},
        {"UNINSTALL_PACKAGE", &CommandQueue::readUninstallParameters},
    };
    if (command == nullptr)
        return false;
    const std::string name = attributeText(command, "CommandName");
    for (const Entry& entry : readers) {
        if (name == entry.name)
            return (this->*entry.reader)(command);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------------------------------

namespace {

CommandRecord newRecord(tinyxml2::XMLElement* command) {
    CommandRecord record;
    record.commandName = fromUtf8(attributeText(command, "CommandName"));
    return record;
}

// The two drive parameters most commands carry.
void readDrives(tinyxml2::XMLElement* command, CommandRecord& record) {
    record.storageCardDrive = readBase64Parameter(command, "/Command/StorageCardDriveLetter");
    record.secondDrive = readBase64Parameter(command, "/Command/SecondDriveLetter");
}

} // namespace

bool CommandQueue::readGetInfoParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.storageCardDrive = readTextParameter(command, "/Command/FolderPath");
    record.secondDrive = readTextParameter(command, "/Command/SecondaryFolderPath");
    record.windows7 = attributeIsNonZero(command, "windows7");
    record.checkHashFile = attributeIsNonZero(command, "computeMapsInfo");
    appendRecord(record);
    return true;
}

bool CommandQueue::readGetBackupsParameters(tinyxml2::XMLElement* command) {
    appendRecord(newRecord(command));
    return true;
}

bool CommandQueue::readConvertBackupsParameters(tinyxml2::XMLElement* command) {
    appendRecord(newRecord(command));
    return true;
}

bool CommandQueue::readMakeBackupParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/BackupName");
    readDrives(command, record);
    // The backup name becomes a folder of the backup root: one name, nothing that leads elsewhere.
    if (record.storageCardDrive.empty() || !isSingleName(record.item))
        return reportReadError(L"Error on reading the make backup command's parameters!", 1037);
    appendRecord(record);
    return true;
}

bool CommandQueue::readRestoreBackupParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/BackupName");
    readDrives(command, record);
    if (!record.storageCardDrive.empty())
        record.disableFormatStorageCard =
            attributeIsTrue(command->FirstChildElement("StorageCardDriveLetter"), "DisableFormat");
    if (!record.secondDrive.empty())
        record.disableFormatSecond =
            attributeIsTrue(command->FirstChildElement("SecondDriveLetter"), "DisableFormat");
    if (record.storageCardDrive.empty() || !isSingleName(record.item))
        return reportReadError(L"Error on reading the restore backup command's parameters!", 1038);
    record.windows7 = attributeIsNonZero(command, "windows7");
    appendRecord(record);

    std::string indicator;
    queryXmlText(command, "/Command/IndicatorFileContent", indicator);
    if (!indicator.empty())
        writeIndicatorFile(indicator);
    return true;
}

bool CommandQueue::readDeleteBackupParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/BackupName");
    if (!isSingleName(record.item))
        return reportReadError(L"Error on reading the delete backup command's parameters!", 1039);
    appendRecord(record);
    return true;
}

bool CommandQueue::readMoveFolderParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.sourceFolder = readTextParameter(command, "/Command/OldFolder");
    record.target = readTextParameter(command, "/Command/NewFolder");
    if (record.sourceFolder.empty() || record.target.empty())
        return reportReadError(L"Error on reading the move folder command's parameters!", 1040);
    appendRecord(record);
    return true;
}

bool CommandQueue::readUploadFilesParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.destination = readTextParameter(command, "/Command/UploadURL");
    readDrives(command, record);
    if (record.destination.empty() || record.storageCardDrive.empty())
        return reportReadError(L"Error on reading the Upload Files command's parameters!", 1041);
    // Without its own list the upload takes the settings file's.
    if (const tinyxml2::XMLElement* settings = command->FirstChildElement("defaultDeviceSettings7")) {
        auto copy = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::COLLAPSE_WHITESPACE);
        copy->InsertEndChild(settings->DeepClone(copy.get()));
        m_uploadSettings = std::move(copy);
    }
    appendRecord(record);
    return true;
}

// A command that carries only the device's drives, the first of them required.
bool CommandQueue::readDrivesOnly(tinyxml2::XMLElement* command, const std::wstring& error, int exitCode) {
    CommandRecord record = newRecord(command);
    readDrives(command, record);
    if (record.storageCardDrive.empty())
        return reportReadError(error, exitCode);
    appendRecord(record);
    return true;
}

bool CommandQueue::readGetKmlFilesParameters(tinyxml2::XMLElement* command) {
    return readDrivesOnly(command, L"Error on reading the get kml files parameters!", 1180);
}

bool CommandQueue::readRemoveDeviceParameters(tinyxml2::XMLElement* command) {
    return readDrivesOnly(command, L"Error on reading the remove device files parameters!", 1071);
}

bool CommandQueue::readImportKmlFileParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.windows7 = attributeIsTrue(command, "Overwrite");
    record.item = readBase64Parameter(command, "/Command/LocalFilePath");
    readDrives(command, record);
    if (record.item.empty() || record.storageCardDrive.empty())
        return reportReadError(L"Error on reading the import kml files parameters!", 1181);
    appendRecord(record);
    return true;
}

bool CommandQueue::readExportKmlFileParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/FileName");
    record.target = readBase64Parameter(command, "/Command/DestinationFolderPath");
    readDrives(command, record);
    if (!isSingleName(record.item) || record.target.empty() || record.storageCardDrive.empty())
        return reportReadError(L"Error on reading the export kml files parameters!", 1182);
    appendRecord(record);
    return true;
}

bool CommandQueue::readDeleteKmlFileParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/FileName");
    readDrives(command, record);
    if (!isSingleName(record.item) || record.storageCardDrive.empty())
        return reportReadError(L"Error on reading the delete kml files parameters!", 1183);
    appendRecord(record);
    return true;
}

bool CommandQueue::readFilesParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    const std::wstring& name = record.commandName;
    const bool addFile = name == L"ADD_FILE";
    const bool importFiles = name == L"IMPORT_FILES";
    const bool namesDeviceFile = name == L"DELETE_FILES" || name == L"EXPORT_FILES";

    record.windows7 = attributeIsTrue(command, "Overwrite");
    record.localInstall = attributeIsTrue(command->FirstChildElement("StorageCardDriveLetter"), "default");
    readDrives(command, record);
    record.sourceFolder = readTextParameter(command, "/Command/SearchingFolder");
    record.target = readTextParameter(command, "/Command/FileName");
    record.destination = readTextParameter(command, "/Command/DestinationFolder");
    record.optionalExtension = readTextParameter(command, "/Command/OptionalExtension");
    record.optionalDeleteExtension = readTextParameter(command, "/Command/OptionalDeleteExtension");
    record.optionalSearchingFolder = readTextParameter(command, "/Command/OptionalSearchingFolder");
    record.defaultFileToCopy = readTextParameter(command, "/Command/DefaultFileToCopy");

    if (record.storageCardDrive.empty() || !Directory_new(record.storageCardDrive, false).exists())
        return reportReadError(
            L"Could not access your device. Please make sure it is still connected and try again.", 1229);
    record.item =
        readTextParameter(command, addFile ? "/Command/FileNameAtDestination" : "/Command/Extensions");
    if (importFiles && record.defaultFileToCopy.empty())
        return reportReadError(commandParametersError(name), 1202);
    if (record.item.empty() || record.sourceFolder.empty() || record.optionalExtension.empty())
        return reportReadError(commandParametersError(name), 1199);
    // The searching folders are folders below the drive's root; the name at the destination is one name
    // in such a folder.
    if (!isRelativeDeviceFolder(record.sourceFolder) ||
        !isRelativeDeviceFolder(record.optionalSearchingFolder) || (addFile && !isSingleName(record.item)))
        return reportReadError(commandParametersError(name), 1199);
    if (namesDeviceFile && !isSingleName(record.target))
        return reportReadError(commandParametersError(name), 1200);
    if (name == L"EXPORT_FILES" && record.destination.empty())
        return reportReadError(commandParametersError(name), 1201);
    appendRecord(record);
    return true;
}

bool CommandQueue::readContactsParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.storageCardDrive = readBase64Parameter(command, "/Command/StorageCardDriveLetter");
    record.item = readBase64Parameter(command, "/Command/Contacts");
    if (record.storageCardDrive.empty() || (record.commandName == L"IMPORT_CONTACTS" && record.item.empty()))
        return reportReadError(commandParametersError(record.commandName), 1127);
    appendRecord(record);
    return true;
}

bool CommandQueue::readCheckDiskParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    readDrives(command, record);
    record.forceDismount = textIsTrue(command, "/Command/ForceDismount");
    record.fixErrors = textIsTrue(command, "/Command/FixErrors");
    record.recoverBadSectors = textIsTrue(command, "/Command/RecoverBadSectors");

    const struct {
        const std::wstring& drive;
        int exitCode;
    } drives[] = {{record.storageCardDrive, 1066}, {record.secondDrive, 1156}};
    for (const auto& entry : drives) {
        if (!entry.drive.empty() && !Directory_new(entry.drive, false).exists()) {
            // This failure carries the number only; the GUI names the drive from PATH and DRIVE.
            StatusXml& status = StatusXml::instance();
            status.setStatus(statErrorOccured);
            status.addDescriptionNumber(100);
            status.setStatusValue(exitCodeKey, formatInt(entry.exitCode));
            status.setStatusValue(pathKey, entry.drive);
            status.setStatusValue(driveKey, driveOfPath(entry.drive));
            status.reportStatus();
            return false;
        }
    }
    appendRecord(record);
    return true;
}

} // namespace ZorivanLorix

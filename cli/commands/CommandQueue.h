#pragma once
// The command queue: reads the whole command document into records before anything runs, then runs the
// records in document order. It also owns the pending-action file on the device: written once the
// command of a record that writes one is read (the command table says which), removed again when the queue
// ends in order, unless the run left a change of the device unfinished (cli/device/PendingActionFile.h).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "cli/core/CommandRecord.h"
#include "cli/device/PendingActionFile.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

// A command whose record writes the pending-action file (cli/commands/CommandTable.cpp), and whether it
// changes the device.
struct DeviceCommand {
    std::string name;
    bool changesDevice = false;
};
std::vector<DeviceCommand> commandsWritingPendingActionFile();

class CommandQueue {
public:
    CommandQueue();
    // Removes the pending-action file (when one was written and the run left no change of the device
    // unfinished), then releases everything.
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Loads the document from the segment (or, in file mode, from the file of that path) and reads
    // every Command into a record. False at the first failure (reported, except for an unknown name).
    bool loadCommandXml(std::wstring source, std::wstring userTempRoot, std::wstring backupRoot);
    // Runs the records in order: 0 when all succeeded (also for none), -1 at the first failure.
    int runCommands();
    bool executeCommand(std::size_t index);
    // Dispatches one Command element to the reader of its name, and writes the pending-action file for a
    // command that writes one (writeIndicatorFile); false for a name no reader handles.
    bool readCommand(tinyxml2::XMLElement* command);
    void clear();

    // ---- What every reader (also those of the package commands) uses ----
    void appendRecord(const CommandRecord& record);
    // The same for a record the reader has done with (a package command's holds its descriptions).
    void appendRecord(CommandRecord&& record);
    std::size_t recordCount() const { return m_records.size(); }
    const CommandRecord& record(std::size_t index) const { return m_records.at(index); }
    const std::vector<CommandRecord>& records() const { return m_records; }
    // Decodes the base64 pending-action document, keeps it and writes it to the first record's drive.
    // Call after the record was appended; a drive that does not resolve gets no file. False (reported:
    // status 7, exitCode 1234, the file's path) when the file is not on the device afterwards, written
    // whole: then no command may run. A command that changes nothing on the device (`changesDevice`
    // false, a size check) runs without the file when it merely could not be written, though not when
    // something other than a regular file stands at its name.
    bool writeIndicatorFile(const std::string& indicatorBase64, bool changesDevice = true);
    // The orderly end of a run that left a change of the device unfinished: its file must be on the
    // device for the next start to report. Written again when it is missing, or when a put-back failed
    // during the run; false (reported as writeIndicatorFile reports, the final status) when it still
    // cannot be. True when there is nothing to keep.
    bool keepIndicatorFileOfUnfinishedChange();
    // The kept pending-action document (NUL-terminated), or null when no reader wrote one. Its bytes are
    // what the file takes on the device.
    const char* indicatorContent() const { return m_hasIndicator ? m_indicatorContent.c_str() : nullptr; }
    // The pending-action file's path on the first record's drive; empty when there is no record or its
    // drive does not resolve.
    std::wstring indicatorFilePath() const;
    // The copy of an UPLOAD_FILES command's defaultDeviceSettings7 element, or null.
    tinyxml2::XMLElement* uploadSettings() const;

    // ---- Readers and executors, by family; cli/commands/CommandTable.cpp says which command uses which ----
    // DeviceCommands.cpp
    bool readGetInfoParameters(tinyxml2::XMLElement* command);
    bool readRemoveDeviceParameters(tinyxml2::XMLElement* command);
    bool readCheckDiskParameters(tinyxml2::XMLElement* command);
    bool executeGetInfo(std::size_t index);
    bool executeRemoveDevice(std::size_t index);
    bool executeCheckDisk(std::size_t index);
    // BackupCommands.cpp
    bool readGetBackupsParameters(tinyxml2::XMLElement* command);
    bool readConvertBackupsParameters(tinyxml2::XMLElement* command);
    bool readMakeBackupParameters(tinyxml2::XMLElement* command);
    bool readRestoreBackupParameters(tinyxml2::XMLElement* command);
    bool readDeleteBackupParameters(tinyxml2::XMLElement* command);
    bool readMoveFolderParameters(tinyxml2::XMLElement* command);
    bool executeGetBackups(std::size_t index);
    bool executeConvertBackups(std::size_t index);
    bool executeMakeBackup(std::size_t index);
    bool executeMakePersonalBackup(std::size_t index);
    bool executeRestoreBackup(std::size_t index);
    bool executeDeleteBackup(std::size_t index);
    bool executeMoveTempFolder(std::size_t index);
    bool executeMoveBackupFolder(std::size_t index);
    // DeviceFileCommands.cpp
    bool readGetKmlFilesParameters(tinyxml2::XMLElement* command);
    bool readImportKmlFileParameters(tinyxml2::XMLElement* command);
    bool readExportKmlFileParameters(tinyxml2::XMLElement* command);
    bool readDeleteKmlFileParameters(tinyxml2::XMLElement* command);
    bool readFilesParameters(tinyxml2::XMLElement* command);
    bool readContactsParameters(tinyxml2::XMLElement* command);
    bool executeGetKmlFiles(std::size_t index);
    bool executeImportKmlFile(std::size_t index);
    bool executeExportKmlFile(std::size_t index);
    bool executeDeleteKmlFile(std::size_t index);
    bool executeGetFiles(std::size_t index);
    bool executeDeleteFiles(std::size_t index);
    bool executeExportFiles(std::size_t index);
    bool executeImportFiles(std::size_t index);
    bool executeAddFile(std::size_t index);
    bool executeContacts(std::size_t index);
    // PackageCommands.cpp
    bool readPackageParameters(tinyxml2::XMLElement* command); // INSTALL_PACKAGE, CHECK_SIZE, INSTALL_LORIX
    bool
    readRestoreDeviceParameters(tinyxml2::XMLElement* command); // RESTORE_DEVICE, CHECK_SIZE_RESTORE_DEVICE
    bool readUninstallParameters(tinyxml2::XMLElement* command);
    bool executeInstallPackage(std::size_t index);
    bool executeCheckSize(std::size_t index);
    bool executeUninstallPackage(std::size_t index);
    bool executeRestoreDevice(std::size_t index);
    bool executeCheckSizeRestoreDevice(std::size_t index);
    // ProgramCommands.cpp
    bool readUploadFilesParameters(tinyxml2::XMLElement* command);
    bool executeInstallLorix(std::size_t index);
    bool executeUploadFiles(std::size_t index);
    // A command that carries only the device's drives, the first of them required.
    bool readDrivesOnly(tinyxml2::XMLElement* command, const std::wstring& error, int exitCode);

private:
    void removeIndicatorFile();
    // The first record's drive ("E:"), where the pending-action file lies.
    std::wstring driveRoot() const;
    // Holds the advisory lock on the root folder of every drive the command names, waiting a few
    // seconds for another back end that holds one; false (reported: the device is busy) when it does
    // not let go. Locks taken stay until the queue ends.
    bool lockDevice(tinyxml2::XMLElement* command);

    std::vector<CommandRecord> m_records;
    std::shared_ptr<tinyxml2::XMLDocument> m_commandDocument;
    std::unique_ptr<tinyxml2::XMLDocument> m_uploadSettings; // holds the copied element
    std::string m_indicatorContent;
    bool m_hasIndicator = false;
    // A command that changes the device but writes no record of its own has run.
    bool m_ranUnrecordedChange = false;
    // Declared last: released after the destructor has removed the pending-action file.
    std::vector<std::wstring> m_lockedDrives;
    std::vector<std::unique_ptr<platform::FolderLock>> m_deviceLocks;
};

} // namespace ZorivanLorix

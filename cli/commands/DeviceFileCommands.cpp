// The commands on files of the device: KML tracks (GET_KML_FILES, IMPORT_KML_FILE, EXPORT_KML_FILE,
// DELETE_KML_FILE), POI and other files (GET_FILES, IMPORT_FILES, EXPORT_FILES, DELETE_FILES, ADD_FILE)
// and contacts (GET_CONTACTS, IMPORT_CONTACTS). Each executor builds its job for the one record, calls
// it with the record's slots and succeeds only when every call returned 0.

#include "cli/commands/CommandQueue.h"
#include "cli/commands/CommandReaders.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/ResultCodes.h"
#include "cli/data/ContactsJobs.h"
#include "cli/data/DeviceFilesJob.h"
#include "cli/data/KmlJob.h"

namespace ZorivanLorix {

// ---- Readers ----

bool CommandQueue::readGetKmlFilesParameters(tinyxml2::XMLElement* command) {
    // The drives are this command's only parameters, so the shared drives-only reader does the
    // work; the message and the exit code are what is specific to it.
    return readDrivesOnly(command, L"Error on reading the get kml files parameters!",
                          exitCodeGetKmlParametersUnreadable);
}

// Puts the base64-decoded local path into item, where executeImportKmlFile picks it up as the file
// to import. The record reaches the queue only after the check has passed, so a refused command
// leaves no record behind.
bool CommandQueue::readImportKmlFileParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    // The windows7 slot carries the Overwrite attribute here; the executor passes it on as the
    // overwrite flag.
    record.windows7 = attributeIsTrue(command, "Overwrite");
    record.item = readBase64Parameter(command, "/Command/LocalFilePath");
    readDrives(command, record);
    // Only the storage card drive is required. An empty second drive is accepted and handed to the
    // job as it is.
    if (record.item.empty() || record.storageCardDrive.empty())
        return reportReadError(L"Error on reading the import kml files parameters!",
                               exitCodeImportKmlParametersUnreadable);
    appendRecord(record);
    return true;
}

// The two paths arrive differently: FileName is read as text, DestinationFolderPath as base64.
// Reading one with the other's helper would spoil the value.
bool CommandQueue::readExportKmlFileParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/FileName");
    record.target = readBase64Parameter(command, "/Command/DestinationFolderPath");
    readDrives(command, record);
    // FileName has to be a single name because the job gets it as a file name beside the drives.
    // The destination folder may be a whole path and is only checked for being present.
    if (!isSingleName(record.item) || record.target.empty() || record.storageCardDrive.empty())
        return reportReadError(L"Error on reading the export kml files parameters!",
                               exitCodeExportKmlParametersUnreadable);
    appendRecord(record);
    return true;
}

// Needs just a single file name and the storage card drive; the name check comes before the record
// is queued, so the delete job is not called with a name that failed it.
bool CommandQueue::readDeleteKmlFileParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.item = readTextParameter(command, "/Command/FileName");
    readDrives(command, record);
    if (!isSingleName(record.item) || record.storageCardDrive.empty())
        return reportReadError(L"Error on reading the delete kml files parameters!",
                               exitCodeDeleteKmlParametersUnreadable);
    appendRecord(record);
    return true;
}

// Serves GET_FILES, IMPORT_FILES, EXPORT_FILES, DELETE_FILES and ADD_FILE. It first fills the
// slots for all of them alike, then checks what the given command needs. Several slots change
// their meaning with the command, so a change here must be matched in the executor that reads the
// slot.
bool CommandQueue::readFilesParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    // This refers to the name inside the local record, so it must not be used once the record has
    // been handed over by appendRecord.
    const std::wstring& name = record.commandName;
    const bool addFile = name == L"ADD_FILE";
    const bool importFiles = name == L"IMPORT_FILES";
    const bool namesDeviceFile = name == L"DELETE_FILES" || name == L"EXPORT_FILES";

    // Two flags are carried in slots with other names: windows7 holds Overwrite, and localInstall
    // holds the "default" attribute of the drive element, which tells the job whether the default
    // storage is meant.
    record.windows7 = attributeIsTrue(command, "Overwrite");
    record.localInstall = attributeIsTrue(command->FirstChildElement("StorageCardDriveLetter"), "default");
    readDrives(command, record);
    record.sourceFolder = readTextParameter(command, "/Command/SearchingFolder");
    // The file name goes into target, not item, because item is filled further down with the
    // extensions or the name at the destination.
    record.target = readTextParameter(command, "/Command/FileName");
    record.destination = readTextParameter(command, "/Command/DestinationFolder");
    record.optionalExtension = readTextParameter(command, "/Command/OptionalExtension");
    record.optionalDeleteExtension = readTextParameter(command, "/Command/OptionalDeleteExtension");
    record.optionalSearchingFolder = readTextParameter(command, "/Command/OptionalSearchingFolder");
    record.defaultFileToCopy = readTextParameter(command, "/Command/DefaultFileToCopy");

    // The drive is checked before the other parameters, so an unplugged device gets the message
    // about the connection and not one about parameters. The empty test comes first and keeps an
    // empty path from being looked up.
    if (record.storageCardDrive.empty() || !Directory_new(record.storageCardDrive, false).exists())
        return reportReadError(
            L"Could not access your device. Please make sure it is still connected and try again.",
            exitCodeDeviceFilesDriveNotAccessible);
    // For ADD_FILE item is the new file's name at the destination; for the other four commands it
    // is the list of extensions.
    record.item =
        readTextParameter(command, addFile ? "/Command/FileNameAtDestination" : "/Command/Extensions");
    // This comes before the general check so that a missing default file gets the import's own
    // exit code. With both the default file and the extensions missing, the import code is the one
    // reported.
    if (importFiles && record.defaultFileToCopy.empty())
        return reportReadError(commandParametersError(name), exitCodeImportFilesParametersUnreadable);
    // Required for all five commands: despite its name, an empty OptionalExtension is refused too.
    // The delete extension and the optional searching folder may be empty as far as this check
    // goes.
    if (record.item.empty() || record.sourceFolder.empty() || record.optionalExtension.empty())
        return reportReadError(commandParametersError(name), exitCodeAddFileParametersUnreadable);
    // The searching folders are folders below the drive's root; the name at the destination is one name
    // in such a folder.
    if (!isRelativeDeviceFolder(record.sourceFolder) ||
        !isRelativeDeviceFolder(record.optionalSearchingFolder) || (addFile && !isSingleName(record.item)))
        return reportReadError(commandParametersError(name), exitCodeAddFileParametersUnreadable);
    // Deleting and exporting act on one named file, so FileName must be a single name for these
    // two.
    if (namesDeviceFile && !isSingleName(record.target))
        return reportReadError(commandParametersError(name), exitCodeDeviceFilesParametersUnreadable);
    // Only the export needs a destination folder; the other commands pass with an empty one.
    if (name == L"EXPORT_FILES" && record.destination.empty())
        return reportReadError(commandParametersError(name), exitCodeExportFilesDestinationMissing);
    appendRecord(record);
    return true;
}

// Both values are base64, the drive included, so readDrives is not used and no second drive is
// read.
bool CommandQueue::readContactsParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.storageCardDrive = readBase64Parameter(command, "/Command/StorageCardDriveLetter");
    record.item = readBase64Parameter(command, "/Command/Contacts");
    // Contacts are input for the import only: GET_CONTACTS with an empty item passes,
    // IMPORT_CONTACTS does not.
    if (record.storageCardDrive.empty() || (record.commandName == L"IMPORT_CONTACTS" && record.item.empty()))
        return reportReadError(commandParametersError(record.commandName),
                               exitCodeContactsParametersUnreadable);
    appendRecord(record);
    return true;
}

// ---- Executors ----

// KmlJob: getKmlFiles(storageCardDrive, secondDrive).
bool CommandQueue::executeGetKmlFiles(std::size_t index) {
    const CommandRecord& r = record(index);
    KmlJob job;
    return job.getKmlFiles(r.storageCardDrive, r.secondDrive) == 0;
}

// KmlJob: importKmlFile(storageCardDrive, secondDrive, item as local file path, windows7 as overwrite).
bool CommandQueue::executeImportKmlFile(std::size_t index) {
    const CommandRecord& r = record(index);
    KmlJob job;
    return job.importKmlFile(r.storageCardDrive, r.secondDrive, r.item, r.windows7) == 0;
}

// KmlJob: exportKmlFile(storageCardDrive, secondDrive, item as file name, target as destination folder).
bool CommandQueue::executeExportKmlFile(std::size_t index) {
    const CommandRecord& r = record(index);
    KmlJob job;
    return job.exportKmlFile(r.storageCardDrive, r.secondDrive, r.item, r.target) == 0;
}

// KmlJob: deleteKmlFile(storageCardDrive, secondDrive, item as file name).
bool CommandQueue::executeDeleteKmlFile(std::size_t index) {
    const CommandRecord& r = record(index);
    KmlJob job;
    return job.deleteKmlFile(r.storageCardDrive, r.secondDrive, r.item) == 0;
}

// DeviceFilesJob: getFiles(storageCardDrive, secondDrive, item as extensions, sourceFolder,
// optionalExtension).
bool CommandQueue::executeGetFiles(std::size_t index) {
    const CommandRecord& r = record(index);
    DeviceFilesJob job;
    return job.getFiles(r.storageCardDrive, r.secondDrive, r.item, r.sourceFolder, r.optionalExtension) == 0;
}

// DeviceFilesJob: deleteFiles(storageCardDrive, secondDrive, target, item, sourceFolder, optionalExtension,
// optionalDeleteExtension, optionalSearchingFolder).
bool CommandQueue::executeDeleteFiles(std::size_t index) {
    const CommandRecord& r = record(index);
    DeviceFilesJob job;
    return job.deleteFiles(r.storageCardDrive, r.secondDrive, r.target, r.item, r.sourceFolder,
                           r.optionalExtension, r.optionalDeleteExtension, r.optionalSearchingFolder) == 0;
}

// DeviceFilesJob: exportFiles(storageCardDrive, secondDrive, target, item, sourceFolder, localInstall as
// default-storage flag, destination).
bool CommandQueue::executeExportFiles(std::size_t index) {
    const CommandRecord& r = record(index);
    DeviceFilesJob job;
    // The destination read by readFilesParameters is used by this call alone; it goes last, after
    // the default-storage flag.
    return job.exportFiles(r.storageCardDrive, r.secondDrive, r.target, r.item, r.sourceFolder,
                           r.localInstall, r.destination) == 0;
}

// DeviceFilesJob: importFiles(storageCardDrive, secondDrive, target, item, sourceFolder, localInstall,
// windows7 as overwrite, optionalExtension, defaultFileToCopy, optionalDeleteExtension,
// optionalSearchingFolder).
bool CommandQueue::executeImportFiles(std::size_t index) {
    const CommandRecord& r = record(index);
    DeviceFilesJob job;
    // The two flags stand side by side, default storage first and overwrite second. Swapping them
    // would still compile, so check the order against the job when changing this call.
    return job.importFiles(r.storageCardDrive, r.secondDrive, r.target, r.item, r.sourceFolder,
                           r.localInstall, r.windows7, r.optionalExtension, r.defaultFileToCopy,
                           r.optionalDeleteExtension, r.optionalSearchingFolder) == 0;
}

// DeviceFilesJob: addFile(storageCardDrive, secondDrive, target, sourceFolder, item as name at the
// destination, localInstall, optionalExtension).
bool CommandQueue::executeAddFile(std::size_t index) {
    const CommandRecord& r = record(index);
    DeviceFilesJob job;
    // Here sourceFolder comes before item, the reverse of the other DeviceFilesJob calls.
    return job.addFile(r.storageCardDrive, r.secondDrive, r.target, r.sourceFolder, r.item, r.localInstall,
                       r.optionalExtension) == 0;
}

// IMPORT_CONTACTS: ImportContactsJob init(storageCardDrive, item), then importContacts;
// GET_CONTACTS: GetContactsJob(storageCardDrive).run.
bool CommandQueue::executeContacts(std::size_t index) {
    const CommandRecord& r = record(index);
    // The command name picks the job: any name other than IMPORT_CONTACTS ends up in the reading
    // job below.
    if (r.commandName == L"IMPORT_CONTACTS") {
        ImportContactsJob job;
        // The import starts only if init returned 0, since && stops at the first failure.
        return job.init(r.storageCardDrive, r.item) == 0 && job.importContacts() == 0;
    }
    GetContactsJob job(r.storageCardDrive);
    return job.run() == 0;
}

} // namespace ZorivanLorix

// Executors of the KML track, POI and other device file, and contacts commands. Each waits for its job
// and fails openly until then.

#include "cli/core/CommandExecutors.h"
#include "cli/core/CommandQueue.h"

namespace ZorivanLorix {

// KmlJob: getKmlFiles(storageCardDrive, secondDrive).
bool CommandQueue::executeGetKmlFiles(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// KmlJob: importKmlFile(storageCardDrive, secondDrive, item as local file path, windows7 as overwrite).
bool CommandQueue::executeImportKmlFile(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// KmlJob: exportKmlFile(storageCardDrive, secondDrive, item as file name, target as destination folder).
bool CommandQueue::executeExportKmlFile(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// KmlJob: deleteKmlFile(storageCardDrive, secondDrive, item as file name).
bool CommandQueue::executeDeleteKmlFile(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// DeviceFilesJob: getFiles(storageCardDrive, secondDrive, item as extensions, sourceFolder,
// optionalExtension).
bool CommandQueue::executeGetFiles(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// DeviceFilesJob: deleteFiles(storageCardDrive, secondDrive, target, item, sourceFolder, optionalExtension,
// optionalDeleteExtension, optionalSearchingFolder).
bool CommandQueue::executeDeleteFiles(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// DeviceFilesJob: exportFiles(storageCardDrive, secondDrive, target, item, sourceFolder, localInstall as
// default-storage flag, destination).
bool CommandQueue::executeExportFiles(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// DeviceFilesJob: importFiles(storageCardDrive, secondDrive, target, item, sourceFolder, localInstall,
// windows7 as overwrite, optionalExtension, defaultFileToCopy, optionalDeleteExtension,
// optionalSearchingFolder).
bool CommandQueue::executeImportFiles(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// DeviceFilesJob: addFile(storageCardDrive, secondDrive, target, sourceFolder, item as name at the
// destination, localInstall, optionalExtension).
bool CommandQueue::executeAddFile(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// IMPORT_CONTACTS: ImportContactsJob init(storageCardDrive, item), then importContacts;
// GET_CONTACTS: GetContactsJob(storageCardDrive).run.
bool CommandQueue::executeContacts(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

} // namespace ZorivanLorix

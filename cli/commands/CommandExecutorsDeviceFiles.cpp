// Executors of the KML track, POI and other device file, and contacts commands: each builds its job for
// this one record, calls it with the record's slots and succeeds only when every call returned 0.

#include "cli/commands/CommandQueue.h"
#include "cli/data/ContactsJobs.h"
#include "cli/data/DeviceFilesJob.h"
#include "cli/data/KmlJob.h"

namespace ZorivanLorix {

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
    return job.exportFiles(r.storageCardDrive, r.secondDrive, r.target, r.item, r.sourceFolder,
                           r.localInstall, r.destination) == 0;
}

// DeviceFilesJob: importFiles(storageCardDrive, secondDrive, target, item, sourceFolder, localInstall,
// windows7 as overwrite, optionalExtension, defaultFileToCopy, optionalDeleteExtension,
// optionalSearchingFolder).
bool CommandQueue::executeImportFiles(std::size_t index) {
    const CommandRecord& r = record(index);
    DeviceFilesJob job;
    return job.importFiles(r.storageCardDrive, r.secondDrive, r.target, r.item, r.sourceFolder,
                           r.localInstall, r.windows7, r.optionalExtension, r.defaultFileToCopy,
                           r.optionalDeleteExtension, r.optionalSearchingFolder) == 0;
}

// DeviceFilesJob: addFile(storageCardDrive, secondDrive, target, sourceFolder, item as name at the
// destination, localInstall, optionalExtension).
bool CommandQueue::executeAddFile(std::size_t index) {
    const CommandRecord& r = record(index);
    DeviceFilesJob job;
    return job.addFile(r.storageCardDrive, r.secondDrive, r.target, r.sourceFolder, r.item, r.localInstall,
                       r.optionalExtension) == 0;
}

// IMPORT_CONTACTS: ImportContactsJob init(storageCardDrive, item), then importContacts;
// GET_CONTACTS: GetContactsJob(storageCardDrive).run.
bool CommandQueue::executeContacts(std::size_t index) {
    const CommandRecord& r = record(index);
    if (r.commandName == L"IMPORT_CONTACTS") {
        ImportContactsJob job;
        return job.init(r.storageCardDrive, r.item) == 0 && job.importContacts() == 0;
    }
    GetContactsJob job(r.storageCardDrive);
    return job.run() == 0;
}

} // namespace ZorivanLorix

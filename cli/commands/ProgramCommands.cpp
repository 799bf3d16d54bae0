// The program's own commands: INSTALL_LORIX (downloads and unpacks the program's installer; its reader
// is the package reader) and UPLOAD_FILES (the device's report files).

#include "cli/commands/CommandQueue.h"
#include "cli/commands/CommandReaders.h"
#include "cli/core/ResultCodes.h"
#include "cli/install/DeviceReportUpload.h"
#include "cli/install/ProgramUpdateJob.h"

namespace ZorivanLorix {

// ---- Readers ----

bool CommandQueue::readUploadFilesParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    record.destination = readTextParameter(command, "/Command/UploadURL");
    readDrives(command, record);
    if (record.destination.empty() || record.storageCardDrive.empty())
        return reportReadError(L"Error on reading the Upload Files command's parameters!",
                               exitCodeUploadFilesParametersUnreadable);
    // Without its own list the upload takes the settings file's.
    if (const tinyxml2::XMLElement* settings = command->FirstChildElement("defaultDeviceSettings7")) {
        auto copy = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::COLLAPSE_WHITESPACE);
        copy->InsertEndChild(settings->DeepClone(copy.get()));
        m_uploadSettings = std::move(copy);
    }
    appendRecord(record);
    return true;
}

// ---- Executors ----

// Downloads the program's own update. Only a failed extraction (or a command without a package) fails
// the run; the other outcomes travel in the final status.
bool CommandQueue::executeInstallLorix(std::size_t index) {
    return ProgramUpdateJob().run(record(index)) == 0;
}

// Uploads the device's report files, with uploadSettings() when the command carried its own list.
bool CommandQueue::executeUploadFiles(std::size_t index) {
    return uploadDeviceReports(record(index), uploadSettings()) == 0;
}

} // namespace ZorivanLorix

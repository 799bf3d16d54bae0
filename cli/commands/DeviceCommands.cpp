// The device commands: GET_INFO, REMOVE_DEVICE and CHECK_DISK, each reader with its executor.

#include "cli/commands/CommandQueue.h"
#include "cli/commands/CommandReaders.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/ResultCodes.h"
#include "cli/core/StatusXml.h"
#include "cli/device/CheckDiskJob.h"
#include "cli/device/GetInfoJob.h"
#include "cli/device/usbDiskIdentifier.h"

namespace ZorivanLorix {

// ---- Readers ----

bool CommandQueue::readGetInfoParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    // GET_INFO carries its two locations as plain text in elements of its own, not as the base64
    // drive letters, so readDrives would not find them. They still land in the two drive fields,
    // from which executeGetInfo passes them on.
    record.storageCardDrive = readTextParameter(command, "/Command/FolderPath");
    record.secondDrive = readTextParameter(command, "/Command/SecondaryFolderPath");
    record.windows7 = attributeIsNonZero(command, "windows7");
    record.checkHashFile = attributeIsNonZero(command, "computeMapsInfo");
    appendRecord(record);
    return true;
}

bool CommandQueue::readRemoveDeviceParameters(tinyxml2::XMLElement* command) {
    return readDrivesOnly(command, L"Error on reading the remove device files parameters!",
                          exitCodeRemoveDeviceParametersUnreadable);
}

bool CommandQueue::readCheckDiskParameters(tinyxml2::XMLElement* command) {
    CommandRecord record = newRecord(command);
    readDrives(command, record);
    // Each option is on only for the exact text "true"; a missing element or "1" leaves it off.
    record.forceDismount = textIsTrue(command, "/Command/ForceDismount");
    record.fixErrors = textIsTrue(command, "/Command/FixErrors");
    record.recoverBadSectors = textIsTrue(command, "/Command/RecoverBadSectors");

    // The table holds references into the record, not copies, so the record must outlive the loop.
    // Each drive is paired with its own exit code: when the first exists and the second does not,
    // exitCodeCardDriveMissing is reported.
    const struct {
        const std::wstring& drive;
        int exitCode;
    } drives[] = {{record.storageCardDrive, exitCodePrimaryDriveMissing},
                  {record.secondDrive, exitCodeCardDriveMissing}};
    for (const auto& entry : drives) {
        // An empty drive is skipped, so a command naming a single drive passes. A missing drive
        // ends the reading before appendRecord, and no check is queued.
        if (!entry.drive.empty() && !Directory_new(entry.drive, false).exists()) {
            // This failure carries the number only; the GUI names the drive from PATH and DRIVE.
            StatusXml::instance().reportFailure({100}, entry.exitCode, placeValues(entry.drive));
            return false;
        }
    }
    appendRecord(record);
    return true;
}

// ---- Executors ----

// The answer document is GET_INFO's only output: no status of its own.
bool CommandQueue::executeGetInfo(std::size_t index) {
    const CommandRecord& command = record(index);
    GetInfoJob job;
    // The job runs only after init returned 0. Both calls signal success with 0, which is turned
    // into the bool that runCommands expects; false ends the run there.
    if (job.init(command.storageCardDrive, command.secondDrive, command.windows7, command.checkHashFile) != 0)
        return false;
    return job.executeGetInfo() == 0;
}

// A device that stays in use is the user's to close: its failure travels only in the status, and the
// run goes on.
bool CommandQueue::executeRemoveDevice(std::size_t index) {
    const CommandRecord& command = record(index);
    usbDiskIdentifier devices(std::wstring(), false);
    // The empty test comes first so that ejectDrive is never asked to eject an unnamed drive; an
    // empty one takes the error branch instead. Only the first drive is ejected, even if the
    // record holds a second.
    if (!command.storageCardDrive.empty() && devices.ejectDrive(command.storageCardDrive.c_str()) == 0) {
        StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    } else {
        StatusXml::instance().reportError(
            121,
            L"An error occurred when trying to remove the device. Please make sure "
            L"it is not used by other programs.",
            exitCodeRemoveDeviceFailed);
    }
    return true;
}

bool CommandQueue::executeCheckDisk(std::size_t index) {
    CheckDiskJob job(record(index));
    // Each outcome gets its own exit code, so the status tells which drive failed. Only
    // allDrivesPassed returns true; after any other result runCommands stops and the commands
    // behind this one do not run.
    switch (job.runChkdsk()) {
    case CheckDiskJob::allDrivesPassed:
        StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
        return true;
    case CheckDiskJob::firstDriveFailed:
        StatusXml::instance().reportCode(statErrorOccured, exitCodeCheckDiskFirstDriveFailed);
        return false;
    case CheckDiskJob::secondDriveFailed:
        StatusXml::instance().reportCode(statErrorOccured, exitCodeCheckDiskSecondDriveFailed);
        return false;
    case CheckDiskJob::bothDrivesFailed:
        StatusXml::instance().reportCode(statErrorOccured, exitCodeCheckDiskBothDrivesFailed);
        return false;
    // Any other result fails the command without a status being reported from here.
    default:
        return false;
    }
}

} // namespace ZorivanLorix

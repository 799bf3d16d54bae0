// Executors of the device-access commands.

#include "cli/commands/CommandQueue.h"
#include "cli/core/StatusXml.h"
#include "cli/device/CheckDiskJob.h"
#include "cli/device/GetInfoJob.h"
#include "cli/device/usbDiskIdentifier.h"

namespace ZorivanLorix {

// The answer document is GET_INFO's only output: no status of its own.
bool CommandQueue::executeGetInfo(std::size_t index) {
    const CommandRecord& command = record(index);
    GetInfoJob job;
    if (job.init(command.storageCardDrive, command.secondDrive, command.windows7, command.checkHashFile) != 0)
        return false;
    return job.executeGetInfo() == 0;
}

// A device that stays in use is the user's to close: its failure travels only in the status, and the
// run goes on.
bool CommandQueue::executeRemoveDevice(std::size_t index) {
    const CommandRecord& command = record(index);
    usbDiskIdentifier devices(std::wstring(), false);
    if (!command.storageCardDrive.empty() && devices.ejectDrive(command.storageCardDrive.c_str()) == 0) {
        StatusXml::instance().reportCode(statSuccess, 1010);
    } else {
        StatusXml::instance().reportError(
            121,
            L"An error occurred when trying to remove the device. Please make sure "
            L"it is not used by other programs.",
            1072);
    }
    return true;
}

bool CommandQueue::executeCheckDisk(std::size_t index) {
    CheckDiskJob job(record(index));
    switch (job.runChkdsk()) {
    case 0:
        StatusXml::instance().reportCode(statSuccess, 1010);
        return true;
    case 6:
        StatusXml::instance().reportCode(statErrorOccured, 1296);
        return false;
    case 7:
        StatusXml::instance().reportCode(statErrorOccured, 1297);
        return false;
    case 8:
        StatusXml::instance().reportCode(statErrorOccured, 1298);
        return false;
    default:
        return false;
    }
}

} // namespace ZorivanLorix

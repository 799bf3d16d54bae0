// Executors of the device-access commands. Each waits for its job and fails openly until then.

#include "cli/core/CommandExecutors.h"
#include "cli/core/CommandQueue.h"

namespace ZorivanLorix {

// GetInfoJob: init(storageCardDrive, secondDrive, windows7, checkHashFile as computeMapsInfo), then
// executeGetInfo; writes the answer, no status.
bool CommandQueue::executeGetInfo(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// Detection, then ejectDrive(storageCardDrive): success 1010, else 121/1072; true either way.
bool CommandQueue::executeRemoveDevice(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

// CheckDiskJob from the record, runChkdsk: 0 success 1010; 6, 7, 8 give 1296, 1297, 1298.
bool CommandQueue::executeCheckDisk(std::size_t index) {
    return reportCommandNotAvailable(record(index).commandName);
}

} // namespace ZorivanLorix

// Executors of the package, device-restore, program-update and report-upload commands. Each waits for
// its job and fails openly until then.

#include "cli/commands/CommandQueue.h"
#include "cli/core/StatusXml.h"
#include "cli/install/DeviceReportUpload.h"
#include "cli/install/DeviceRestoreJob.h"
#include "cli/install/InstallPackageJob.h"
#include "cli/install/ProgramUpdateJob.h"
#include "cli/install/SpaceCheck.h"
#include "cli/install/UninstallPackageJob.h"

namespace ZorivanLorix {

// InstallPackageJob: init(record), then installPackages.
bool CommandQueue::executeInstallPackage(std::size_t index) {
    InstallPackageJob job;
    if (job.init(record(index)) != 0)
        return false;
    return job.installPackages() == 0;
}

// The space check of the packages against both storages and the download folder.
bool CommandQueue::executeCheckSize(std::size_t index) {
    return runSpaceCheck(record(index));
}

// Downloads the program's own update. Only a failed extraction (or a command without a package) fails
// the run; the other outcomes travel in the final status.
bool CommandQueue::executeInstallLorix(std::size_t index) {
    return ProgramUpdateJob().run(record(index)) == 0;
}

// statPreparing 1057; per key UninstallPackageJob init(storageCardDrive, company, product, version,
// secondDrive), then run; statSuccess 1010 after the last.
bool CommandQueue::executeUninstallPackage(std::size_t index) {
    const CommandRecord& parameters = record(index);
    StatusXml& status = StatusXml::instance();
    status.reportCode(statPreparing, 1057);
    // One job for all keys: the packages before a failing one stay uninstalled.
    UninstallPackageJob job;
    for (const UninstallPackageKey& key : parameters.uninstallPackages) {
        if (job.init(parameters.storageCardDrive, key.company, key.product, key.version,
                     parameters.secondDrive) != 0)
            return false;
        if (job.run() != 0)
            return false;
    }
    status.reportCode(statSuccess, 1010);
    return true;
}

// The job formats the device, which takes the pending-action file with it: it writes it again.
bool CommandQueue::executeRestoreDevice(std::size_t index) {
    DeviceRestoreJob job;
    if (job.init(record(index)) != 0)
        return false;
    job.setPendingActionContent(indicatorContent());
    return job.run() == 0;
}

bool CommandQueue::executeCheckSizeRestoreDevice(std::size_t index) {
    DeviceRestoreJob job;
    return job.init(record(index)) == 0 && job.checkSize() == 0;
}

// Uploads the device's report files, with uploadSettings() when the command carried its own list.
bool CommandQueue::executeUploadFiles(std::size_t index) {
    return uploadDeviceReports(record(index), uploadSettings()) == 0;
}

} // namespace ZorivanLorix

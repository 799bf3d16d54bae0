/*
 * Carries an install run through its shared stages: a look for an abort before work starts, the
 * file installer and then the XML installer for a placed update, the release that writes the last
 * pending XML edit, and the check of the installed files with the removal of the downloads. The
 * stages work on one InstallRun, which the installers and the check share. releaseInstallers comes
 * after the last runInstallers call, since it empties the installer list.
 */
#include "cli/install/InstallSteps.h"
#include "cli/core/ResultCodes.h"

#include <chrono>
#include <thread>
#include <utility>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/StatusXml.h"
#include "cli/install/DefaultFileUpdateInstaller.h"
#include "cli/install/DefaultXmlUpdateInstaller.h"
#include "cli/install/InstallRecords.h"
#include "cli/install/InstallRun.h"
#include "cli/install/PackageValidator.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

bool waitForAbortRequest() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A signal is answered before the request file is looked at, so that file stays where it is.
    if (StatusXml::endSignalled())
        return true;
    File_platformIndependent request(StatusXml::instance().abortFilePath(), false);
    if (!request.exists())
        return false;
    // Taken away so that the next look does not count the same request again.
    request.remove();
    return true;
}

bool abortedWhilePreparing() {
    StatusXml& status = StatusXml::instance();
    status.reportCode(statPreparing, exitCodePreparing);
    if (!waitForAbortRequest())
        return false;
    status.setStatus(statAbort);
    status.reportStatus();
    return true;
}

UpdateInstallers makeUpdateInstallers(InstallRun& run, ValidatedFileList* validated) {
    UpdateInstallers installers;
    auto fileInstaller = validated ? std::make_unique<DefaultFileUpdateInstaller>(run, *validated)
                                   : std::make_unique<DefaultFileUpdateInstaller>(run);
    // The plain pointer is taken before the move, which leaves the unique_ptr empty. `all` owns
    // both installers, so the plain pointers hold only as long as it does.
    installers.files = fileInstaller.get();
    installers.all.push_back(std::move(fileInstaller));
    auto xmlInstaller = std::make_unique<DefaultXmlUpdateInstaller>(run);
    installers.xmlEdits = xmlInstaller.get();
    installers.all.push_back(std::move(xmlInstaller));
    return installers;
}

bool runInstallers(InstallRun& run, const UpdateInstallers& installers, const UpdatePlacement& placed) {
    for (const std::unique_ptr<IUpdateInstaller>& installer : installers.all) {
        if (!installer->install(*placed.update, placed.archivePath, placed.targetRoot, run.primaryRoot,
                                placed.otherRoot, run.observer)) {
            logLine(L"An error occured while trying to install an update.");
            logLine(placed.archivePath);
            logLine(placed.targetRoot);
            logLine(run.primaryRoot);
            logLine(placed.otherRoot);
            return false;
        }
    }
    return true;
}

bool releaseInstallers(UpdateInstallers& installers) {
    std::wstring unwritten;
    if (!installers.xmlEdits->commitPending(unwritten)) {
        endOnDeviceWriteFailure(unwritten);
        return false;
    }
    // The plain pointers are dropped first, as clear() destroys the objects they point to.
    installers.xmlEdits = nullptr;
    installers.files = nullptr;
    installers.all.clear();
    return true;
}

namespace {

// The installed files checked against their packages; the run's result when the check ends it.
std::optional<int> checkInstalledFiles(InstallRun& run, ValidatedFileList& validated, ValidationCodes codes,
                                       const std::function<void()>& deleteDownloads) {
    StatusXml& status = StatusXml::instance();
    status.reportCode(statHaskValidation, codes.validating);
    PackageValidator validator(validated, &run);
    const int validation = validator.validatePackageFiles();
    // Runs before the outcome is looked at, so the downloads go whether the check passed, failed
    // or was aborted.
    deleteDownloads();
    if (validation == PackageValidator::filesUnreadable)
        return -1;
    if (validation == PackageValidator::aborted)
        return 0;
    if (validation == PackageValidator::filesCorrupt) {
        // The file name value is set before the failure is reported, so that the report can carry
        // it.
        status.setStatusValue(fileNameKey, logCorruptFiles(validator.corruptFiles()));
        status.reportFailure({100}, codes.corrupt);
        return -1;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> validateInstalledFiles(InstallRun& run, ValidatedFileList* validated,
                                          ValidationCodes codes, const std::function<void()>& deleteDownloads,
                                          LateAbort late) {
    // A package held open keeps its room on the disk until it is closed.
    const auto letGoOfDownloads = [&run, &deleteDownloads] {
        run.archive.close();
        deleteDownloads();
    };
    if (validated) {
        const std::optional<int> ended = checkInstalledFiles(run, *validated, codes, letGoOfDownloads);
        // Tests whether a result is there, not its value: an abort during the check gives 0, which
        // must end the run just as -1 does.
        if (ended)
            return ended;
    }
    if (waitForAbortRequest()) {
        letGoOfDownloads();
        if (late == LateAbort::EndsRun) {
            StatusXml::instance().reportCode(statAbort, exitCodeAborted);
            return 0;
        }
        logLine(L"Cancel asked for after the device was emptied: the run went on to its end.");
        return std::nullopt;
    }
    // After a passed check this is the second call, so deleteDownloads must bear being run again.
    letGoOfDownloads();
    return std::nullopt;
}

} // namespace ZorivanLorix

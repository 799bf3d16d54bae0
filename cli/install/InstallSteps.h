#pragma once
// The steps the package installation (INSTALL_PACKAGE) and the device restore (RESTORE_DEVICE) share: the
// abort wait before anything is installed, the installers of an install run and their release, and what
// follows the installation (the check of the installed files, the removal of the downloads).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/install/IUpdateInstaller.h"
#include "cli/install/ValidatedFile.h"

namespace ZorivanLorix {

class DefaultFileUpdateInstaller;
class DefaultXmlUpdateInstaller;
struct InstallRun;
struct UpdatePlacement;

// Waits 200 ms, then looks for the GUI's abort request file; a file found is deleted and counts as a
// request whatever it holds. A signal to end the process counts as one too.
bool waitForAbortRequest();

// Reports that the installation is being prepared, then looks for an abort request: one found is
// reported as the status of an abort, and true.
bool abortedWhilePreparing();

// The installers of an install run, the file installer first; that one records what it extracts in
// `validated` when given. `xmlEdits` is the XML installer among them.
struct UpdateInstallers {
    std::vector<std::unique_ptr<IUpdateInstaller>> all;
    DefaultXmlUpdateInstaller* xmlEdits = nullptr;
    DefaultFileUpdateInstaller* files = nullptr;
};
// The installers work within `run`, which must outlive them.
UpdateInstallers makeUpdateInstallers(InstallRun& run, ValidatedFileList* validated);

// Installs the update of `placed` with every installer in turn, within `run` (its primary storage and
// its progress); false after the first failure, which is logged with the package and the roots.
bool runInstallers(InstallRun& run, const UpdateInstallers& installers, const UpdatePlacement& placed);

// Puts the last device file the XML installer edited in place, then releases the installers. False when
// a device file the installation edited is not on the device as written: the run has then ended as for
// a device that stopped taking writes, and the installers are kept.
bool releaseInstallers(UpdateInstallers& installers);

// The codes a job reports the check of the installed files with.
struct ValidationCodes {
    int validating = 0; // with the status of the check
    int corrupt = 0;    // the failure of files that differ from their packages
};

// What an abort request found once the updates are installed does.
enum class LateAbort {
    // The run ends as aborted (status 8, 1020): an installation stops before its last steps.
    EndsRun,
    // The request is taken and let go of: a run that could not stop once it began (a device restore
    // that emptied the device) has done its work, and reports its end as it is.
    RanOn,
};

// What follows the installation of the updates of `run`: the check of the installed files when
// `validated` is given (reading the packages within the run; an abort request cuts it short and ends
// the run), then a look for an abort request, handled as `late` says; `deleteDownloads` runs after the
// check and on every way on, once the run has let go of the packages. The run's result when it ends
// here (0 after an abort), nothing when it goes on to its last steps.
std::optional<int> validateInstalledFiles(InstallRun& run, ValidatedFileList* validated,
                                          ValidationCodes codes, const std::function<void()>& deleteDownloads,
                                          LateAbort late = LateAbort::EndsRun);

} // namespace ZorivanLorix

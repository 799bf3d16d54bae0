/*
 * Switches the program's temporary work folder from one temp folder to another. Validation
 * compares the two places and stores them, and the move refuses to run without it. The move then
 * makes an empty private work folder in the new place, points the program at it and only after
 * that removes the old one. Both removals spare the system work folder.
 */
#include "cli/data/MoveTempFolderJob.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <boost/filesystem.hpp>

#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/data/BackupDescription.h"

namespace ZorivanLorix {

namespace {

// Work folders are private to the user who runs the back end.
void makePrivate(const std::wstring& folder) {
    // The overload with an error code does not throw: a file system that cannot hold such
    // permissions does not stop the move.
    boost::system::error_code error;
    boost::filesystem::permissions(nativePath(folder), boost::filesystem::owner_all, error);
}

} // namespace

MoveTempFolderJob::MoveTempFolderJob() = default;

MoveTempFolderJob::~MoveTempFolderJob() {
    m_oldFolder.clear();
    m_newFolder.clear();
}

int MoveTempFolderJob::validateNewTempFolder(std::wstring oldFolder, std::wstring newFolder) {
    // Two spellings of one place, or a new folder inside the old one, would have the move remove the
    // work folder it has just made.
    const std::string oldPlace = canonicalLocation(oldFolder);
    // Compared as resolved locations, because two different texts can lead to one folder; the
    // plain comparison below catches equal texts as well.
    const std::string newPlace = canonicalLocation(newFolder);
    if (oldFolder.empty() || newFolder.empty() || oldFolder == newFolder ||
        isSameOrInside(newPlace, oldPlace)) {
        StatusXml::instance().reportFailure(
            {100, L"The paths for the old and new temp folder are the same or empty!"},
            exitCodeMoveTempSameOrEmptyPaths, {pathValue(oldFolder), driveValue(oldFolder)});
        return -1;
    }
    m_oldFolder = oldFolder;
    m_newFolder = newFolder;
    // Set only once both paths are stored, so a move never starts with empty ones.
    m_ready = true;
    return 0;
}

int MoveTempFolderJob::moveTempFolder() {
    // The one failure that is not reported: the caller tells it by the 1.
    if (!m_ready) {
        return 1;
    }
    if (!Directory_new(m_oldFolder, false).exists()) {
        StatusXml::instance().reportFailure({100, L"The old temp folder does not exists!"},
                                            exitCodeMoveTempOldFolderMissing);
        return -1;
    }
    const std::wstring workName = fromUtf8(workFolderName);
    const std::wstring oldWork = joinPath(m_oldFolder, workName);
    // The old work folder is made current before the new place is tried, so each failure below
    // leaves the program on the old one.
    setTempFolder(oldWork);
    if (!Directory_new(m_newFolder, false).exists()) {
        StatusXml::instance().reportFailure(
            {109, L"The path provide for the new temporary folder is not valid!"},
            exitCodeMoveTempNewFolderInvalid, {pathValue(m_newFolder), driveValue(m_newFolder)});
        return -1;
    }
    // The status and abort files live in the system work folder: it is never emptied or removed here.
    const std::string systemWork = canonicalLocation(workFolderPath());
    const std::wstring newWork = joinPath(m_newFolder, workName);
    Directory_new newWorkFolder(newWork, false);
    // Without the test for an empty location, two places that both resolve to nothing would count
    // as the same folder.
    const bool newIsSystemWork = !systemWork.empty() && canonicalLocation(newWork) == systemWork;
    // A work folder that is a link or belongs to someone else is never used, emptied or followed.
    if (!isTrustedWorkPath(nativePath(newWork))) {
        StatusXml::instance().reportFailure({100, L"The ZORIVANLorix_tmp folder could not be created!"},
                                            exitCodeMoveTempWorkFolderNotCreated,
                                            {pathValue(m_newFolder), driveValue(m_newFolder)});
        return -1;
    }
    if (!newIsSystemWork) {
        // Removing first means that the new work folder starts empty, with nothing left in it from
        // an earlier run.
        newWorkFolder.remove();
    }
    newWorkFolder.create();
    // Looked at a second time because the folder was removed and made in between: the first answer
    // was about what stood there before.
    if (!newWorkFolder.exists() || !isTrustedWorkPath(nativePath(newWork))) {
        StatusXml::instance().reportFailure({100, L"The ZORIVANLorix_tmp folder could not be created!"},
                                            exitCodeMoveTempWorkFolderNotCreated,
                                            {pathValue(m_newFolder), driveValue(m_newFolder)});
        return -1;
    }
    makePrivate(newWork);
    // The switch comes before the old folder's removal, so the program never points at a folder
    // that is already gone.
    setTempFolder(newWork);

    const bool oldIsSystemWork = !systemWork.empty() && canonicalLocation(oldWork) == systemWork;
    // The same two rules guard the old folder; when either one stops the removal, the folder stays
    // and the move still succeeds.
    if (!oldIsSystemWork && isTrustedWorkPath(nativePath(oldWork))) {
        Directory_new(oldWork, false).remove();
    }
    StatusXml& status = StatusXml::instance();
    status.setStatus(statSuccess);
    status.addDescription(shownPath(newWork));
    status.setStatusValue(exitCodeKey, formatInt(exitCodeSuccess));
    status.reportStatus();
    return 0;
}

} // namespace ZorivanLorix

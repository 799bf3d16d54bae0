/*
 * Checks up to two drives named by the command record and folds their outcomes into one result.
 * Each drive passes through checkDrive, which turns away a name without a usable letter and then
 * lets m_fixErrors choose between asking for the dirty mark and running the repairing check. Both
 * routes hand the platform layer a bare letter and treat a negative answer as a failed call, whose
 * reason goes into the log line.
 */
#include "cli/device/CheckDiskJob.h"

#include "cli/core/BackendLogger.h"
#include "cli/core/Numbers.h"
#include "cli/core/Utf8Text.h"
#include "platform/Devices.h"

namespace ZorivanLorix {

namespace {

// The volume is found only by the exact form "X:"; nothing else is ever turned into a request.
char volumeLetterOf(const std::wstring& drive) {
    if (drive.size() != 2 || drive[1] != L':')
        return 0;
    const wchar_t letter = drive[0];
    if (letter >= L'A' && letter <= L'Z')
        return static_cast<char>(letter);
    // Lower case is folded to upper, so "e:" gives 'E'; "E:\" has already dropped out with its
    // size of 3.
    if (letter >= L'a' && letter <= L'z')
        return static_cast<char>(letter - L'a' + L'A');
    return 0;
}

std::wstring reasonText(const std::string& reason) {
    return reason.empty() ? std::wstring() : L" (" + fromUtf8(reason) + L")";
}

} // namespace

CheckDiskJob::CheckDiskJob(const CommandRecord& record)
    : m_storageCardDrive(record.storageCardDrive), m_secondDrive(record.secondDrive),
      m_fixErrors(record.fixErrors), m_forceDismount(record.forceDismount),
      m_recoverBadSectors(record.recoverBadSectors) {}

CheckDiskJob::~CheckDiskJob() {
    m_storageCardDrive.clear();
    m_secondDrive.clear();
    m_fixErrors = m_forceDismount = m_recoverBadSectors = false;
}

int CheckDiskJob::runChkdsk() {
    // An empty name counts as not failed, so a record without drives ends in allDrivesPassed. The
    // second drive has its own statement so that it is checked even after the first has failed.
    const bool firstFailed = !m_storageCardDrive.empty() && checkDrive(m_storageCardDrive) != 0;
    const bool secondFailed = !m_secondDrive.empty() && checkDrive(m_secondDrive) != 0;
    if (firstFailed && secondFailed)
        return bothDrivesFailed;
    if (firstFailed)
        return firstDriveFailed;
    if (secondFailed)
        return secondDriveFailed;
    return allDrivesPassed;
}

int CheckDiskJob::checkDrive(const std::wstring& drive) {
    if (volumeLetterOf(drive) == 0) {
        logLine(L"Check disk: Can't find query result for " + drive);
        return -1;
    }
    return m_fixErrors ? executeChkdsk(drive) : queryVolumeDirty(drive);
}

int CheckDiskJob::queryVolumeDirty(const std::wstring& drive) {
    std::string reason;
    const int dirty = platform::volumeDirtyState(volumeLetterOf(drive), reason);
    if (dirty < 0) {
        logLine(L"Check disk: Can't get data from result" + reasonText(reason));
        return -1;
    }
    if (dirty == 0) {
        logLine(L"Check volume dirty: SUCCESS for " + drive);
        return 0;
    }
    logLine(L"Check volume dirty: FAIL for " + drive);
    // Being non-zero, this counts as a failed drive in runChkdsk, just as -1 does.
    return volumeDirty;
}

int CheckDiskJob::executeChkdsk(const std::wstring& drive) {
    std::string reason;
    const int result =
        platform::checkVolume(volumeLetterOf(drive), true, m_forceDismount, m_recoverBadSectors, reason);
    // Negative means the check gave no return code; codes of 2 and above are logged below and then
    // become -1.
    if (result < 0) {
        logLine(L"Check disk: Fail to Execute Method!" + reasonText(reason));
        return -1;
    }
    logLine(L"Check disk: Return code " + formatInt(result) + L" for drive " + drive);
    // 1: the volume is in use and its check is left for later.
    return result == 0 || result == 1 ? 0 : -1;
}

} // namespace ZorivanLorix

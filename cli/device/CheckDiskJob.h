#pragma once
// CHECK_DISK: checks the file system of one or two device drives. Without FixErrors it only asks
// whether the volume is marked dirty; with it, it runs a repairing check of the volume. Every failure
// is written to the back-end log with a text that begins "Check disk: "; the GUI sees only the exit
// code the executor makes of the result.

#include <string>

#include "cli/core/CommandRecord.h"

namespace ZorivanLorix {

class CheckDiskJob {
public:
    explicit CheckDiskJob(const CommandRecord& record);
    ~CheckDiskJob();

    // The results of runChkdsk (the executor turns each failure into its exitCode).
    enum Result : int {
        allDrivesPassed = 0,
        firstDriveFailed = 6,
        secondDriveFailed = 7,
        bothDrivesFailed = 8,
    };
    // A drive's result other than passing (0) or failing (-1).
    static constexpr int volumeDirty = 9;

    // One of Result.
    int runChkdsk();
    // One drive ("E:"): 0 passed; -1 failed, or volumeDirty.
    int checkDrive(const std::wstring& drive);
    int queryVolumeDirty(const std::wstring& drive);
    int executeChkdsk(const std::wstring& drive);

private:
    std::wstring m_storageCardDrive;
    std::wstring m_secondDrive;
    bool m_fixErrors = false;
    bool m_forceDismount = false;
    bool m_recoverBadSectors = false;
};

} // namespace ZorivanLorix

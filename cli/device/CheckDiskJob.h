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

    // 0 every given drive passed, 6 the first failed, 7 the second failed, 8 both failed.
    int runChkdsk();
    // One drive ("E:"): 0 passed; -1 failed, or 9 when the volume is dirty.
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

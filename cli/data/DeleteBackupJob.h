#pragma once
// DELETE_BACKUP: removes one backup folder below the backup root, file by file with a report per file.

#include <string>

namespace ZorivanLorix {

class DeleteBackupJob {
public:
    DeleteBackupJob();
    ~DeleteBackupJob();

    // 0 when the backup's folder exists; -1 after the report.
    int findBackup(std::wstring name);
    // 0 after the success report; -1 after the failure report; 1 without a report before findBackup.
    int deleteBackup();
    // True when the folder no longer exists afterwards.
    bool removeFolder(const std::wstring& path);

private:
    bool m_found = false;
    std::wstring m_backupName;
};

} // namespace ZorivanLorix

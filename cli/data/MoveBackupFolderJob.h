#pragma once
// MOVE_BACKUP_FOLDER: copies every backup listed in the backup root from the old backup folder into a
// new one with progress, then removes the old copies. A failed or aborted copy leaves the old folder
// whole and removes what the move created in the new one.
//
// Each backup is copied into the move's own work folder in the new folder and takes its name there only
// once whole; its description is the last of its files copied and the last removed. So a move cut off at
// any point (killed, unplugged) leaves in the old folder, which the program keeps until the move reports
// its success, only backups that list and restore whole (a backup whose removal had begun lists no more:
// its files are no longer all there), and in the new one only whole copies under backup names and, in the
// work folder, what the next move clears. The same move run again finishes the job: a backup whose copy
// already stands in the new folder, byte for byte the old one (every file of its list whose old copy has
// not yet gone), is not copied again, only its old copy goes.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "cli/core/File_platformIndependent.h"
#include "cli/core/ProgressObserver.h"
#include "cli/data/BackupDescription.h"

namespace ZorivanLorix {

class MoveBackupFolderJob {
public:
    // Relative path inside the backup's folder ("/" between parts) to its size.
    using FileList = BackupFileSizes;
    using BackupList = std::map<std::wstring, FileList, Utf16Less>;

    MoveBackupFolderJob();
    ~MoveBackupFolderJob();
    MoveBackupFolderJob(const MoveBackupFolderJob&) = delete;
    MoveBackupFolderJob& operator=(const MoveBackupFolderJob&) = delete;

    // 0 when ready to move; -1 after the report.
    int validateNewBackupFolder(std::wstring oldFolder, std::wstring newFolder);
    // 0 after the success report; -1 after a reported failure or abort; 1 without a validation.
    int moveBackupFolder();

    int readBackupContents();
    int computeTotalSize();
    int copyFileWithProgress(File_platformIndependent& source, File_platformIndependent& destination,
                             std::int32_t bufferSize);
    void removeOldBackups();
    void removeNewBackupFolders();

    const BackupList& backups() const { return m_backups; }
    std::int64_t totalSize() const { return m_totalSize; }

private:
    BackupList m_backups;
    std::wstring m_oldFolder;
    std::wstring m_newFolder;
    bool m_ready = false;
    ProgressObserver* m_observer = nullptr;
    std::int64_t m_totalSize = 0;
    // Backup folders in the new folder that this move named; only they and the work folder go after a
    // failure.
    std::set<std::wstring> m_created;
    // Backups whose whole copy a move cut off after its copies left in the new folder.
    std::set<std::wstring> m_moved;

    // Whether the backup `name` stands whole in the new folder, a copy of the one in the old folder.
    bool copiedBefore(const std::wstring& name, const FileList& files) const;
    // The sum of the sizes of the backups still to be copied.
    std::int64_t sizeToCopy() const;
};

} // namespace ZorivanLorix

#pragma once
// RESTORE_BACKUP: puts a backup from the backup root back onto the connected device. A full backup
// replaces the device's contents (both storages are formatted or emptied first); any other backup is
// copied over what the device holds.
//
// Nothing on the device changes before every check has passed: the backup belongs to this device, it
// fits, every path its description lists leads to a place on one of the two storages, every file it lists
// is there to be copied, and no cancel has come. Once the device begins to change, the run's pending-action
// file stays on it until every file of the backup is back, so that a restore cancelled, failed or killed part
// way is reported at the next start. What is put back is what was checked: each file is opened again by its
// name and copied at the size its check found, and once its bytes are across it must still be the file that
// check looked at (platform::sameFile); a file changed since (shortened, grown, replaced by another,
// rewritten in place) fails the restore, naming it as the file changed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/core/File_platformIndependent.h"
#include "cli/core/ProgressCopy.h"
#include "cli/core/ProgressObserver.h"
#include "cli/data/BackupDescription.h"
#include "cli/device/DeviceSoftwareInfo.h"
#include "cli/device/RoomOnceEmptied.h"
#include "cli/device/StorageFormatter.h"

namespace ZorivanLorix {

class RestoreBackupJob {
public:
    // Relative path ("storage_for_software\ZORIVAN\version.xml") to the size the description gives.
    using FileMap = BackupFileSizes;

    RestoreBackupJob();
    ~RestoreBackupJob();
    RestoreBackupJob(const RestoreBackupJob&) = delete;
    RestoreBackupJob& operator=(const RestoreBackupJob&) = delete;

    // 0 when the job is ready; non-zero after the failure report.
    int init(const std::wstring& primary, const std::wstring& name, const std::wstring& card,
             bool primaryDisableFormat, bool cardDisableFormat, bool windows7);
    // The pending-action document of the command (NUL-terminated, kept by the caller for the whole
    // run), whose file stays on the device while the storages are emptied and is back at once after a
    // format; null when the command carried none.
    void setPendingActionContent(const char* content) { m_storage.pendingActionContent = content; }
    // 0 after the success report; non-zero after a reported failure; -1 without a report when init
    // did not succeed.
    int restoreBackup();

    // The steps of restoreBackup, each 0 or a failure value after its own report.
    int readBackupDescription();
    int readDeviceIdentity();
    int computeNeededSpace(std::int64_t& primaryNeed, std::int64_t& cardNeed);
    // A refused format's values (StorageFormatter::refusalValues) are kept for its report.
    int checkAndFormatDevice();
    int copyBackupFiles();
    // Copies the file the check saw as `checked` (one whose destination reaches the run's record is left
    // out); -1 after the report of a failure or an abort.
    int copyBackupFile(File_platformIndependent& source, File_platformIndependent& destination,
                       std::int32_t bufferSize, const FileIdentity& checked);

private:
    // Where a relative path of the description goes on the device; false when it leads to no place
    // below one of the two storages.
    bool destinationOf(const std::wstring& relativePath, std::wstring& destination) const;
    bool isFullBackup() const { return m_backupInfo.personalBackup == L"false"; }
    std::wstring backupPath() const;
    void reportBackupFolderFailure(const std::wstring& text, int exitCode);
    // The report of a backup file that cannot be opened, naming the backup folder and the file.
    void reportSourceNotOpened(const std::wstring& source);
    int checkCompatibility();
    // The backup against each storage's room: a full backup's against the room once the storage is
    // emptied, in bytes and in files and folders to make; any other's against what a write may take now.
    // A refusal names the storage, and the cause the user can act on where there is one.
    int checkSpace();
    // Whether the backup's files for the card (`card`) or the primary storage, `need` bytes in all, fit what
    // a write may take there now.
    RestoreFit fitNow(bool card, std::int64_t need) const;
    // Whether the backup's files for the card (`card`) or the primary storage fit it once emptied: each file
    // at its size rounded up to the storage's allocation unit, each folder the files need at one unit, and
    // every file and folder among those the storage may make.
    RestoreFit fitOnceEmptied(bool card) const;
    int checkCopyPaths();
    // 0 when every file the description lists is in the backup folder as a regular file of its listed
    // size that this run can open for reading; else the failure's report naming the first that is not,
    // and -1. Each file is looked at, neither opened nor read (a backup of many thousand files is checked
    // in moments), and what the look saw is kept for its copy (m_checkedFiles).
    int checkBackupFiles();
    // 0 unless a file of the backup belongs on a card the command names none of (reported, -1).
    int checkCardGiven();
    // The storages formatted (or emptied) for a full backup, the pending-action file kept; -1 after the
    // report of a failed format.
    int emptyStorages();
    // The device's pending-action file is the run's own: a copy of it that a backup carries is not put
    // over it.
    void leaveOutPendingActionFile();
    // Whether the user or the system cancelled the run before it changed anything (reported).
    bool cancelledBeforeChange();

    // The storages' paths and folders, and how they may be formatted.
    StorageFormatSettings m_storage;
    std::wstring m_backupName;
    bool m_initialized = false;
    FileMap m_backupFiles;
    // What the check saw of each file of m_backupFiles, in its order.
    std::vector<FileIdentity> m_checkedFiles;
    ProgressObserver* m_progressObserver = nullptr;
    DeviceSoftwareInfo m_backupInfo;
    DeviceSoftwareInfo m_deviceIdentity;
    std::wstring m_primaryDriveName;
    std::wstring m_cardDriveName;
    StatusValues m_formatRefusal;
};

} // namespace ZorivanLorix

#pragma once
// MAKE_BACKUP, MAKE_PERSONAL_BACKUP and CONVERT_BACKUPS: copies a device's two storages into a backup
// folder below the backup root and writes its description; brings older backups to the present layout.
//
// One backup per device and kind is kept: a name taken by a backup of the same device replaces it (in
// one exchange of the two folders where the file system can, else the older one is set aside and
// restored when the new one fails), and after success every other backup of the same device and kind
// is removed. Whatever a killed run leaves aside is put right by the next backup or listing.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/core/File_platformIndependent.h"
#include "cli/core/ProgressObserver.h"
#include "cli/data/BackupDescription.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

class BackupJob {
public:
    using FileMap = BackupFileSizes;

    BackupJob();
    ~BackupJob();
    BackupJob(const BackupJob&) = delete;
    BackupJob& operator=(const BackupJob&) = delete;

    // 0 when the backup can be made; -1 after the report.
    int validate(std::wstring primary, std::wstring name, std::wstring secondary, bool personal);
    // 0 after the success report; non-zero after a reported failure; -1 without a report when not ready.
    int run();
    // CONVERT_BACKUPS: 0 after the success report, else the failing conversion's result.
    int convertBackups();
    int convertOldBackup(std::wstring name);

    int buildFileMap();
    // Keeps the paths none of whose parts below `base` is hidden (a leading "."), except for the
    // device's configuration backup folder.
    static void dropHiddenPaths(const std::wstring& base, const std::vector<std::wstring>& in,
                                std::vector<std::wstring>& out);
    int makeBackup();
    int removeOtherBackupsOfDevice();

    // Writes the description and reads it back as a restore reads it: -1 after the report of a failure.
    int writeBackupDescription();
    int readExistingDescription(const std::wstring& folder, DeviceSoftwareInfo& stored);
    static bool isSameDevice(const DeviceSoftwareInfo& device, const DeviceSoftwareInfo& stored);
    static int upgradeDescriptionIds(const std::wstring& descriptionPath);
    int sumFileSizes();
    // `copied` (when given) gets the bytes the copy holds.
    int copyFile(File_platformIndependent& source, File_platformIndependent& destination,
                 std::int32_t bufferSize, std::int64_t* copied = nullptr);
    bool matchesPersonalIncludes(const std::wstring& path) const;
    void removeNewBackupFolder();
    // Gives the complete new backup its name (the old one of the same name goes aside). -1 after a report.
    int takeBackupName();
    void reset();

    // Read access for callers and tests.
    const FileMap& fileMap() const { return m_fileMap; }
    const DeviceSoftwareInfo& info() const { return m_info; }
    const std::wstring& asideName() const { return m_asideName; }
    bool ready() const { return m_ready; }

private:
    std::wstring backupRoot() const;
    // The description's entries of the files in the map; -1 after the report of a file under neither
    // source folder.
    int describeFiles(std::vector<BackupFileEntry>& files);
    // Reads a description's text back as a restore reads it; -1 after the report of a file whose name it
    // does not give back as it stands (naming the file) or of a description that does not read back whole.
    int checkReadBack(const std::string& text, const std::vector<BackupFileEntry>& files);

    std::wstring m_primaryPath;
    std::wstring m_secondaryPath;
    std::wstring m_backupName;
    std::vector<std::wstring> m_personalIncludes[2];
    FileMap m_fileMap;
    DeviceSoftwareInfo m_info;
    bool m_ready = false;
    bool m_personal = false;
    // The files described are those of a backup of the older layout, not the device's.
    bool m_converting = false;
    DirectoryPtr m_backupDir;
    DirectoryPtr m_primaryDir;
    DirectoryPtr m_secondaryDir;
    ProgressObserver* m_observer = nullptr;
    // The old backup while the new one takes its name by two renames; the destructor puts it back.
    std::wstring m_asideName;
    // The old backup once the new one has its name, under a work name until it is removed.
    std::wstring m_replacedName;
    platform::FolderLock m_workLock;
    // The folder the new backup is written to; it takes the backup's name only once it is complete, so
    // that a run that ends half way (a full disk, a killed process) leaves the old backup as it was.
    std::wstring m_workName;
};

} // namespace ZorivanLorix

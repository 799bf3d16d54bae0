#pragma once
// RESTORE_DEVICE and CHECK_SIZE_RESTORE_DEVICE: bring a connected device back to its delivered state.
// The packages the command lists must fit on the two storages once these are empty (the check places
// every update on a storage, and that is all CHECK_SIZE_RESTORE_DEVICE does); then the packages are
// downloaded, both storages are formatted (or emptied) with the pending-action file kept on the device
// throughout, and every package is installed again with the file and XML installers, optionally checked
// by digest.
//
// Until the format nothing on the device changes: a failed check (of the room, of the local packages) or
// download, or an abort before the format, leaves it as it was. From the format on, a cancel no longer
// stops the packages' installation, and a restore that ran on to its end reports that end; the run's
// pending-action file stays on the device until the packages are in and, when asked, checked (a cancel
// cuts that check short), so that a restore failed, cut short or killed after the format is reported at
// the next start.
//
// A local package is opened once: its check and the installation read the same opening. One changed
// since its check (another file under its name, its bytes rewritten) is refused when that is seen before
// the format, and fails the restore when it is seen once the packages are installed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/core/CommandRecord.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/device/RoomOnceEmptied.h"
#include "cli/device/StorageFormatter.h"
#include "cli/install/InstallXml.h"
#include "cli/install/PackageArchive.h"
#include "cli/install/ValidatedFile.h"

namespace ZorivanLorix {

class StatusXml;
struct InstallRun;

// The cluster every file's last part fills up on a freshly formatted storage.
inline constexpr std::int64_t kRestoreClusterSize = 32768;

class DeviceRestoreJob {
public:
    DeviceRestoreJob();
    ~DeviceRestoreJob();
    DeviceRestoreJob(const DeviceRestoreJob&) = delete;
    DeviceRestoreJob& operator=(const DeviceRestoreJob&) = delete;

    // 0 when both storages are usable and every install description is valid; -1 after the report.
    int init(const CommandRecord& record);
    // The pending-action document of the command (NUL-terminated, kept by the caller for the whole
    // run), whose file stays on the device while the storages are emptied and is back at once after a
    // format; null when the command carried none.
    void setPendingActionContent(const char* content) { m_storage.pendingActionContent = content; }
    // RESTORE_DEVICE: 0 when the device was restored or the user aborted outside a download (reported);
    // otherwise non-zero after the failing step's report; -1 without a report when init did not succeed.
    int run();
    // CHECK_SIZE_RESTORE_DEVICE: always one report; 0 when everything fits.
    int checkSize();

    // ---- Steps ----
    // Sorts the packages and lists their updates; with `namePackageFiles` each update also gets the
    // file it is installed from, which a download needs a safe name for.
    int preparePackages(bool namePackageFiles = true);
    // 0 when the downloads fit into the working temp folder; `needed` is their size.
    int checkTempSpace(std::int64_t& needed);
    // 0 when every update can be placed on the storages once emptied, its files and the folders on their
    // way counted too where a storage keeps a count of them; places them. The missing amounts are set
    // only when they do not fit: what the bytes lack (0 or less where only files and folders lack).
    int checkStorageSpace(std::int64_t& missingPrimary, std::int64_t& missingCard);
    int downloadPackages();
    // A refused format's values (StorageFormatter::refusalValues) are kept for its report.
    int formatStorage();
    // Every update installed within `run`.
    int installPackages(InstallRun& run);
    void deleteDownloads();

    const std::vector<InstallPackageEntry>& packages() const { return m_packages; }
    const std::vector<InstallUpdate*>& updates() const { return m_updates; }
    std::int64_t neededPrimary() const { return m_neededPrimary; }
    std::int64_t neededCard() const { return m_neededCard; }
    // The room of each storage once emptied (RoomOnceEmptied.h), as the last checkStorageSpace found it;
    // -1 for a missing one.
    std::int64_t availablePrimary() const;
    std::int64_t availableCard() const;

private:
    // The run's steps of their own: the checks before anything is downloaded (the packages prepared, the
    // downloads' room in the temp folder, the updates' room on the emptied storages), -1 after the
    // failing check's report.
    int checkBeforeDownload();
    // checkStorageSpace, -1 after its report of the updates that do not fit.
    int checkRoomOnceEmptied();
    // The steps of checkStorageSpace. Every update that names its storage is placed there, its room and its
    // files' last clusters added to that storage's need; true when an update names none and waits.
    bool placeNamedUpdates();
    // Every waiting update goes, in list order, to the primary storage while it fits there with the
    // margin, else to the card (where there is one).
    void placeWaitingUpdates();
    // The files and folders the placed updates make on the card (`card`) or the primary storage.
    std::int64_t entriesToMakeOn(bool card) const;
    // The device paths of the files the placed updates make there.
    std::vector<std::wstring> filesMadeOn(bool card) const;
    // The unit a file's last part fills up on the card (`card`) or the primary storage: the cluster
    // kRestoreClusterSize, or the larger unit a file there really takes.
    std::int64_t clusterOn(bool card) const;
    // The local packages (LocalInstall) are the files the command describes: each there, a regular file
    // this run can read, of its listed size and, where the command gives one, of its MD5. Checked before
    // the device is emptied for an installation that could not end, each through the opening the
    // installation then reads (m_openedPackages); -1 after the report naming the first that is not.
    int checkLocalPackages();
    // The local packages are still the files their check read; -1 after the report naming the first that
    // is not.
    int checkLocalPackagesUnchanged();
    // The start of the report that the updates do not fit: the status, its number, the exit code of
    // the missing amounts and the storages' names.
    void beginNoRoomReport(StatusXml& status, std::int64_t missingPrimary, std::int64_t missingCard,
                           bool checkOnly) const;
    // formatStorage, -1 after the report of a failed format.
    int emptyStorages();
    // The packages installed again on the emptied storages, the files taking no more than the check found
    // room for; then the check of the installed files when asked, the downloads removed and the last
    // report (an abort or the success).
    int reinstall();
    int finishRestore(InstallRun& run);

    bool m_initialized = false;
    bool m_localInstall = false;
    bool m_checkHashFile = false;
    // The storages' paths and folders, and how they may be formatted.
    StorageFormatSettings m_storage;
    std::vector<InstallPackageEntry> m_packages;
    std::vector<InstallUpdate*> m_updates;
    std::vector<std::wstring> m_downloadedFiles;
    // The local packages as their check opened them, one for each of m_packages in its order, held for the
    // installation.
    std::vector<OpenedPackage> m_openedPackages;
    std::int64_t m_neededPrimary = 0;
    std::int64_t m_neededCard = 0;
    // The storages' room once emptied, measured by the last checkStorageSpace, and whether the updates fit
    // it.
    std::optional<RoomOnceEmptied> m_roomPrimary;
    std::optional<RoomOnceEmptied> m_roomCard;
    RestoreFit m_fitPrimary;
    RestoreFit m_fitCard;
    ValidatedFileList m_validatedFiles;
    std::wstring m_proxyHost;
    std::wstring m_proxyPort;
    std::wstring m_proxyUser;
    std::wstring m_proxyPassword;
    StatusValues m_formatRefusal;
};

// For tests: runs once the local packages of a restore are checked, before anything else of the run, so
// that a test can change one between its check and its installation. An empty function removes it.
void setLocalPackagesCheckedHook(std::function<void()> hook);

// True when the first package's index, read as an integer, is below the second's.
bool packageIndexLess(const InstallPackageEntry& first, const InstallPackageEntry& second);

// The exitCode of a lack of space from the two missing amounts; 0 when the combination has none.
int restoreSpaceExitCode(std::int64_t missingPrimary, std::int64_t missingCard, bool checkOnly);
// The same from the storages that lack room (1277 and 1273 for both, 1276 and 1272 for the card alone).
int restoreSpaceExitCodeOf(bool primaryShort, bool cardShort, bool checkOnly);

} // namespace ZorivanLorix

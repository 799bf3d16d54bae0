// RESTORE_BACKUP's job: the checks of the backup against the device, the emptying of a full backup's
// storages and the copy of the backup's files onto the device.

#include "cli/data/RestoreBackupJob.h"
#include "cli/core/PathText.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/Numbers.h"
#include "cli/core/ProgressCopy.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "cli/device/PendingActionFile.h"
#include "cli/device/RoomOnceEmptied.h"
#include "cli/device/StorageFormatter.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// One mebibyte (1024 * 1024 bytes) for each step of the copy.
const std::int32_t kCopyBufferSize = 1048576;
const wchar_t* const kIncompatibleText =
    L"The backup you want to restore is not compatible with the software device!";
const wchar_t* const kNoStorageNameText =
    L"The storage_for_software or storage_for_content strings was not find in the file relative path!";

// A text shorter than the prefix simply does not match, since compare stops at the text's end.
bool beginsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Finds the part anywhere in the text. The card and space checks sort paths by this loose test;
// destinationOf later insists on the name at the very start.
bool contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

} // namespace

RestoreBackupJob::RestoreBackupJob() = default;

RestoreBackupJob::~RestoreBackupJob() = default;

// Needs m_backupName, which init sets only after its checks of the name and the folder; until then
// init builds the path from its own argument.
std::wstring RestoreBackupJob::backupPath() const {
    return joinPath(backupFolder(), m_backupName);
}

void RestoreBackupJob::reportBackupFolderFailure(const std::wstring& text, int exitCode) {
    const std::wstring folder = backupPath();
    StatusXml::instance().reportFailure({100, text}, exitCode, {pathValue(folder), driveValue(folder)});
}

// Shared by the check before the restore and by the copy itself, so a source that cannot be read
// gives the same exit code at either point.
void RestoreBackupJob::reportSourceNotOpened(const std::wstring& source) {
    const std::wstring folder = backupPath();
    StatusXml::instance().reportFailure(
        {100, L"The source file could not be open!"}, exitCodeRestoreBackupSourceNotOpened,
        {pathValue(folder), driveValue(folder), {fileKey, shownPath(source)}});
}

// Checks the arguments, both storages and their write access, and fills m_storage on the way.
// Returns 0 when restoreBackup may run, or -1 after a report; a failure part way leaves some
// fields set, and only m_initialized tells whether they may be used.
int RestoreBackupJob::init(const std::wstring& primary, const std::wstring& name, const std::wstring& card,
                           bool primaryDisableFormat, bool cardDisableFormat, bool windows7) {
    // Cleared first, so that a second call that fails does not leave the job ready from an earlier
    // one.
    m_initialized = false;
    logLine(L"Flash: " + primary);
    logLine(L"Card: " + card);
    // The drive names are worked out before any check because the failure reports below use them.
    if (!primary.empty()) {
        m_primaryDriveName = driveOfPath(primary);
    }
    if (!card.empty()) {
        m_cardDriveName = driveOfPath(card);
    }
    logLine(L"Flash drive name: " + m_primaryDriveName);
    logLine(L"Card drive name: " + m_cardDriveName);

    if (primary.empty() || name.empty()) {
        StatusXml::instance().reportFailure({100, L"The storage card path or the backup name are empty!"},
                                            exitCodeRestoreBackupPathOrNameEmpty);
        return -1;
    }
    if (!isSingleName(name)) {
        // The command reader refuses such names already; a job never looks outside the backup root.
        StatusXml::instance().reportFailure(
            {100, L"Error on reading the restore backup command's parameters!"},
            exitCodeRestoreBackupParametersUnreadable);
        return -1;
    }
    const std::wstring folder = joinPath(backupFolder(), name);
    if (!Directory_new(folder, false).exists()) {
        StatusXml::instance().reportFailure({100, L"The backup folder does not exist!"},
                                            exitCodeRestoreBackupFolderMissing,
                                            {pathValue(folder), driveValue(folder)});
        return -1;
    }
    // Kept only now that the name is a single one and its folder exists, since backupPath and the
    // reports built on it rely on both.
    m_backupName = name;

    // Paths on the device are opened with true as the second argument, paths in the backup with
    // false, throughout this job.
    m_storage.primaryFolder = std::make_shared<Directory_new>(primary, true);
    if (!m_storage.primaryFolder->exists()) {
        StatusXml::instance().reportFailure({100, L"The storage card drive doesn't exists!"},
                                            exitCodeRestoreBackupCardDriveMissing);
        return -1;
    }
    m_storage.primaryPath = primary;

    // The object is made even when no card was given, so later code must ask whether cardPath is
    // empty, not whether this pointer is set.
    m_storage.cardFolder = std::make_shared<Directory_new>(card, true);
    if (!card.empty() && !m_storage.cardFolder->exists()) {
        StatusXml::instance().reportFailure(
            {100, L"The secondary path is provided but the directory does not exists!"},
            exitCodeRestoreBackupSecondaryFolderMissing,
            {{pathKey, card}, {driveKey, m_cardDriveName.empty() ? card : m_cardDriveName}});
        return -1;
    }
    m_storage.cardPath = card;

    // Making a folder and removing it again shows a write-protected medium now, before a full
    // backup's storages are emptied for a copy that could not be written.
    Directory_new primaryTest(joinDevicePath(primary, writeTestName, PathJoin::slash), true);
    if (!primaryTest.create()) {
        StatusXml::instance().reportFailure({100, L"The media is write protected!"},
                                            exitCodeRestoreBackupPrimaryWriteProtected,
                                            {{pathKey, primary}, {driveKey, m_primaryDriveName}});
        return -1;
    }
    primaryTest.remove();
    if (!m_storage.cardPath.empty()) {
        Directory_new cardTest(joinDevicePath(m_storage.cardPath, writeTestName, PathJoin::slash), true);
        if (!cardTest.create()) {
            StatusXml::instance().reportFailure({100, L"The media is write protected!"},
                                                exitCodeRestoreBackupCardWriteProtected);
            return -1;
        }
        cardTest.remove();
    }

    m_storage.primaryDisableFormat = primaryDisableFormat;
    m_storage.cardDisableFormat = cardDisableFormat;
    m_storage.windows7 = windows7;
    m_initialized = true;
    return 0;
}

// Runs the checks first, then the emptying (full backups only), then the copy. The order matters:
// a backup refused by a check has not yet had the storages emptied or a file copied. Each step
// reports its own failure, so the result is just passed up; a call without a successful init
// returns -1 with no report.
int RestoreBackupJob::restoreBackup() {
    if (!m_initialized) {
        return -1;
    }
    int result = readBackupDescription();
    if (result != 0) {
        return result;
    }
    // Its result carries nothing: a device without a readable version file leaves the identity
    // empty, which checkCompatibility accepts.
    readDeviceIdentity();
    if ((result = checkCompatibility()) != 0) {
        return result;
    }
    if ((result = checkCardGiven()) != 0) {
        return result;
    }
    if ((result = checkSpace()) != 0) {
        return result;
    }
    if ((result = checkCopyPaths()) != 0) {
        return result;
    }
    if ((result = checkBackupFiles()) != 0) {
        return result;
    }
    // The last point at which a cancel costs nothing, since the emptying or the first copied file
    // comes next.
    if (cancelledBeforeChange()) {
        return -1;
    }
    // A partial backup is copied over what the device holds; only a full one empties the storages
    // first.
    if (isFullBackup()) {
        if (emptyStorages() != 0) {
            return -1;
        }
        // The emptying takes the pending action file along with the rest, so its kept content is
        // written back before the copy, which then guards that file against being overwritten.
        if (m_storage.pendingActionContent) {
            putBackPendingActionFile(m_storage.primaryPath, m_storage.pendingActionContent);
        }
    }

    if ((result = copyBackupFiles()) != 0) {
        return result;
    }
    // Reached only after a complete copy; a failed or aborted one has returned above, and the
    // change stays unfinished.
    finishDeviceChange();
    ProgressObserver* observer = ProgressObserver::instance();
    ProgressObserver::release(observer);
    // The observer was released just above, so the member must not go on pointing at it.
    m_progressObserver = nullptr;
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

// Asks for a fresh look at the abort request before reading the flag. On a cancel it makes the
// abort report itself, so the caller only returns.
bool RestoreBackupJob::cancelledBeforeChange() {
    StatusXml& status = StatusXml::instance();
    status.checkAbortRequest();
    if (!status.abortRequested()) {
        return false;
    }
    ProgressObserver::instance()->reportAbort(std::wstring());
    return true;
}

// Drops the entries that name the run's own pending action file on the primary storage. It runs as
// the description is read, so the space, path and file checks and the copy all work on the
// shortened list.
void RestoreBackupJob::leaveOutPendingActionFile() {
    const std::wstring prefix = storageForSoftware;
    for (auto entry = m_backupFiles.begin(); entry != m_backupFiles.end();) {
        const std::wstring& path = entry->first;
        // The size test must come before the look at path[prefix.size()]: a path that is just the
        // storage's name has no character there.
        if (beginsWith(path, prefix) && path.size() > prefix.size() && isPathSeparator(path[prefix.size()]) &&
            namesPendingActionFile(path.substr(prefix.size() + 1))) {
            logLine(L"Left out of the restore, the run's own file: " + path);
            // erase returns the entry after the removed one, so the loop steps forward by itself
            // only in the other branch.
            entry = m_backupFiles.erase(entry);
        } else {
            ++entry;
        }
    }
}

// Refuses a backup with card files when no card path was given. It has to run before checkSpace,
// which passes over the card when there is none.
int RestoreBackupJob::checkCardGiven() {
    for (const auto& entry : m_backupFiles) {
        if (contains(entry.first, storageForContent) && m_storage.cardPath.empty()) {
            StatusXml::instance().reportFailure({100, L"This backup required the card to be inserted!"},
                                                exitCodeRestoreBackupNeedsCard);
            return -1;
        }
    }
    return 0;
}

// Announces the deletion, then turns the formatter's answer into an exit code. Returns 0 only for
// formatDone; any answer without a case of its own ends as the general format failure.
int RestoreBackupJob::emptyStorages() {
    StatusXml& report = StatusXml::instance();
    report.setStatus(statDeleteInProgress);
    report.setStatusValue(exitCodeKey, formatInt(exitCodeRestoreBackupEmptyingStorage));
    report.reportStatus();
    switch (checkAndFormatDevice()) {
    case StorageFormatter::formatDone:
        return 0;
    case StorageFormatter::primaryFormatFailed:
        report.reportFailure({100}, exitCodePrimaryFormatFailed, m_formatRefusal);
        return -1;
    case StorageFormatter::cardFormatFailed:
        report.reportFailure({100}, exitCodeCardFormatFailed, m_formatRefusal);
        return -1;
    // Passed up without a report made here, unlike the other failures.
    case StorageFormatter::recordNotWritten:
        return -1;
    default:
        report.reportFailure({100, L"An error occurred when try to format your device. Please retry."},
                             exitCodeFormatFailed);
        return -1;
    }
}

// Fills m_backupInfo and m_backupFiles from the backup's description. The tests go from the whole
// document down to the single file entry, so the exit code names the outermost part that could not
// be read.
int RestoreBackupJob::readBackupDescription() {
    std::string text;
    StoredDescription description;
    if (!readXmlFileText(backupDescriptionPath(backupFolder(), m_backupName), text) ||
        !readStoredDescription(text, description)) {
        reportBackupFolderFailure(L"Backup xml could not be open!",
                                  exitCodeRestoreBackupDescriptionNotOpened);
        return -1;
    }
    if (!description.sawContents) {
        reportBackupFolderFailure(L"Backup contents node could not be read!",
                                  exitCodeRestoreBackupContentsNodeUnreadable);
        return -1;
    }
    m_backupInfo = description.info;
    if (!description.sawFiles) {
        reportBackupFolderFailure(L"Backup files node could not be read!",
                                  exitCodeRestoreBackupFilesNodeUnreadable);
        return -1;
    }
    if (description.fileUnreadable) {
        reportBackupFolderFailure(L"Files information could not be read!",
                                  exitCodeRestoreBackupFilesInfoUnreadable);
        return -1;
    }
    description.forEachFile([&](const std::string& path, std::int64_t size) {
        // A path listed twice keeps its first size and is copied once. A description lists its files
        // in the map's order: each is placed after the last one without a search.
        m_backupFiles.emplace_hint(m_backupFiles.end(), fromUtf8(path), size);
        return true;
    });
    leaveOutPendingActionFile();
    return 0;
}

// Reads the device's brand, platform and ids from the first version file that loads, looking in
// the software folder before the qx6 one. The first hit ends the search even if some of its values
// are empty; the two files are never mixed.
int RestoreBackupJob::readDeviceIdentity() {
    struct Source {
        const wchar_t* folder;
        const char* block;
    };
    for (const Source& source : {Source{deviceFolderName, "software"}, Source{qx6FolderName, "qx6"}}) {
        tinyxml2::XMLDocument document;
        const std::wstring folder = joinDevicePath(m_storage.primaryPath, source.folder, PathJoin::slash);
        if (!loadXmlFile(document, joinDevicePath(folder, versionXmlFileName, PathJoin::slash))) {
            continue;
        }
        // For the block "software" and the leaf "brand" the path asked for is
        // "/config/software/brand".
        const std::string base = std::string("/config/") + source.block + "/";
        auto text = [&](const char* leaf) {
            std::string value;
            queryXmlText(&document, base + leaf, value);
            return fromUtf8(value);
        };
        m_deviceIdentity.brand = text("brand");
        m_deviceIdentity.platform = text("platform");
        m_deviceIdentity.hardwareID = text("id");
        m_deviceIdentity.deviceUID = text("productid");
        break;
    }
    return 0;
}

// The ids decide when the backup has any: each id it names must equal the device's. Only a backup
// with neither id is judged by platform and brand, and then both must match. For example, a backup
// with hardware id "A1" is refused on a device with id "B2" even if brand and platform agree.
int RestoreBackupJob::checkCompatibility() {
    const DeviceSoftwareInfo& device = m_deviceIdentity;
    const DeviceSoftwareInfo& backup = m_backupInfo;
    // A device that tells nothing about itself cannot be compared, so the restore goes on.
    if (device.brand.empty() && device.platform.empty() && device.hardwareID.empty() &&
        device.deviceUID.empty()) {
        return 0;
    }
    if ((!backup.hardwareID.empty() && backup.hardwareID != device.hardwareID) ||
        (!backup.deviceUID.empty() && backup.deviceUID != device.deviceUID)) {
        StatusXml::instance().reportFailure({100, kIncompatibleText}, exitCodeRestoreBackupOtherDevice);
        return -1;
    }
    if (backup.hardwareID.empty() && backup.deviceUID.empty() &&
        (backup.platform != device.platform || backup.brand != device.brand)) {
        StatusXml::instance().reportFailure({100, kIncompatibleText}, exitCodeRestoreBackupOtherPlatform);
        return -1;
    }
    return 0;
}

// Adds up the bytes each storage must take, onto totals the caller has set to zero. For a partial
// backup the file about to be replaced is deducted: 500 listed bytes over an existing file of 300
// add 200, and 100 over 300 add -200, which makes room for other files. A full backup deducts
// nothing, as its storages are emptied first.
int RestoreBackupJob::computeNeededSpace(std::int64_t& primaryNeed, std::int64_t& cardNeed) {
    const bool full = isFullBackup();
    for (const auto& entry : m_backupFiles) {
        std::int64_t* need = nullptr;
        // The content storage is asked for first, so a path that contains both names counts for
        // the card.
        if (contains(entry.first, storageForContent)) {
            need = &cardNeed;
        } else if (contains(entry.first, storageForSoftware)) {
            need = &primaryNeed;
        } else {
            StatusXml::instance().reportFailure({100, kNoStorageNameText},
                                                full ? exitCodeRestoreFullBackupStorageUnnamed
                                                     : exitCodeRestoreBackupStorageUnnamed);
            return -1;
        }
        *need += entry.second;
        std::wstring destination;
        // A path without a valid destination is not refused here; checkCopyPaths does that next.
        if (!full && destinationOf(entry.first, destination)) {
            File_platformIndependent existing(destination, true);
            if (existing.exists()) {
                *need -= existing.size();
            }
        }
    }
    return 0;
}

// Checks the primary storage, then the card if there is one, and reports the first that is too
// small. A full backup is measured by fitOnceEmptied, which does its own sums; computeNeededSpace
// still runs for it, because it refuses paths that name no storage.
int RestoreBackupJob::checkSpace() {
    std::int64_t primaryNeed = 0;
    std::int64_t cardNeed = 0;
    const int result = computeNeededSpace(primaryNeed, cardNeed);
    if (result != 0) {
        return result;
    }
    for (const bool card : {false, true}) {
        if (card && m_storage.cardPath.empty()) {
            break;
        }
        const RestoreFit fit =
            isFullBackup() ? fitOnceEmptied(card) : fitNow(card, card ? cardNeed : primaryNeed);
        if (!fit.fits) {
            const std::wstring& path = (card ? m_storage.cardFolder : m_storage.primaryFolder)->path();
            StatusValues values = {{pathKey, path}, {driveKey, driveOfPath(path)}};
            for (const auto& value : causeValues(fit))
                values.push_back(value);
            StatusXml::instance().reportFailure({110, L"The backup not fit to device!"},
                                                exitCodeRestoreBackupNotEnoughSpace, values);
            return -1;
        }
    }
    return 0;
}

RestoreFit RestoreBackupJob::fitNow(bool card, std::int64_t need) const {
    const DirectoryPtr& folder = card ? m_storage.cardFolder : m_storage.primaryFolder;
    RestoreFit fit;
    // A storage that is not there counts as -1 bytes free, so even a need of 0 does not fit on it.
    fit.fits = need <= (folder && folder->exists() ? folder->availableSpace() : -1);
    return fit;
}

// Estimates whether a full backup fits once the storage has been emptied: whole units for the
// files, room for their names and folders, and a margin where the storage's records are of an
// unknown kind.
RestoreFit RestoreBackupJob::fitOnceEmptied(bool card) const {
    const RoomOnceEmptied room = roomOnceEmptied(m_storage, card);
    // Each file takes whole units of the storage, however small, as a file there really takes them; its name
    // takes room in its folder, and each folder the restore makes takes its blocks.
    std::vector<std::wstring> files;
    std::int64_t bytes = 0;
    const std::size_t prefix = std::wcslen(card ? storageForContent : storageForSoftware);
    for (const auto& [relativePath, size] : m_backupFiles) {
        // Takes the content files when the card is asked about and all the others for the primary
        // storage, the same split as in computeNeededSpace.
        if (contains(relativePath, storageForContent) != card)
            continue;
        // Cuts off the storage's name, so that what is left is the path as it will stand on the
        // device. The min keeps the start inside the text, as substr throws when it lies past the
        // end.
        files.push_back(relativePath.substr(std::min(prefix, relativePath.size())));
        bytes += roomInUnits(size, room.unit);
    }
    bytes += roomForNames(room, files);
    // Where the storage keeps its own records in a way the program does not know, a margin stands for them.
    if (room.unit > 0 && room.names == platform::NameRecords::unknown)
        bytes += spaceSafetyMargin;
    // The list is given away here, so roomForNames has to read it before this line.
    const std::int64_t entries = entriesToMake(std::move(files));
    // The namespace must be written out: inside the class the plain name finds this method and not
    // the free function.
    return ZorivanLorix::fitOnceEmptied(room, bytes, entries,
                                        card ? m_storage.cardPath : m_storage.primaryPath);
}

// Turns a path from the description into its place on the device, and returns false with an empty
// destination when it has none. This is the one mapping that the space check, the path check and
// the copy share, so they agree on where a file goes.
bool RestoreBackupJob::destinationOf(const std::wstring& relativePath, std::wstring& destination) const {
    destination.clear();
    std::wstring confined;
    if (!confineStoredPath(relativePath, confined)) {
        return false;
    }
    const std::wstring* root = nullptr;
    std::size_t prefix = 0;
    if (beginsWith(relativePath, storageForSoftware)) {
        root = &m_storage.primaryPath;
        prefix = std::wcslen(storageForSoftware);
    } else if (beginsWith(relativePath, storageForContent)) {
        root = &m_storage.cardPath;
        prefix = std::wcslen(storageForContent);
    } else {
        return false;
    }
    // The storage folder's name must be a whole component, followed by the file's path below it.
    const std::wstring rest = relativePath.substr(prefix);
    // The rest needs a separator and at least one more character. An empty root means that the
    // file belongs on a card that was not given.
    if (root->empty() || rest.size() < 2 || !isPathSeparator(rest[0])) {
        return false;
    }
    // With a rest of "/a/b" the part joined to the root is "a/b"; the separators at the joint are
    // taken off on both sides so that the join sets its own.
    destination = joinDevicePath(withoutTrailingSeparator(*root), rest.substr(1));
    return true;
}

// Makes sure that every listed file has a destination before anything is emptied; the copy would
// otherwise meet a bad path with the device half restored.
int RestoreBackupJob::checkCopyPaths() {
    for (const auto& entry : m_backupFiles) {
        std::wstring destination;
        if (!destinationOf(entry.first, destination)) {
            logLine(L"Invalid path in the backup description: " + entry.first);
            reportBackupFolderFailure(L"The backup xml is not valid!",
                                      exitCodeRestoreBackupDescriptionInvalid);
            return -1;
        }
    }
    return 0;
}

// Looks at each source file without copying it and keeps its identity in m_checkedFiles, in the
// same order as m_backupFiles, so one index serves both. The first bad file ends the loop and
// leaves the list short, which copyBackupFiles takes as a sign that the check is not done.
int RestoreBackupJob::checkBackupFiles() {
    const std::wstring folder = backupPath();
    // Looked at below their folder's descriptor, as the copy opens them: the verdict is the one the copy
    // would come to, given before a full backup empties the device for a copy that could not end.
    FolderHandle sourceFolder(FolderHandle::Use::Read);
    m_checkedFiles.clear();
    m_checkedFiles.reserve(m_backupFiles.size());
    for (const auto& [relativePath, listedSize] : m_backupFiles) {
        File_platformIndependent source(joinPath(folder, relativePath), false);
        source.openBelow(&sourceFolder);
        FileIdentity identity;
        const bool readable = source.lookForRead(identity);
        // Being readable is not enough: a file listed with 4096 bytes that now has 4000 is refused
        // as damaged.
        if (readable && identity.size == listedSize) {
            m_checkedFiles.push_back(identity);
            continue;
        }
        logLine(L"Backup file that cannot be restored: " + source.path() + L" (listed with " +
                formatInt64(listedSize) + L" bytes; " +
                (readable ? L"has " + formatInt64(identity.size) + L" bytes)"
                          : std::wstring(L"missing, not a regular file or not readable)")));
        reportSourceNotOpened(source.path());
        return -1;
    }
    return 0;
}

int RestoreBackupJob::checkAndFormatDevice() {
    StorageFormatter formatter(m_storage);
    const int result = formatter.checkAndFormatDevice();
    // Fetched while the formatter still exists; emptyStorages adds these values to its failure
    // reports.
    m_formatRefusal = formatter.refusalValues();
    return result;
}

// Copies the files in the list's order and stops at the first failure, leaving in place what was
// already copied. The progress phases, the checked identities and the list run in step, so one
// index fits all three.
int RestoreBackupJob::copyBackupFiles() {
    // Only what was checked is copied: a copy that comes without the check makes it first.
    if (m_checkedFiles.size() != m_backupFiles.size() && checkBackupFiles() != 0) {
        return -1;
    }
    m_progressObserver = ProgressObserver::instance();
    m_progressObserver->setPhases(phasePerFile(m_backupFiles));

    const std::wstring folder = backupPath();
    // The files of one folder are opened below it: its place is resolved and confined once for them.
    FolderHandle aheadFolder(FolderHandle::Use::Read);
    // Declared outside the loop because the file objects are given their addresses and the next
    // files of a folder use them again. The look-ahead has a handle of its own, as the next file
    // may lie in another folder than the current one.
    FolderHandle sourceFolder(FolderHandle::Use::Read);
    FolderHandle destinationFolder(FolderHandle::Use::Write);
    // The record as it stands now, the storages emptied, is kept from the copies' writes: a name that
    // reaches it is left out as its own name is.
    platform::keepFromWriting(toDiskName(pendingActionFilePath(m_storage.primaryPath)));
    int index = 0;
    for (auto entry = m_backupFiles.begin(); entry != m_backupFiles.end(); ++entry, ++index) {
        m_progressObserver->setPosition(index);
        std::wstring destinationPath;
        // checkCopyPaths has asked this already, but the destination is needed here and the copy
        // must not go on without one.
        if (!destinationOf(entry->first, destinationPath)) {
            reportBackupFolderFailure(L"The backup xml is not valid!",
                                      exitCodeRestoreBackupDescriptionInvalid);
            return -1;
        }
        // The destination's folders are made as the file is created.
        File_platformIndependent destination(destinationPath, true);
        destination.openBelow(&destinationFolder);
        // The disk reads the next file while this one is copied.
        if (std::next(entry) != m_backupFiles.end()) {
            File_platformIndependent ahead(joinPath(folder, std::next(entry)->first), false);
            ahead.openBelow(&aheadFolder);
            ahead.prefetch();
        }
        File_platformIndependent source(joinPath(folder, entry->first), false);
        source.openBelow(&sourceFolder);
        // Guards the access by index in case the observer holds fewer phases than there are files.
        if (index < static_cast<int>(m_progressObserver->phases().size())) {
            m_progressObserver->phases()[index].primaryText = source.path();
            m_progressObserver->phases()[index].secondaryText = destination.path();
        }
        if (copyBackupFile(source, destination, kCopyBufferSize, m_checkedFiles[index]) != 0) {
            return -1;
        }
        releasePhaseTexts(*m_progressObserver, index);
    }
    return 0;
}

// Copies one file, in a fixed order: the source is opened first, so an unreadable one fails before
// the change to the device is marked as begun, and the destination is created only after that
// mark. Returns 0 also for a file left out because it reaches the run's own record, so the restore
// goes on with the next one.
int RestoreBackupJob::copyBackupFile(File_platformIndependent& source, File_platformIndependent& destination,
                                     std::int32_t bufferSize, const FileIdentity& checked) {
    if (!source.openForRead()) {
        reportSourceNotOpened(source.path());
        return -1;
    }
    // Over the device's own files (a backup restored in place), the device changes here: a copy cut off
    // leaves some of them old, some new, and one of them gone.
    if (!beginDeviceChange()) {
        source.close();
        return -1;
    }
    if (!destination.create()) {
        source.close();
        // A name that reaches the run's record (another spelling of its name, such as a FAT volume's short
        // name, a link to it, another name of the file) is left out as its own name is: the record stays
        // the run's.
        if (destination.createFoundKeptFile()) {
            logLine(L"Left out of the restore, the run's own file: " + destination.path());
            return 0;
        }
        const std::wstring& path = destination.path();
        const std::wstring primary = backslashed(m_storage.primaryPath);
        const bool onPrimary = path.size() > primary.size() &&
                               path.compare(0, primary.size(), primary) == 0 &&
                               isPathSeparator(path[primary.size()]);
        StatusXml::instance().reportFailure(
            {100, L"The destination file could not be create!"}, exitCodeRestoreBackupDestinationNotCreated,
            {{fileKey, path},
             {driveKey, onPrimary || m_cardDriveName.empty() ? m_primaryDriveName : m_cardDriveName}});
        return -1;
    }
    // Filled by the copy when the source no longer matches the identity taken by checkBackupFiles;
    // it stays empty for other failures.
    std::wstring change;
    switch (
        copyCheckedWithProgress(source, destination, bufferSize, statRestoreInProgress, checked, change)) {
    case ProgressCopyResult::Copied:
        return 0;
    case ProgressCopyResult::Aborted:
        // An abort ends the restore without a failure report on top of it.
        return -1;
    case ProgressCopyResult::Failed:
        break;
    }
    const std::wstring shown = shownPath(source.path());
    StatusValues values = {{fileKey, shown}};
    // A changed source is reported with the same exit code as other copy errors; the added cause
    // value is what tells them apart.
    if (!change.empty()) {
        logLine(L"Backup file changed since it was checked (" + formatInt64(checked.size) + L" bytes): " +
                source.path() + L" " + change);
        values.push_back({statusCauseKey::changed, shown});
    }
    StatusXml::instance().reportFailure({100, L"An error occurred at the copy process!"},
                                        exitCodeRestoreBackupCopyFailed, values);
    return -1;
}

} // namespace ZorivanLorix

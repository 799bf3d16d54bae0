// RESTORE_DEVICE's and CHECK_SIZE_RESTORE_DEVICE's job: the space check of the packages on the emptied
// storages, their download, the emptying of the device and the installation of every package again.

#include "cli/install/DeviceRestoreJob.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/MD5.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/device/PendingActionFile.h"
#include "cli/device/RemovableDrive.h"
#include "cli/device/StorageFormatter.h"
#include "cli/install/CheckedRoom.h"
#include "cli/install/DownloadItem.h"
#include "cli/install/HttpUpdateZipDownloader.h"
#include "cli/install/InstallRun.h"
#include "cli/install/InstallSteps.h"
#include "cli/install/InstallXml.h"

namespace ZorivanLorix {

namespace {

const wchar_t* const kNotAccessible =
    L"Could not access your device. Please make sure it is still connected and try again.";
const wchar_t* const kWriteProtected =
    L"Could not access your device. Please remove the write protection and try again.";
const wchar_t* const kInvalidInstallFile = L"Install file is invalid! Contact customer support.";
// The block a local package's digest is read in.
const std::size_t kLocalPackageReadBytes = 1048576;

std::function<void()>& localPackagesCheckedHook() {
    static std::function<void()> hook;
    return hook;
}

// Status 7 with number 104 and the place and size of the downloads that do not fit.
void reportTempSpace(int exitCode, std::int64_t needed) {
    const std::wstring root = userTempRoot();
    std::wstring shown = root;
    std::replace(shown.begin(), shown.end(), L'\\', L'/');
    StatusXml::instance().reportFailure({104}, exitCode,
                                        {{pathKey, shown},
                                         {driveKey, driveOfPath(root)},
                                         {pathSizeKey, formatDecimal2(static_cast<double>(needed))},
                                         {unitKey, megabyteUnit}});
}

// A missing amount of exactly nothing on both storages means the need equals the room: the primary is
// reported as lacking the margin.
void settleZeroMissing(std::int64_t& missingPrimary, std::int64_t missingCard) {
    if (missingPrimary == 0 && missingCard == 0) {
        missingPrimary = spaceSafetyMargin;
    }
}

// A missing amount as a refusal shows it: what lacks, nothing where a storage lacks nothing (its files
// alone fit, or only their number lacks).
std::wstring shownMissing(std::int64_t missing) {
    return formatInt64(std::max<std::int64_t>(0, missing));
}

// A missing amount as the space check's answer shows it: below zero where the other storage lacks bytes,
// which tells how much room this one has to spare; nothing where no storage lacks bytes and only the
// number of files and folders does.
std::wstring answeredMissing(std::int64_t missing, std::int64_t otherMissing) {
    return otherMissing > 0 ? formatInt64(missing) : shownMissing(missing);
}

} // namespace

bool packageIndexLess(const InstallPackageEntry& first, const InstallPackageEntry& second) {
    return parseInt(first.content.secondText) < parseInt(second.content.secondText);
}

int restoreSpaceExitCode(std::int64_t missingPrimary, std::int64_t missingCard, bool checkOnly) {
    return restoreSpaceExitCodeOf(missingPrimary > 0, missingCard > 0, checkOnly);
}

int restoreSpaceExitCodeOf(bool primaryShort, bool cardShort, bool checkOnly) {
    if (primaryShort && cardShort) {
        return checkOnly ? exitCodeCheckRestoreNoRoomOnBoth : exitCodeRestoreDeviceNoRoomOnBoth;
    }
    if (primaryShort) {
        return checkOnly ? exitCodeCheckRestoreNoRoomOnPrimary : exitCodeRestoreDeviceNoRoomOnPrimary;
    }
    if (cardShort) {
        return checkOnly ? exitCodeCheckRestoreNoRoomOnCard : exitCodeRestoreDeviceNoRoomOnCard;
    }
    return 0;
}

DeviceRestoreJob::DeviceRestoreJob() = default;

DeviceRestoreJob::~DeviceRestoreJob() = default;

int DeviceRestoreJob::init(const CommandRecord& record) {
    m_initialized = false;
    m_storage.windows7 = record.windows7;
    m_localInstall = record.localInstall;
    m_checkHashFile = record.checkHashFile;
    m_storage.primaryPath = record.storageCardDrive;
    m_storage.cardPath = record.secondDrive;
    m_packages = record.packages;
    m_storage.primaryDisableFormat = record.disableFormatStorageCard;
    m_storage.cardDisableFormat = record.disableFormatSecond;
    m_proxyHost = record.proxyHost;
    m_proxyPort = record.proxyPort;
    m_proxyUser = record.proxyUser;
    m_proxyPassword = record.proxyPassword;

    m_storage.primaryFolder = std::make_shared<Directory_new>(m_storage.primaryPath, true);
    const bool primaryThere = !m_storage.primaryPath.empty() && m_storage.primaryFolder->exists();
    if (!primaryThere || m_storage.primaryFolder->isWriteProtected()) {
        logLine(L"Primary path: " + m_storage.primaryPath);
        StatusXml::instance().reportFailure({100, primaryThere ? kWriteProtected : kNotAccessible},
                                            primaryThere ? exitCodeRestoreDevicePrimaryWriteProtected
                                                         : exitCodeRestoreDevicePrimaryNotAccessible);
        m_storage.primaryFolder.reset();
        return -1;
    }
    if (!m_storage.cardPath.empty()) {
        m_storage.cardFolder = std::make_shared<Directory_new>(m_storage.cardPath, true);
        const bool cardThere = m_storage.cardFolder->exists();
        if (!cardThere || m_storage.cardFolder->isWriteProtected()) {
            logLine(L"Secondary path: " + m_storage.cardPath);
            StatusXml::instance().reportFailure({100, cardThere ? kWriteProtected : kNotAccessible},
                                                cardThere ? exitCodeRestoreDeviceCardWriteProtected
                                                          : exitCodeRestoreDeviceCardNotAccessible);
            m_storage.primaryFolder.reset();
            m_storage.cardFolder.reset();
            return -1;
        }
    }
    for (const InstallPackageEntry& package : m_packages) {
        if (!package.installXml || !package.installXml->isValid()) {
            StatusXml::instance().reportFailure({100, kInvalidInstallFile},
                                                exitCodeRestoreDeviceInstallFileInvalid);
            m_storage.primaryFolder.reset();
            m_storage.cardFolder.reset();
            return -1;
        }
    }
    m_initialized = true;
    return 0;
}

int DeviceRestoreJob::preparePackages(bool namePackageFiles) {
    std::stable_sort(m_packages.begin(), m_packages.end(), packageIndexLess);
    m_updates.clear();
    for (InstallPackageEntry& package : m_packages) {
        if (!package.installXml || !package.installXml->isValid()) {
            return -1;
        }
        std::wstring packageFile = package.content.url;
        if (namePackageFiles && !m_localInstall) {
            // The download folder holds the package under the one name every part agrees on.
            const std::wstring name = localPackageName(package.content.url);
            if (name.empty()) {
                return -1;
            }
            packageFile = tempFolder() + backslash + name;
        }
        for (InstallUpdate& update : package.installXml->updates()) {
            update.setPackageFile(packageFile);
            m_updates.push_back(&update);
        }
    }
    return 0;
}

int DeviceRestoreJob::checkTempSpace(std::int64_t& needed) {
    needed = 0;
    for (const InstallPackageEntry& package : m_packages) {
        needed += package.content.fileSize;
    }
    return needed < Directory_new(tempFolder(), true).availableSpace() ? 0 : -1;
}

std::int64_t DeviceRestoreJob::availablePrimary() const {
    return (m_roomPrimary ? *m_roomPrimary : roomOnceEmptied(m_storage, false)).bytes;
}

std::int64_t DeviceRestoreJob::availableCard() const {
    if (m_storage.cardPath.empty())
        return -1;
    return (m_roomCard ? *m_roomCard : roomOnceEmptied(m_storage, true)).bytes;
}

namespace {

// The room the last clusters of an update's extracted files fill up on the emptied storage, clusters of
// `cluster` bytes: for each file the update puts in place (operation 0 or 2), the rest of its last cluster,
// a whole cluster where it ends on a cluster's end.
std::int64_t clusterSlackOf(const InstallUpdate& update, std::int64_t cluster) {
    std::int64_t slack = 0;
    for (const InstallFile& file : update.fileList()) {
        if (file.updateFlag() == updateFlagReplace || file.updateFlag() == updateFlagReplaceToo)
            slack += cluster - file.fileSize() % cluster;
    }
    return slack;
}

// The least room a storage's updates need there: more than what they take and the margin. A card that
// takes no update needs none.
std::int64_t leastRoomFor(std::int64_t needed, bool card) {
    return card && needed == 0 ? std::numeric_limits<std::int64_t>::min() : needed + spaceSafetyMargin + 1;
}

} // namespace

std::int64_t DeviceRestoreJob::clusterOn(bool card) const {
    const std::optional<RoomOnceEmptied>& room = card ? m_roomCard : m_roomPrimary;
    return std::max(kRestoreClusterSize, room ? room->unit : 0);
}

bool DeviceRestoreJob::placeNamedUpdates() {
    bool waiting = false;
    for (InstallUpdate* update : m_updates) {
        InstallUpdateInfo info = update->info();
        // An update that waits for its storage is counted in the larger cluster of the two until placed.
        const std::int64_t cluster = info.toSoftwareStorage()  ? clusterOn(false)
                                     : info.toContentStorage() ? clusterOn(true)
                                                               : std::max(clusterOn(false), clusterOn(true));
        info.setClusterSlack(clusterSlackOf(*update, cluster));
        const std::int64_t need = info.updateSize() + info.clusterSlack();
        if (info.toSoftwareStorage()) {
            m_neededPrimary += need;
            info.setToContentStorage(false);
            info.setToAnyStorage(false);
        } else if (info.toContentStorage()) {
            m_neededCard += need;
            info.setToSoftwareStorage(false);
            info.setToAnyStorage(false);
        } else {
            info.setToContentStorage(false);
            info.setToSoftwareStorage(false);
            info.setToAnyStorage(true);
            waiting = true;
        }
        update->setInfo(info);
    }
    return waiting;
}

void DeviceRestoreJob::placeWaitingUpdates() {
    // Greedy in list order: earlier updates fill the primary storage first.
    const std::int64_t primaryRoom = availablePrimary();
    for (InstallUpdate* update : m_updates) {
        InstallUpdateInfo info = update->info();
        if (!info.toAnyStorage()) {
            continue;
        }
        const std::int64_t need = info.updateSize() + info.clusterSlack();
        const bool toCard =
            need + spaceSafetyMargin + m_neededPrimary >= primaryRoom && !m_storage.cardPath.empty();
        info.setClusterSlack(clusterSlackOf(*update, clusterOn(toCard)));
        (toCard ? m_neededCard : m_neededPrimary) += info.updateSize() + info.clusterSlack();
        info.setToSoftwareStorage(!toCard);
        info.setToContentStorage(toCard);
        info.setToAnyStorage(false);
        update->setInfo(info);
    }
}

std::int64_t DeviceRestoreJob::entriesToMakeOn(bool card) const {
    return entriesToMake(filesMadeOn(card));
}

std::vector<std::wstring> DeviceRestoreJob::filesMadeOn(bool card) const {
    // Nothing stands there to keep or replace once the storage is emptied: every file an update extracts
    // is made, with the folders on its way.
    std::vector<std::wstring> files;
    for (const InstallUpdate* update : m_updates) {
        for (const InstallFile& file : update->fileList()) {
            const int flag = file.updateFlag();
            if (update->toContentStorage() == card &&
                (flag == updateFlagReplace || flag == updateFlagCreateOnly || flag == updateFlagReplaceToo))
                files.push_back(file.client());
        }
    }
    return files;
}

int DeviceRestoreJob::checkStorageSpace(std::int64_t& missingPrimary, std::int64_t& missingCard) {
    m_roomPrimary = roomOnceEmptied(m_storage, false);
    m_roomCard = m_storage.cardPath.empty() ? RoomOnceEmptied() : roomOnceEmptied(m_storage, true);
    m_neededPrimary = 0;
    m_neededCard = 0;
    if (placeNamedUpdates())
        placeWaitingUpdates();
    // The names of the files and the folders they make take room of their own: in the need, so that what
    // lacks says it.
    m_neededPrimary += roomForNames(*m_roomPrimary, filesMadeOn(false));
    if (m_neededCard != 0)
        m_neededCard += roomForNames(*m_roomCard, filesMadeOn(true));
    m_fitPrimary = fitOnceEmptied(*m_roomPrimary, leastRoomFor(m_neededPrimary, false),
                                  entriesToMakeOn(false), m_storage.primaryPath);
    m_fitCard = fitOnceEmptied(*m_roomCard, leastRoomFor(m_neededCard, true), entriesToMakeOn(true),
                               m_storage.cardPath);
    if (m_fitPrimary.fits && m_fitCard.fits) {
        return 0;
    }
    missingPrimary = m_neededPrimary + spaceSafetyMargin - availablePrimary();
    if (m_neededCard != 0) {
        missingCard = m_neededCard + spaceSafetyMargin - availableCard();
    }
    return -1;
}

int DeviceRestoreJob::run() {
    if (!m_initialized) {
        return -1;
    }
    if (checkBeforeDownload() != 0) {
        return -1;
    }
    if (m_localInstall) {
        if (checkLocalPackages() != 0) {
            return -1;
        }
        if (localPackagesCheckedHook()) {
            localPackagesCheckedHook()();
        }
    } else {
        const int result = downloadPackages();
        if (result != 0) {
            return result;
        }
    }
    if (abortedWhilePreparing()) {
        return 0;
    }
    // The last look before the device changes: a package changed since its check is refused while the
    // device is as it was.
    if (checkLocalPackagesUnchanged() != 0) {
        return -1;
    }
    // The room the emptying gives back as it is now, not as it was before the download: a program may
    // have taken hold of a file since.
    if (checkRoomOnceEmptied() != 0) {
        return -1;
    }
    if (emptyStorages() != 0) {
        return -1;
    }
    if (m_storage.pendingActionContent) {
        putBackPendingActionFile(m_storage.primaryPath, m_storage.pendingActionContent);
    }
    return reinstall();
}

int DeviceRestoreJob::reinstall() {
    // The installers and the check read many entries of each package, which the run holds open for them
    // (opening it and indexing its entries afresh for each would take time that grows with the square of
    // their number). The files may take what the check found on each formatted storage, less its margin.
    InstallRun run;
    for (const OpenedPackage& package : m_openedPackages) {
        run.archive.readThrough(package);
    }
    run.room.set(m_storage.primaryPath, CheckedRoom::forFiles(availablePrimary()));
    if (!m_storage.cardPath.empty())
        run.room.set(m_storage.cardPath, CheckedRoom::forFiles(availableCard()));
    const int installed = installPackages(run);
    if (installed != 0) {
        return installed;
    }
    const int finished = finishRestore(run);
    // The device is whole once its packages are in and, where the command asks for it, checked: a cancel
    // that cut the check short (it looks for one after every file) leaves the restore unfinished.
    if (finished == 0 && !(m_checkHashFile && StatusXml::instance().abortRequested())) {
        finishDeviceChange();
    }
    return finished;
}

int DeviceRestoreJob::checkBeforeDownload() {
    if (preparePackages() != 0) {
        StatusXml::instance().reportFailure({100, kInvalidInstallFile},
                                            exitCodeRestoreDevicePackagesNotPrepared);
        return -1;
    }
    // The record stays through the emptying: a name that reaches it now still does when the packages
    // are installed.
    const std::wstring reaching = pathReachingPendingActionFile(m_updates, m_storage.primaryPath);
    if (!reaching.empty()) {
        reportRefusedDevicePath(reaching);
        return -1;
    }
    std::int64_t downloadSize = 0;
    if (checkTempSpace(downloadSize) != 0) {
        reportTempSpace(exitCodeRestoreDeviceNoRoomInTempFolder, downloadSize);
        return -1;
    }
    return checkRoomOnceEmptied();
}

int DeviceRestoreJob::checkRoomOnceEmptied() {
    std::int64_t missingPrimary = 0;
    std::int64_t missingCard = 0;
    if (checkStorageSpace(missingPrimary, missingCard) != 0) {
        settleZeroMissing(missingPrimary, missingCard);
        StatusXml& status = StatusXml::instance();
        beginNoRoomReport(status, missingPrimary, missingCard, false);
        status.setStatusValue(availableSpaceSoftwareStorageKey, formatInt64(availablePrimary()));
        status.setStatusValue(neededSpaceSoftwareStorageKey, shownMissing(missingPrimary));
        status.setStatusValue(availableSpaceContentStorageKey,
                              formatInt64(m_storage.cardPath.empty() ? 0 : availableCard()));
        status.setStatusValue(neededSpaceContentStorageKey, shownMissing(missingCard));
        status.reportStatus();
        return -1;
    }
    return 0;
}

namespace {

// The MD5 of an opened package read whole through its opening; empty when a read fails.
std::wstring digestOfOpened(const OpenedPackage& package) {
    setup2::MD5 digest;
    digest.init();
    std::vector<unsigned char> buffer(kLocalPackageReadBytes);
    // Read from start to end: a larger read-ahead takes most of a package in one disk request.
    ::posix_fadvise(package.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(package.descriptor(), buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::wstring();
        if (got == 0)
            return fromUtf8(digest.hexDigest());
        digest.update(buffer.data(), static_cast<std::uint32_t>(got));
        offset += got;
    }
}

// Why an opened package is not the file the command describes; empty when it is.
std::wstring problemOf(const OpenedPackage& package, const ContentDescription& content) {
    if (package.size() != content.fileSize)
        return L"of " + formatInt64(package.size()) + L" bytes, listed with " + formatInt64(content.fileSize);
    if (content.md5.empty())
        return std::wstring();
    const std::wstring digest = digestOfOpened(package);
    if (digest.empty())
        return L"not readable";
    if (digest != toUpperAscii(content.md5))
        return L"of MD5 " + digest + L", listed with " + content.md5;
    return std::wstring();
}

const wchar_t* const kPackageChanged = L"changed since it was opened for its check";

// The failure of a local package that cannot be installed, logged with `problem` and reported naming it,
// as the file changed when it changed since its check.
void reportUnusableLocalPackage(const std::wstring& package, const std::wstring& problem) {
    logLine(L"Local package that cannot be installed: " + package + L" (" + problem + L")");
    StatusValues values = {{fileKey, package}, {fileNameKey, package}};
    if (problem == kPackageChanged)
        values.push_back({statusCauseKey::changed, package});
    StatusXml::instance().reportFailure({100, L"The local package cannot be used: " + package + L"!"},
                                        exitCodeExtractArchiveFolderNotAccessible, values);
}

} // namespace

void setLocalPackagesCheckedHook(std::function<void()> hook) {
    localPackagesCheckedHook() = std::move(hook);
}

int DeviceRestoreJob::checkLocalPackages() {
    m_openedPackages.clear();
    m_openedPackages.reserve(m_packages.size());
    for (const InstallPackageEntry& package : m_packages) {
        const ContentDescription& content = package.content;
        // The user's own file on the PC, opened as the installation opens it, read once here and then by
        // the installation through this same opening.
        OpenedPackage file(nativePath(content.url));
        std::wstring problem =
            !file.open() ? L"missing, not a regular file or not readable" : problemOf(file, content);
        if (problem.empty() && !file.unchanged())
            problem = kPackageChanged;
        if (!problem.empty()) {
            reportUnusableLocalPackage(content.url, problem);
            return -1;
        }
        m_openedPackages.push_back(std::move(file));
    }
    return 0;
}

int DeviceRestoreJob::checkLocalPackagesUnchanged() {
    for (std::size_t i = 0; i < m_openedPackages.size(); ++i) {
        if (!m_openedPackages[i].unchanged()) {
            reportUnusableLocalPackage(m_packages[i].content.url, kPackageChanged);
            return -1;
        }
    }
    return 0;
}

namespace {

// Whether a storage lacks room, as the exit code tells it: its bytes (the missing amount), or, where they
// fit, the files and folders it can make.
bool shortOfRoom(std::int64_t missing, const RestoreFit& fit) {
    return missing > 0 || (!fit.fits && fit.bytesFit);
}

} // namespace

void DeviceRestoreJob::beginNoRoomReport(StatusXml& status, std::int64_t missingPrimary,
                                         std::int64_t missingCard, bool checkOnly) const {
    status.setStatus(statNotEnoughSpace);
    status.addDescriptionNumber(110);
    if (const int code = restoreSpaceExitCodeOf(shortOfRoom(missingPrimary, m_fitPrimary),
                                                shortOfRoom(missingCard, m_fitCard), checkOnly)) {
        status.setStatusValue(exitCodeKey, formatInt(code));
    }
    status.setStatusValue(driveNameKey, m_storage.primaryPath);
    status.setStatusValue(driveNameExternalKey, m_storage.cardPath);
    // The cause the user can act on: of the two storages, the one whose cause comes first.
    const bool cardFirst =
        m_fitCard.cause != RestoreFit::Cause::None &&
        (m_fitPrimary.cause == RestoreFit::Cause::None || m_fitCard.cause < m_fitPrimary.cause);
    for (const auto& [key, value] : causeValues(cardFirst ? m_fitCard : m_fitPrimary))
        status.setStatusValue(key, value);
}

int DeviceRestoreJob::emptyStorages() {
    switch (formatStorage()) {
    case StorageFormatter::primaryFormatFailed:
        StatusXml::instance().reportFailure({100}, exitCodePrimaryFormatFailed, m_formatRefusal);
        return -1;
    case StorageFormatter::cardFormatFailed:
        StatusXml::instance().reportFailure({100}, exitCodeCardFormatFailed, m_formatRefusal);
        return -1;
    case StorageFormatter::fileSystemUndetermined:
        StatusXml::instance().reportFailure(
            {100, L"An error occurred when try to format your device. Please retry."}, exitCodeFormatFailed);
        return -1;
    case StorageFormatter::recordNotWritten:
        return -1;
    default:
        return 0;
    }
}

int DeviceRestoreJob::finishRestore(InstallRun& run) {
    // The packages are in: a cancel that came once the device was emptied (the restore went on for it)
    // ends nothing now, and the restore reports that it finished.
    const std::optional<int> ended = validateInstalledFiles(
        run, m_checkHashFile ? &m_validatedFiles : nullptr,
        {exitCodeRestoreDeviceHashValidation, exitCodeRestoreDeviceCorruptFiles},
        [this] { deleteDownloads(); }, LateAbort::RanOn);
    if (ended) {
        return *ended;
    }
    // The packages were read through the openings their check read. One changed since (its bytes
    // rewritten, or another file under its name) is no package the device can be said to hold.
    if (checkLocalPackagesUnchanged() != 0) {
        return -1;
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

int DeviceRestoreJob::checkSize() {
    if (!m_initialized) {
        return -1;
    }
    // The space check downloads nothing, and the GUI sends it no package addresses.
    int result = preparePackages(false);
    if (result != 0) {
        StatusXml::instance().reportFailure({100, kInvalidInstallFile},
                                            exitCodeCheckRestorePackagesNotPrepared);
        return result;
    }
    std::int64_t downloadSize = 0;
    result = checkTempSpace(downloadSize);
    if (result != 0) {
        reportTempSpace(exitCodeCheckRestoreNoRoomInTempFolder, downloadSize);
        return result;
    }
    m_neededPrimary = 0;
    m_neededCard = 0;
    std::int64_t missingPrimary = 0;
    std::int64_t missingCard = 0;
    result = checkStorageSpace(missingPrimary, missingCard);
    const std::int64_t primaryRoom = availablePrimary();
    const std::int64_t cardRoom = m_storage.cardPath.empty() ? 0 : availableCard();
    settleZeroMissing(missingPrimary, missingCard);

    StatusXml& status = StatusXml::instance();
    if (result != 0) {
        beginNoRoomReport(status, missingPrimary, missingCard, true);
    } else {
        status.setStatus(statFitsToTarget);
        status.setStatusValue(exitCodeKey, formatInt(exitCodeCheckRestoreFits));
    }
    status.setStatusValue(availableSpaceSoftwareStorageKey, formatInt64(primaryRoom));
    status.setStatusValue(neededSpaceSoftwareStorageKey, answeredMissing(missingPrimary, missingCard));
    status.setStatusValue(availableSpaceContentStorageKey, formatInt64(cardRoom));
    status.setStatusValue(neededSpaceContentStorageKey, answeredMissing(missingCard, missingPrimary));
    status.setStatusValue(availableSpacePostInstSoftwareStorageKey,
                          formatInt64(primaryRoom - m_neededPrimary));
    status.setStatusValue(availableSpacePostInstContentStorageKey, formatInt64(cardRoom - m_neededCard));
    status.reportStatus();
    return result;
}

int DeviceRestoreJob::downloadPackages() {
    ProgressObserver* observer = ProgressObserver::instance();
    std::vector<ProgressPhase> phases;
    for (const InstallPackageEntry& package : m_packages) {
        ProgressPhase phase;
        phase.total = package.content.fileSize;
        phase.primaryText = localPackageName(package.content.url);
        phases.push_back(phase);
    }
    observer->setPhases(phases);
    for (std::size_t i = 0; i < m_packages.size(); ++i) {
        ContentDescription& content = m_packages[i].content;
        HttpUpdateZipDownloader downloader;
        DownloadItem item = downloadItemOf(content);
        item.setPackageId(content.id);
        observer->setPosition(static_cast<int>(i));
        // The downloads stay until the installation is over.
        if (!downloader.download(item, *observer, false, proxyText(m_proxyHost), proxyText(m_proxyPort),
                                 proxyText(m_proxyUser), proxyText(m_proxyPassword))) {
            return -1;
        }
        content.url = item.localFilePath();
        m_downloadedFiles.push_back(content.url);
    }
    return 0;
}

int DeviceRestoreJob::formatStorage() {
    logLine(L"FORMAT START primary: " + m_storage.primaryPath);
    logLine(L"secondary: " + m_storage.cardPath);
    StorageFormatter formatter(m_storage);
    const int result = formatter.checkAndFormatDevice();
    m_formatRefusal = formatter.refusalValues();
    return result;
}

namespace {

// One progress phase per package, sized by its updates.
std::vector<ProgressPhase> installPhases(const std::vector<InstallPackageEntry>& packages) {
    std::vector<ProgressPhase> phases;
    for (const InstallPackageEntry& package : packages) {
        ProgressPhase phase;
        for (const InstallUpdate& update : package.installXml->updates()) {
            phase.total += update.updateSize();
        }
        phases.push_back(phase);
    }
    return phases;
}

} // namespace

int DeviceRestoreJob::installPackages(InstallRun& run) {
    ProgressObserver* observer = ProgressObserver::instance();
    observer->setPhases(installPhases(m_packages));
    observer->setPosition(0);
    run.primaryRoot = m_storage.primaryPath;
    run.observer = observer;

    UpdateInstallers installers = makeUpdateInstallers(run, m_checkHashFile ? &m_validatedFiles : nullptr);

    StatusXml& status = StatusXml::instance();
    const std::uint32_t serial = volumeSerialNumber(m_storage.primaryPath);
    if (serial != 0) {
        status.setSerialNumber(serial);
    }
    std::wstring currentPackage = m_updates.empty() ? std::wstring() : m_updates.front()->packageFile();
    for (const InstallUpdate* update : m_updates) {
        const std::wstring packageFile = update->packageFile();
        if (packageFile != currentPackage) {
            currentPackage = packageFile;
            observer->setPosition(static_cast<int>(observer->position()) + 1);
        }
        const bool toPrimary = update->toSoftwareStorage();
        const std::wstring& target = toPrimary ? m_storage.primaryPath : m_storage.cardPath;
        const std::wstring& other = toPrimary ? m_storage.cardPath : m_storage.primaryPath;
        if (!runInstallers(run, installers, {update, packageFile, target, other})) {
            status.setSerialNumber(0);
            return -1;
        }
    }
    // As in an installation: no success while an edited device file is not on the device as written.
    const bool released = releaseInstallers(installers);
    status.setSerialNumber(0);
    return released ? 0 : -1;
}

void DeviceRestoreJob::deleteDownloads() {
    for (const std::wstring& path : m_downloadedFiles) {
        File_platformIndependent(path, true).remove();
        File_platformIndependent(path + incompleteSuffix, true).remove();
    }
}

} // namespace ZorivanLorix

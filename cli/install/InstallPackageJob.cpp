/*
 * Runs an install command from its packages to the reported outcome. init checks the storages and
 * descriptions. installPackages then gathers the updates, places them on the storages, downloads
 * the packages and enters the install phase. A package whose first update names no storage takes a
 * separate route that puts it on one storage as a whole, and both routes meet in runInstallPhase.
 * Placement leaves room figures and credited copies in members that the phase consumes, so it has
 * to run first. In the phase each update is registered right after it is installed, and success is
 * reported only after the clean-up is written back.
 */
#include "cli/install/InstallPackageJob.h"
#include "cli/core/BesideNames.h"
#include "cli/core/ResultCodes.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/device/DevicePaths.h"
#include "cli/device/PendingActionFile.h"
#include "cli/device/UpdatesXml.h"
#include "cli/install/DefaultFileUpdateInstaller.h"
#include "cli/install/DownloadItem.h"
#include "cli/install/HttpUpdateZipDownloader.h"
#include "cli/install/InstallRun.h"
#include "cli/install/InstallSteps.h"
#include "cli/install/MapMover.h"
#include "cli/install/UpdateDistributor.h"
#include "cli/install/UpdatesCleanup.h"
#include "cli/install/ZipExtraction.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// Shared by init and the check after a map move, so a storage lost in between is reported in the
// same words as one missing at the start.
const wchar_t* const kFlashNotAccessible =
    L"Flash cannot be accessed. Was it ejected or is it write protected?";
const wchar_t* const kCardNotAccessible =
    L"Storage card cannot be accessed. Was it ejected or is it write protected?";

// The null test comes first because the other two calls go through the pointer.
// storagesUsableAfterMapMove relies on this to treat an unset folder as an unusable one.
bool usable(const DirectoryPtr& folder) {
    return folder && folder->exists() && !folder->isWriteProtected();
}

// The three flags together decide which route a package takes: an update with none of them set
// belongs to an older package and goes through installOlderPackage.
bool hasInstallLocation(const InstallUpdate& update) {
    return update.toContentStorage() || update.toSoftwareStorage() || update.toAnyStorage();
}

bool isOlderPackage(const InstallPackageEntry& package) {
    // The first update speaks for the whole package. A package without a description or with an
    // empty update list does not count as older.
    return package.installXml && !package.installXml->updates().empty() &&
           !hasInstallLocation(package.installXml->updates().front());
}

// Where the package of `url` lies once downloaded (the name the downloader stores it under).
std::wstring downloadedPackagePath(const std::wstring& url) {
    // An item is filled in just to ask it for the path, so the naming rule stays in DownloadItem.
    // That lets gatherPackage tell the updates where their package will lie before it has been
    // downloaded.
    DownloadItem item;
    item.setFolder(tempFolder());
    item.setUrl(url);
    return item.localFilePath();
}

// The entry an installed update is registered with: an older package's updates under the storage card
// when it went there, or neither the clean-up nor an uninstallation would find its files.
UpdateEntry registeredEntry(const InstallUpdate& update, bool olderOnCard) {
    UpdateEntry entry = makeUpdatesXmlEntry(update);
    if (olderOnCard) {
        // makeUpdatesXmlEntry writes the software storage for an update that does not ask for the
        // content storage, which includes an older package's updates. The location is therefore
        // corrected here, on a copy of the info that has to be set back into the entry.
        UpdateInfo info = entry.info();
        info.setInstallLocation(storageForContent);
        entry.setInfo(info);
    }
    return entry;
}

// Whether the registry can keep the updates: read whole now, and still readable whole once every one
// of them is registered. Measured on the list as it would then stand, which is read again afterwards;
// nothing is written.
bool registryKeeps(UpdatesXml& registration, const std::vector<InstallUpdate*>& updates, bool olderOnCard) {
    // A registry that cannot be read whole is refused before entries are added, since a size
    // measured on a partial list would say nothing about the real file.
    if (registration.isUnreadable())
        return false;
    for (const InstallUpdate* update : updates)
        registration.addEntry(registeredEntry(*update, olderOnCard));
    const bool fits = registration.printedSize() <= kMaxXmlFileBytes;
    // The trial entries have to go again whether or not they fit. Otherwise the first save in
    // registerUpdate would carry entries of updates that are not installed yet.
    registration.dropChanges();
    return fits;
}

// Registers an installed update in the registry's working copy at once; false when that is gone or
// cannot take the entry.
bool registerUpdate(UpdatesXml& registration, const IUpdatesXmlFile& registry, const InstallUpdate& update,
                    bool olderOnCard) {
    // The working copy is looked for before the entry is added, so a copy that disappeared during
    // the run ends the registration instead of being treated as a registry that can be extended.
    if (!File_platformIndependent(registry.getFilePath(), false).exists())
        return false;
    registration.addEntry(registeredEntry(update, olderOnCard));
    return registration.save();
}

// A removal that fails is logged: it gave no room, which the storage's free room then shows.
void removeIfThere(const std::wstring& path) {
    File_platformIndependent file(path);
    if (file.exists() && !file.remove())
        logLine(L"The file could not be removed: " + path);
}

} // namespace

// The text and code come from the setup, so an older package and a normal one report the same
// trouble under their own codes. It serves both the check before the installation and a
// registration that fails between two updates. The -1 is the phase's failure result.
int InstallPhaseSetup::reportRegistryUnusable() const {
    StatusXml::instance().reportFailure({100, registryModelText}, registryModelCode);
    return -1;
}

// The device's registry during the install phase: the file, worked on in a copy written back at the end,
// and the model each installed update is registered in.
struct InstallPackageJob::PhaseRegistry {
    // Shared because the registration model holds it too, and because the clean-up still needs it
    // after installUpdates has dropped the model.
    std::shared_ptr<ClientUpdatesXmlFile> file;
    // Reset at the end of installUpdates, before the clean-up reads the registry, so no second
    // model of the same file is alive then.
    std::unique_ptr<UpdatesXml> registration;
};

// An older package placed as one whole: the storage chosen (0 primary, 1 card, -1 neither) and the
// figures of the placement.
struct InstallPackageJob::WholePlacement {
    // Stays -1 when the package fits on neither storage, which placeOlderPackage takes as the sign
    // to try a map move and, failing that, to report the lack of space.
    int placement = -1;
    SpaceFigures figures;
};

// ---------------------------------------------------------------------------------------------------

UpdateEntry makeUpdatesXmlEntry(const InstallUpdate& update) {
    const InstallUpdateInfo source = update.info();
    UpdateInfo info;
    info.setCompany(source.company());
    info.setName(source.name());
    info.setVersion(source.version());
    info.setUpdate(source.update());
    info.setUninstall(source.uninstall());
    // The registry entry knows two locations here, so anything that is not for the content storage
    // is written as software storage. An update with no location flag at all also lands there, and
    // registeredEntry corrects that when an older package went to the card.
    info.setInstallLocation(update.toContentStorage() ? storageForContent : storageForSoftware);

    std::vector<FileEntry> files;
    files.reserve(update.fileList().size());
    // The client path is copied into a string of its own, so the entry does not depend on the
    // update's text. The flag goes along with it, as it tells what was done with the file.
    for (const InstallFile& file : update.fileList())
        files.emplace_back(std::string(file.clientUtf8()), file.updateFlag());
    std::vector<XmlEntry> xmlEntries;
    for (const InstallXmlEntry& change : update.xmlEntries())
        xmlEntries.emplace_back(change.file(), change.creationFlag(), change.base(), change.condition());

    UpdateEntry entry;
    entry.setInfo(info);
    entry.setFiles(std::move(files));
    entry.setXmlEntries(xmlEntries);
    return entry;
}

// Removes what an earlier run left in a temporary folder. A missing folder is no error, and a
// folder in which no files are listed is left standing. The result of a single removal is not
// looked at, so one file that stays does not keep the others from being removed.
void cleanTemporaryLocation(const std::wstring& folder) {
    Directory_new location(folder);
    if (!location.exists())
        return;
    std::vector<std::wstring> files;
    location.listFilePaths(true, files);
    if (files.empty())
        return;
    for (const std::wstring& path : files)
        File_platformIndependent(path).remove();
    location.remove();
}

// ---------------------------------------------------------------------------------------------------

InstallPackageJob::InstallPackageJob() = default;

// m_updates holds plain pointers to updates that belong to the package descriptions in
// m_parameters, so reset drops the pointers before the command record is replaced. Clearing
// m_downloadedFiles forgets the paths; the files themselves stay on disk.
InstallPackageJob::~InstallPackageJob() {
    m_downloadedFiles.clear();
    reset();
    m_primaryFolder.reset();
    m_cardFolder.reset();
    m_parameters = CommandRecord();
}

// Brings the job back to where init has to run again before installPackages does anything.
// m_downloadedFiles is kept, so deleteDownloadedFiles still works after a reset.
int InstallPackageJob::reset() {
    m_updates.clear();
    m_initialized = false;
    m_skipMapMove = false;
    m_checkHashFile = false;
    m_validatedFiles.clear();
    // -1 rather than 0, because 0 is a real figure: a storage with nothing left. An older package
    // fills in the figures of its one storage, so after a reset the other storage reaches
    // run.room.set with -1.
    m_roomPrimary = -1;
    m_roomCard = -1;
    m_keptPrimary = -1;
    m_keptCard = -1;
    m_netPrimary = 0;
    m_netCard = 0;
    m_creditedCopies.clear();
    return 0;
}

// Returns 0 when the job may run and -1 after a reported failure. m_initialized is set as the last
// step, so a new job whose storages or descriptions were refused makes installPackages return 1.
int InstallPackageJob::init(const CommandRecord& record) {
    auto primary = std::make_shared<Directory_new>(record.storageCardDrive);
    auto card = std::make_shared<Directory_new>(record.secondDrive);
    m_primaryFolder = primary;
    m_cardFolder = card;
    if (!usable(primary)) {
        StatusXml::instance().reportFailure({100, kFlashNotAccessible, primary->path()},
                                            exitCodeInstallPrimaryNotAccessible);
        return -1;
    }
    // An empty second drive means the command has no card, and then the card folder is not
    // examined. The folder object exists even so, which lets later code ask it for its path
    // without a null test.
    if (!record.secondDrive.empty() && !usable(card)) {
        StatusXml::instance().reportFailure({100, kCardNotAccessible}, exitCodeInstallCardNotAccessible,
                                            placeValues(card->path()));
        return -1;
    }
    m_parameters = record;
    for (const InstallPackageEntry& package : m_parameters.packages) {
        // One invalid description refuses the whole command. gatherPackage later dereferences
        // installXml without a test and relies on this loop for that.
        if (!package.installXml || !package.installXml->isValid()) {
            StatusXml::instance().reportFailure(
                {100, L"Install file is invalid! Contact customer support.", primary->path()},
                exitCodeInstallFileInvalid);
            return -1;
        }
    }
    m_skipMapMove = record.notRunMoveMap;
    m_checkHashFile = record.checkHashFile;
    m_initialized = true;
    return 0;
}

// Looks at the updates gathered so far, so the answer is meaningful once gatherPackage or
// setInstallInput has filled m_updates. moveMapForRoom uses it to leave the map alone when the
// installation brings a map file itself.
bool InstallPackageJob::packagesContainMapFile() const {
    return updatesBringMapFile(m_updates);
}

// Also tries the unfinished name of each path, so a partial file left beside a finished one goes
// as well. Packages of a local install are not in the list, because downloadPackage is what adds
// to it, and so the user's own package files stay. A failed removal is logged and does not change
// the result.
int InstallPackageJob::deleteDownloadedFiles() {
    for (const std::wstring& path : m_downloadedFiles) {
        removeIfThere(path);
        removeIfThere(path + incompleteSuffix);
    }
    return 0;
}

// Replaces the gathered lists with given ones. The updates are held by pointer and not copied, so
// they have to stay alive and in place as long as the job uses them.
void InstallPackageJob::setInstallInput(const std::vector<InstallUpdate*>& updates,
                                        const std::vector<std::wstring>& downloadedFiles) {
    m_updates = updates;
    m_downloadedFiles = downloadedFiles;
}

// A single package cannot be a mix, whatever its kind. With two or more, one older package is
// enough, and two older ones are refused as well, because the older route handles packages.front()
// and nothing else.
bool InstallPackageJob::commandMixesOlderPackage() const {
    if (m_parameters.packages.size() < 2)
        return false;
    for (const InstallPackageEntry& package : m_parameters.packages)
        if (isOlderPackage(package))
            return true;
    return false;
}

// Repeats the storage checks of init, since moving the map takes time and writes to both storages.
// False means the failure has been reported, so the callers return -1 without another report. The
// folders are tested for null before their paths go into the report.
bool InstallPackageJob::storagesUsableAfterMapMove() {
    if (!usable(m_primaryFolder)) {
        StatusXml::instance().reportFailure(
            {100, kFlashNotAccessible, m_primaryFolder ? m_primaryFolder->path() : std::wstring()},
            exitCodeInstallPrimaryNotAccessible);
        return false;
    }
    if (!m_parameters.secondDrive.empty() && !usable(m_cardFolder)) {
        StatusXml::instance().reportFailure(
            {100, kCardNotAccessible}, exitCodeInstallCardNotAccessible,
            placeValues(m_cardFolder ? m_cardFolder->path() : std::wstring()));
        return false;
    }
    return true;
}

// Turns the placement's figures into one status report and returns 2. The missing amounts choose
// the exit code: 5000 missing on the primary storage and 0 on the card gives the code for the
// primary storage, while amounts above 0 on both give the code for both. The install phase calls
// it too, when room runs out during the installation, and ignores the result there.
int InstallPackageJob::reportLackOfSpace(std::int64_t missingPrimary, std::int64_t missingCard,
                                         std::int64_t netPrimary, std::int64_t netCard, bool olderPackage) {
    UpdateDistributor measure;
    measure.setPaths(m_parameters.storageCardDrive, m_parameters.secondDrive);
    // The free room is measured anew at the time of the report, so it shows the storages as they
    // stand now, for instance after a map move that did not gain enough.
    std::int64_t freePrimary = 0, freeCard = 0;
    measure.freeSpace(freePrimary, m_primaryFolder->path());
    measure.freeSpace(freeCard, m_cardFolder->path());

    std::wstring exitCode;
    std::int64_t neededPrimary = missingPrimary;
    if (missingPrimary == 0 && missingCard == 0) {
        // Nothing is missing by the figures, yet it does not fit: the margin is what lacks.
        exitCode = olderPackage ? formatInt(exitCodeInstallOlderNoRoomOnPrimary)
                                : formatInt(exitCodeInstallNoRoomOnPrimary);
        // A needed size of 0 in a report about lacking space would make no sense to the reader, so
        // the margin is given instead and the lack is put on the primary storage.
        neededPrimary = spaceSafetyMargin;
    } else if (missingPrimary > 0 && missingCard > 0) {
        exitCode = olderPackage ? formatInt(exitCodeInstallOlderNoRoomOnBoth)
                                : formatInt(exitCodeInstallNoRoomOnBoth);
    } else if (missingPrimary > 0) {
        exitCode = olderPackage ? formatInt(exitCodeInstallOlderNoRoomOnPrimary)
                                : formatInt(exitCodeInstallNoRoomOnPrimary);
    } else if (missingCard > 0) {
        exitCode = olderPackage ? formatInt(exitCodeInstallOlderNoRoomOnCard)
                                : formatInt(exitCodeInstallNoRoomOnCard);
    }

    StatusXml& status = StatusXml::instance();
    status.setStatus(statNotEnoughSpace);
    status.addDescriptionNumber(110);
    // None of the branches applies when a figure is below 0 and the other is not above 0. The
    // report then goes out without an exit code rather than with an empty one.
    if (!exitCode.empty())
        status.setStatusValue(exitCodeKey, exitCode);
    status.setStatusValue(driveNameKey, m_parameters.storageCardDrive);
    status.setStatusValue(driveNameExternalKey, m_parameters.secondDrive);
    status.setStatusValue(availableSpaceSoftwareStorageKey, formatInt64(freePrimary));
    status.setStatusValue(neededSpaceSoftwareStorageKey, formatInt64(neededPrimary));
    status.setStatusValue(availableSpaceContentStorageKey, formatInt64(freeCard));
    status.setStatusValue(neededSpaceContentStorageKey, formatInt64(missingCard));
    // The room after installation is free room minus the net growth: 900 free with a net of 200
    // gives 700. An older package's report leaves these two values out.
    if (!olderPackage) {
        status.setStatusValue(availableSpacePostInstSoftwareStorageKey,
                              formatInt64(freePrimary - netPrimary));
        status.setStatusValue(availableSpacePostInstContentStorageKey, formatInt64(freeCard - netCard));
    }
    status.reportStatus();
    return 2;
}

// Returns 0 on success, 1 when init has not succeeded, and otherwise the result of the step that
// stopped the run. These steps report their own failures, so their results are passed on as they
// are.
int InstallPackageJob::installPackages() {
    if (!m_initialized)
        return 1;
    // Refused before anything on the device changes, rather than installing only part of the command.
    if (commandMixesOlderPackage()) {
        StatusXml::instance().reportFailure(
            {100, L"This older package is not first and is not the only one!"},
            exitCodeInstallOlderPackageNotAlone);
        return -1;
    }

    const std::wstring& primaryRoot = m_parameters.storageCardDrive;
    const std::wstring& cardRoot = m_parameters.secondDrive;
    // Leftovers of an earlier run are removed before the placement looks at the storages, so the
    // room they took counts as free for this installation.
    cleanTemporaryLocation(joinDevicePath(primaryRoot, temporaryLocationFolderName, PathJoin::slash));
    if (!cardRoot.empty())
        cleanTemporaryLocation(joinDevicePath(cardRoot, temporaryLocationFolderName, PathJoin::slash));

    for (InstallPackageEntry& package : m_parameters.packages) {
        // Gathering comes before the test because the test reads m_updates. An older package
        // leaves the loop here, and since mixes were refused above, no other package is skipped by
        // that.
        gatherPackage(package);
        if (!m_updates.empty() && !hasInstallLocation(*m_updates.front()))
            return installOlderPackage();
    }

    // Placement comes before the download, so a command that does not fit is refused without
    // fetching anything.
    const int placed = placePackages();
    if (placed != 0)
        return placed;
    const int downloaded = downloadPackages();
    if (downloaded != 0)
        return downloaded;
    return runInstallPhase();
}

// Adds one package to the job's totals and update list. The sums run over the packages: extra
// software space of 10 in one and 20 in the next makes 30 for the distributor. The stored pointers
// refer to elements of the description's own update list, so that list must not change in size
// afterwards.
void InstallPackageJob::gatherPackage(InstallPackageEntry& package) {
    InstallXml& description = *package.installXml;
    m_extraSpaceSoftware += description.extraSpaceSoftware();
    m_extraSpaceContent += description.extraSpaceContent();
    m_temporarySoftwareSize += description.temporarySoftwareSize();
    m_temporaryContentSize += description.temporaryContentSize();
    // For a local install the address already is the package's path. Otherwise the updates get the
    // path the download will produce, which placeUpdates later hands to the installers as the
    // archive.
    const std::wstring packagePath =
        m_parameters.localInstall ? package.content.url : downloadedPackagePath(package.content.url);
    for (InstallUpdate& update : description.updates()) {
        update.setPackageFile(packagePath);
        m_updates.push_back(&update);
    }
}

// Decides whether the downloads fit the temporary folder and the updates fit the storages, in that
// order. On 0 it has stored the figures the install phase works with; 3 means the downloads do not
// fit, 2 that a storage lacks room.
int InstallPackageJob::placePackages() {
    UpdateDistributor distributor;
    const int pathsResult = distributor.setPaths(m_primaryFolder->path(), m_cardFolder->path());
    if (pathsResult != 0)
        return pathsResult;
    // The totals have to be set before downloadsFit and distribute are called, as both work on
    // this distributor object and get no other word of the extra and temporary sizes.
    distributor.extraSpacePrimary = m_extraSpaceSoftware;
    distributor.extraSpaceCard = m_extraSpaceContent;
    distributor.temporaryPrimary = m_temporarySoftwareSize;
    distributor.temporaryCard = m_temporaryContentSize;

    bool downloadsFit = false;
    const int fitResult = distributor.downloadsFit(m_parameters.packages, downloadsFit);
    if (fitResult != 0)
        return fitResult;
    if (!downloadsFit) {
        StatusXml::instance().reportFailure({104}, exitCodeInstallDownloadsNotFitTempFolder,
                                            placeValues(userTempRoot()));
        return 3;
    }

    bool fits = false;
    std::int64_t missingPrimary = 0, missingCard = 0, netPrimary = 0, netCard = 0;
    int result = distributor.distribute(m_updates, fits, missingPrimary, missingCard, netPrimary, netCard);
    if (result != 0)
        return result;
    // Asked before the map move, so the user's map is not moved for an installation that a name
    // which cannot be cleared would stop anyway.
    if (refuseUnclearableNames(distributor) != 0)
        return -1;

    if (!fits) {
        const MapMove move = moveMapForRoom(missingPrimary, L"START RUNNING MOVE MAP");
        if (move == MapMove::storagesLost)
            return -1;
        if (move == MapMove::moved) {
            // The first pass's figures are set back to 0, so those reported after the second pass
            // describe the storages as they are after the move.
            missingPrimary = missingCard = netPrimary = netCard = 0;
            result =
                distributor.distribute(m_updates, fits, missingPrimary, missingCard, netPrimary, netCard);
            if (result != 0)
                return result;
        }
    }
    if (!fits)
        return reportLackOfSpace(missingPrimary, missingCard, netPrimary, netCard, false);
    // The distributor ends with this call, so what the install phase needs is taken over into
    // members: the room for the files, the room to be kept free, and the net growth for a later
    // report of lacking space.
    m_roomPrimary = distributor.filesRoomPrimary;
    m_roomCard = distributor.filesRoomCard;
    m_keptPrimary = distributor.keptFreePrimary;
    m_keptCard = distributor.keptFreeCard;
    m_netPrimary = netPrimary;
    m_netCard = netCard;
    m_creditedCopies = std::move(distributor.creditedCopies);
    return 0;
}

// Describes the downloads to the progress observer and runs them in order. The phases are set for
// a local install too, although nothing is fetched then. The first failed download ends the job
// with -1; the downloader has reported it already.
int InstallPackageJob::downloadPackages() {
    ProgressObserver* observer = ProgressObserver::instance();
    std::vector<ProgressPhase> phases;
    for (const InstallPackageEntry& package : m_parameters.packages) {
        ProgressPhase phase;
        phase.total = package.content.fileSize;
        // The name is taken before the download, because downloadPackage afterwards replaces the
        // address with the local path.
        phase.primaryText = localPackageName(package.content.url);
        phases.push_back(phase);
    }
    observer->setPhases(phases);

    if (!m_parameters.localInstall) {
        for (std::size_t i = 0; i < m_parameters.packages.size(); ++i) {
            ContentDescription& content = m_parameters.packages[i].content;
            DownloadItem item = downloadItemOf(content);
            item.setPackageId(content.id);
            // The position is the index of the phase built above, so phases and downloads have to
            // keep the same order of packages.
            observer->setPosition(static_cast<int>(i));
            if (!downloadPackage(item, content, *observer))
                return -1;
        }
    }
    return 0;
}

// Tries to free primary storage by moving the map to the card. The result none leaves the caller
// with its first figures, for the move was not tried or did not succeed. After moved the placement
// has to be worked out again, and storagesLost means a failure was reported.
InstallPackageJob::MapMove InstallPackageJob::moveMapForRoom(std::int64_t missingPrimary,
                                                             const wchar_t* startText) {
    const std::wstring& primaryRoot = m_parameters.storageCardDrive;
    const std::wstring& cardRoot = m_parameters.secondDrive;
    // The card must have more room than is missing: 300 missing with 301 free on the card is
    // tried, with 300 free it is not. Nothing missing on the primary storage also ends it, since
    // moving the map to the card cannot help a card that is full.
    if (m_skipMapMove || primaryRoot.empty() || cardRoot.empty() || missingPrimary <= 0 ||
        missingPrimary >= m_cardFolder->availableSpace() || packagesContainMapFile())
        return MapMove::none;
    logLine(startText);
    MapMover mover(primaryRoot, cardRoot, missingPrimary);
    const bool moved = mover.moveMap() == 0;
    mover.reset();
    if (!moved)
        return MapMove::none;
    return storagesUsableAfterMapMove() ? MapMove::moved : MapMove::storagesLost;
}

// On success the package's address becomes its local path, which installOlderPackage then takes as
// the archive. The path joins m_downloadedFiles at the same point, so that list names finished
// downloads and a failed one leaves it unchanged.
bool InstallPackageJob::downloadPackage(DownloadItem& item, ContentDescription& content,
                                        ProgressObserver& observer) {
    // One downloader per package: its destructor sets the global retry count back to 0, so retries
    // used up by one package are not charged to the next.
    HttpUpdateZipDownloader downloader;
    if (!downloader.download(item, observer, false, proxyText(m_parameters.proxyHost),
                             proxyText(m_parameters.proxyPort), proxyText(m_parameters.proxyUser),
                             proxyText(m_parameters.proxyPassword)))
        return false;
    content.url = item.localFilePath();
    m_downloadedFiles.push_back(content.url);
    return true;
}

// Returns 0 when the package fits the temporary folder, -1 when that folder is missing and 2 when
// it is too small. An exact fit passes: 500 bytes free are enough for a package of 500, while 499
// are not.
int InstallPackageJob::checkOlderDownloadRoom(std::int64_t packageSize) const {
    auto downloadFolder = std::make_shared<Directory_new>(tempFolder());
    if (!downloadFolder->exists()) {
        StatusXml::instance().reportFailure({100, L"The temporary folder path does not exists!"},
                                            exitCodeInstallTempFolderMissing, placeValues(userTempRoot()));
        return -1;
    }
    if (downloadFolder->availableSpace() < packageSize) {
        StatusXml::instance().reportFailure({104}, exitCodeInstallPackageNotFitTempFolder,
                                            placeValues(userTempRoot()));
        return 2;
    }
    return 0;
}

// Called before and, if need be, after a map move. The result is cleared first, so a second call
// does not keep the placement or figures of the first.
int InstallPackageJob::placeAsOne(UpdateDistributor& distributor, std::int64_t total,
                                  WholePlacement& placed) const {
    placed = WholePlacement();
    SpaceFigures& figures = placed.figures;
    return distributor.distributeAsOne(m_updates, placed.placement, figures.missingPrimary,
                                       figures.missingCard, figures.netPrimary, figures.netCard,
                                       figures.freePrimary, figures.freeCard, total);
}

// Describes the install phase for a package placed as one whole. Placement 0 makes the primary
// storage the target and the card the other root, and 1 turns them round. The registry and
// clean-up failures get the older package's own codes here.
InstallPhaseSetup InstallPackageJob::olderPhaseSetup(int placement, std::int64_t total) const {
    InstallPhaseSetup setup;
    setup.olderPackage = true;
    setup.storageIndex = placement;
    setup.targetRoot = placement == 0 ? m_primaryFolder->path() : m_cardFolder->path();
    setup.otherRoot = placement == 0 ? m_cardFolder->path() : m_primaryFolder->path();
    setup.progressTotal = total;
    setup.registryFileText = L"Finding a valid updates.xml on the device falied!";
    setup.registryFileCode = exitCodeInstallOlderUpdatesXmlNotFound;
    setup.registryModelText = L"Fail to open updates.xml file!Update was not serialized!";
    setup.registryModelCode = exitCodeInstallOlderUpdatesXmlNotOpened;
    setup.cleanupInitCode = exitCodeInstallOlderCleanupInitFailed;
    setup.cleanupRunCode = exitCodeInstallOlderCleanupRunFailed;
    return setup;
}

// The counterpart of placePackages for a package that must lie on one storage as a whole. The
// placement goes out only together with the result 0; on other results the caller's value is
// untouched.
int InstallPackageJob::placeOlderPackage(std::int64_t total, int& placement) {
    UpdateDistributor distributor;
    int result = distributor.setPaths(m_primaryFolder->path(), m_cardFolder->path());
    if (result != 0)
        return result;
    WholePlacement placed;
    result = placeAsOne(distributor, total, placed);
    if (result != 0)
        return result;
    if (refuseUnclearableNames(distributor) != 0)
        return -1;
    // The map is moved only when neither storage can take the package, so a package that fits on
    // the card leaves the map where it is.
    if (placed.placement == -1) {
        const MapMove move =
            moveMapForRoom(placed.figures.missingPrimary, L"START RUNNING MOVE MAP - OLD CONTENT FOUND");
        if (move == MapMove::storagesLost)
            return -1;
        if (move == MapMove::moved) {
            result = placeAsOne(distributor, total, placed);
            if (result != 0)
                return result;
        }
    }
    const SpaceFigures& figures = placed.figures;
    if (placed.placement == -1)
        return reportLackOfSpace(figures.missingPrimary, figures.missingCard, figures.netPrimary,
                                 figures.netCard, true);
    // Everything goes to the one storage chosen.
    if (placed.placement == 0) {
        // Room figures are stored for the chosen storage alone, since the files of this package go
        // nowhere else.
        m_roomPrimary = distributor.filesRoomPrimary;
        m_keptPrimary = distributor.keptFreePrimary;
    } else {
        m_roomCard = distributor.filesRoomCard;
        m_keptCard = distributor.keptFreeCard;
    }
    m_netPrimary = figures.netPrimary;
    m_netCard = figures.netCard;
    m_creditedCopies = std::move(distributor.creditedCopies);
    placement = placed.placement;
    return 0;
}

// Takes the same path as the normal route for a single package: room for the download, placement,
// download, install phase. packages.front() is the whole command here, because a command that
// mixes in an older package was refused earlier.
int InstallPackageJob::installOlderPackage() {
    ContentDescription& content = m_parameters.packages.front().content;
    const int roomResult = checkOlderDownloadRoom(content.fileSize);
    if (roomResult != 0)
        return roomResult;
    int placement = -1;
    // The placement uses the uncompressed size, as that is what the files take on the storage,
    // while the check of the temporary folder above uses the size of the package file.
    const int placeResult = placeOlderPackage(content.fileSizeUncompressed, placement);
    if (placeResult != 0)
        return placeResult;

    InstallPhaseSetup setup = olderPhaseSetup(placement, content.fileSizeUncompressed);
    if (!m_parameters.localInstall) {
        ProgressObserver* observer = ProgressObserver::instance();
        ProgressPhase phase;
        phase.total = content.fileSize;
        phase.primaryText = localPackageName(content.url);
        observer->setPhases({phase});
        DownloadItem item = downloadItemOf(content);
        if (!downloadPackage(item, content, *observer))
            return -1;
    }
    // Read after the download, when the address has become the local path. For a local install it
    // was a path from the start.
    setup.packagePath = content.url;
    return runInstallPhase(setup);
}

// Works out archive and roots per update. In an older package the updates share the setup's
// values. Otherwise an update for the software storage gets the primary root as target and the
// card as the other root, and the remaining ones get them the other way round. The placements
// point to the updates and do not own them.
std::vector<UpdatePlacement> InstallPackageJob::placeUpdates(const InstallPhaseSetup& setup,
                                                             const std::wstring& primaryRoot,
                                                             const std::wstring& cardRoot) const {
    std::vector<UpdatePlacement> placements;
    placements.reserve(m_updates.size());
    for (const InstallUpdate* update : m_updates) {
        UpdatePlacement placed{update, setup.packagePath, setup.targetRoot, setup.otherRoot};
        if (!setup.olderPackage) {
            placed.archivePath = update->packageFile();
            placed.targetRoot = update->toSoftwareStorage() ? primaryRoot : cardRoot;
            placed.otherRoot = update->toSoftwareStorage() ? cardRoot : primaryRoot;
        }
        placements.push_back(std::move(placed));
    }
    return placements;
}

namespace {

std::wstring rootOf(const DirectoryPtr& folder) {
    return folder ? folder->path() : std::wstring();
}

} // namespace

// The part both routes share: prepare the installers, open the registry, install and register,
// check the files, clean up. It returns -1 after a reported failure, the check's own result if
// that ends the run, and otherwise the clean-up's result. The report function keeps a reference to
// setup, which is fine as long as run does not outlive this call.
int InstallPackageJob::runInstallPhase(const InstallPhaseSetup& setup) {
    // What the files may take on each storage, as the space check figured it, and the package held open
    // for the installers and the check of the installed files, closed however the phase ends.
    InstallRun run;
    const std::wstring primaryRoot = rootOf(m_primaryFolder);
    const std::wstring cardRoot = rootOf(m_cardFolder);
    run.room.set(primaryRoot, m_roomPrimary, m_keptPrimary);
    run.room.set(cardRoot, m_roomCard, m_keptCard);
    // A lack found while installing is reported as the space check reports one, on the storage that lacks.
    run.reportLackOfSpace = [this, primaryRoot, &setup](const std::wstring& root, std::int64_t missing) {
        // A root other than the primary one counts as the card: 4096 missing there is reported as
        // 0 for the primary storage and 4096 for the card.
        const bool primary = root == primaryRoot;
        reportLackOfSpace(primary ? missing : 0, primary ? 0 : missing, m_netPrimary, m_netCard,
                          setup.olderPackage);
    };
    run.primaryRoot = primaryRoot;
    ProgressObserver* observer = ProgressObserver::instance();
    run.observer = observer;
    setPhaseProgress(setup, *observer);
    // The list of validated files goes to the installers and to the later check together, and just
    // when the command asks for the hash check. Otherwise both get a null pointer.
    UpdateInstallers installers = makeUpdateInstallers(run, m_checkHashFile ? &m_validatedFiles : nullptr);
    if (abortedWhilePreparing())
        return 0;

    // Declared outside installUpdates because the clean-up further down still works with the
    // registry file.
    PhaseRegistry registry;
    if (!openRegistry(setup, primaryRoot, registry) || !installUpdates(setup, run, installers, registry))
        return -1;
    ProgressObserver::release(observer);

    // A value means the check has ended the run and is the job's result; no value lets it go on to
    // the clean-up. The function passed in lets the check delete the downloaded packages, which
    // are otherwise left in place.
    const std::optional<int> ended = validateInstalledFiles(
        run, m_checkHashFile ? &m_validatedFiles : nullptr,
        {exitCodeInstallHashValidation, exitCodeInstallCorruptFiles}, [this] { deleteDownloadedFiles(); });
    if (ended)
        return *ended;
    // The clean-up writes the device's files too.
    if (!beginDeviceChange())
        return -1;
    const int cleaned = cleanUpRegistry(setup, registry.file, primaryRoot, cardRoot);
    // The change is whole only once its files passed their check and the registry is clean: any failure
    // before keeps the pending action on the device.
    if (cleaned == 0)
        finishDeviceChange();
    return cleaned;
}

// Finds the registry, builds its model and checks that it can take the new entries, all before an
// update is installed. An empty path means no registry was found. False comes after a report with
// the codes of the setup.
bool InstallPackageJob::openRegistry(const InstallPhaseSetup& setup, const std::wstring& primaryRoot,
                                     PhaseRegistry& registry) const {
    registry.file = std::make_shared<ClientUpdatesXmlFile>(primaryRoot, true);
    if (registry.file->getFilePath().empty()) {
        StatusXml::instance().reportFailure({100, setup.registryFileText}, setup.registryFileCode);
        return false;
    }
    registry.registration =
        std::make_unique<UpdatesXml>(std::static_pointer_cast<IUpdatesXmlFile>(registry.file));
    if (!registryKeepsInstallation(*registry.registration, *registry.file, setup.olderOnCard())) {
        setup.reportRegistryUnusable();
        return false;
    }
    return true;
}

bool InstallPackageJob::installUpdates(const InstallPhaseSetup& setup, InstallRun& run,
                                       UpdateInstallers& installers, PhaseRegistry& registry) {
    const std::wstring& primaryRoot = run.primaryRoot;
    const std::wstring cardRoot = rootOf(m_cardFolder);
    // Where the package's own directory already shows that it is not what its description says, nothing
    // of the user's is removed for it.
    const std::vector<UpdatePlacement> placements = placeUpdates(setup, primaryRoot, cardRoot);
    // The steps from here go from harmless to lasting: first the check against the archives, then
    // the clearing of names, then the removals, then the new files. Moving a later step forward
    // would change the device for a package that an earlier step refuses.
    if (!entriesFitTheirRoom(placements, run))
        return false;
    if (!clearBesideNames(primaryRoot, cardRoot, run.ownNames))
        return false;
    // From the first removal, or else from the first file emptied, removed or written, the device changes
    // (the installers begin it): a run that stops before every update is in place keeps its pending action
    // on the device. One that stops before any of them has changed nothing.
    if (!removeRemovedFiles(primaryRoot, cardRoot, run.ownNames))
        return false;
    installers.files->holdReplacedCopies(m_creditedCopies, placements, primaryRoot, cardRoot);
    // Swapping with an empty temporary also gives the memory back, which clear() would not
    // promise.
    std::vector<CreditedCopy>().swap(m_creditedCopies); // the installer holds what it needs of them
    // The room is measured after the clearing and the removals, so the installer sees the storages
    // as those steps left them.
    if (!installers.files->measureRoomLeft(primaryRoot, cardRoot) ||
        !installPlacements(setup, placements, run, installers, *registry.registration, *registry.file))
        return false;
    // The clean-up reads the registry as it was written.
    registry.registration.reset();
    // Every device file the job edits is on the device, read back, before success can be reported; a
    // device that stopped taking writes ends the run as during the extraction.
    return releaseInstallers(installers);
}

// Replaces the download's phases with those of the installation and starts again at position 0. An
// older package is one phase of its uncompressed size. Otherwise a package's phase is the sum of
// its updates: sizes 10 and 15 give a total of 25.
void InstallPackageJob::setPhaseProgress(const InstallPhaseSetup& setup, ProgressObserver& observer) const {
    std::vector<ProgressPhase> phases;
    if (setup.olderPackage) {
        ProgressPhase phase;
        phase.total = setup.progressTotal;
        phases.push_back(phase);
    } else {
        for (const InstallPackageEntry& package : m_parameters.packages) {
            ProgressPhase phase;
            if (package.installXml)
                for (const InstallUpdate& update : package.installXml->updates())
                    phase.total += update.updateSize();
            phases.push_back(phase);
        }
    }
    observer.setPhases(phases);
    observer.setPosition(0);
}

// Writes the reason to the log and leaves the report to the user to openRegistry, which has the
// setup with the matching code.
bool InstallPackageJob::registryKeepsInstallation(UpdatesXml& registration,
                                                  const ClientUpdatesXmlFile& registry,
                                                  bool olderOnCard) const {
    if (registryKeeps(registration, m_updates, olderOnCard))
        return true;
    logLine(L"The registry " + registry.deviceFilePath() +
            L" cannot be kept whole with the entries of this installation; nothing is installed.");
    return false;
}

namespace {

// The report of a beside name whose occupant this process cannot take away: the file cannot be written to
// the device, and the user is shown where.
void reportUnclearableName(const std::wstring& path) {
    logLine(L"The installation's own name cannot be cleared: " + path);
    reportUnchangeable(L"Something that cannot be removed stands at the installation's own name: " + path,
                       path);
}

} // namespace

// One name is enough to refuse the installation, so the first is reported and the others are not
// mentioned. Returns -1 in that case and 0 when the distributor found none.
int InstallPackageJob::refuseUnclearableNames(const UpdateDistributor& distributor) const {
    if (distributor.unclearableNames.empty())
        return 0;
    reportUnclearableName(distributor.unclearableNames.front());
    return -1;
}

// Clears the installation's own names beside the files it will write, on both storages, since the
// names were counted for both. False comes after a report and ends the run before the removals
// begin.
bool InstallPackageJob::clearBesideNames(const std::wstring& primaryRoot, const std::wstring& cardRoot,
                                         OwnNamesSeen& ownNames) const {
    const bool withCard = !m_parameters.secondDrive.empty();
    for (const InstallUpdate* update : m_updates) {
        for (const InstallFile& file : update->fileList()) {
            if (!clearsOwnNames(file.updateFlag()) || !isConfinedRelativePath(file.client()))
                continue;
            // The space check counted what stands there as going; it goes now, as counted. A name whose
            // folder leads off the device is left to the extraction, which refuses it as such.
            for (const std::wstring* root : {&primaryRoot, withCard ? &cardRoot : nullptr}) {
                // The null entry stands for the card of a command without one. It is skipped so
                // that a path is not built from an empty root.
                if (!root)
                    continue;
                if (!ownNames.clearBesideName(*root, file.client())) {
                    reportUnclearableName(
                        joinDevicePath(*root, besideClientPath(file.client()), PathJoin::slash));
                    return false;
                }
            }
        }
    }
    return true;
}

// Carries out the entries that ask for a file to be removed, for the updates of the whole command
// before the first of them is installed. A file is looked for on both storages, as the entry does
// not say where it lies. Entries whose path is not confined are passed over.
bool InstallPackageJob::removeRemovedFiles(const std::wstring& primaryRoot, const std::wstring& cardRoot,
                                           OwnNamesSeen& ownNames) const {
    const bool withCard = !m_parameters.secondDrive.empty();
    for (const InstallUpdate* update : m_updates) {
        for (const InstallFile& file : update->fileList()) {
            if (file.updateFlag() != updateFlagRemove || !isConfinedClientPath(file.client()))
                continue;
            for (const std::wstring* root : {&primaryRoot, withCard ? &cardRoot : nullptr}) {
                if (!root)
                    continue;
                File_platformIndependent removed(joinDevicePath(*root, file.client()));
                // Remembered before the removal, because two later decisions depend on it: whether
                // there is work at this name at all, and whether a file or just its mark has to
                // go.
                const bool stands = removed.exists();
                // A mark with no file at the name is what a run cut off left of a file it was to put
                // there: the file is removed, so it is owed no more, and a later entry that writes a file
                // only where one stands must not take it for one.
                if (!stands && !ownNames.marked(*root, file.client()))
                    continue;
                // The first removal changes the device.
                if (!beginDeviceChange())
                    return false;
                // A file that cannot be removed is logged and does not stop the installation. The
                // mark is cleared in either case, so a name with a mark and no file skips the
                // removal and goes straight to the clearing.
                if (stands && !removed.remove())
                    logLine(L"The file could not be removed: " + removed.path());
                ownNames.clearOwedMark(*root, file.client());
            }
        }
    }
    return true;
}

// Installs the placements in order and registers each one straight after. When an update fails,
// the ones before it are in the registry and it is not, so the registry agrees with what was
// completed.
bool InstallPackageJob::installPlacements(const InstallPhaseSetup& setup,
                                          const std::vector<UpdatePlacement>& placements, InstallRun& run,
                                          const UpdateInstallers& installers, UpdatesXml& registration,
                                          const IUpdatesXmlFile& registry) const {
    ProgressObserver* observer = run.observer;
    std::wstring currentPackage = placements.empty() ? std::wstring() : placements.front().archivePath;
    for (const UpdatePlacement& placed : placements) {
        // The progress moves on when the archive changes, which works because gatherPackage puts
        // the updates of one package next to each other. Archives A, A, B give the positions 0, 0,
        // 1. An older package has a single phase and stays at 0.
        if (!setup.olderPackage && placed.archivePath != currentPackage) {
            currentPackage = placed.archivePath;
            observer->setPosition(static_cast<int>(observer->position()) + 1);
        }
        if (!runInstallers(run, installers, placed))
            return false;
        // Every installed update is registered before the next one is installed.
        if (!registerUpdate(registration, registry, *placed.update, setup.olderOnCard())) {
            setup.reportRegistryUnusable();
            return false;
        }
    }
    return true;
}

// Runs the clean-up on the registry's working copy, writes that copy back to the device and then
// reports success, so this is where a complete run gets its final status. A failed init or run is
// reported under the setup's code and its own result is returned.
int InstallPackageJob::cleanUpRegistry(const InstallPhaseSetup& setup,
                                       const std::shared_ptr<ClientUpdatesXmlFile>& registry,
                                       const std::wstring& primaryRoot, const std::wstring& cardRoot) {
    UpdatesCleanup cleanup;
    int result = cleanup.init(registry, primaryRoot, cardRoot);
    if (result != 0) {
        StatusXml::instance().reportFailure({100, L"The cleanup init process fail!"}, setup.cleanupInitCode);
        return result;
    }
    result = cleanup.run();
    if (result != 0) {
        StatusXml::instance().reportFailure({100, L"The cleanup run process fail!"}, setup.cleanupRunCode);
        return result;
    }
    // The clean-up's outcome goes into the working copy before that goes back to the device, so that the
    // registry on the device agrees with the version.xml the clean-up has changed when success is
    // reported.
    if (!cleanup.save() || !registry->writeBack()) {
        // Reached when saving failed or when writing back did; a failed save means the write back
        // is not tried, so the device keeps the registry it had. This path ends before the success
        // report below.
        endOnDeviceWriteFailure(registry->deviceFilePath());
        return -1;
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

} // namespace ZorivanLorix

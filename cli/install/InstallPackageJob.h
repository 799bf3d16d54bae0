#pragma once
// The INSTALL_PACKAGE job: checks the device's storages, places every update of every package on the
// primary storage or the card (moving a map to the card when that makes room), downloads the packages
// and then runs the install phase: the file and XML installers per update, the registration of each
// installed update in the device's updates.xml, the optional digest check of the installed files, the
// removal of the downloads and the clean-up of the registry.
//
// A package whose first update names no install location (a package of the older kind) is installed as
// a whole on whichever storage holds it; it must be the only package of its command.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/core/CommandRecord.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/PackageEntries.h"
#include "cli/core/ResultCodes.h"
#include "cli/device/UpdateEntry.h"
#include "cli/install/DefaultFileUpdateInstaller.h"
#include "cli/install/InstallXml.h"
#include "cli/install/UpdateDistributor.h"
#include "cli/install/ValidatedFile.h"

namespace ZorivanLorix {

class ClientUpdatesXmlFile;
class DownloadItem;
class IUpdatesXmlFile;
class OwnNamesSeen;
class ProgressObserver;
class UpdatesXml;
struct InstallRun;
struct UpdateInstallers;

// The differences between the install phase of the usual run and that of a package of the older kind.
struct InstallPhaseSetup {
    bool olderPackage = false;
    // The older package: the storage it went to (0 primary, 1 card), its roots and its package path.
    int storageIndex = 0;
    std::wstring targetRoot;
    std::wstring otherRoot;
    std::wstring packagePath;
    std::int64_t progressTotal = 0;
    // Reports of the phase.
    const wchar_t* registryFileText = L"Finding a valid updates.xml file on the device failed!";
    int registryFileCode = exitCodeInstallUpdatesXmlNotFound;
    const wchar_t* registryModelText = L"Failed to open updates.xml file. Update was not serialized!";
    int registryModelCode = exitCodeInstallUpdatesXmlNotOpened;
    int cleanupInitCode = exitCodeInstallCleanupInitFailed;
    int cleanupRunCode = exitCodeInstallCleanupRunFailed;

    // An older package's updates are registered under the storage card when it went there.
    bool olderOnCard() const { return olderPackage && storageIndex == 1; }
    // A registry that cannot keep this installation's entries (read whole, or written): reported; -1.
    int reportRegistryUnusable() const;
};

class InstallPackageJob {
public:
    InstallPackageJob();
    ~InstallPackageJob();
    InstallPackageJob(const InstallPackageJob&) = delete;
    InstallPackageJob& operator=(const InstallPackageJob&) = delete;

    // 0 when both storages can be written and every install description is valid; -1 after a report.
    int init(const CommandRecord& record);
    // 0 on success (also when the user aborted during the install phase); 1 without a successful init;
    // 2 the packages do not fit on the device (reported); 3 the downloads do not fit into the download
    // folder (reported); -1 after any other failure; a failing distribution's own result unchanged.
    int installPackages();
    // Forgets the updates, the flags and the validated files; 0.
    int reset();

    // ---- The install phase on its own ----
    // For a caller that placed the updates and fetched the packages itself, after a successful init:
    // `updates` carry their storage flag and package path and belong to the record's install
    // descriptions; `downloadedFiles` are the packages to delete once installed.
    void setInstallInput(const std::vector<InstallUpdate*>& updates,
                         const std::vector<std::wstring>& downloadedFiles);
    // Installs, registers, validates, deletes the downloads and cleans the registry up; reports success.
    // 0 on success and after an abort; -1 after a failure; the clean-up's own result when it fails. The
    // phase of the usual run, or with `setup` that of a package of the older kind.
    int runInstallPhase(const InstallPhaseSetup& setup = InstallPhaseSetup());

    // True when a file of any gathered update is a map (client path ending exactly in ".map").
    bool packagesContainMapFile() const;
    // Deletes every downloaded package and its partial-download descriptor; missing files are passed
    // over. The list stays as it is. 0.
    int deleteDownloadedFiles();

    const std::vector<InstallUpdate*>& updates() const { return m_updates; }
    const std::vector<std::wstring>& downloadedFiles() const { return m_downloadedFiles; }
    const ValidatedFileList& validatedFiles() const { return m_validatedFiles; }

private:
    struct WholePlacement;
    struct PhaseRegistry;
    enum class MapMove { none, moved, storagesLost };

    // The updates of the usual run placed on the two storages, a map moved to the card first where that
    // makes the room, and each storage's room for the files noted. 0; otherwise the result
    // `installPackages` gives for the failing check.
    int placePackages();
    // The package's updates added to the update list with the file they are installed from, and its
    // space figures to the job's sums.
    void gatherPackage(InstallPackageEntry& package);
    // Every package downloaded, unless the command installs from local files; 0, or -1 after the
    // downloader's report. The progress has one phase per package either way.
    int downloadPackages();
    // Moves a map from the primary storage to the card to make `missingPrimary` bytes of room, where the
    // command allows it, both storages are given, the card has that room and no package brings a map of
    // its own; logs `startText` first. `moved` asks the caller to place the updates again;
    // `storagesLost` comes after the report that a storage is no longer usable.
    MapMove moveMapForRoom(std::int64_t missingPrimary, const wchar_t* startText);
    // Downloads the package of `content` as `item` into the download folder and points `content` at the
    // download, which is deleted with the others; false after the downloader's report.
    bool downloadPackage(DownloadItem& item, ContentDescription& content, ProgressObserver& observer);

    // ---- The older package ----
    int installOlderPackage();
    // 0 when the download folder exists and has room for the package; -1 or 2 after the report.
    int checkOlderDownloadRoom(std::int64_t packageSize) const;
    // The package's updates placed as one whole of `total` bytes on one storage, a map moved to the card
    // first where that makes the room: 0 with `placement` the storage (0 primary, 1 card), whose room for
    // the files is noted; else the distribution's result, -1 after the report of a storage lost, or 2
    // after the report that the package fits on neither.
    int placeOlderPackage(std::int64_t total, int& placement);
    // The updates placed as one whole of `total` bytes, every figure of `placed` set afresh; the
    // distribution's result.
    int placeAsOne(UpdateDistributor& distributor, std::int64_t total, WholePlacement& placed) const;
    // The phase of an older package placed on storage `placement` (0 primary, 1 card), `total` bytes.
    InstallPhaseSetup olderPhaseSetup(int placement, std::int64_t total) const;

    // ---- The steps of the install phase ----
    // The device's registry opened, and found able to keep this installation's entries, before anything
    // on the device is deleted; false after the report.
    bool openRegistry(const InstallPhaseSetup& setup, const std::wstring& primaryRoot,
                      PhaseRegistry& registry) const;
    // Every update installed within `run` and registered, and every device file edited put in place;
    // false after the failure's log or report.
    bool installUpdates(const InstallPhaseSetup& setup, InstallRun& run, UpdateInstallers& installers,
                        PhaseRegistry& registry);
    // One progress phase per package, sized by its updates; for an older package one of its whole size.
    void setPhaseProgress(const InstallPhaseSetup& setup, ProgressObserver& observer) const;
    // Whether the registry can keep this installation's entries; logs why not.
    bool registryKeepsInstallation(UpdatesXml& registration, const ClientUpdatesXmlFile& registry,
                                   bool olderOnCard) const;
    // Each update with its package and the roots it goes below and comes off.
    std::vector<UpdatePlacement> placeUpdates(const InstallPhaseSetup& setup, const std::wstring& primaryRoot,
                                              const std::wstring& cardRoot) const;
    // Whatever stands at the beside names of the files the packages put in place or remove goes first, on
    // both storages, before anything of the user's: false, after the report that names what stays, when any
    // of it cannot be cleared.
    bool clearBesideNames(const std::wstring& primaryRoot, const std::wstring& cardRoot,
                          OwnNamesSeen& ownNames) const;
    // Then the files that the packages remove (4) go, from both storages, each with its mark, whether the
    // file stands or a run cut off took its copy (a missing file is passed over, its mark is not); the
    // device change begins before the first file or mark that goes. False after the report that the run's
    // record cannot be written. Those they replace stay until their replacements stand in place
    // (DefaultFileUpdateInstaller).
    bool removeRemovedFiles(const std::wstring& primaryRoot, const std::wstring& cardRoot,
                            OwnNamesSeen& ownNames) const;
    // Every placed update installed by every installer and registered before the next one is installed;
    // false after the failure's log or report.
    bool installPlacements(const InstallPhaseSetup& setup, const std::vector<UpdatePlacement>& placements,
                           InstallRun& run, const UpdateInstallers& installers, UpdatesXml& registration,
                           const IUpdatesXmlFile& registry) const;
    // The registry cleaned up against the device and written back to it, then the success reported. 0;
    // the clean-up's own result after its report; -1 when the device no longer takes the registry.
    int cleanUpRegistry(const InstallPhaseSetup& setup, const std::shared_ptr<ClientUpdatesXmlFile>& registry,
                        const std::wstring& primaryRoot, const std::wstring& cardRoot);

    bool commandMixesOlderPackage() const;
    // Nothing of the installation begins while something it cannot clear stands at the beside name of a
    // file it puts in place (the space check counted none of it): 0, or -1 after the report naming it.
    int refuseUnclearableNames(const UpdateDistributor& distributor) const;
    int reportLackOfSpace(std::int64_t missingPrimary, std::int64_t missingCard, std::int64_t netPrimary,
                          std::int64_t netCard, bool olderPackage);
    // Both storages still there and writable after a map move; reports otherwise.
    bool storagesUsableAfterMapMove();

    CommandRecord m_parameters;
    DirectoryPtr m_primaryFolder;
    DirectoryPtr m_cardFolder;
    bool m_initialized = false;
    std::vector<InstallUpdate*> m_updates;
    std::int64_t m_extraSpaceSoftware = 0;
    std::int64_t m_extraSpaceContent = 0;
    std::int64_t m_temporarySoftwareSize = 0;
    std::int64_t m_temporaryContentSize = 0;
    std::vector<std::wstring> m_downloadedFiles;
    bool m_skipMapMove = false;
    bool m_checkHashFile = false;
    ValidatedFileList m_validatedFiles;
    // What the files may take on each storage, as the space check figured it
    // (UpdateDistributor::filesRoomPrimary); -1: not measured.
    std::int64_t m_roomPrimary = -1;
    std::int64_t m_roomCard = -1;
    // What the space check keeps free of each storage's free room (UpdateDistributor::keptFreePrimary), and
    // what the placed updates take there net: what a lack found while installing is reported with.
    std::int64_t m_keptPrimary = -1;
    std::int64_t m_keptCard = -1;
    std::int64_t m_netPrimary = 0;
    std::int64_t m_netCard = 0;
    // The copies the space check counted as given back (UpdateDistributor::creditedCopies).
    std::vector<CreditedCopy> m_creditedCopies;
};

// The registry entry of one installed update.
UpdateEntry makeUpdatesXmlEntry(const InstallUpdate& update);

// Removes the folder an interrupted map move left behind, but only when it holds at least one file.
void cleanTemporaryLocation(const std::wstring& folder);

} // namespace ZorivanLorix

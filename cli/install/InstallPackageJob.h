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
#include "cli/device/UpdateEntry.h"
#include "cli/install/DefaultFileUpdateInstaller.h"
#include "cli/install/InstallXml.h"
#include "cli/install/ValidatedFile.h"

namespace ZorivanLorix {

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
    // 0 on success and after an abort; -1 after a failure; the clean-up's own result when it fails.
    int runInstallPhase();

    // True when a file of any gathered update is a map (client path ending exactly in ".map").
    bool packagesContainMapFile() const;
    // Deletes every downloaded package and its partial-download descriptor; missing files are passed
    // over. The list stays as it is. 0.
    int deleteDownloadedFiles();

    const std::vector<InstallUpdate*>& updates() const { return m_updates; }
    const std::vector<std::wstring>& downloadedFiles() const { return m_downloadedFiles; }
    const ValidatedFileList& validatedFiles() const { return m_validatedFiles; }

private:
    struct PhaseSetup;

    int installOlderPackage();
    int runPhase(const PhaseSetup& setup);
    // Each update with its package and the roots it goes below and comes off.
    std::vector<UpdatePlacement> placeUpdates(const PhaseSetup& setup, const std::wstring& primaryRoot,
                                              const std::wstring& cardRoot) const;
    bool commandMixesOlderPackage() const;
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
};

// The registry entry of one installed update.
UpdateEntry makeUpdatesXmlEntry(const InstallUpdate& update);

// Waits 200 ms, then looks for the GUI's abort request file; a file found is deleted and counts as a
// request whatever it holds.
bool waitForAbortRequest();

// Removes the folder an interrupted map move left behind, but only when it holds at least one file.
void cleanTemporaryLocation(const std::wstring& folder);

} // namespace ZorivanLorix

#include "cli/install/DefaultFileUpdateInstaller.h"
#include "cli/core/ResultCodes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/device/DevicePaths.h"
#include "cli/install/CheckedRoom.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

namespace {

// exitCode of an update flag the installer cannot carry out, 0 for a supported one.
int unsupportedFlagCode(std::int32_t flag) {
    if (flag == 5)
        return exitCodeUpdateFlag5Unsupported;
    if (flag == 6)
        return exitCodeUpdateFlag6Unsupported;
    if (flag < updateFlagReplace || flag > updateFlagRemoveFolderTree)
        return exitCodeUpdateFlagUnknown;
    return 0;
}

void removeIfEmptyFolder(const std::wstring& root, const std::wstring& client) {
    if (root.empty())
        return;
    Directory_new folder(joinDevicePath(root, client));
    if (folder.exists() && folder.isEmpty())
        folder.remove();
}

bool clientFileExists(const std::wstring& root, const std::wstring& client) {
    return !root.empty() && File_platformIndependent(joinDevicePath(root, client)).exists();
}

void removeFile(const std::wstring& root, const std::wstring& client) {
    if (root.empty())
        return;
    File_platformIndependent file(joinDevicePath(root, client));
    if (file.exists())
        file.remove();
}

// Whether installing the file writes it: a replacement (0, 2) always, a creation (1) where it is missing
// below the target root, a replacement of an existing file (3) where it exists below either root.
bool extractsFile(const InstallFile& file, const std::wstring& targetRoot, const std::wstring& otherRoot) {
    switch (file.updateFlag()) {
    case updateFlagReplace:
    case updateFlagReplaceToo:
        return true;
    case updateFlagCreateOnly:
        return !clientFileExists(targetRoot, file.client());
    case updateFlagReplaceExisting:
        return clientFileExists(targetRoot, file.client()) || clientFileExists(otherRoot, file.client());
    default:
        return false;
    }
}

// Never more than the description declares, which the space check counted. A description that gives no
// size for the file (none, or 0) declares none: the archive's own size and the room the space check found
// still bound it, as they bound every file.
std::int64_t declaredSizeOf(const InstallFile& file) {
    return file.fileSize() > 0 ? file.fileSize() : -1;
}

bool isVersionDescription(const std::wstring& client) {
    const std::size_t slash = client.rfind(L'/');
    return slash != std::wstring::npos &&
           client.compare(slash + 1, std::wstring::npos, versionXmlFileName) == 0;
}

} // namespace

DefaultFileUpdateInstaller::DefaultFileUpdateInstaller() = default;

DefaultFileUpdateInstaller::DefaultFileUpdateInstaller(ValidatedFileList& installedFiles)
    : m_recordInstalled(true), m_installedFiles(&installedFiles) {}

std::unique_ptr<IUpdateInstaller> DefaultFileUpdateInstaller::clone() const {
    return std::make_unique<DefaultFileUpdateInstaller>(*this);
}

bool DefaultFileUpdateInstaller::install(const InstallUpdate& update, const std::wstring& archivePath,
                                         const std::wstring& targetRoot, const std::wstring& /*primaryRoot*/,
                                         const std::wstring& otherRoot, ProgressObserver* observer) {
    const std::vector<InstallFile>& files = update.fileList();

    // Nothing of an update is written before all of it is known to be doable: a refused update must not
    // leave half of its files on the device.
    for (const InstallFile& file : files) {
        const int refused = unsupportedFlagCode(file.updateFlag());
        if (refused != 0) {
            logLine(L"Unsupported update flag " + formatInt(file.updateFlag()) + L" for " + file.client());
            StatusXml::instance().reportError(100, L"Operation not supported!!!", refused);
            endProcess(-1);
            return false;
        }
        if (file.client().empty() || !isConfinedRelativePath(file.client())) {
            logLine(L"Refused device path: " + file.client());
            StatusXml& status = StatusXml::instance();
            status.setStatusValue(fileNameKey, file.client());
            status.reportError(100, L"Invalid install informations!", exitCodeExtractInformationInvalid);
            return false;
        }
    }

    for (const InstallFile& file : files) {
        const std::wstring client = file.client();
        if (file.updateFlag() == updateFlagRemoveEmptyFolder) {
            removeIfEmptyFolder(targetRoot, client);
            removeIfEmptyFolder(otherRoot, client);
            continue;
        }
        // Remove (4) and remove a tree (8) are carried out elsewhere.
        if (!extractsFile(file, targetRoot, otherRoot))
            continue;
        if (file.updateFlag() == updateFlagReplaceExisting) {
            removeFile(targetRoot, client);
            removeFile(otherRoot, client);
        }
        if (!extract(file, archivePath, targetRoot, observer))
            return false;
    }
    return true;
}

bool entriesFitTheirRoom(const std::vector<UpdatePlacement>& placements) {
    std::map<std::wstring, std::int64_t> written; // by storage root
    for (const UpdatePlacement& placed : placements) {
        if (!placed.update || placed.targetRoot.empty())
            continue;
        for (const InstallFile& file : placed.update->fileList()) {
            if (!isConfinedRelativePath(file.client()) ||
                !extractsFile(file, placed.targetRoot, placed.otherRoot))
                continue;
            const std::int64_t size = packageEntrySize(placed.archivePath, file.local());
            if (size < 0)
                continue;
            const std::int64_t declared = declaredSizeOf(file);
            std::int64_t& total = written[placed.targetRoot];
            total += size;
            const std::int64_t room = CheckedRoom::left(placed.targetRoot);
            if ((declared >= 0 && size > declared) || (room >= 0 && total > room)) {
                logLine(L"The package's directory gives " + file.local() + L" " + formatInt64(size) +
                        L" bytes, past its declared size or the room found below " + placed.targetRoot);
                reportDamagedEntry(placed.targetRoot, forwardSlashes(file.client()));
                return false;
            }
        }
    }
    return true;
}

bool DefaultFileUpdateInstaller::extract(const InstallFile& file, const std::wstring& archivePath,
                                         const std::wstring& targetRoot, ProgressObserver* observer) {
    if (observer && observer->position() < observer->phases().size()) {
        ProgressPhase& phase = observer->phases()[observer->position()];
        phase.primaryText = archivePath;
        phase.secondaryText = joinDevicePath(targetRoot, file.client());
    }
    std::wstring local = file.local();
    std::wstring client = file.client();
    // The extraction itself finds the written file in place after closing it.
    bool wroteFile = false;
    const std::wstring written =
        extractPackage(archivePath, local, targetRoot, client, observer, &wroteFile, declaredSizeOf(file));
    if (written.empty() || !wroteFile) {
        logLine(L"File not extracted!!!" + file.local());
        logLine(L"Path return by extractor: " + written);
        return false;
    }
    if (m_recordInstalled && m_installedFiles && !isVersionDescription(client))
        m_installedFiles->add(archivePath, targetRoot, file);
    return true;
}

} // namespace ZorivanLorix

#include "cli/install/ProgramUpdateJob.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "cli/core/CommandRecord.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/HttpUpdateZipDownloader.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

namespace {

OptionalText optionalUtf8(const std::wstring& text) {
    if (text.empty())
        return std::nullopt;
    return toUtf8(text);
}

// Sizes come from the command; a sum that does not fit is more than any folder holds.
std::int64_t neededBytes(std::int64_t fileSize, std::int64_t uncompressed) {
    if (uncompressed > 0 && fileSize > std::numeric_limits<std::int64_t>::max() - uncompressed)
        return std::numeric_limits<std::int64_t>::max();
    if (uncompressed < 0 && fileSize < std::numeric_limits<std::int64_t>::min() - uncompressed)
        return std::numeric_limits<std::int64_t>::min();
    return fileSize + uncompressed;
}

void reportNoRoom(std::int64_t needed) {
    StatusXml::instance().reportFailure({104}, exitCodeProgramUpdateNoRoomInTempFolder,
                                        {{pathKey, userTempRoot()},
                                         {driveKey, driveOfPath(userTempRoot())},
                                         {pathSizeKey, formatDecimal2(static_cast<double>(needed))},
                                         {unitKey, megabyteUnit}});
}

void reportInstaller(const std::wstring& installerPath) {
    StatusXml& status = StatusXml::instance();
    status.setStatus(statSuccess);
    status.addDescription(installerPath);
    status.setStatusValue(exitCodeKey, formatInt(exitCodeSuccess));
    status.reportStatus();
}

// Ends the phase list of this command whatever way it ends.
struct ObserverRelease {
    ProgressObserver* observer = nullptr;
    ~ObserverRelease() {
        if (observer)
            ProgressObserver::release(observer);
    }
};

} // namespace

int ProgramUpdateJob::run(const CommandRecord& record) {
    if (record.packages.empty()) {
        // The GUI waits for a final status; a command without a package must not leave it waiting.
        StatusXml::instance().reportError(100, L"Error on reading the content information!",
                                          exitCodeInstallContentUnreadable);
        return -1;
    }
    const ContentDescription& content = record.packages.front().content;
    const std::wstring downloadFolder = tempFolder();

    // An unreadable room is treated like too little: going on could fill the disk unnoticed.
    const std::int64_t needed = neededBytes(content.fileSize, content.fileSizeUncompressed);
    const std::int64_t room =
        downloadFolder.empty() ? -1 : Directory_new(downloadFolder, false).availableSpace();
    if (room < 0 || room < needed) {
        reportNoRoom(needed);
        return 0;
    }

    ObserverRelease release{ProgressObserver::instance()};
    ProgressObserver& observer = *release.observer;
    ProgressPhase phase;
    phase.total = content.fileSize;
    observer.setPhases({phase});

    std::wstring packagePath;
    if (record.localInstall) {
        packagePath = content.url;
    } else {
        observer.setPosition(0);
        HttpUpdateZipDownloader downloader;
        DownloadItem item;
        item.setFolder(downloadFolder);
        item.setFileSize(content.fileSize);
        item.setFileSizeUncompressed(content.fileSizeUncompressed);
        item.setMd5(content.md5);
        item.setUrl(content.url);
        if (!downloader.download(item, observer, false, optionalUtf8(record.proxyHost),
                                 optionalUtf8(record.proxyPort), optionalUtf8(record.proxyUser),
                                 optionalUtf8(record.proxyPassword)))
            return 0;
        packagePath = item.localFilePath();
    }

    // The extraction leaves two of its failures (an archive without entries, a file that cannot be
    // created) unreported; the status tells afterwards whether it reported.
    StatusXml::instance().setStatus(statPreparing);
    const std::wstring installer = extractPackageFiles(packagePath);
    if (installer.empty()) {
        if (StatusXml::instance().status() != statErrorOccured)
            StatusXml::instance().reportError(100, L"File could not be extracted: " + packagePath,
                                              exitCodePackageFileNotExtracted);
        return -1;
    }

    // Only our own download goes: a package the user picked on the PC stays where it is.
    if (!record.localInstall && nativePath(installer) != nativePath(packagePath)) {
        File_platformIndependent(packagePath, false).remove();
        File_platformIndependent(packagePath + L"_INCOMPLETE.xml", false).remove();
    }
    reportInstaller(installer);
    return 0;
}

} // namespace ZorivanLorix

/*
 * Lists, imports, exports and deletes KML tracks in the tracks folder of a device's main storage
 * and optional second storage. The four operations first test the main drive with
 * isDeviceConnected and then store both drives in members, which the listing step reads back.
 * Listing fills m_tracks and turns it into an XML answer, while import and export settle on one
 * source and one target, set up a progress phase and share copyTrackFile. Methods return 0 or -1;
 * the step that fails reports the details through StatusXml, so its callers only pass the -1 on.
 */
#include "cli/data/KmlJob.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <memory>
#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "cli/data/DeviceDataPaths.h"

namespace ZorivanLorix {

namespace {

// 10 MiB (10 * 1024 * 1024) that must stay free on the device beyond the size of an imported file;
// export does not use it.
const std::int64_t kKmlSafetyMargin = 10485760;
// 256 KiB per read, and also the fallback when copyTrackFile is given a size of zero or less.
const std::int32_t kCopyBufferSize = 262144;

// Cuts at the last separator of either kind, so "C:/out/a.kml" gives "C:/out"; a path without a
// separator gives an empty string.
std::wstring parentOf(const std::wstring& path) {
    const std::size_t sep = path.find_last_of(L"/\\");
    return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
}

// Joins a PC folder and a name the way PC paths travel back to the GUI: with "/".
std::wstring pcJoin(const std::wstring& folder, const std::wstring& name) {
    // A folder that already ends in a separator, such as "C:/", must not get a second one.
    if (!folder.empty() && isPathSeparator(folder.back())) {
        return folder + name;
    }
    return folder + L"/" + name;
}

// Joins the name as given, so callers pass a bare name: import strips the PC path first, export
// and delete check isSingleName.
std::wstring trackPath(const std::wstring& drive, const std::wstring& fileName) {
    return joinDevicePath(KmlJob::tracksFolder(drive), fileName);
}

} // namespace

KmlJob::KmlJob() = default;

KmlJob::~KmlJob() {
    m_tracks.clear();
    m_drive.clear();
    m_secondDrive.clear();
}

// Listing, import, export and delete all get the folder from here, so a change moves the tracks
// for all of them together.
std::wstring KmlJob::tracksFolder(const std::wstring& drive) {
    return joinDevicePath(drive, L"ZORIVAN\\Tracks");
}

// Tests existence and write access of the main drive only. A write-protected drive counts as
// disconnected, even for listing and export. The failure is already reported here, so a caller
// must not report again.
bool KmlJob::isDeviceConnected(std::wstring drive) {
    Directory_new folder(drive, true);
    if (folder.exists() && !folder.isWriteProtected()) {
        return true;
    }
    StatusXml::instance().reportFailure({100, L"Device disconnected error!"}, exitCodeKmlDeviceDisconnected);
    return false;
}

// ---- Listing ----------------------------------------------------------------------------------

int KmlJob::getKmlFiles(std::wstring drive, std::wstring secondDrive) {
    if (!isDeviceConnected(drive)) {
        return -1;
    }
    // Set before collectTrackFiles, which takes its drives from these members and not from
    // parameters.
    m_drive = drive;
    m_secondDrive = secondDrive;
    collectTrackFiles();
    return writeKmlResponse() == 0 ? 0 : -1;
}

// Rebuilds m_tracks from scratch. A name present on both storages gives two entries, and an entry
// does not tell which storage it came from.
int KmlJob::collectTrackFiles() {
    m_tracks.clear();
    std::vector<std::wstring> drives{m_drive};
    if (!m_secondDrive.empty()) {
        drives.push_back(m_secondDrive);
    }
    for (const std::wstring& drive : drives) {
        Directory_new folder(tracksFolder(drive), true);
        // A storage without a tracks folder adds nothing and is no error, so a device with no
        // tracks yields an empty list.
        if (!folder.exists()) {
            continue;
        }
        std::vector<std::wstring> paths;
        folder.listFilePaths(false, paths);
        for (const std::wstring& path : paths) {
            bool hasDot = false;
            const std::wstring name = lastPathComponent(path);
            // Case counts ("x.KML" is not a track) and dot-names are the device's own.
            if (extensionAfterLastDot(path, &hasDot) != kmlExtension || !hasDot || name.empty() ||
                name[0] == L'.') {
                continue;
            }
            m_tracks.push_back(TrackFileEntry{name, fileDateString(path)});
        }
    }
    // Orders by name and then by the date text, so equal names from the two storages do not depend
    // on which drive was read first.
    std::stable_sort(m_tracks.begin(), m_tracks.end(), [](const TrackFileEntry& a, const TrackFileEntry& b) {
        if (a.fileName != b.fileName) {
            return utf16Less(a.fileName, b.fileName);
        }
        return utf16Less(a.creationDate, b.creationDate);
    });
    return 0;
}

// Writes one kmlFile element per track, with the name as text and the date as an attribute. With
// no tracks the root element is still written, so an empty list is a valid answer.
int KmlJob::writeKmlResponse() {
    tinyxml2::XMLDocument document;
    addUtf8Declaration(document);
    tinyxml2::XMLElement* root = document.NewElement("KmlResponse");
    document.InsertEndChild(root);
    for (const TrackFileEntry& entry : m_tracks) {
        tinyxml2::XMLElement* element = document.NewElement("kmlFile");
        element->SetAttribute("creationDate", toUtf8(entry.creationDate).c_str());
        element->SetText(toUtf8(entry.fileName).c_str());
        root->InsertEndChild(element);
    }
    if (writeAnswerDocument(document)) {
        return 0;
    }
    std::vector<std::pair<std::wstring, std::wstring>> values;
    // The status file path is added to the failure only when the answer does not go through shared
    // memory.
    if (!useSharedMemory) {
        values.emplace_back(fileKey, StatusXml::instance().statusFilePath());
    }
    StatusXml::instance().reportFailure({100, L"Error on saving the xml with kml files!"},
                                        exitCodeKmlListNotSaved, values);
    return -1;
}

// ---- Import, export, delete -------------------------------------------------------------------

void KmlJob::setProgressPhase(std::int64_t total, const std::wstring& first, const std::wstring& second) {
    ProgressPhase phase;
    phase.total = total;
    phase.primaryText = first;
    phase.secondaryText = second;
    m_observer = ProgressObserver::instance();
    m_observer->setPhases({phase});
}

// Checks run from cheap to costly: connection, extension, existence, then space. Nothing is copied
// until they have passed.
int KmlJob::importKmlFile(std::wstring drive, std::wstring secondDrive, std::wstring localFilePath,
                          bool overwrite) {
    if (!isDeviceConnected(drive)) {
        return -1;
    }
    m_drive = drive;
    m_secondDrive = secondDrive;

    bool hasDot = false;
    // The comparison is exact, as in the listing, so an imported file is one that the listing will
    // accept by its extension.
    if (extensionAfterLastDot(localFilePath, &hasDot) != kmlExtension || !hasDot) {
        StatusXml::instance().reportFailure({100, L"The file has not kml extension!"},
                                            exitCodeImportKmlNotKml);
        return -1;
    }
    File_platformIndependent local(localFilePath, true);
    if (!local.exists()) {
        StatusXml::instance().reportFailure({100, L"The file does not exist!"}, exitCodeImportKmlFileMissing,
                                            {{fileKey, localFilePath}});
        return -1;
    }
    // An earlier copy to the device that was ended part way left its unfinished file beside the tracks.
    removeLeftoverPartFiles(tracksFolder(m_drive));
    // Runs before free space is measured below, so space taken by leftovers is available to this
    // import.
    if (!m_secondDrive.empty())
        removeLeftoverPartFiles(tracksFolder(m_secondDrive));
    const std::int64_t size = local.size();
    setProgressPhase(size, std::wstring(), std::wstring());

    // A file of 5,000,000 bytes needs 15,485,760; the tests below use ">", so exactly that much
    // free space is not enough.
    const std::int64_t needed = kKmlSafetyMargin + size;
    std::wstring target;
    // The second storage is preferred, and the main one is used if the second is not given or too
    // full. If neither fits, the failure carries the figures of the main drive.
    if (!m_secondDrive.empty() && Directory_new(m_secondDrive, true).availableSpace() > needed) {
        target = m_secondDrive;
    } else if (Directory_new(m_drive, true).availableSpace() > needed) {
        target = m_drive;
    } else {
        StatusXml::instance().reportFailure({100, L"The file not fit to the device!"},
                                            exitCodeImportKmlNotEnoughSpace, spaceValues(m_drive, needed));
        return -1;
    }

    // A folder that cannot be made shows up as the copy's own failure.
    Directory_new(tracksFolder(target), true).create();
    // The name alone, whichever separator the PC path uses: nothing of the path reaches the device.
    const std::wstring destination = trackPath(target, lastPathComponent(localFilePath));
    // The phase was created with empty texts because the target storage was not yet chosen; now
    // both paths are known.
    if (!m_observer->phases().empty()) {
        m_observer->phases()[m_observer->position()].primaryText = localFilePath;
        m_observer->phases()[m_observer->position()].secondaryText = destination;
    }
    // Without overwrite, an existing file on the chosen storage is left alone and the call still
    // succeeds, with a separate code that tells the caller nothing was copied.
    if (!overwrite && File_platformIndependent(destination, true).exists()) {
        StatusXml::instance().reportCode(statSuccess, exitCodeExportKmlDestinationKept);
        return 0;
    }
    // copyTrackFile has already reported its failure or abort, so only success is reported here.
    if (copyTrackFile(localFilePath, destination, kCopyBufferSize, statImportKmlInProgress) != 0) {
        return -1;
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

int KmlJob::exportKmlFile(std::wstring drive, std::wstring secondDrive, std::wstring fileName,
                          std::wstring destinationFolder) {
    if (!isDeviceConnected(drive)) {
        return -1;
    }
    m_drive = drive;
    m_secondDrive = secondDrive;
    // Checked before the name is joined to a device path or to the destination folder.
    if (!isSingleName(fileName)) {
        StatusXml::instance().reportFailure({100, L"Error on reading the export kml files parameters!"},
                                            exitCodeExportKmlParametersUnreadable);
        return -1;
    }

    // The second storage wins when both hold the name. The flag only selects which exit codes
    // later failures use, so the caller can tell the branches apart.
    bool secondBranch = false;
    std::wstring source;
    if (!m_secondDrive.empty() &&
        File_platformIndependent(trackPath(m_secondDrive, fileName), true).exists()) {
        secondBranch = true;
        source = trackPath(m_secondDrive, fileName);
    } else {
        source = trackPath(m_drive, fileName);
        if (!File_platformIndependent(source, true).exists()) {
            StatusXml::instance().reportFailure({100, L"The file does not exist on the device!"},
                                                exitCodeExportKmlFileMissing, {{fileKey, source}});
            return -1;
        }
    }
    const std::int64_t size = File_platformIndependent(source, true).size();

    Directory_new destination(destinationFolder, true);
    if (!destination.exists()) {
        StatusXml::instance().reportFailure(
            {100, L"The destination folder does not exist!"},
            secondBranch ? exitCodeExportKmlDestinationMissingSecond : exitCodeExportKmlDestinationMissing,
            {{pathKey, destinationFolder}, {driveKey, driveOfPath(destinationFolder)}});
        return -1;
    }
    // Free space must exceed the size, so an exact fit is refused; unlike import, no margin is
    // added.
    if (!(size < destination.availableSpace())) {
        StatusXml::instance().reportFailure({100, L"There is not enough space on destination folder!"},
                                            secondBranch ? exitCodeExportKmlNotEnoughSpaceSecond
                                                         : exitCodeExportKmlNotEnoughSpace,
                                            spaceValues(destinationFolder, size));
        return -1;
    }
    // There is no overwrite choice for export: a file of this name in the folder is replaced once
    // the copy is complete.
    const std::wstring target = pcJoin(destinationFolder, fileName);
    setProgressPhase(size, source, target);
    if (copyTrackFile(source, target, kCopyBufferSize, statExportKmlInProgress) != 0) {
        return -1;
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

// Removes at most one copy, looking on the second storage first. If both storages hold the name,
// the one on the main storage remains and a further call removes it.
int KmlJob::deleteKmlFile(std::wstring drive, std::wstring secondDrive, std::wstring fileName) {
    if (!isDeviceConnected(drive)) {
        return -1;
    }
    m_drive = drive;
    m_secondDrive = secondDrive;
    if (!isSingleName(fileName)) {
        StatusXml::instance().reportFailure({100, L"Error on reading the delete kml files parameters!"},
                                            exitCodeDeleteKmlParametersUnreadable);
        return -1;
    }

    // Returns -1 so that both branches can report and leave in one statement; the exit code tells
    // which storage failed.
    auto deleteFailure = [&fileName](int exitCode, const std::wstring& path) {
        StatusXml::instance().reportFailure(
            {100, L"The file could not be deleted!"}, exitCode,
            {{pathKey, parentOf(path)}, {fileKey, fileName}, {driveKey, driveOfPath(path)}});
        return -1;
    };
    if (!m_secondDrive.empty()) {
        const std::wstring second = trackPath(m_secondDrive, fileName);
        File_platformIndependent file(second, true);
        if (file.exists()) {
            if (!file.remove()) {
                return deleteFailure(exitCodeDeleteKmlCompanionNotDeleted, second);
            }
            StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
            return 0;
        }
    }
    const std::wstring main = trackPath(m_drive, fileName);
    File_platformIndependent file(main, true);
    if (!file.exists()) {
        StatusXml::instance().reportFailure({100, L"The file does not exist on the device!"},
                                            exitCodeDeleteKmlFileMissing, {{fileKey, main}});
        return -1;
    }
    if (!file.remove()) {
        return deleteFailure(exitCodeDeleteKmlNotDeleted, main);
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

// ---- Copy -------------------------------------------------------------------------------------

int KmlJob::copyTrackFile(std::wstring source, std::wstring destination, std::int32_t bufferSize,
                          int progressStatus) {
    File_platformIndependent input(source, true);
    if (!input.openForRead()) {
        StatusXml::instance().reportFailure({100, L"Could not open the sources file!"},
                                            exitCodeKmlSourceNotOpened, {{fileKey, source}});
        return -1;
    }
    // The copy grows under a temporary name and replaces the destination only when complete, so a
    // failed or aborted copy leaves an existing track as it was.
    auto createFailure = [&]() {
        StatusXml::instance().reportFailure({100, L"Could not create the destination file!"},
                                            exitCodeKmlDestinationNotCreated,
                                            {{fileKey, destination}, {pathKey, parentOf(destination)}});
        return -1;
    };
    const std::unique_ptr<File_platformIndependent> made =
        File_platformIndependent::createWorkFileBeside(destination);
    if (!made) {
        input.close();
        return createFailure();
    }
    File_platformIndependent& output = *made;
    const std::wstring temporary = output.path();
    // Import and export have set the observer already; this covers a call made without a progress
    // phase.
    if (m_observer == nullptr) {
        m_observer = ProgressObserver::instance();
    }

    StatusXml& status = StatusXml::instance();
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : kCopyBufferSize));
    bool error = false;
    while (!status.abortRequested() && !error) {
        std::int32_t count = 0;
        const int result = input.read(buffer.data(), static_cast<std::int32_t>(buffer.size()), count);
        // No bytes together with result 1 is the normal end of the input; no bytes with another
        // result is a read error. With full reads, 600,000 bytes arrive as 262,144, 262,144 and
        // 75,712, and a fourth read finds the end.
        if (count <= 0) {
            if (result == 1) {
                input.close();
                // The output is closed before the swap, and a failed close counts as an incomplete
                // copy: the work file is removed and the destination stays untouched.
                const bool closed = output.close();
                if (!closed || !replaceFileWith(temporary, destination)) {
                    File_platformIndependent(temporary, true).remove();
                    return createFailure();
                }
                return 0;
            }
            error = true;
            break;
        }
        // A short write counts as an error, since going on would leave a gap in the copy.
        if (output.write(buffer.data(), count) != count) {
            error = true;
            break;
        }
        // Added only after the write succeeded, so progress counts bytes written and not merely
        // read.
        m_observer->addProgress(count, progressStatus);
        // Polled once per chunk; the loop condition then acts on it. An abort seen after the last
        // chunk still discards the copy, because the end of input is only found by a further read.
        status.checkAbortRequest();
    }
    // Both files are closed before the work file is removed, as Windows may refuse to delete a
    // file that is still open.
    input.close();
    output.close();
    File_platformIndependent(temporary, true).remove();
    // An abort takes precedence over the error flag, so a cancelled copy is not reported as a
    // failed one.
    if (status.abortRequested()) {
        m_observer->reportAbort(std::wstring());
    } else {
        StatusXml::instance().reportFailure({100, L"An error occurred at the copy process!"},
                                            exitCodeKmlCopyFailed);
    }
    return -1;
}

} // namespace ZorivanLorix

/*
 * Lists, deletes, exports and imports sets of POI files on up to two device storages, and changes
 * a set's icon. A set is a base name with one file for each main extension plus an icon under one
 * of the optional extensions. Each command method first stores its parameters in the job's fields,
 * from which the helpers then build their paths, and has them checked by parametersConfined before
 * it touches a storage. Failures are reported through StatusXml where they are noticed and end the
 * command with a nonzero result; the listing goes out as an XML answer instead of a success
 * report.
 */
#include "cli/data/DeviceFilesJob.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/SharedMemoryChannel.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"

namespace ZorivanLorix {

namespace {

// In bytes, 10 * 1024 * 1024. importFiles and addFile add it to the size of what they copy, so a
// storage is not filled to its last byte.
const std::int64_t kDeviceFilesSafetyMargin = 10485760;
// Limit in bytes for the file named in the import command alone, not for the whole set; a file of
// exactly this size is still accepted.
const std::int64_t kLargestImport = 10485760;

bool fileExists(const std::wstring& path) {
    return File_platformIndependent(path, true).exists();
}

std::int64_t fileSize(const std::wstring& path) {
    return File_platformIndependent(path, true).size();
}

// Room of a storage that takes new files: none when it is missing or write-protected.
std::int64_t writableFreeSpace(const std::wstring& storage) {
    if (storage.empty()) {
        // The -1 fails the comparison in importFiles even for tiny files, because the room needed
        // there starts from the safety margin.
        return -1;
    }
    Directory_new folder(storage, true);
    if (!folder.exists() || folder.isWriteProtected()) {
        return -1;
    }
    return folder.availableSpace();
}

// Makes the same checks as writableFreeSpace but leaves the room to the caller, because addFile
// also counts the size of an icon already on the storage.
bool storageUsable(const std::wstring& storage) {
    if (storage.empty()) {
        return false;
    }
    Directory_new folder(storage, true);
    return folder.exists() && !folder.isWriteProtected();
}

std::vector<std::wstring> splitList(const std::wstring& text) {
    std::vector<std::wstring> parts;
    splitString(text, extensionListSeparator, parts);
    // The result holds at least one entry, so front() is valid for the callers. The single empty
    // entry stands for "no extension given", and code that walks the list has to expect it.
    if (parts.empty()) {
        parts.emplace_back();
    }
    return parts;
}

// The outcome is not passed on: the file removed this way is an extra beside the set, and the
// command goes on whether or not it was there.
void removeIfPresent(const std::wstring& path) {
    File_platformIndependent file(path, true);
    if (file.exists()) {
        file.remove();
    }
}

} // namespace

DeviceFilesJob::DeviceFilesJob() = default;

DeviceFilesJob::~DeviceFilesJob() {
    m_extensions.clear();
    m_optionalExtensions.clear();
    m_fileSets.clear();
}

void DeviceFilesJob::setStorageOrder(const std::wstring& main, const std::wstring& second, bool mainFirst) {
    // Without a second storage the main one stays primary even if the command prefers the other,
    // so m_primaryDrive is not left empty in favour of a storage that was not named.
    if (mainFirst || second.empty()) {
        m_primaryDrive = main;
        m_secondaryDrive = second;
    } else {
        m_primaryDrive = second;
        m_secondaryDrive = main;
    }
}

// Folders and extensions from the command end up in device paths: none of them may lead out of the
// storage's POI folder.
bool DeviceFilesJob::parametersConfined(const wchar_t* commandName, int exitCode, bool checkExtensions) {
    // The optional folder may be empty, meaning there is no derived file to remove, while the
    // searching folder has to pass the check itself. Empty extensions pass too. Fields that a
    // command does not set keep their earlier value, which is empty in a new job and therefore
    // accepted.
    bool confined =
        isConfinedDeviceFolder(m_searchingFolder) &&
        (m_optionalSearchingFolder.empty() || isConfinedDeviceFolder(m_optionalSearchingFolder)) &&
        isConfinedExtension(m_optionalDeleteExtension);
    if (checkExtensions) {
        for (const std::wstring& extension : m_extensions) {
            confined = confined && isConfinedExtension(extension);
        }
    }
    for (const std::wstring& extension : m_optionalExtensions) {
        confined = confined && isConfinedExtension(extension);
    }
    if (!confined) {
        logLine(L"Refused a POI folder or extension that leaves the device folder");
        // The command name only completes the message, for example "Error on reading the GET_FILES
        // parameters!"; the report is made here, so callers just return.
        StatusXml::instance().reportFailure(
            {100, std::wstring(L"Error on reading the ") + commandName + L" parameters!"}, exitCode);
    }
    return confined;
}

std::wstring DeviceFilesJob::poiFolder(const std::wstring& storage) const {
    return joinDevicePath(storage, m_searchingFolder, PathJoin::slash);
}

void DeviceFilesJob::removeLeftoverCopies() const {
    // An earlier copy that was ended part way left its unfinished files in the POI folders, where they
    // would take the room the new copy needs.
    for (const std::wstring& storage : {m_primaryDrive, m_secondaryDrive}) {
        if (!storage.empty())
            removeLeftoverPartFiles(poiFolder(storage));
    }
}

std::wstring DeviceFilesJob::setFilePath(const std::wstring& storage, const std::wstring& base,
                                         const std::wstring& extension) const {
    // Base "Cafes" and extension "csv" give "Cafes.csv" in the storage's POI folder. The dot is
    // added even for an empty extension, which gives "Cafes.".
    return joinDevicePath(poiFolder(storage), base + L"." + extension, PathJoin::slash);
}

// Names the derived file that belongs to a set, in its own folder on the same storage. Callers
// first make sure that both the optional folder and the optional delete extension are given.
std::wstring DeviceFilesJob::optionalFilePath(const std::wstring& storage, const std::wstring& base) const {
    const std::wstring folder = joinDevicePath(storage, m_optionalSearchingFolder, PathJoin::slash);
    return joinDevicePath(folder, base + L"." + m_optionalDeleteExtension, PathJoin::slash);
}

std::wstring DeviceFilesJob::findIcon(const std::wstring& storage, const std::wstring& base) const {
    // The order of the list decides: with "png;bmp" and both files present, the png is returned.
    // An empty result means that the set has no icon on this storage.
    for (const std::wstring& extension : m_optionalExtensions) {
        const std::wstring path = setFilePath(storage, base, extension);
        if (fileExists(path)) {
            return path;
        }
    }
    return std::wstring();
}

// Removes the set's icons except the one at `kept`; an empty `kept` removes them all. Removal is
// best effort, and its result does not change the outcome of the command.
void DeviceFilesJob::removeOtherIcons(const std::wstring& storage, const std::wstring& base,
                                      const std::wstring& kept) const {
    for (const std::wstring& extension : m_optionalExtensions) {
        // An entry that names no icon, or a main file of the set, is no icon to remove.
        if (extension.empty() ||
            std::find(m_extensions.begin(), m_extensions.end(), extension) != m_extensions.end()) {
            continue;
        }
        const std::wstring path = setFilePath(storage, base, extension);
        // Comparing the text alone is not enough: two different spellings may name one file, and
        // removing the second would then take away the icon that has to stay. The namesSameFile
        // test is left out when nothing is kept.
        if (path != kept && fileExists(path) && (kept.empty() || !namesSameFile(path, kept))) {
            File_platformIndependent(path, true).remove();
        }
    }
}

// A set counts only when each main file and at least one icon exist. listFileSets and deleteFiles
// both rely on this test, so a base name without an icon is neither listed nor deleted. `icon` is
// written only once the main files have been found.
bool DeviceFilesJob::setComplete(const std::wstring& storage, const std::wstring& base,
                                 std::wstring& icon) const {
    for (const std::wstring& extension : m_extensions) {
        if (!fileExists(setFilePath(storage, base, extension))) {
            return false;
        }
    }
    icon = findIcon(storage, base);
    return !icon.empty();
}

// ---- Listing ----------------------------------------------------------------------------------

int DeviceFilesJob::getFiles(std::wstring storageCardDrive, std::wstring secondDrive, std::wstring extensions,
                             std::wstring searchingFolder, std::wstring optionalExtension) {
    m_primaryDrive = storageCardDrive;
    m_secondaryDrive = secondDrive;
    m_searchingFolder = searchingFolder;
    m_extensions = splitList(extensions);
    m_optionalExtensions = splitList(optionalExtension);
    // Each set is discovered through its file with the first extension; the other extensions are
    // then looked up by base name. That way a set of several files appears once per storage in the
    // list.
    m_firstExtension = m_extensions.front();
    if (!parametersConfined(L"GET_FILES", exitCodeAddFileParametersUnreadable, true)) {
        return -1;
    }
    listFileSets();
    // Has no result to check: when the limits cannot be read, the answer is sent without them.
    readPoiLimits();
    if (writeGetFilesResponse() != 0) {
        StatusXml::instance().reportFailure({100, L"An error occurred when trying to save data to disk."},
                                            exitCodeGetFilesNotSaved);
        return -1;
    }
    return 0;
}

// Rebuilds m_fileSets from the POI folder of each storage, the primary one first. A base name that
// is complete on both storages gives two entries, told apart by their full paths.
void DeviceFilesJob::listFileSets() {
    m_fileSets.clear();
    std::vector<std::wstring> storages{m_primaryDrive};
    if (!m_secondaryDrive.empty()) {
        storages.push_back(m_secondaryDrive);
    }
    for (const std::wstring& storage : storages) {
        const std::wstring folder = poiFolder(storage);
        std::vector<std::wstring> paths;
        Directory_new(folder, true).listFilePaths(false, paths);
        for (const std::wstring& path : paths) {
            bool hasDot = false;
            // The comparison is exact, so "CSV" does not match "csv". The dot test matters when
            // the first extension is empty, because a path without any dot also yields an empty
            // text. A dot in a folder name does no harm: the text after it would contain a
            // separator, which parametersConfined refuses in an extension.
            if (extensionAfterLastDot(path, &hasDot) != m_firstExtension || !hasDot) {
                continue;
            }
            const std::wstring name = lastPathComponent(path);
            const std::wstring base = textBeforeLastDot(name);
            std::wstring icon;
            if (!setComplete(storage, base, icon)) {
                continue;
            }
            PoiFileSet set;
            for (const std::wstring& extension : m_extensions) {
                const std::wstring file = setFilePath(storage, base, extension);
                // Entries are keyed by full path and hold the file's date, which the answer later
                // writes as CreationDate.
                set.files[file] = fileDateString(file);
            }
            set.files[icon] = fileDateString(icon);
            m_fileSets.push_back(set);
        }
    }
}

void DeviceFilesJob::readPoiLimits() {
    // Cleared first, so that each early return below leaves both limits empty and no value from an
    // earlier call reaches the answer.
    m_maxPois.clear();
    m_maxPoiFiles.clear();
    tinyxml2::XMLDocument document;
    if (!loadXmlFile(document,
                     joinDevicePath(m_primaryDrive, L"ZORIVAN\\Settings/ApplicationSettings.xml"))) {
        return;
    }
    tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || std::string(root->Name()) != "Settings") {
        return;
    }
    std::string pois;
    std::string files;
    // Both limits are taken or neither: writeGetFilesResponse tests only m_maxPois before it
    // writes the two attributes.
    if (queryXmlText(root, "/Settings/UserPois/MyPois/MaxPois", pois) &&
        queryXmlText(root, "/Settings/UserPois/MyPois/MaxPoiFiles", files)) {
        m_maxPois = fromUtf8(pois);
        m_maxPoiFiles = fromUtf8(files);
    }
}

int DeviceFilesJob::countLines(const std::wstring& path) {
    File_platformIndependent file(path, true);
    if (!file.openForRead()) {
        return 0;
    }
    std::vector<char> buffer(65536);
    int lines = 0;
    // Starting with a line end makes an empty file count 0 lines. The value is carried from block
    // to block, so only the very last byte of the file decides whether an unfinished line is
    // added.
    char last = '\n';
    for (;;) {
        std::int32_t count = 0;
        file.read(buffer.data(), static_cast<std::int32_t>(buffer.size()), count);
        if (count <= 0) {
            break;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            if (buffer[static_cast<std::size_t>(i)] == '\n') {
                ++lines;
            }
        }
        last = buffer[static_cast<std::size_t>(count - 1)];
    }
    file.close();
    // "a\nb" holds one line end and finishes with "b", giving 1 + 1 = 2 lines; "a\nb\n" holds two
    // and gives 2 as well.
    return last == '\n' ? lines : lines + 1;
}

int DeviceFilesJob::writeGetFilesResponse() {
    tinyxml2::XMLDocument document;
    addUtf8Declaration(document);
    tinyxml2::XMLElement* root = document.NewElement("GetFilesResponse");
    document.InsertEndChild(root);
    // Counts sets, not single files: two sets of one csv and one icon each give filesNumber 2,
    // although four paths follow.
    root->SetAttribute("filesNumber", static_cast<int>(m_fileSets.size()));
    if (!m_maxPois.empty()) {
        root->SetAttribute("MaxPois", toUtf8(m_maxPois).c_str());
        root->SetAttribute("MaxPoiFiles", toUtf8(m_maxPoiFiles).c_str());
    }
    for (const PoiFileSet& set : m_fileSets) {
        // Stays 0 for a set without a csv file. Otherwise the first csv entry supplies the number
        // and ends the search, so further files do not add to it.
        int lines = 0;
        for (const auto& entry : set.files) {
            const std::wstring extension = extensionAfterLastDot(entry.first);
            if (extension == csvExtension || extension == csvExtensionUpperCase) {
                lines = fileExists(entry.first) ? countLines(entry.first) : 0;
                break;
            }
        }
        tinyxml2::XMLElement* file = document.NewElement("File");
        file->SetAttribute("nr", lines);
        for (const auto& entry : set.files) {
            // The element name depends on the extension alone, so an extension listed as both main
            // and optional is written as OptionalFileName.
            bool optional = false;
            const std::wstring extension = extensionAfterLastDot(entry.first);
            for (const std::wstring& icon : m_optionalExtensions) {
                optional = optional || icon == extension;
            }
            tinyxml2::XMLElement* child = document.NewElement(optional ? "OptionalFileName" : "FileName");
            child->SetAttribute("CreationDate", toUtf8(entry.second).c_str());
            child->SetText(toUtf8(entry.first).c_str());
            file->InsertEndChild(child);
        }
        root->InsertEndChild(file);
    }
    return writeAnswerDocument(document) ? 0 : -1;
}

// ---- Delete -----------------------------------------------------------------------------------

int DeviceFilesJob::deleteFiles(std::wstring storageCardDrive, std::wstring secondDrive,
                                std::wstring fileName, std::wstring extensions, std::wstring searchingFolder,
                                std::wstring optionalExtension, std::wstring optionalDeleteExtension,
                                std::wstring optionalSearchingFolder) {
    m_primaryDrive = storageCardDrive;
    m_secondaryDrive = secondDrive;
    m_sourceBase = fileName;
    m_searchingFolder = searchingFolder;
    m_optionalDeleteExtension = optionalDeleteExtension;
    m_optionalSearchingFolder = optionalSearchingFolder;
    m_extensions = splitList(extensions);
    m_optionalExtensions = splitList(optionalExtension);
    if (!parametersConfined(L"DELETE_FILES", exitCodeAddFileParametersUnreadable, true)) {
        return -1;
    }
    // The base name goes into paths that are then deleted, so it must be one plain name. It is
    // used as given here, without cutting an extension as exportFiles and importFiles do.
    if (!isSingleName(m_sourceBase)) {
        StatusXml::instance().reportFailure({100, L"Error on reading the DELETE_FILES parameters!"},
                                            exitCodeDeviceFilesParametersUnreadable);
        return -1;
    }

    bool found = false;
    // Each storage travels with its own exit code, so the failure report tells on which of the two
    // the deletion failed.
    std::vector<std::pair<std::wstring, int>> storages{{m_primaryDrive, exitCodeDeleteFilesPrimaryFailed}};
    if (!m_secondaryDrive.empty()) {
        storages.emplace_back(m_secondaryDrive, exitCodeDeleteFilesSecondaryFailed);
    }
    for (const auto& storage : storages) {
        std::wstring icon;
        // The set is deleted from every storage that holds it complete; a storage without it is
        // skipped, and only a miss on all of them is reported as not found.
        if (!setComplete(storage.first, m_sourceBase, icon)) {
            continue;
        }
        found = true;
        for (const std::wstring& extension : m_extensions) {
            File_platformIndependent file(setFilePath(storage.first, m_sourceBase, extension), true);
            // A main file that cannot be removed ends the command at once, before the icons of
            // this storage and before the next storage are touched.
            if (!file.remove()) {
                const std::wstring folder = poiFolder(storage.first);
                StatusXml::instance().reportFailure(
                    {100, L"An error occurred when trying to delete the files."}, storage.second,
                    {{pathKey, folder}, {driveKey, driveOfPath(folder)}});
                return -1;
            }
        }
        // The empty path means that no icon is kept. This runs after the main files, so a refused
        // deletion above leaves the icons where they are.
        removeOtherIcons(storage.first, m_sourceBase, std::wstring());
        if (!m_optionalDeleteExtension.empty() && !m_optionalSearchingFolder.empty()) {
            removeIfPresent(optionalFilePath(storage.first, m_sourceBase));
        }
    }
    if (!found) {
        StatusXml::instance().reportFailure({100, L"The specified file could not be found."},
                                            exitCodeDeleteFilesNotFound);
        return -1;
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

// ---- Export -----------------------------------------------------------------------------------

int DeviceFilesJob::exportFiles(std::wstring storageCardDrive, std::wstring secondDrive,
                                std::wstring fileName, std::wstring extensions, std::wstring searchingFolder,
                                bool defaultStorage, std::wstring destinationFolder) {
    setStorageOrder(storageCardDrive, secondDrive, defaultStorage);
    // The command names one file of the set: "Cafes.csv" becomes the base "Cafes", to which each
    // requested extension is added again.
    m_sourceBase = textBeforeLastDot(fileName);
    m_searchingFolder = searchingFolder;
    m_destinationFolder = destinationFolder;
    m_extensions = splitList(extensions);
    if (!parametersConfined(L"EXPORT_FILES", exitCodeAddFileParametersUnreadable, true)) {
        return -1;
    }
    // Both texts are tested because cutting the extension can change the verdict: ".csv" is a
    // name, but it leaves an empty base.
    if (!isSingleName(fileName) || !isSingleName(m_sourceBase)) {
        StatusXml::instance().reportFailure({100, L"Error on reading the EXPORT_FILES parameters!"},
                                            exitCodeDeviceFilesParametersUnreadable);
        return -1;
    }

    // Adds up the sizes of the requested files and stops at the first one missing. The sum
    // restarts at 0 on each call, so a partial sum from the primary storage does not leak into the
    // one for the secondary. Unlike setComplete, it asks for no icon.
    auto allPresent = [this](const std::wstring& storage, std::int64_t& total) {
        total = 0;
        for (const std::wstring& extension : m_extensions) {
            const std::wstring path = setFilePath(storage, m_sourceBase, extension);
            if (!fileExists(path)) {
                return false;
            }
            total += fileSize(path);
        }
        return true;
    };
    std::int64_t total = 0;
    std::wstring source = m_primaryDrive;
    // All files come from a single storage. If one is missing on the primary, the whole set is
    // looked for on the secondary, and the two are not mixed.
    if (!allPresent(m_primaryDrive, total)) {
        if (m_secondaryDrive.empty()) {
            StatusXml::instance().reportFailure(
                {100, L"The files you specified could not be found on the device."},
                exitCodeExportFilesNotFound, {{fileKey, m_sourceBase}});
            return -1;
        }
        if (!allPresent(m_secondaryDrive, total)) {
            StatusXml::instance().reportFailure(
                {100, L"The files you specified could not be found on the device."},
                exitCodeExportFilesNotFoundOnEither, {{fileKey, m_sourceBase}});
            return -1;
        }
        source = m_secondaryDrive;
    }

    Directory_new destination(m_destinationFolder, true);
    if (!destination.exists() || destination.isWriteProtected()) {
        StatusXml::instance().reportFailure(
            {100, L"The destination folder does not exist or is write protected."},
            exitCodeExportFilesDestinationUnusable);
        return -1;
    }
    // Unlike an import, an export adds no safety margin, so files that fill the remaining room
    // exactly are accepted.
    if (total > destination.availableSpace()) {
        StatusXml::instance().reportFailure({100, L"The files could not fit to the destination folder."},
                                            exitCodeExportFilesNotEnoughSpace,
                                            spaceValues(m_destinationFolder, total));
        return -1;
    }
    for (const std::wstring& extension : m_extensions) {
        // The first failed copy ends the export with the copy's own result instead of -1; files
        // copied before it stay in the destination folder.
        const int result = copyFileBuffered(setFilePath(source, m_sourceBase, extension),
                                            m_destinationFolder + L"/" + m_sourceBase + L"." + extension);
        if (result != 0) {
            StatusXml::instance().reportFailure({100, L"An error occurred at copy process."},
                                                exitCodeExportFilesCopyFailed);
            return result;
        }
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

// ---- Import -----------------------------------------------------------------------------------

std::wstring DeviceFilesJob::importName() const {
    // In an import m_sourceBase is a full path without extension, so "/data/Cafes" gives "Cafes".
    // Only this last part is used on the device.
    return lastPathComponent(m_sourceBase);
}

// Checks that every source file exists while adding up the sizes, and leaves -1 in `total` when
// one is missing. It needs m_iconExtension from importFiles, and sets m_iconFromSource, which
// copyImportFiles and the final report read.
int DeviceFilesJob::sumImportSizes(std::int64_t& total) {
    m_iconFromSource = false;
    total = 0;
    for (const std::wstring& extension : m_extensions) {
        const std::wstring path = m_sourceBase + L"." + extension;
        if (!fileExists(path)) {
            total = -1;
            return -1;
        }
        total += fileSize(path);
    }
    // An empty m_iconExtension means that no icon lies beside the source, so the default icon has
    // to exist and its size is counted instead.
    const std::wstring icon =
        m_iconExtension.empty() ? m_defaultFileToCopy : m_sourceBase + L"." + m_iconExtension;
    if (!fileExists(icon)) {
        total = -1;
        return -1;
    }
    total += fileSize(icon);
    m_iconFromSource = !m_iconExtension.empty();
    return 0;
}

// Copies the main files first and deals with the icon afterwards. It returns the first nonzero
// copy result, so the old icons are cleared only after everything has been copied.
int DeviceFilesJob::copyImportFiles(const std::wstring& target) {
    const std::wstring name = importName();
    for (const std::wstring& extension : m_extensions) {
        const int result =
            copyFileBuffered(m_sourceBase + L"." + extension, setFilePath(target, name, extension));
        if (result != 0) {
            return result;
        }
    }
    // A set replaced without an icon beside its source keeps the icon it has on the device, whatever
    // its extension.
    std::wstring icon = m_iconFromSource ? std::wstring() : findIcon(target, name);
    // An icon beside the source leaves `icon` empty at this point and so replaces the one on the
    // device; the flag is true only when an existing device icon is used in place of the default.
    m_deviceIconKept = !icon.empty();
    if (!m_deviceIconKept) {
        const std::wstring source =
            m_iconFromSource ? m_sourceBase + L"." + m_iconExtension : m_defaultFileToCopy;
        // The default icon takes the set's base name but keeps its own extension: a default
        // "poi.png" for the set "Cafes" arrives as "Cafes.png".
        if (m_iconExtension.empty()) {
            m_iconExtension = extensionAfterLastDot(m_defaultFileToCopy);
        }
        icon = setFilePath(target, name, m_iconExtension);
        const int result = copyFileBuffered(source, icon);
        if (result != 0) {
            return result;
        }
    }
    // Leaves the set with one icon, either the copied or the kept one, even when an earlier icon
    // had another extension.
    removeOtherIcons(target, name, icon);
    return 0;
}

// Settles everything that can refuse the import before the first file is copied: parameters,
// source files, size, room and existing names. The icon's extension must be known before the sizes
// are added up, and the target storage before existing names can be looked for.
int DeviceFilesJob::importFiles(std::wstring storageCardDrive, std::wstring secondDrive,
                                std::wstring fileName, std::wstring extensions, std::wstring searchingFolder,
                                bool defaultStorage, bool overwrite, std::wstring optionalExtension,
                                std::wstring defaultFileToCopy, std::wstring optionalDeleteExtension,
                                std::wstring optionalSearchingFolder) {
    setStorageOrder(storageCardDrive, secondDrive, defaultStorage);
    m_sourceBase = textBeforeLastDot(fileName);
    m_searchingFolder = searchingFolder;
    m_overwrite = overwrite;
    m_defaultFileToCopy = defaultFileToCopy;
    m_optionalDeleteExtension = optionalDeleteExtension;
    m_optionalSearchingFolder = optionalSearchingFolder;
    m_extensions = splitList(extensions);
    m_optionalExtensions = splitList(optionalExtension);
    if (!parametersConfined(L"IMPORT_FILES", exitCodeAddFileParametersUnreadable, true)) {
        return -1;
    }
    // Runs after the folder has passed parametersConfined, because it deletes files there, and
    // before the free room is measured, so that the space it wins back counts.
    removeLeftoverCopies();
    m_iconExtension.clear();
    // The first listed extension with a file beside the source wins. If none has one,
    // m_iconExtension stays empty and the default icon is used.
    for (const std::wstring& extension : m_optionalExtensions) {
        if (fileExists(m_sourceBase + L"." + extension)) {
            m_iconExtension = extension;
            break;
        }
    }
    // The default icon's extension names the icon on the device: it must stay one name too.
    if (m_iconExtension.empty() && !isConfinedExtension(extensionAfterLastDot(m_defaultFileToCopy))) {
        StatusXml::instance().reportFailure({100, L"Error on reading the IMPORT_FILES parameters!"},
                                            exitCodeImportFilesParametersUnreadable);
        return -1;
    }
    std::int64_t total = 0;
    if (sumImportSizes(total) != 0) {
        StatusXml::instance().reportFailure({100, L"The files you specified does not exist."},
                                            exitCodeImportFilesSourceMissing, {{fileKey, fileName}});
        return -1;
    }
    if (fileSize(fileName) > kLargestImport) {
        StatusXml::instance().reportFailure({100, L"File size to big!"}, exitCodeImportFilesTooBig);
        return -1;
    }

    // Files of 2000000 bytes in total need 10485760 + 2000000 = 12485760 bytes free. The primary
    // storage is taken whenever it has that much, and the secondary is asked only when it does
    // not.
    const std::int64_t needed = kDeviceFilesSafetyMargin + total;
    std::wstring target;
    if (needed <= writableFreeSpace(m_primaryDrive)) {
        target = m_primaryDrive;
    } else if (m_secondaryDrive.empty()) {
        StatusXml::instance().reportFailure({100, L"The files does not fit to device."},
                                            exitCodeImportFilesNoRoomOnPrimary,
                                            spaceValues(m_primaryDrive, needed));
        return -1;
    } else if (needed <= writableFreeSpace(m_secondaryDrive)) {
        target = m_secondaryDrive;
    } else {
        StatusXml::instance().reportFailure({100, L"The files does not fit to device."},
                                            exitCodeImportFilesNoRoomOnSecondary,
                                            spaceValues(m_secondaryDrive, needed));
        return -1;
    }

    if (!Directory_new(poiFolder(target), true).create()) {
        StatusXml::instance().reportFailure({100, L"The destination file could not be create."},
                                            exitCodeImportFilesDestinationNotCreated);
        return -1;
    }
    const std::wstring name = importName();
    // Without overwrite, any main file or icon of this name on the target storage refuses the
    // import. Only the chosen storage is searched, so a set of the same name on the other one is
    // no obstacle.
    if (!m_overwrite) {
        for (const std::wstring& extension : m_extensions) {
            const std::wstring path = setFilePath(target, name, extension);
            if (fileExists(path)) {
                StatusXml::instance().reportFailure({100, L"A file with the same name exist on the device."},
                                                    exitCodeImportFilesFileExists, {{fileKey, path}});
                return -1;
            }
        }
        const std::wstring iconExtension =
            m_iconExtension.empty() ? extensionAfterLastDot(m_defaultFileToCopy) : m_iconExtension;
        // An icon of the name under another extension is the set's icon as well.
        std::wstring icon = setFilePath(target, name, iconExtension);
        // The icon is looked for first under the extension it would get, which need not be in the
        // optional list when it comes from the default file, and then under the listed ones.
        if (!fileExists(icon)) {
            icon = findIcon(target, name);
        }
        if (!icon.empty()) {
            StatusXml::instance().reportFailure({100, L"A file with the same name exist on the device."},
                                                exitCodeImportFilesIconExists, {{fileKey, icon}});
            return -1;
        }
    }
    // The copy's own result is passed on to the caller, while the refusals above return -1.
    const int copied = copyImportFiles(target);
    if (copied != 0) {
        StatusXml::instance().reportFailure({100, L"An error occurred at copy process."},
                                            exitCodeImportFilesCopyFailed);
        return copied;
    }
    // The device rebuilds its derived file from the new POI file.
    if (!m_optionalDeleteExtension.empty() && !m_optionalSearchingFolder.empty()) {
        removeIfPresent(optionalFilePath(target, name));
    }
    // An icon that was already on the device counts as the set's own, just like one from beside
    // the source; only a newly copied default icon gives the other code.
    StatusXml::instance().reportCode(statSuccess, m_iconFromSource || m_deviceIconKept
                                                      ? exitCodeAddFileWithOwnIcon
                                                      : exitCodeAddFileWithDefaultIcon);
    return 0;
}

// ---- Icon change ------------------------------------------------------------------------------

int DeviceFilesJob::addFile(std::wstring storageCardDrive, std::wstring secondDrive, std::wstring fileName,
                            std::wstring searchingFolder, std::wstring fileNameAtDestination,
                            bool defaultStorage, std::wstring optionalExtension) {
    setStorageOrder(storageCardDrive, secondDrive, defaultStorage);
    // Here the field holds the icon's full path with its extension, while the set on the device is
    // named by m_destinationBase.
    m_sourceBase = fileName;
    m_searchingFolder = searchingFolder;
    m_destinationBase = textBeforeLastDot(fileNameAtDestination);
    m_optionalExtensions = splitList(optionalExtension);
    // This command receives no main extensions and leaves m_extensions alone, so their check is
    // switched off.
    if (!parametersConfined(L"ADD_FILE", exitCodeAddFileParametersUnreadable, false)) {
        return -1;
    }
    if (!isSingleName(fileNameAtDestination) || !isSingleName(m_destinationBase)) {
        StatusXml::instance().reportFailure({100, L"Error on reading the ADD_FILE parameters!"},
                                            exitCodeAddFileParametersUnreadable);
        return -1;
    }
    removeLeftoverCopies();
    bool hasDot = false;
    std::wstring extension = extensionAfterLastDot(fileName, &hasDot);
    // Without a dot the whole text is taken as the extension and must itself equal an entry of the
    // icon list to get past the check below.
    if (!hasDot) {
        extension = fileName;
    }
    // Whole entries only: a part of "png;bmp" such as "n" or "" is no icon extension.
    bool known = false;
    for (const std::wstring& icon : m_optionalExtensions) {
        known = known || (!icon.empty() && icon == extension);
    }
    if (!known) {
        StatusXml::instance().reportFailure({100, L"BAD USAGE!"}, exitCodeAddFileBadUsage);
        return -1;
    }
    if (!fileExists(fileName)) {
        StatusXml::instance().reportFailure({100, L"The file " + fileName + L" does not exist."},
                                            exitCodeAddFileSourceMissing);
        return -1;
    }
    // An icon of 20000 bytes needs 10485760 + 20000 = 10505760 bytes.
    const std::int64_t needed = kDeviceFilesSafetyMargin + fileSize(fileName);

    // Prefers an icon with the new file's extension, which the copy would replace directly, and
    // otherwise takes the first icon found under the listed extensions.
    auto searchIcon = [&](const std::wstring& storage) {
        const std::wstring own = setFilePath(storage, m_destinationBase, extension);
        return fileExists(own) ? own : findIcon(storage, m_destinationBase);
    };
    std::wstring chosen;
    bool anyIcon = false;
    // The primary storage is chosen in this step only if it already has an icon for the set. That
    // icon's size counts as room: with an old icon of 30000 bytes and 10505760 needed, 10475760
    // free bytes are enough.
    if (storageUsable(m_primaryDrive)) {
        const std::wstring icon = searchIcon(m_primaryDrive);
        anyIcon = !icon.empty();
        if (!icon.empty() &&
            needed <= fileSize(icon) + Directory_new(m_primaryDrive, true).availableSpace()) {
            chosen = m_primaryDrive;
        }
    }
    if (chosen.empty() && storageUsable(m_secondaryDrive)) {
        const std::wstring icon = searchIcon(m_secondaryDrive);
        anyIcon = anyIcon || !icon.empty();
        // The secondary storage may also be chosen without an icon of this name. The -1 then takes
        // one byte off its free room, so it must have more than `needed` and not just as much.
        const std::int64_t iconSize = icon.empty() ? -1 : fileSize(icon);
        if (needed <= iconSize + Directory_new(m_secondaryDrive, true).availableSpace()) {
            chosen = m_secondaryDrive;
        }
    }
    // Last choice: when neither search has found an icon of this name, the primary storage takes
    // the new one if it has the room. An icon found on a storage without enough room rules this
    // step out, and the command fails instead.
    if (chosen.empty() && !anyIcon && needed <= Directory_new(m_primaryDrive, true).availableSpace()) {
        chosen = m_primaryDrive;
    }
    if (chosen.empty()) {
        // The report names the primary storage even if the secondary was tried as well.
        StatusXml::instance().reportFailure({100, L"The file does not fit to device."},
                                            exitCodeAddFileNotEnoughSpace,
                                            spaceValues(m_primaryDrive, needed));
        return -1;
    }

    // The new icon is in place before the old ones go: a failed copy leaves the set with its icon.
    const std::wstring destination = setFilePath(chosen, m_destinationBase, extension);
    if (copyFileBuffered(fileName, destination) != 0) {
        StatusXml::instance().reportFailure({100, L"An error occurred at copy process."},
                                            exitCodeAddFileCopyFailed);
        return -1;
    }
    // `destination` is passed as the icon to keep, so the file just copied survives while icons of
    // the same base under other listed extensions go.
    removeOtherIcons(chosen, m_destinationBase, destination);
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    return 0;
}

} // namespace ZorivanLorix

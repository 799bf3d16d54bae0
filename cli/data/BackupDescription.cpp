#include "cli/data/BackupDescription.h"

#include <algorithm>

#include <boost/filesystem.hpp>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"

#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

const wchar_t* const kOldLayoutFolder = L"single";

namespace {

const wchar_t* const kDescriptionExtension = L".xml";

bool isDriveText(const std::wstring& path) {
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

} // namespace

bool confineStoredPath(const std::wstring& stored, std::wstring& relative) {
    relative.clear();
    if (stored.empty() || isPathSeparator(stored[0]) || stored.find(L':') != std::wstring::npos) {
        return false;
    }
    // Part by part in place: a restore confines each of tens of thousands of paths twice.
    relative.reserve(stored.size());
    for (std::size_t start = 0; start <= stored.size();) {
        std::size_t end = start;
        while (end < stored.size() && !isPathSeparator(stored[end])) {
            if (stored[end] < 0x20) {
                relative.clear();
                return false;
            }
            ++end;
        }
        const std::size_t length = end - start;
        if (length == 2 && stored[start] == L'.' && stored[start + 1] == L'.') {
            relative.clear();
            return false;
        }
        if (length > 0 && !(length == 1 && stored[start] == L'.')) {
            if (!relative.empty()) {
                relative += L'/';
            }
            relative.append(stored, start, length);
        }
        start = end + 1;
    }
    return !relative.empty();
}

std::wstring joinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) {
        return name;
    }
    if (isPathSeparator(folder.back())) {
        return folder + name;
    }
    return folder + L"/" + name;
}

bool isBackupName(const std::wstring& name) {
    return isSingleName(name) && toDiskName(name + kDescriptionExtension).size() <= kLongestNameBytes;
}

std::wstring backupDescriptionPath(const std::wstring& root, const std::wstring& name) {
    return joinPath(joinPath(root, name), name + kDescriptionExtension);
}

std::wstring shownPath(const std::wstring& path) {
    if (isDriveText(path)) {
        return path;
    }
    std::wstring shown = path;
    for (wchar_t& c : shown) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    return shown;
}

std::wstring withoutTrailingSeparator(const std::wstring& path) {
    std::wstring trimmed = path;
    while (trimmed.size() > 1 && isPathSeparator(trimmed.back())) {
        trimmed.pop_back();
    }
    return trimmed;
}

std::wstring withDriveRoot(const std::wstring& path) {
    if (isDriveText(path) && path.size() > 2 && !isPathSeparator(path[2])) {
        return path.substr(0, 2) + L"\\" + path.substr(2);
    }
    return path;
}

std::wstring backslashed(const std::wstring& path) {
    std::wstring text = withDriveRoot(withoutTrailingSeparator(path));
    toBackslashes(text);
    return text;
}

std::string canonicalLocation(const std::wstring& path) {
    const std::string native = nativePath(path);
    if (native.empty()) {
        return std::string();
    }
    boost::system::error_code error;
    boost::filesystem::path real = boost::filesystem::weakly_canonical(native, error);
    if (error) {
        return std::string();
    }
    std::string text = real.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

bool isSameOrInside(const std::string& inner, const std::string& outer) {
    if (inner.empty() || outer.empty()) {
        return false;
    }
    if (inner == outer || outer == "/") {
        return true;
    }
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           inner[outer.size()] == '/';
}

bool renamePath(const std::wstring& from, const std::wstring& to) {
    if (nativePath(from).empty() || nativePath(to).empty()) {
        return false;
    }
    return platform::renameEntry(toDiskName(from), toDiskName(to));
}

bool isCompleteBackup(tinyxml2::XMLDocument& description, const std::wstring& backupPath) {
    tinyxml2::XMLElement* contents = description.FirstChildElement("BackupContents");
    tinyxml2::XMLElement* backup = contents ? contents->FirstChildElement("backup") : nullptr;
    tinyxml2::XMLElement* list = contents ? contents->FirstChildElement("BackupFiles") : nullptr;
    if (!backup || !list) {
        return false;
    }
    for (tinyxml2::XMLElement* file = list->FirstChildElement("File"); file;
         file = file->NextSiblingElement("File")) {
        const char* stored = file->Attribute("path");
        std::wstring relative;
        if (!stored || !confineStoredPath(fromUtf8(stored), relative) ||
            !File_platformIndependent(joinPath(backupPath, relative), false).exists()) {
            return false;
        }
    }
    return true;
}

namespace {

// The one description file directly in `folder`, without its extension; empty when there is none or
// more than one.
std::wstring describedName(const std::wstring& folder) {
    std::vector<std::wstring> files;
    Directory_new(folder, false).listFilePaths(false, files);
    const std::wstring extension = kDescriptionExtension;
    std::wstring found;
    for (const std::wstring& file : files) {
        const std::wstring name = File_platformIndependent(file, false).fileName();
        if (name.size() <= extension.size() ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
            continue;
        }
        if (!found.empty()) {
            return std::wstring();
        }
        found = name.substr(0, name.size() - extension.size());
    }
    return found;
}

// Whether `folder` (in the backup root) is a work folder, "<name>_<number>" or "_<number>"; `owner` is
// then the backup name it belongs to: the one before its number, or, in the short form, the one its
// description names (empty while it has none yet).
bool workFolderOwner(const std::wstring& folder, const std::wstring& path, std::wstring& owner) {
    const std::size_t cut = folder.rfind(L'_');
    // The number is makeUniqueName's; an earlier version's may start with a minus sign.
    const std::size_t digits =
        cut != std::wstring::npos && cut + 1 < folder.size() && folder[cut + 1] == L'-' ? cut + 2 : cut + 1;
    if (cut == std::wstring::npos || digits >= folder.size()) {
        return false;
    }
    for (std::size_t i = digits; i < folder.size(); ++i) {
        if (folder[i] < L'0' || folder[i] > L'9') {
            return false;
        }
    }
    if (cut > 0) {
        owner = folder.substr(0, cut);
        return isSingleName(owner);
    }
    owner = describedName(path);
    return owner.empty() || isSingleName(owner);
}

// Nothing but what a backup of `owner` is made of: its description and its two storage folders (no
// description when the owner is not known).
bool holdsOnlyBackupParts(const std::wstring& folder, const std::wstring& owner) {
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
    Directory_new(folder, false).listFilePaths(false, files);
    Directory_new(folder, false).listDirectoryPaths(false, folders);
    for (const std::wstring& file : files) {
        if (owner.empty() ||
            File_platformIndependent(file, false).fileName() != owner + kDescriptionExtension) {
            return false;
        }
    }
    for (const std::wstring& inner : folders) {
        const std::wstring name = File_platformIndependent(inner, false).fileName();
        if (name != storageForSoftware && name != storageForContent) {
            return false;
        }
    }
    return true;
}

} // namespace

void recoverBackupWorkFolders(const std::wstring& root, bool removeLeftovers) {
    std::vector<std::wstring> folders;
    Directory_new(root, false).listDirectoryPaths(false, folders);
    std::sort(folders.begin(), folders.end());
    for (const std::wstring& folder : folders) {
        const std::wstring name = File_platformIndependent(folder, false).fileName();
        std::wstring owner;
        if (!workFolderOwner(name, folder, owner) ||
            File_platformIndependent(backupDescriptionPath(root, name), false).exists() ||
            !holdsOnlyBackupParts(folder, owner) || platform::isFolderLocked(toUtf8(folder))) {
            continue;
        }
        const std::wstring named = owner.empty() ? std::wstring() : joinPath(root, owner);
        tinyxml2::XMLDocument description;
        const bool whole = !owner.empty() &&
                           loadXmlFile(description, joinPath(folder, owner + kDescriptionExtension)) &&
                           isCompleteBackup(description, folder);
        const bool nameTaken = whole && Directory_new(named, false).exists();
        if (whole && !nameTaken) {
            if (renamePath(folder, named)) {
                logLine(L"The backup " + owner + L" left aside by an interrupted run is listed again.");
                continue;
            }
        }
        tinyxml2::XMLDocument namedDescription;
        if (removeLeftovers &&
            (!whole || loadXmlFile(namedDescription, backupDescriptionPath(root, owner)))) {
            logLine(L"Removing what an interrupted backup run left: " + shownPath(folder));
            Directory_new(folder, false).remove();
        }
    }
}

std::wstring backupWorkName(const std::wstring& name) {
    const std::wstring number = L"_" + makeUniqueName();
    if (toDiskName(name + number).size() <= kLongestNameBytes) {
        return name + number;
    }
    return number;
}

bool forEachBackupDescription(
    const std::wstring& root,
    const std::function<bool(const std::wstring& name, tinyxml2::XMLDocument& description)>& visit) {
    std::vector<std::wstring> folders;
    Directory_new(root, false).listDirectoryPaths(false, folders);
    for (const std::wstring& folder : folders) {
        const std::wstring name = File_platformIndependent(folder, false).fileName();
        tinyxml2::XMLDocument document;
        if (!isSingleName(name) || !loadXmlFile(document, backupDescriptionPath(root, name))) {
            continue;
        }
        if (!visit(name, document)) {
            return false;
        }
    }
    return true;
}

std::vector<ProgressPhase> phasePerFile(const BackupFileSizes& files) {
    std::vector<ProgressPhase> phases;
    phases.reserve(files.size());
    for (const auto& entry : files) {
        ProgressPhase phase;
        phase.total = entry.second;
        phases.push_back(phase);
    }
    return phases;
}

void releasePhaseTexts(ProgressObserver& observer, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= observer.phases().size())
        return;
    ProgressPhase& phase = observer.phases()[static_cast<std::size_t>(index)];
    std::wstring().swap(phase.primaryText);
    std::wstring().swap(phase.secondaryText);
}

bool saveBackupDescription(const DeviceSoftwareInfo& info, const std::vector<BackupFileEntry>& files,
                           const std::wstring& path) {
    // Printed as it goes, with no document built first: a backup lists tens of thousands of files, and
    // an element with three attributes for each would cost more than their copy. The printer lays the
    // text out as it lays out a document of the same elements.
    tinyxml2::XMLPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.OpenElement("BackupContents");
    printer.OpenElement("backup");
    auto add = [&](const char* name, const std::wstring& text) {
        printer.OpenElement(name);
        printer.PushText(toUtf8(text).c_str());
        printer.CloseElement();
    };
    // The name is the backup folder's: every reader must read it back as it stands.
    printer.OpenElement("name");
    pushTextAsItStands(printer, toUtf8(info.name));
    printer.CloseElement();
    add("brand", info.brand);
    add("platform", info.platform);
    add("version", info.version);
    add("creationdate", info.creationdate);
    add("size", formatInt64(info.size));
    add("hardwareID", info.hardwareID);
    add("deviceUID", info.deviceUID);
    add("personalBackup", info.personalBackup);
    add("converted", info.converted);
    printer.CloseElement();
    printer.OpenElement("BackupFiles");
    for (const BackupFileEntry& file : files) {
        printer.OpenElement("File");
        printer.PushAttribute("path", toUtf8(file.path).c_str());
        printer.PushAttribute("size", static_cast<int64_t>(file.size));
        printer.PushAttribute("hash", "");
        printer.CloseElement();
    }
    printer.CloseElement();
    printer.CloseElement();
    return savePrintedXml(printer, path);
}

tinyxml2::XMLElement* descriptionBackupElement(tinyxml2::XMLDocument& document) {
    tinyxml2::XMLElement* contents = document.FirstChildElement("BackupContents");
    return contents ? contents->FirstChildElement("backup") : nullptr;
}

void readStoredIdentity(tinyxml2::XMLElement* backup, DeviceSoftwareInfo& info) {
    auto text = [&](const char* name) {
        tinyxml2::XMLElement* element = backup ? backup->FirstChildElement(name) : nullptr;
        const char* value = element ? element->GetText() : nullptr;
        return value ? fromUtf8(value) : std::wstring();
    };
    info.brand = text("brand");
    info.platform = text("platform");
    info.version = text("version");
    info.hardwareID = text("hardwareID");
    info.deviceUID = text("deviceUID");
    info.personalBackup = text("personalBackup");
}

std::pair<std::wstring, std::wstring> pathValue(const std::wstring& path) {
    return {pathKey, shownPath(path)};
}

std::pair<std::wstring, std::wstring> driveValue(const std::wstring& path) {
    return {driveKey, driveOfPath(shownPath(path))};
}

} // namespace ZorivanLorix

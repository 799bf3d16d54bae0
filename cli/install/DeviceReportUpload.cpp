/*
 * Works out which files on the device storage to send and uploads them. uploadDeviceReports drives
 * the steps: it reads the device description, gets the file and folder lists from a given settings
 * element or from the settings file, turns them into full paths that exist, and hands those to the
 * uploader. Items are checked to be confined relative paths before they are joined to the drive.
 * The two reading functions report a failure through StatusXml before returning -1, so their
 * caller only passes the code on.
 */
#include "cli/install/DeviceReportUpload.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/ResultCodes.h"

#include <filesystem>

#include "cli/core/BackendLogger.h"
#include "cli/core/CommandRecord.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/DeviceSoftwareInfo.h"
#include "cli/install/CurlUploader.h"
#include "cli/install/ZipExtraction.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// Shared by a missing settings element and a refused item, so both end with the same exit code;
// only the log line written before the call tells them apart.
void reportInvalidSettings() {
    StatusXml::instance().reportFailure(
        {100, L"Invalid settings information! Contact Customer Support.", backupSettingsPath},
        exitCodeUploadSettingsInvalid);
}

std::wstring elementText(const tinyxml2::XMLElement* element) {
    // GetText gives null for an element without text. Such an item becomes an empty path and goes
    // through the same path check as the others.
    const char* text = element->GetText();
    return text ? fromUtf8(text) : std::wstring();
}

std::string attributeOrEmpty(const tinyxml2::XMLElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? std::string(value) : std::string();
}

// Items come from a file beside the program or from the command: they name places on the device
// drive only.
bool isDeviceRelative(const std::wstring& path) {
    return isConfinedRelativePath(path);
}

// A link on the device could make the upload send, and then delete, a file of the PC.
bool isSymbolicLink(const std::wstring& path) {
    const std::string native = nativeEntryPath(path);
    std::error_code ignored;
    // symlink_status looks at the link itself, where status would follow it and describe its
    // target. With the error_code overload a failed lookup does not throw and counts as not being
    // a link.
    return !native.empty() && std::filesystem::is_symlink(std::filesystem::symlink_status(native, ignored));
}

} // namespace

std::wstring uploaderSettingsPath() {
    return fromUtf8(platform::etcFolder()) + L"/UploaderSettings.xml";
}

int readUploadItems(tinyxml2::XMLElement* element, UploadFileList& files, UploadFolderList& folders) {
    if (!element) {
        reportInvalidSettings();
        return -1;
    }
    // Items are gathered in local lists and appended only after all have passed, so one refused
    // item rejects the whole set and leaves the caller's lists unchanged.
    UploadFileList newFiles;
    UploadFolderList newFolders;
    if (tinyxml2::XMLElement* list = element->FirstChildElement("files")) {
        for (tinyxml2::XMLElement* file = list->FirstChildElement("file"); file;
             file = file->NextSiblingElement("file")) {
            // A missing attribute becomes 0, the same value collectUploadFiles gives to files
            // found through a folder. The text is not interpreted here but passed on to the
            // uploader.
            const char* keep = file->Attribute("doNotDelete");
            newFiles.emplace_back(elementText(file), keep ? fromUtf8(keep) : std::wstring(L"0"));
        }
    }
    if (tinyxml2::XMLElement* list = element->FirstChildElement("folders")) {
        for (tinyxml2::XMLElement* folder = list->FirstChildElement("folder"); folder;
             folder = folder->NextSiblingElement("folder"))
            newFolders.push_back(elementText(folder));
    }
    for (const auto& item : newFiles) {
        if (!isDeviceRelative(item.first)) {
            logLine(L"Upload item outside the device drive refused: " + item.first);
            reportInvalidSettings();
            return -1;
        }
    }
    for (const auto& item : newFolders) {
        if (!isDeviceRelative(item)) {
            logLine(L"Upload item outside the device drive refused: " + item);
            reportInvalidSettings();
            return -1;
        }
    }
    files.insert(files.end(), newFiles.begin(), newFiles.end());
    folders.insert(folders.end(), newFolders.begin(), newFolders.end());
    return 0;
}

int readUploaderSettings(const std::wstring& settingsPath, const std::string& rootName,
                         const DeviceSoftwareInfo& info, UploadFileList& files, UploadFolderList& folders,
                         tinyxml2::XMLElement* settings) {
    // A settings element handed in takes precedence; the file, the root name and the device
    // information are then not looked at.
    if (settings)
        return readUploadItems(settings, files, folders);

    const std::wstring root = fromUtf8(rootName);
    // Collapsing trims the text and reduces inner runs of white space to one space, so a path
    // written on its own line in the XML arrives without the line breaks.
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (!loadXmlFile(document, settingsPath)) {
        StatusXml::instance().reportFailure(
            {100, L"Can't open " + root + L"! Contact Customer Support.", settingsPath},
            exitCodeUploadSettingsNotOpened);
        return -1;
    }
    tinyxml2::XMLElement* rootElement = document.RootElement();
    if (!rootElement || rootName != rootElement->Name()) {
        StatusXml::instance().reportFailure(
            {100, L"Invalid " + root + L" information! Contact Customer Support.", settingsPath},
            exitCodeUploadSettingsContentInvalid);
        return -1;
    }

    const std::string brand = toUtf8(info.brand);
    const std::string devicePlatform = toUtf8(info.platform);
    for (tinyxml2::XMLElement* special = rootElement->FirstChildElement("specialDeviceSettings"); special;
         special = special->NextSiblingElement("specialDeviceSettings")) {
        // Both attributes must match exactly, and the first match decides: if its items are
        // refused, no other list is tried.
        if (attributeOrEmpty(special, "brand") == brand &&
            attributeOrEmpty(special, "platform") == devicePlatform)
            return readUploadItems(special, files, folders);
    }

    // Only the first character counts: 7.5 takes the default list, while 10.0 starts with 1 and
    // ends in the failure below, as does an empty version through the null character.
    const wchar_t first = info.version.empty() ? L'\0' : info.version[0];
    if (first == L'6' || first == L'7')
        return readUploadItems(rootElement->FirstChildElement("defaultDeviceSettings7"), files, folders);
    StatusXml::instance().reportFailure(
        {100, L"Can't open " + root + L"! Contact Customer Support.", settingsPath},
        exitCodeUploadSettingsNotOpened);
    return -1;
}

int collectUploadFiles(const std::wstring& drive, const UploadFileList& files,
                       const UploadFolderList& folders, CollectedUploads& uploads) {
    for (const auto& [relative, keep] : files) {
        const std::wstring full = joinDevicePath(drive, relative, PathJoin::slash);
        if (File_platformIndependent(full, false).exists() && !isSymbolicLink(full))
            uploads.emplace(full, keep);
    }
    for (const std::wstring& relative : folders) {
        Directory_new folder(joinDevicePath(drive, relative, PathJoin::slash), false);
        // The folder itself is tested as well, since listing a linked folder would yield the files
        // of the place it points to.
        if (!folder.exists() || isSymbolicLink(folder.path()))
            continue;
        std::vector<std::wstring> paths;
        folder.listFilePaths(false, paths);
        for (const std::wstring& path : paths) {
            // A real folder can still contain links, so each listed file is tested too.
            if (!isSymbolicLink(path))
                uploads.emplace(path, L"0");
        }
    }
    return 0;
}

int uploadDeviceReports(const CommandRecord& record, tinyxml2::XMLElement* settings) {
    DeviceSoftwareInfo info;
    // Without a readable device description there is nothing to choose a list by; the summary has
    // reported that, and the command counts as done.
    if (readDeviceSoftwareInfo(info, record.storageCardDrive) != 0)
        return 0;

    UploadFileList files;
    UploadFolderList folders;
    if (readUploaderSettings(uploaderSettingsPath(), kUploaderSettingsRoot, info, files, folders, settings) !=
        0)
        return -1;

    CollectedUploads uploads;
    collectUploadFiles(record.storageCardDrive, files, folders, uploads);

    if (BackendLogger::instance().enabled()) {
        if (uploads.empty()) {
            logLine(L"No files for upload!");
        } else {
            logLine(L"Files to be uploaded:");
            for (const auto& upload : uploads)
                logLine(upload.first);
        }
    }

    CurlUploader uploader;
    if (uploader.init(record.destination) != 0)
        return -1;
    // init must have succeeded before files are added. An empty collection still goes on to
    // uploadAll, whose result alone then decides what is returned.
    for (const auto& [path, keep] : uploads)
        uploader.addFile(path, keep, std::wstring());
    return uploader.uploadAll() == 0 ? 0 : -1;
}

} // namespace ZorivanLorix

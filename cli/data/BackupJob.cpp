#include "cli/data/BackupJob.h"
#include "cli/core/BesideNames.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "cli/core/BackendLogger.h"
#include "cli/core/PathText.h"
#include "cli/core/ProgressCopy.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "cli/device/PendingActionFile.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

const std::int32_t kPrimaryBuffer = 1048576;
const std::int32_t kCardBuffer = 262144;

// True when `path` (any separators) lies below `folder`; `rest` then is the part after the folder,
// beginning with "\".
bool splitBelow(const std::wstring& path, const std::wstring& folder, std::wstring& rest) {
    if (folder.empty()) {
        return false;
    }
    const std::wstring p = backslashed(path);
    const std::wstring f = backslashed(folder);
    if (p.size() > f.size() + 1 && p.compare(0, f.size(), f) == 0 && p[f.size()] == L'\\') {
        rest = p.substr(f.size());
        return true;
    }
    return false;
}

std::wstring folderNameOf(const std::wstring& path) {
    return File_platformIndependent(path, false).fileName();
}

void reportDescriptionNotSaved() {
    StatusXml::instance().reportFailure({100, L"The xml description backup could not be saved!"},
                                        exitCodeMakeBackupDescriptionNotSaved);
}

// The name in `rest`, a path below its storage folder, that holds the first character a backup cannot
// keep, and that character as its code point; nothing where no name holds one.
StatusValues refusedNameValues(const std::wstring& rest) {
    const auto refused = std::find_if(rest.begin(), rest.end(), isUnkeptPathCharacter);
    if (refused == rest.end()) {
        return {};
    }
    const auto start = std::find_if(std::make_reverse_iterator(refused), rest.rend(), isPathSeparator).base();
    const auto end = std::find_if(refused, rest.end(), isPathSeparator);
    return {{statusCauseKey::refusedPart, std::wstring(start, end)},
            {statusCauseKey::refusedCharacter, std::to_wstring(static_cast<std::uint32_t>(*refused))}};
}

// A file whose name a backup's description cannot hold as it stands: a backup that listed it would be one
// its restore refuses, or puts back under another name. A device file's is said to be the cause: the user
// can rename that file, and the same backup made again fails alike. The name that holds what the
// description cannot keep is told on its own (`rest`, the path below its storage folder, holds it): it may
// be a folder's anywhere in a long path.
void reportNameNotDescribed(const std::wstring& source, const std::wstring& rest, bool deviceFile) {
    const std::wstring shown = shownPath(source);
    logLine(L"A file whose name the backup description cannot hold as it stands: " + shown);
    StatusValues values{{fileKey, shown}};
    if (deviceFile) {
        values.emplace_back(statusCauseKey::nameRefused, shown);
        const StatusValues refused = refusedNameValues(rest);
        values.insert(values.end(), refused.begin(), refused.end());
    }
    StatusXml::instance().reportFailure(
        {100, L"The name of this file cannot be written to the backup description!", shown},
        exitCodeMakeBackupSourcePathUnparsable, values);
}

} // namespace

BackupJob::BackupJob() = default;

BackupJob::~BackupJob() {
    if (!m_asideName.empty()) {
        const std::wstring aside = joinPath(backupRoot(), m_asideName);
        const std::wstring original = joinPath(backupRoot(), m_backupName);
        if (!renamePath(aside, original)) {
            logLine(L"Rename from " + aside + L" to " + original + L" fail!");
        }
    }
}

std::wstring BackupJob::backupRoot() const {
    return backupFolder();
}

int BackupJob::validate(std::wstring primary, std::wstring name, std::wstring secondary, bool personal) {
    m_ready = false;
    if (!name.empty() && !isBackupName(name)) {
        // The command reader refuses such names already; a job never acts on one.
        StatusXml::instance().reportFailure({100, L"Error on reading the make backup command's parameters!"},
                                            exitCodeMakeBackupParametersUnreadable);
        return -1;
    }
    if (primary.empty() || name.empty()) {
        StatusXml::instance().reportFailure(
            {100, L"The path to the client folder, or the backup name is empty!"},
            exitCodeMakeBackupPathOrNameEmpty);
        return -1;
    }
    primary = withoutTrailingSeparator(primary);
    m_primaryDir = std::make_shared<Directory_new>(primary, false);
    if (!m_primaryDir->exists()) {
        StatusXml::instance().reportFailure({100, L"The source folder doesn't exists!"},
                                            exitCodeMakeBackupSourceFolderMissing);
        return -1;
    }
    m_primaryPath = primary;
    if (!secondary.empty()) {
        secondary = withoutTrailingSeparator(secondary);
        m_secondaryDir = std::make_shared<Directory_new>(secondary, false);
        if (!m_secondaryDir->exists()) {
            StatusXml::instance().reportFailure(
                {100, L"The secondary path is provided but the directory does not exists!"},
                exitCodeMakeBackupSecondaryFolderMissing, {pathValue(secondary), driveValue(secondary)});
            return -1;
        }
    }
    m_secondaryPath = secondary;
    m_personal = personal;
    m_backupName = name;
    m_info.name = name;
    m_info.personalBackup = personal ? L"true" : L"false";
    if (readDeviceSoftwareInfo(m_info, m_primaryPath) != 0) {
        return -1;
    }
    // What an earlier run killed half way left aside is put right before this name is looked at.
    recoverBackupWorkFolders(backupRoot(), true);
    const std::wstring folder = joinPath(backupRoot(), name);
    m_workName = backupWorkName(name);
    m_backupDir = std::make_shared<Directory_new>(folder, false);
    if (!m_backupDir->exists()) {
        m_ready = true;
        return 0;
    }
    DeviceSoftwareInfo stored;
    if (readExistingDescription(folder, stored) != 0) {
        return -1;
    }
    if (!isSameDevice(m_info, stored)) {
        StatusXml::instance().reportFailure(
            {100, L"The backup name already exist, please provide another name for backup!"},
            exitCodeMakeBackupNameExists);
        return -1;
    }
    // The old backup of this device stays under its name until the new one is complete.
    m_ready = true;
    return 0;
}

int BackupJob::takeBackupName() {
    const std::wstring root = backupRoot();
    const std::wstring folder = joinPath(root, m_backupName);
    const std::wstring work = joinPath(root, m_workName);
    // The new backup's data are on the disk before it takes the name and before the old one can go,
    // so that a power cut never leaves a listed backup with short files: one flush of the whole file
    // system, much cheaper than one per file.
    if (!platform::flushFileSystem(toUtf8(work))) {
        logLine(L"The backup folder's file system could not be flushed: " + shownPath(root));
    }
    if (Directory_new(folder, false).exists()) {
        // One step swaps the new backup in and the old one out to the work name, from where it is
        // removed: the name never stands empty.
        switch (platform::exchangePaths(toUtf8(work), toUtf8(folder))) {
        case platform::ExchangeResult::Exchanged:
            m_replacedName = m_workName;
            m_workName.clear();
            return 0;
        case platform::ExchangeResult::Failed:
            StatusXml::instance().reportFailure({100, L"The old backup could not be rename!"},
                                                exitCodeMakeBackupOldBackupNotRenamed);
            return -1;
        case platform::ExchangeResult::Unsupported:
            break;
        }
        // Without an exchange the name stands empty between two renames; a run killed there leaves
        // both backups whole under work names, and the next run lists one of them again.
        const std::wstring aside = backupWorkName(m_backupName);
        if (!renamePath(folder, joinPath(root, aside))) {
            StatusXml::instance().reportFailure({100, L"The old backup could not be rename!"},
                                                exitCodeMakeBackupOldBackupNotRenamed);
            return -1;
        }
        m_asideName = aside;
    }
    if (!renamePath(work, folder)) {
        StatusXml::instance().reportFailure({100, L"The old backup could not be rename!"},
                                            exitCodeMakeBackupOldBackupNotRenamed);
        return -1; // the destructor puts the old backup back
    }
    m_replacedName = m_asideName;
    m_asideName.clear();
    m_workName.clear();
    return 0;
}

int BackupJob::run() {
    if (!m_ready) {
        return -1;
    }
    StatusXml::instance().reportCode(statPreparing, exitCodePreparing);
    int result = buildFileMap();
    if (result != 0) {
        return result;
    }
    sumFileSizes();
    const std::wstring root = backupRoot();
    Directory_new rootDir(root, false);
    if (!rootDir.exists()) {
        StatusXml::instance().reportFailure({100, L"The backup folder does not exist!"},
                                            exitCodeMakeBackupRootMissing,
                                            {pathValue(root), driveValue(root)});
        return -1;
    }
    if (m_info.size > rootDir.availableSpace()) {
        StatusXml::instance().reportFailure({100, L"The files could'n fit to the backup folder!"},
                                            exitCodeMakeBackupNotEnoughSpace,
                                            {pathValue(root), driveValue(root)});
        return -1;
    }
    result = makeBackup();
    if (result != 0) {
        removeNewBackupFolder();
        return result;
    }
    sumFileSizes();
    m_info.converted = L"false";
    result = writeBackupDescription();
    if (result != 0) {
        removeNewBackupFolder();
        return result;
    }
    result = takeBackupName();
    if (result != 0) {
        removeNewBackupFolder();
        return result;
    }
    removeOtherBackupsOfDevice();
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    ProgressObserver* observer = ProgressObserver::instance();
    ProgressObserver::release(observer);
    m_observer = nullptr;
    return 0;
}

namespace {

// True when a component of `path` below `base` (of the whole path when it does not lie below) begins
// with a dot; the device's configuration backup file is never hidden.
bool isHiddenBelow(const std::wstring& base, const std::wstring& path) {
    std::wstring rest;
    if (!splitBelow(path, base, rest)) {
        rest = backslashed(path);
    }
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) {
            end = rest.size();
        }
        if (end > start && rest[start] == L'.' &&
            rest.compare(start, end - start, L".DeviceConfigurationBackupFile") != 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The program's own files on a device, which no backup carries: what an installation or a copy cut off
// left beside the file it was writing (its beside copy, a work copy), and on the primary storage the
// record of a run under way (under each name a restore leaves out as the record's), which a restore of
// the backup would otherwise bring back long after that run. Names compare as the device's FAT file
// system compares them, without regard to ASCII case.
bool isProgramsOwn(const std::wstring& base, const std::wstring& path, bool primary) {
    std::wstring rest;
    if (!splitBelow(path, base, rest)) {
        rest = backslashed(path);
    }
    const std::size_t cut = rest.find_last_of(L'\\');
    const std::wstring name = cut == std::wstring::npos ? rest : rest.substr(cut + 1);
    if (isWorkName(name) || isBesideName(name)) {
        return true;
    }
    if (!primary) {
        return false;
    }
    // The record lies at the storage's root: the path's first step decides.
    const std::size_t first = rest.find_first_not_of(L'\\');
    const std::size_t end = first == std::wstring::npos ? rest.size() : rest.find(L'\\', first);
    return first != std::wstring::npos && namesPendingActionFile(rest.substr(first, end - first));
}

} // namespace

void BackupJob::dropHiddenPaths(const std::wstring& base, const std::vector<std::wstring>& in,
                                std::vector<std::wstring>& out) {
    for (const std::wstring& path : in) {
        if (!isHiddenBelow(base, path)) {
            out.push_back(path);
        }
    }
}

int BackupJob::buildFileMap() {
    for (const std::wstring* folder : {&m_primaryPath, &m_secondaryPath}) {
        if (folder->empty()) {
            continue;
        }
        // The sizes come with the listing, from one look at each file; a file that goes before it is
        // looked at is not listed.
        std::vector<std::wstring> listed;
        std::vector<std::int64_t> sizes;
        Directory_new(*folder, false).listFilesWithSizes(true, listed, sizes);
        // Two files listed under one path are two names that read as one (a name holding "\" reads as
        // the path below a folder of its first part): a backup would hold only one of them.
        std::vector<const std::wstring*> order;
        order.reserve(listed.size());
        for (const std::wstring& path : listed) {
            order.push_back(&path);
        }
        std::sort(order.begin(), order.end(),
                  [](const std::wstring* a, const std::wstring* b) { return *a < *b; });
        const auto twice =
            std::adjacent_find(order.begin(), order.end(),
                               [](const std::wstring* a, const std::wstring* b) { return *a == *b; });
        if (twice != order.end()) {
            std::wstring rest;
            splitBelow(**twice, *folder, rest);
            reportNameNotDescribed(**twice, rest, !m_converting);
            return -1;
        }
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const std::wstring& path = listed[i];
            if (!isHiddenBelow(*folder, path) && !isProgramsOwn(*folder, path, folder == &m_primaryPath) &&
                (!m_personal || matchesPersonalIncludes(path))) {
                m_fileMap.emplace(withDriveRoot(path), sizes[i]);
            }
        }
    }
    return 0;
}

int BackupJob::makeBackup() {
    const std::wstring backupPath = joinPath(backupRoot(), m_workName);
    if (!Directory_new(backupPath, false).create()) {
        StatusXml::instance().reportFailure({100, L"The backup folder could not be created!"},
                                            exitCodeMakeBackupFolderNotCreated,
                                            {{fileKey, shownPath(backupPath)}});
        return -1;
    }
    // Held until the end of the run: another run's clean-up leaves a folder being written alone.
    m_workLock.lock(toUtf8(backupPath));
    m_observer = ProgressObserver::instance();
    m_observer->setPhases(phasePerFile(m_fileMap));

    // The files of one folder are opened below it: its place is resolved and confined once for them.
    FolderHandle aheadFolder(FolderHandle::Use::Read);
    FolderHandle sourceFolder(FolderHandle::Use::Read);
    FolderHandle destinationFolder(FolderHandle::Use::Write);
    int index = 0;
    for (auto entry = m_fileMap.begin(); entry != m_fileMap.end(); ++entry) {
        m_observer->setPosition(index);
        const std::wstring& source = entry->first;
        // A path of fewer than two components has no separator in its stored form.
        if (backslashed(source).find(L'\\') == std::wstring::npos) {
            StatusXml::instance().reportFailure({100, L"Error on creating the map with the file path!"},
                                                exitCodeMakeBackupFileMapNotCreated);
            return -1;
        }
        std::wstring rest;
        const wchar_t* storage = nullptr;
        std::int32_t buffer = 0;
        if (splitBelow(source, m_primaryPath, rest)) {
            storage = storageForSoftware;
            buffer = kPrimaryBuffer;
        } else if (!m_secondaryPath.empty() && splitBelow(source, m_secondaryPath, rest)) {
            storage = storageForContent;
            buffer = kCardBuffer;
        } else {
            StatusXml::instance().reportFailure(
                {100, L"The path to source folder and for secondary sources folder couldn't found on the map "
                      L"struct!"},
                exitCodeMakeBackupSourcePathsNotFound);
            return -1;
        }
        // The file object creates the folders between the storage folder and the file.
        const std::wstring destination = shownPath(joinPath(backupPath, storage) + rest);
        if (index < static_cast<int>(m_observer->phases().size())) {
            m_observer->phases()[index].primaryText = source;
            m_observer->phases()[index].secondaryText = destination;
        }
        // The disk reads the next file while this one is copied.
        if (std::next(entry) != m_fileMap.end()) {
            File_platformIndependent ahead(std::next(entry)->first, false);
            ahead.openBelow(&aheadFolder);
            ahead.prefetch();
        }
        File_platformIndependent sourceFile(source, false);
        sourceFile.openBelow(&sourceFolder);
        File_platformIndependent destinationFile(destination, false);
        destinationFile.openBelow(&destinationFolder);
        // The backup lists the file as it was copied: one that changed since it was listed, or while
        // it was copied, is listed at the size its copy has.
        if (copyFile(sourceFile, destinationFile, buffer, &entry->second) != 0) {
            return -1;
        }
        releasePhaseTexts(*m_observer, index);
        ++index;
    }
    return 0;
}

int BackupJob::removeOtherBackupsOfDevice() {
    const std::wstring root = backupRoot();
    if (!m_replacedName.empty()) {
        Directory_new(joinPath(root, m_replacedName), false).remove();
        m_replacedName.clear();
    }
    std::vector<std::wstring> folders;
    Directory_new(root, false).listDirectoryPaths(false, folders);
    for (const std::wstring& folder : folders) {
        const std::wstring name = folderNameOf(folder);
        if (name == m_backupName || !isSingleName(name)) {
            continue;
        }
        StoredDescription stored;
        if (!readStoredDescriptionFile(backupDescriptionPath(root, name), stored) || !stored.sawBackup) {
            continue;
        }
        if (isSameDevice(m_info, stored.info)) {
            Directory_new(joinPath(root, name), false).remove();
        }
    }
    return 0;
}

int BackupJob::describeFiles(std::vector<BackupFileEntry>& files) {
    files.clear();
    files.reserve(m_fileMap.size());
    for (const auto& entry : m_fileMap) {
        std::wstring rest;
        BackupFileEntry file;
        if (splitBelow(entry.first, m_primaryPath, rest)) {
            file.path = storageForSoftware + rest;
        } else if (!m_secondaryPath.empty() && splitBelow(entry.first, m_secondaryPath, rest)) {
            file.path = storageForContent + rest;
        } else {
            StatusXml::instance().reportFailure({100, L"Error on parsing the sources folder path!"},
                                                exitCodeMakeBackupSourcePathUnparsable);
            return -1;
        }
        file.size = entry.second;
        files.push_back(file);
    }
    return 0;
}

int BackupJob::checkReadBack(const std::string& text, const std::vector<BackupFileEntry>& files) {
    const DescriptionReadBack back = readBackDescription(text, m_info, files);
    if (back.strayFile != std::string::npos) {
        // The stored path's first part is the storage's folder in the backup, the rest the device's.
        const std::wstring& stored = files[back.strayFile].path;
        reportNameNotDescribed(
            std::next(m_fileMap.begin(), static_cast<std::ptrdiff_t>(back.strayFile))->first,
            stored.substr(std::min(stored.find(L'\\'), stored.size())), !m_converting);
        return -1;
    }
    if (!back.whole) {
        reportDescriptionNotSaved();
        return -1;
    }
    return 0;
}

int BackupJob::writeBackupDescription() {
    std::vector<BackupFileEntry> files;
    if (describeFiles(files) != 0) {
        return -1;
    }
    const std::string text = printBackupDescription(m_info, files);
    // A new backup is described in its work folder, a converted one in its own.
    const std::wstring folder = joinPath(backupRoot(), m_workName.empty() ? m_backupName : m_workName);
    const std::wstring path = joinPath(folder, m_backupName + L".xml");
    std::string saved;
    if (!saveXmlText(text.data(), text.size(), path) || !readXmlFileText(path, saved)) {
        reportDescriptionNotSaved();
        return -1;
    }
    // What the file holds is read back as a restore reads it before the backup counts as made: only then
    // may it take its name and older backups go. One that a restore would refuse is not left behind.
    if (checkReadBack(saved, files) != 0) {
        File_platformIndependent(path, false).remove();
        return -1;
    }
    return 0;
}

int BackupJob::readExistingDescription(const std::wstring& folder, DeviceSoftwareInfo& stored) {
    StoredDescription description;
    if (!readStoredDescriptionFile(joinPath(folder, m_backupName + L".xml"), description)) {
        StatusXml::instance().reportFailure(
            {100,
             L"A folder with the selected name already exist on your disk! Please select another name for "
             L"the backup!"},
            exitCodeMakeBackupFolderNameExists, {pathValue(folder), driveValue(folder)});
        return -1;
    }
    stored = description.info;
    return 0;
}

bool BackupJob::isSameDevice(const DeviceSoftwareInfo& device, const DeviceSoftwareInfo& stored) {
    const bool samePersonal = device.personalBackup == stored.personalBackup;
    if (!device.deviceUID.empty() && device.deviceUID == stored.deviceUID && samePersonal) {
        return true;
    }
    if (!device.hardwareID.empty() && device.hardwareID == stored.hardwareID && samePersonal) {
        return true;
    }
    const bool deviceAnonymous = device.hardwareID.empty() && device.deviceUID.empty();
    const bool storedAnonymous = stored.hardwareID.empty() && stored.deviceUID.empty();
    return (deviceAnonymous || storedAnonymous) && device.platform == stored.platform &&
           device.brand == stored.brand && samePersonal;
}

int BackupJob::upgradeDescriptionIds(const std::wstring& descriptionPath) {
    tinyxml2::XMLDocument document;
    if (!loadXmlFile(document, descriptionPath)) {
        return 0;
    }
    tinyxml2::XMLElement* backup = descriptionBackupElement(document);
    tinyxml2::XMLElement* id = backup ? backup->FirstChildElement("id") : nullptr;
    tinyxml2::XMLElement* productId = backup ? backup->FirstChildElement("productid") : nullptr;
    if (!id || !productId) {
        return 0;
    }
    auto replace = [&](tinyxml2::XMLElement* old, const char* name) {
        tinyxml2::XMLElement* renamed = document.NewElement(name);
        const char* text = old->GetText();
        renamed->SetText(text ? text : "");
        backup->InsertAfterChild(old, renamed);
        backup->DeleteChild(old);
    };
    replace(id, "hardwareID");
    replace(productId, "deviceUID");
    saveXmlFile(document, descriptionPath);
    return 0;
}

int BackupJob::sumFileSizes() {
    std::int64_t sum = 0;
    for (const auto& entry : m_fileMap) {
        sum += entry.second;
    }
    m_info.size = sum;
    return 0;
}

int BackupJob::copyFile(File_platformIndependent& source, File_platformIndependent& destination,
                        std::int32_t bufferSize, std::int64_t* copied) {
    if (!source.openForRead()) {
        StatusXml::instance().reportFailure({100, L"Could not open the sources file!" + source.path()},
                                            exitCodeMakeBackupSourceNotOpened,
                                            {{fileKey, shownPath(source.path())}});
        return -1;
    }
    if (!destination.create()) {
        source.close();
        StatusXml::instance().reportFailure(
            {100, L"Could not create the destination file!" + destination.path()},
            exitCodeMakeBackupDestinationNotCreated,
            {{fileKey, shownPath(destination.path())}, pathValue(destination.parentPath())});
        return -1;
    }
    switch (copyWithProgress(source, destination, bufferSize, statBackupInProgress, copied)) {
    case ProgressCopyResult::Copied:
        return 0;
    case ProgressCopyResult::Aborted:
        return -1;
    case ProgressCopyResult::Failed:
        break;
    }
    StatusXml::instance().reportFailure({100, L"An error occurred at the copy process!" + source.path()},
                                        exitCodeMakeBackupCopyFailed);
    return -1;
}

bool BackupJob::matchesPersonalIncludes(const std::wstring& path) const {
    for (const auto& list : m_personalIncludes) {
        for (const std::wstring& text : list) {
            if (path.find(text) != std::wstring::npos) {
                return true;
            }
        }
    }
    return false;
}

void BackupJob::removeNewBackupFolder() {
    if (!m_workName.empty())
        Directory_new(joinPath(backupRoot(), m_workName), false).remove();
}

void BackupJob::reset() {
    m_info = DeviceSoftwareInfo();
    m_primaryPath.clear();
    m_secondaryPath.clear();
}

int BackupJob::convertBackups() {
    StatusXml::instance().reportCode(statPreparing, exitCodePreparing);
    const std::wstring root = backupRoot();
    // A half-written work folder must not be taken for a backup of the old layout.
    recoverBackupWorkFolders(root, true);
    m_primaryDir = std::make_shared<Directory_new>(root, false);
    std::vector<std::wstring> folders;
    m_primaryDir->listDirectoryPaths(false, folders);

    ProgressObserver* observer = ProgressObserver::instance();
    if (!folders.empty()) {
        ProgressPhase phase;
        phase.total = static_cast<std::int64_t>(folders.size());
        phase.primaryText = shownPath(root);
        observer->setPhases({phase});
        observer->setPosition(0);
    }
    for (const std::wstring& folder : folders) {
        observer->addProgress(1, statConvertBackupInProgress);
        const std::wstring name = folderNameOf(folder);
        const std::wstring backupPath = joinPath(root, name);
        if (File_platformIndependent(backupDescriptionPath(root, name), false).exists()) {
            upgradeDescriptionIds(backupDescriptionPath(root, name));
        } else {
            bool oldLayout = false;
            for (const wchar_t* storage : {kOldLayoutFolder, storageForSoftware}) {
                for (const wchar_t* device : {L"ZORIVAN", L"QX6"}) {
                    const std::wstring versionFile =
                        joinPath(joinPath(joinPath(backupPath, storage), device), L"version.xml");
                    oldLayout = oldLayout || File_platformIndependent(versionFile, false).exists();
                }
            }
            if (oldLayout) {
                const int result = convertOldBackup(name);
                if (result != 0) {
                    return result;
                }
            }
        }
        m_fileMap.clear();
    }
    StatusXml::instance().reportCode(statSuccess, exitCodeSuccess);
    ProgressObserver::release(observer);
    return 0;
}

int BackupJob::convertOldBackup(std::wstring name) {
    reset();
    m_converting = true;
    const std::wstring root = backupRoot();
    const std::wstring backupPath = joinPath(root, name);
    m_primaryDir = std::make_shared<Directory_new>(backupPath, false);
    if (!m_primaryDir->exists()) {
        StatusXml::instance().reportFailure({100, L"The backup folder does not exists!"},
                                            exitCodeConvertBackupFolderMissing);
        return -1;
    }
    const std::wstring single = joinPath(backupPath, kOldLayoutFolder);
    if (Directory_new(single, false).exists() &&
        !renamePath(single, joinPath(backupPath, storageForSoftware))) {
        StatusXml::instance().reportFailure({100, L"Error on converting old backup!"},
                                            exitCodeConvertBackupFailed);
        return -1;
    }
    m_backupName = name;
    m_primaryPath = backupPath;
    const int result = buildFileMap();
    if (result != 0) {
        return result;
    }
    sumFileSizes();
    m_primaryPath = joinPath(backupPath, storageForSoftware);
    m_secondaryPath = joinPath(backupPath, storageForContent);
    m_info.personalBackup = L"false";
    m_info.name = name;
    m_info.converted = L"true";
    if (readDeviceSoftwareInfo(m_info, m_primaryPath) != 0) {
        return -1;
    }
    return writeBackupDescription();
}

} // namespace ZorivanLorix

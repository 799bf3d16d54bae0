#include "cli/device/StorageFormatter.h"

#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/PendingActionFile.h"
#include "cli/device/usbDiskIdentifier.h"
#include "platform/Format.h"

namespace ZorivanLorix {

char storageRootLetter(const std::wstring& path) {
    if (path.size() < 2 || path[1] != L':') {
        return 0;
    }
    const wchar_t letter = path[0];
    if (!((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z'))) {
        return 0;
    }
    for (std::size_t i = 2; i < path.size(); ++i) {
        if (path[i] != L'\\' && path[i] != L'/') {
            return 0;
        }
    }
    return static_cast<char>(letter);
}

StorageFormatter::StorageFormatter(const StorageFormatSettings& settings)
    : m_settings(settings), m_primaryLabel(fromUtf8(internalVolumeLabel)),
      m_cardLabel(fromUtf8(cardVolumeLabel)) {}

StorageFormatter::~StorageFormatter() = default;

std::wstring StorageFormatter::probeFileSystem(const std::wstring& storagePath) {
    return volumeFileSystemName(storagePath);
}

int StorageFormatter::formatWith(const std::wstring& storagePath, const char* fileSystem,
                                 const std::wstring& label) {
    const char letter = storageRootLetter(storagePath);
    std::string error;
    const std::string kept = holdsPendingAction(storagePath) ? toUtf8(indicatorFileName) : std::string();
    const int result = letter ? platform::formatVolume(letter, fileSystem, toUtf8(label), error, kept) : -1;
    if (result != 0) {
        logLine(L"Format of " + storagePath + L" with " + fromUtf8(fileSystem) + L" failed: " +
                fromUtf8(error));
    }
    return result;
}

int StorageFormatter::lunTypeOf(const std::wstring& storagePath) {
    usbDiskIdentifier identifier(std::wstring(), m_settings.windows7);
    return identifier.lunTypeOfDrive(storagePath);
}

bool StorageFormatter::isDeviceStorage(const std::wstring& storagePath) {
    const char letter = storageRootLetter(storagePath);
    return letter != 0 && platform::isDeviceVolume(letter);
}

StorageFormatter::Probe StorageFormatter::probe(const std::wstring& storagePath, const wchar_t* which) {
    Probe result;
    const std::wstring name = probeFileSystem(storagePath);
    logLine(std::wstring(L"!!! Get volume information for ") + which + L": " + name);
    result.undetermined = name.empty();
    result.fat32 = name == L"FAT32";
    return result;
}

bool StorageFormatter::holdsPendingAction(const std::wstring& storagePath) const {
    return m_settings.pendingActionContent && storagePath == m_settings.primaryPath;
}

bool StorageFormatter::isPendingActionFile(const std::wstring& storagePath,
                                           const std::wstring& filePath) const {
    return holdsPendingAction(storagePath) && lastPathComponent(filePath) == indicatorFileName;
}

int StorageFormatter::formatStorage(const std::wstring& storagePath, bool fat32, const std::wstring& label) {
    // Every attempt, a failed one too, may have taken the pending-action file: it is back before the next
    // step, whatever that is. One that cannot be put back stops nothing: the storage is formatted, and the
    // run's end writes the file again (putBackPendingActionFile).
    auto attempt = [&](const char* fileSystem) {
        const int result = formatWith(storagePath, fileSystem, label);
        if (holdsPendingAction(storagePath)) {
            putBackPendingActionFile(m_settings.primaryPath, m_settings.pendingActionContent);
        }
        return result;
    };
    if (fat32 && attempt(platform::kFormatFat32) == 0) {
        return 0;
    }
    return attempt(platform::kFormatFat);
}

void StorageFormatter::emptyStorage(const std::wstring& storagePath, const DirectoryPtr& folder) {
    // The storage's root is the drive itself: only what lies inside it goes, and never the run's
    // pending-action file.
    Directory_new root = folder ? *folder : Directory_new(storagePath, true);
    std::vector<std::wstring> folders;
    std::vector<std::wstring> files;
    root.listDirectoryPaths(false, folders);
    root.listFilePaths(false, files);
    for (const std::wstring& path : folders) {
        Directory_new(path, true).remove();
    }
    for (const std::wstring& path : files) {
        if (!isPendingActionFile(storagePath, path)) {
            File_platformIndependent(path, true).remove();
        }
    }
    std::vector<std::wstring> left;
    root.listFilePaths(true, left);
    for (const std::wstring& path : left) {
        if (!isPendingActionFile(storagePath, path)) {
            logLine(L"File could not be removed: " + path);
        }
    }
}

int StorageFormatter::checkAndFormatDevice() {
    const std::wstring& primary = m_settings.primaryPath;
    const std::wstring& card = m_settings.cardPath;

    if (lunTypeOf(primary) == 1) {
        std::swap(m_primaryLabel, m_cardLabel);
    }

    // Nothing is changed before both storages are known to be device volumes whose file systems can
    // be told.
    if (!isDeviceStorage(primary)) {
        logLine(L"The primary storage is no volume of a connected device: " + primary);
        return primaryFormatFailed;
    }
    if (!card.empty() && !isDeviceStorage(card)) {
        logLine(L"The secondary storage is no volume of a connected device: " + card);
        return cardFormatFailed;
    }
    const Probe primaryProbe = probe(primary, L"primary");
    if (primaryProbe.undetermined && !m_settings.primaryDisableFormat) {
        return fileSystemUndetermined;
    }
    Probe cardProbe;
    if (!card.empty()) {
        cardProbe = probe(card, L"secondary");
        if (cardProbe.undetermined && !m_settings.cardDisableFormat) {
            return fileSystemUndetermined;
        }
    }

    if (!beginDeviceChange()) {
        return recordNotWritten;
    }
    if (m_settings.primaryDisableFormat) {
        emptyStorage(primary, m_settings.primaryFolder);
    } else if (formatStorage(primary, primaryProbe.fat32, m_primaryLabel) != 0) {
        return primaryFormatFailed;
    }
    if (!card.empty()) {
        if (m_settings.cardDisableFormat) {
            emptyStorage(card, m_settings.cardFolder);
        } else if (formatStorage(card, cardProbe.fat32, m_cardLabel) != 0) {
            return cardFormatFailed;
        }
    }
    return formatDone;
}

} // namespace ZorivanLorix

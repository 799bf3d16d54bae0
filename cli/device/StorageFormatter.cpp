/*
 * Empties the primary storage and, where there is one, the card, each by a format or entry by
 * entry as its settings say. checkAndFormatDevice drives the work in two phases: checks that
 * change nothing on either storage, then, once beginDeviceChange succeeds, the emptying, primary
 * first. The virtual methods hand drive paths to the platform layer, and the private ones decide
 * from their answers. The name to spare runs through the busy check, the format and the
 * file-by-file emptying alike, so the three agree on what may stay.
 */
#include "cli/device/StorageFormatter.h"

#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/SystemQueries.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/PendingActionFile.h"
#include "cli/device/usbDiskIdentifier.h"
#include "platform/Format.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

// The letter comes back in the case it was given. "E:" passes because the loop then has nothing to
// look at, "E:\/" passes because separators alone follow, and "E:/x" gives 0.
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

std::string sparedByEmptying(const StorageFormatSettings& settings, bool card) {
    return !card && settings.pendingActionContent ? toUtf8(indicatorFileName) : std::string();
}

// The settings are copied, but pendingActionContent is copied as a pointer: the caller's text must
// outlive every format made through this object.
StorageFormatter::StorageFormatter(const StorageFormatSettings& settings)
    : m_settings(settings), m_primaryLabel(fromUtf8(internalVolumeLabel)),
      m_cardLabel(fromUtf8(cardVolumeLabel)) {}

StorageFormatter::~StorageFormatter() = default;

std::wstring StorageFormatter::probeFileSystem(const std::wstring& storagePath) {
    return volumeFileSystemName(storagePath);
}

// A path that is no drive root gives -1 without reaching the platform, and is logged with an empty
// error text.
int StorageFormatter::formatWith(const std::wstring& storagePath, const char* fileSystem,
                                 const std::wstring& label) {
    const char letter = storageRootLetter(storagePath);
    std::string error;
    const std::string kept = sparedIn(storagePath);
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

// A path without a drive letter yields a default entry, so it says nothing about the storage.
// checkAndFormatDevice therefore asks isDeviceStorage first.
platform::BusyEntry StorageFormatter::busyEntryOf(const std::wstring& storagePath) {
    const char letter = storageRootLetter(storagePath);
    return letter ? platform::entryKeepingVolumeBusy(letter, sparedIn(storagePath)) : platform::BusyEntry{};
}

// A readable name other than FAT32 leaves both flags false, and such a storage is later formatted
// as FAT without a FAT32 attempt.
StorageFormatter::Probe StorageFormatter::probe(const std::wstring& storagePath, const wchar_t* which) {
    Probe result;
    const std::wstring name = probeFileSystem(storagePath);
    logLine(std::wstring(L"!!! Get volume information for ") + which + L": " + name);
    result.undetermined = name.empty();
    result.fat32 = name == L"FAT32";
    return result;
}

// The paths are compared as text, so "E:" and "E:/" count as different storages. Callers must pass
// primaryPath exactly as the settings hold it, or the run's record is not spared.
std::string StorageFormatter::sparedIn(const std::wstring& storagePath) const {
    return sparedByEmptying(m_settings, storagePath != m_settings.primaryPath);
}

bool StorageFormatter::holdsPendingAction(const std::wstring& storagePath) const {
    return !sparedIn(storagePath).empty();
}

bool StorageFormatter::formatRefused(const std::wstring& storagePath) {
    const platform::BusyEntry busy = busyEntryOf(storagePath);
    if (busy.relative.empty())
        return false;
    const std::wstring file = joinDevicePath(storagePath, fromUtf8(busy.relative), PathJoin::slash);
    logLine(L"The storage is in use, its format would be refused: " + file);
    // Any fate other than Held and Unchecked is reported as unremovable. The same path goes under
    // both keys, so the status names the file and the cause together.
    const wchar_t* cause = busy.fate == platform::Emptied::Held        ? statusCauseKey::inUse
                           : busy.fate == platform::Emptied::Unchecked ? statusCauseKey::unchecked
                                                                       : statusCauseKey::unremovable;
    m_refusalValues = {{fileKey, file}, {cause, file}};
    return true;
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
    // On a FAT32 storage a failed first attempt, say -1, falls through to FAT, and that second
    // result is the one returned. On other storages the FAT32 attempt is skipped.
    if (fat32 && attempt(platform::kFormatFat32) == 0) {
        return 0;
    }
    return attempt(platform::kFormatFat);
}

// Nothing is returned: entries that stay are logged, and checkAndFormatDevice carries on to the
// card or to formatDone all the same.
void StorageFormatter::emptyStorage(const std::wstring& storagePath) {
    // The storage's root is the drive itself: only what lies inside it goes.
    std::vector<std::string> left;
    platform::emptyFolder(toDiskName(storagePath), sparedIn(storagePath), left);
    for (const std::string& name : left)
        logLine(L"Could not be removed: " + joinDevicePath(storagePath, fromUtf8(name)));
}

int StorageFormatter::checkAndFormatDevice() {
    const std::wstring& primary = m_settings.primaryPath;
    const std::wstring& card = m_settings.cardPath;

    // The swap must come before either format, since both read the labels from these members.
    if (lunTypeOf(primary) == 1) {
        std::swap(m_primaryLabel, m_cardLabel);
    }

    // Nothing is changed before both storages are known to be device volumes whose file systems can
    // be told and which a format would not find busy.
    if (!isDeviceStorage(primary)) {
        logLine(L"The primary storage is no volume of a connected device: " + primary);
        return primaryFormatFailed;
    }
    if (!card.empty() && !isDeviceStorage(card)) {
        logLine(L"The secondary storage is no volume of a connected device: " + card);
        return cardFormatFailed;
    }
    const Probe primaryProbe = probe(primary, L"primary");
    // An unreadable file system matters only where a format has to choose between FAT32 and FAT; a
    // storage emptied file by file goes on without it.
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

    // Both storages are asked before either is emptied, so a busy card is refused while the
    // primary still has its files.
    if (!m_settings.primaryDisableFormat && formatRefused(primary)) {
        return primaryFormatFailed;
    }
    if (!card.empty() && !m_settings.cardDisableFormat && formatRefused(card)) {
        return cardFormatFailed;
    }

    // This is the last step that can stop the run with both storages untouched, so new checks
    // belong above it.
    if (!beginDeviceChange()) {
        return recordNotWritten;
    }
    if (m_settings.primaryDisableFormat) {
        emptyStorage(primary);
    } else if (formatStorage(primary, primaryProbe.fat32, m_primaryLabel) != 0) {
        return primaryFormatFailed;
    }
    if (!card.empty()) {
        if (m_settings.cardDisableFormat) {
            emptyStorage(card);
        } else if (formatStorage(card, cardProbe.fat32, m_cardLabel) != 0) {
            // By now the primary has already been emptied, whereas a failed primary format returns
            // before the card is touched.
            return cardFormatFailed;
        }
    }
    return formatDone;
}

} // namespace ZorivanLorix

#pragma once
// Makes both storages of a connected device empty before a full backup or the delivered state is put
// back: each storage gets a fresh FAT32 (else FAT) file system with its fixed label, or, when the
// command forbids formatting it, loses its files and folders one by one.
//
// Only a drive that the platform layer shows as a volume of a connected device is ever touched: a PC
// folder given as a storage is refused before anything changes, as is a storage whose file system
// cannot be told while formatting it is allowed, and one that a format would find busy (a simulated volume
// where something would stay, as an unmount refuses a real one that something holds).
//
// Emptying a storage file by file takes everything at its root, each entry with all it holds, but the run's
// record (sparedByEmptying); what it cannot take stays, and is logged. The room a full restore counts on
// once the storages are emptied is foretold by the same rules (RoomOnceEmptied.h).
//
// The run's pending-action file (at the primary storage's root) must be on the device at every moment, so
// that a run cut off while the storages are emptied is reported at the next start: emptying file by file
// and the simulated format leave it where it is, and after every format it is written again (renamed over
// the one that stands), before anything else. Only a real format (mkfs) takes it: it makes the whole
// volume anew in one step, so the file is missing only between the format's end and that write.

#include <cstdint>
#include <string>

#include "cli/core/File_platformIndependent.h"
#include "cli/core/StatusXml.h"
#include "platform/Format.h"

namespace ZorivanLorix {

struct StorageFormatSettings {
    std::wstring primaryPath;
    std::wstring cardPath; // empty: the device has no card
    DirectoryPtr primaryFolder;
    DirectoryPtr cardFolder;
    bool primaryDisableFormat = false;
    bool cardDisableFormat = false;
    bool windows7 = false;
    // The run's pending-action document (NUL-terminated, kept by the caller), whose file stays on the
    // primary storage throughout; null when the run has none, and then a file of that name goes too.
    const char* pendingActionContent = nullptr;
};

class StorageFormatter {
public:
    // Results of checkAndFormatDevice.
    enum : int {
        formatDone = 0,
        primaryFormatFailed = -1,
        cardFormatFailed = -2,
        fileSystemUndetermined = -3,
        // The run's pending-action file could not take the place of the one it found (reported):
        // nothing changed.
        recordNotWritten = -4,
    };

    explicit StorageFormatter(const StorageFormatSettings& settings);
    virtual ~StorageFormatter();

    // Once both storages are known fit to be emptied, the device change begins (beginDeviceChange): from
    // then on the run's record stays on the device until the caller has put the device together again.
    int checkAndFormatDevice();
    // After a format refused for a busy storage: the status values that name what keeps it busy (FILE, and
    // IN_USE where another program holds it, UNCHECKED where whether one does cannot be told, else
    // UNREMOVABLE), so that the user can act on it. Empty otherwise.
    const StatusValues& refusalValues() const { return m_refusalValues; }

protected:
    // The seams to the machine; tests replace them.
    // The name of the storage's file system ("FAT32", "FAT", ...); empty when it cannot be read.
    virtual std::wstring probeFileSystem(const std::wstring& storagePath);
    // 0 when the storage was formatted with the file system and label.
    virtual int formatWith(const std::wstring& storagePath, const char* fileSystem,
                           const std::wstring& label);
    // The logical unit type (0 or 1) of the device that carries the drive; -1 when no device does.
    virtual int lunTypeOf(const std::wstring& storagePath);
    // True when the path is the root of a drive that is a volume of a connected device.
    virtual bool isDeviceStorage(const std::wstring& storagePath);
    // What keeps the storage busy, so that its format would be refused.
    virtual platform::BusyEntry busyEntryOf(const std::wstring& storagePath);

private:
    // The file system decides the format: FAT32 is tried first on a FAT32 storage only.
    struct Probe {
        bool fat32 = false;
        bool undetermined = false;
    };
    Probe probe(const std::wstring& storagePath, const wchar_t* which);
    // Whether the storage, to be formatted, is busy (logged).
    bool formatRefused(const std::wstring& storagePath);
    int formatStorage(const std::wstring& storagePath, bool fat32, const std::wstring& label);
    void emptyStorage(const std::wstring& storagePath);
    // The name at the storage's root that its emptying spares (sparedByEmptying).
    std::string sparedIn(const std::wstring& storagePath) const;
    // Whether the storage holds the run's pending-action file.
    bool holdsPendingAction(const std::wstring& storagePath) const;

    StorageFormatSettings m_settings;
    // The label pair, swapped when the primary storage is the device's second logical unit.
    std::wstring m_primaryLabel;
    std::wstring m_cardLabel;
    StatusValues m_refusalValues;
};

// The drive letter of a path that names exactly a drive's root ("E:", "E:\", "e:/"); 0 otherwise.
char storageRootLetter(const std::wstring& path);

// The name at the root of the card (`card`) or of the primary storage of `settings` that emptying it spares:
// the run's record, on the primary storage of a run that has one; empty for every other storage.
std::string sparedByEmptying(const StorageFormatSettings& settings, bool card);

} // namespace ZorivanLorix

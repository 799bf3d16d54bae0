#pragma once
// The real machine's drive table: removable USB mass-storage volumes found in sysfs, their mounts, and
// the drive letters given to them.
//
// A volume is a partition of a removable disk whose sysfs device has a USB ancestor, or the whole disk
// when it has no partition table. Letters start at "D" (A and B stay the floppies' and C the system's, as
// programs that print drive letters expect) and are given in a stable order (disk name, then partition
// number). A letter is remembered per volume UUID in "$XDG_CONFIG_HOME/ZORIVAN Lorix/driveletters.xml"
// (~/.config when XDG_CONFIG_HOME is unset), so a device comes back under the letter it had: remembered
// letters are given first, a new volume takes the lowest letter neither in use nor remembered for another
// volume, and only when none is left one remembered for an absent volume (which that volume then loses).
//
// Test overrides, read only here: LORIX_SYSFS_ROOT [/sys], LORIX_DEVDISK_ROOT [/dev/disk],
// LORIX_MOUNTINFO [/proc/self/mountinfo].

#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {
namespace platform {

constexpr char kFirstDriveLetter = 'D';

struct UsbVolume {
    std::string name;       // kernel block name: "sdb1", or "sdb" for a disk without partitions
    std::string disk;       // the disk's block name: "sdb"
    std::string diskDevice; // the disk's sysfs device folder, links resolved (its USB ancestry)
    std::string device;     // "major:minor" of the volume
    int partition = 0;      // 0 for a whole disk
    bool media = true;      // false: the disk reports no medium (an empty card reader)
    std::string uuid;       // from /dev/disk/by-uuid; empty when the volume has none
    std::string label;      // from /dev/disk/by-label, unescaped
    std::string mountPoint; // empty when not mounted
    std::string fileSystem; // "FAT32", "FAT", "exFAT", "NTFS", ...; empty when not mounted
    bool readOnly = false;  // the mount is read-only
    char letter = 0;        // 0 when every letter is taken
};

// The volumes present now, in letter-giving order. Read again at most once a second.
std::vector<UsbVolume> usbVolumes();

// Where the letters are remembered; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string driveLetterMemoryFile();

// The 32-bit volume serial a file-system UUID stands for: its last eight hex digits ("1A2B-3C4D" is
// 0x1A2B3C4D, as the FAT serial reads); 0 when it has fewer.
std::uint32_t serialFromUuid(const std::string& uuid);

namespace detail {
void forgetUsbVolumes();
}

} // namespace platform
} // namespace ZorivanLorix

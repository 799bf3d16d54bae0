/*
 * Builds the table of USB volumes from sysfs, udev's link folders and the mount table, then gives
 * each volume a drive letter while one is left. Control enters through usbVolumes, which runs
 * scanVolumes and then giveLetters when its cached list is stale or was dropped by
 * forgetUsbVolumes. The scan has to sort its result first, because letters go out in list order.
 * One mutex guards the cache and stays locked through the scan and the writing of the letter file,
 * so threads of this process never give letters at the same time.
 */
#include "platform/LinuxVolumes.h"

#include "platform/Mounts.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "platform/Simulation.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <tinyxml2.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

namespace {

constexpr std::uint32_t kRescanMilliseconds = 1000;

// The names come back sorted, since readdir promises no order. A folder that cannot be opened
// gives an empty list, so a missing by-label folder just means that no volume has a label.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) {
        return names;
    }
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

std::string resolved(const std::string& path) {
    // With a null buffer realpath allocates the result itself, which is why it is freed below. A
    // path that does not exist ends as an empty string.
    char* full = ::realpath(path.c_str(), nullptr);
    if (!full) {
        return std::string();
    }
    std::string result = full;
    std::free(full);
    return result;
}

// Takes "usb1" or "usb12", but neither plain "usb" nor a name like "usbhid".
bool isUsbFolderName(const std::string& name) {
    return name.size() > 3 && name.compare(0, 3, "usb") == 0 &&
           name.find_first_not_of("0123456789", 3) == std::string::npos;
}

// A device belongs to USB when a folder above it is a USB device (its subsystem link names "usb") or a
// USB host controller's root hub ("usb1").
bool hasUsbAncestor(const std::string& device, const std::string& sysfsRoot) {
    std::string folder = device;
    // Each turn cuts off the last path component, starting with the device folder itself. The
    // length comparison ends the climb at the sysfs root, which works only if both paths have
    // their links resolved, as scanVolumes sees to.
    while (folder.size() > sysfsRoot.size() && folder != "/") {
        if (baseName(readLink(folder + "/subsystem")) == "usb" || isUsbFolderName(baseName(folder))) {
            return true;
        }
        folder = folder.substr(0, folder.rfind('/'));
    }
    return false;
}

// udev writes unsafe characters of a label as "\xHH".
std::string unescapeUdev(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must lie inside the text, otherwise the backslash is copied as it
        // stands. "MY\x20DISK" becomes "MY DISK": the step of 3 and the loop's own increment
        // together skip the four characters of the escape.
        if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            result += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Block name -> link name, for the links of one /dev/disk/by-* folder.
std::map<std::string, std::string> linksByDevice(const std::string& folder) {
    std::map<std::string, std::string> links;
    for (const std::string& name : folderEntries(folder)) {
        // A link to "../../sdb1" is filed under "sdb1". When two links lead to one device, emplace
        // keeps the first in sorted order.
        std::string target = baseName(readLink(folder + "/" + name));
        if (!target.empty()) {
            links.emplace(target, name);
        }
    }
    return links;
}

// The name Windows gives the file system. A FAT's kind follows from its cluster count (which vfat
// reports as the block count): fewer than 65,525 clusters is FAT12/16, shown as "FAT".
std::string fileSystemName(const MountEntry& mount) {
    const std::string& type = mount.fileSystem;
    if (type == "vfat" || type == "msdos") {
        struct statvfs info {};
        if (::statvfs(mount.mountPoint.c_str(), &info) == 0 && info.f_blocks < 65525) {
            return "FAT";
        }
        // Also the answer when statvfs fails and the cluster count is unknown.
        return "FAT32";
    }
    if (type == "exfat") {
        return "exFAT";
    }
    if (type == "ntfs" || type == "ntfs3") {
        return "NTFS";
    }
    if (type == "iso9660") {
        return "CDFS";
    }
    if (type == "udf") {
        return "UDF";
    }
    return type;
}

// A mount of the file system's own root wins over one that shows only a folder of it, such as a
// bind mount; without one, the first match is taken. The pointer leads into `mounts` and lasts
// only as long as that vector is unchanged.
const MountEntry* mountOf(const std::vector<MountEntry>& mounts, const UsbVolume& volume) {
    const MountEntry* found = nullptr;
    for (const MountEntry& mount : mounts) {
        if (mount.device == volume.device || mount.source == "/dev/" + volume.name) {
            if (mount.root == "/") {
                return &mount;
            }
            found = found ? found : &mount;
        }
    }
    return found;
}

std::vector<UsbVolume> scanVolumes() {
    const std::string sysfs = resolved(envOr("LORIX_SYSFS_ROOT", "/sys"));
    if (sysfs.empty()) {
        return {};
    }
    const std::string devDisk = envOr("LORIX_DEVDISK_ROOT", "/dev/disk");
    const std::map<std::string, std::string> uuids = linksByDevice(devDisk + "/by-uuid");
    const std::map<std::string, std::string> labels = linksByDevice(devDisk + "/by-label");
    const std::vector<MountEntry> mounts = readMounts();

    std::vector<UsbVolume> volumes;
    for (const std::string& disk : folderEntries(sysfs + "/block")) {
        const std::string diskFolder = sysfs + "/block/" + disk;
        if (readLine(diskFolder + "/removable") != "1") {
            continue;
        }
        // The entry under block/ is a link into the device tree; only its resolved path shows the
        // USB folders above the disk.
        const std::string diskDevice = resolved(diskFolder);
        if (diskDevice.empty() || !hasUsbAncestor(diskDevice, sysfs)) {
            continue;
        }
        UsbVolume base;
        base.disk = disk;
        base.diskDevice = diskDevice;
        // A size that is missing or unreadable counts as 0, thus as no medium.
        base.media = parseInt64(readLine(diskFolder + "/size")).value_or(0) > 0;

        std::vector<UsbVolume> ofDisk;
        for (const std::string& entry : folderEntries(diskFolder)) {
            // Only a partition's folder holds a "partition" file, which tells it from the disk's
            // other subfolders such as "queue".
            std::string partitionFile = diskFolder + "/" + entry + "/partition";
            if (::access(partitionFile.c_str(), R_OK) == 0) {
                UsbVolume volume = base;
                volume.name = entry;
                volume.device = readLine(diskFolder + "/" + entry + "/dev");
                volume.partition = static_cast<int>(parseInt64(readLine(partitionFile)).value_or(0));
                ofDisk.push_back(volume);
            }
        }
        // A disk without partitions stands for itself, with partition number 0. An empty card
        // reader is listed this way too, with `media` false.
        if (ofDisk.empty()) {
            UsbVolume volume = base;
            volume.name = disk;
            volume.device = readLine(diskFolder + "/dev");
            ofDisk.push_back(volume);
        }
        for (UsbVolume& volume : ofDisk) {
            if (auto uuid = uuids.find(volume.name); uuid != uuids.end()) {
                volume.uuid = uuid->second;
            }
            if (auto label = labels.find(volume.name); label != labels.end()) {
                volume.label = unescapeUdev(label->second);
            }
            if (const MountEntry* mount = mountOf(mounts, volume)) {
                volume.mountPoint = normalAbsolute(mount->mountPoint);
                volume.fileSystem = fileSystemName(*mount);
                volume.readOnly = mount->readOnly;
            }
            volumes.push_back(volume);
        }
    }
    // sdb before sdc before sdaa, then by partition.
    std::stable_sort(volumes.begin(), volumes.end(), [](const UsbVolume& a, const UsbVolume& b) {
        // Shorter names go first because plain text order would put "sdaa" before "sdb".
        if (a.disk.size() != b.disk.size()) {
            return a.disk.size() < b.disk.size();
        }
        if (a.disk != b.disk) {
            return a.disk < b.disk;
        }
        // Compared as numbers, so partition 2 comes before 10, whereas the sorted folder names had
        // "sdb10" before "sdb2".
        return a.partition < b.partition;
    });
    return volumes;
}

// A missing or unreadable file gives an empty memory, and an entry without a UUID or with a letter
// outside D to Z is skipped, so a damaged file costs remembered letters but does not stop the
// scan.
std::map<std::string, char> loadLetterMemory(const std::string& file) {
    std::map<std::string, char> memory;
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (file.empty() || document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
        return memory;
    }
    for (const tinyxml2::XMLElement* volume = document.RootElement()->FirstChildElement("volume"); volume;
         volume = volume->NextSiblingElement("volume")) {
        const char* uuid = volume->Attribute("uuid");
        std::string letter = upperAscii(volume->Attribute("letter") ? volume->Attribute("letter") : "");
        if (uuid && *uuid && letter.size() == 1 && letter[0] >= kFirstDriveLetter && letter[0] <= 'Z') {
            memory[uuid] = letter[0];
        }
    }
    return memory;
}

// Saved like the simulation state, so a reader never sees half a file.
void saveLetterMemory(const std::string& file, const std::map<std::string, char>& memory) {
    if (file.empty()) {
        return;
    }
    // mkdir makes one level at a time, so the parent is made before the folder. Their results are
    // not looked at, as both folders usually exist already.
    std::string folder = file.substr(0, file.rfind('/'));
    std::string parent = folder.substr(0, folder.rfind('/'));
    ::mkdir(parent.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement("driveLetters");
    document.InsertEndChild(root);
    for (const auto& [uuid, letter] : memory) {
        tinyxml2::XMLElement* volume = document.NewElement("volume");
        volume->SetAttribute("uuid", uuid.c_str());
        // Passed as text because a bare char would choose the integer overload and store 'D' as
        // "68".
        volume->SetAttribute("letter", std::string(1, letter).c_str());
        root->InsertEndChild(volume);
    }
    saveStateDocument(document, file);
}

// Remembered letters are settled for the whole list before any new one is given, so a newcomer
// early in the list cannot take the letter of a known volume after it. Say D is remembered for an
// absent volume and E for a present one: the present one gets E and a new volume gets F.
void giveLetters(std::vector<UsbVolume>& volumes) {
    const std::string file = driveLetterMemoryFile();
    std::map<std::string, char> memory = loadLetterMemory(file);
    const std::map<std::string, char> before = memory;
    std::set<char> taken;

    for (UsbVolume& volume : volumes) {
        auto remembered = volume.uuid.empty() ? memory.end() : memory.find(volume.uuid);
        // The check against `taken` keeps a letter from going out twice when two volumes carry the
        // same UUID or the file names one letter for two UUIDs.
        if (remembered != memory.end() && !taken.count(remembered->second)) {
            volume.letter = remembered->second;
            taken.insert(volume.letter);
        }
    }
    std::set<char> reserved;
    for (const auto& entry : memory) {
        reserved.insert(entry.second);
    }
    for (UsbVolume& volume : volumes) {
        if (volume.letter) {
            continue;
        }
        // The first pass leaves out remembered letters; the second, reached only when the first
        // finds nothing, leaves out just those in use. With all of D to Z in use the letter stays
        // 0.
        for (int pass = 0; pass < 2 && !volume.letter; ++pass) {
            for (char letter = kFirstDriveLetter; letter <= 'Z'; ++letter) {
                if (!taken.count(letter) && (pass == 1 || !reserved.count(letter))) {
                    volume.letter = letter;
                    break;
                }
            }
        }
        if (!volume.letter) {
            continue;
        }
        taken.insert(volume.letter);
        if (!volume.uuid.empty()) {
            // Whoever had this letter in memory loses it, so that it is not remembered for two
            // volumes. A volume without a UUID skips this: it uses the letter for now and leaves
            // the memory as it was.
            for (auto entry = memory.begin(); entry != memory.end();) {
                entry = entry->second == volume.letter ? memory.erase(entry) : std::next(entry);
            }
            memory[volume.uuid] = volume.letter;
        }
    }
    // Most scans change nothing, and comparing with the copy spares a file write on each of them.
    if (memory != before) {
        saveLetterMemory(file, memory);
    }
}

struct Cache {
    std::mutex mutex;
    bool valid = false;
    std::uint32_t scannedAt = 0;
    std::vector<UsbVolume> volumes;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

} // namespace

// An empty XDG_CONFIG_HOME counts as unset. With no path at all, letters are still given but not
// remembered.
std::string driveLetterMemoryFile() {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty()) {
        std::string home = env("HOME");
        if (home.empty()) {
            return std::string();
        }
        config = home + "/.config";
    }
    return config + "/ZORIVAN Lorix/driveletters.xml";
}

// Dashes are skipped and any other character that is no hex digit gives 0. Longer UUIDs count by
// their end: "0123456789ABCDEF" gives 0x89ABCDEF. Eight digits always fit 32 bits. Since 0 also
// means "no serial", realFormat then passes none to mkfs.fat.
std::uint32_t serialFromUuid(const std::string& uuid) {
    std::string digits;
    for (char c : uuid) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else if (c != '-') {
            return 0;
        }
    }
    if (digits.size() < 8) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::stoul(digits.substr(digits.size() - 8), nullptr, 16));
}

std::vector<UsbVolume> usbVolumes() {
    Cache& current = cache();
    std::lock_guard<std::mutex> lock(current.mutex);
    const std::uint32_t now = tickCount();
    // The unsigned difference stays right when the tick counter wraps: scanned at 4294966796 and
    // asked at 200, it is 700, so the list is still fresh.
    if (!current.valid || now - current.scannedAt >= kRescanMilliseconds) {
        current.volumes = scanVolumes();
        giveLetters(current.volumes);
        current.scannedAt = now;
        current.valid = true;
    }
    // Callers get a copy made under the lock, so a later rescan or forgetUsbVolumes does not touch
    // the list they hold.
    return current.volumes;
}

namespace detail {
// Makes the next usbVolumes scan at once instead of answering with a list up to a second old;
// realFormat needs this after changing mounts and label. The mutex is not recursive, so this must
// not be called from within a scan.
void forgetUsbVolumes() {
    Cache& current = cache();
    std::lock_guard<std::mutex> lock(current.mutex);
    current.valid = false;
    current.volumes.clear();
}
} // namespace detail

} // namespace platform
} // namespace ZorivanLorix

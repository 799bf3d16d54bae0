// The device side on the real machine: a device tree of the Windows form built from sysfs for the USB
// mass-storage volumes, ejection through udisksctl, volume checks through fsck.

#include "platform/Devices.h"

#include "platform/DriveTable.h"
#include "platform/LinuxVolumes.h"
#include "platform/PathText.h"
#include "platform/Tools.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

namespace linuxdevices {

namespace {

// The device interface class of disks, which Windows puts at the end of a volume's identifier.
const char* const kDiskInterfaceClass = "{53F56307-B6BF-11D0-94F2-00A0C91EFB8B}";

// Answers "/" for a path without a slash and for one directly below the root, so a loop that
// climbs until "/" comes to an end whatever text it starts with.
std::string parentFolder(const std::string& folder) {
    std::size_t slash = folder.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : folder.substr(0, slash);
}

bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Device identifiers hold printable ASCII without blanks or commas, in upper case; the fixed-width
// SCSI texts lose their padding first.
std::string identifierText(const std::string& text) {
    // Padding goes before the replacement, or it would turn into underscores: "Navi Stick  "
    // becomes "NAVI_STICK", where only the inner blank is replaced. A text of blanks alone ends up
    // empty, which serialOf relies on to notice a missing serial number.
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) {
        trimmed.pop_back();
    }
    while (!trimmed.empty() && trimmed.front() == ' ') {
        trimmed.erase(trimmed.begin());
    }
    for (char& c : trimmed) {
        // The cast to unsigned comes first because toupper is undefined for negative values, and
        // because bytes from 0x80 up must meet the upper bound and become '_'.
        const auto byte = static_cast<unsigned char>(c);
        c = byte <= 0x20 || byte >= 0x7F || c == ',' ? '_' : static_cast<char>(std::toupper(byte));
    }
    return trimmed;
}

std::string hex8(std::uint32_t value) {
    // Eight digits and the closing zero. Smaller values are padded, so 0x1A2B gives "00001A2B".
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// One logical unit. A card reader with two slots has two of these in one UsbDevice, told apart by
// `lun`.
struct Disk {
    std::string name; // "sdb"
    std::string scsiDevice;
    int lun = 0;
    std::vector<UsbVolume> volumes;
};

// `folder` is the sysfs folder found by usbDeviceOf; disks with an equal folder are gathered in
// one device.
struct UsbDevice {
    std::string folder;
    std::vector<Disk> disks;
};

// The SCSI device above a disk's block folder (".../6:0:0:1/block/sdc" -> ".../6:0:0:1").
std::string scsiDeviceOf(const UsbVolume& volume) {
    // The suffix must match with the disk's own name and leave something in front of it. Any other
    // layout falls back to the folder directly above.
    const std::string suffix = "/block/" + volume.disk;
    const std::string& folder = volume.diskDevice;
    if (folder.size() > suffix.size() &&
        folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return folder.substr(0, folder.size() - suffix.size());
    }
    return parentFolder(folder);
}

// The USB device (the folder with idVendor) above a SCSI device; without one, the folder above the
// SCSI host, so the logical units of one host still share a device.
std::string usbDeviceOf(const std::string& scsiDevice) {
    // The search goes upwards from the SCSI device and takes the nearest folder with idVendor.
    // That matters behind a hub, which has an idVendor of its own further up and would otherwise
    // stand for each device plugged into it.
    for (std::string folder = parentFolder(scsiDevice); folder != "/"; folder = parentFolder(folder)) {
        if (fileExists(folder + "/idVendor")) {
            return folder;
        }
    }
    // For ".../host6/target6:0:0/6:0:0:1" this finds "host6" and answers the folder that holds it.
    // If no host folder turns up either, the SCSI device's direct parent stands in.
    for (std::string folder = scsiDevice; folder != "/"; folder = parentFolder(folder)) {
        if (baseName(folder).compare(0, 4, "host") == 0) {
            return parentFolder(folder);
        }
    }
    return parentFolder(scsiDevice);
}

// The unit number is the last part of the SCSI address: "6:0:0:1" gives 1. A name without a colon,
// or with something after it that is no number, counts as unit 0.
int lunOf(const std::string& scsiDevice) {
    const std::string name = baseName(scsiDevice);
    const std::size_t colon = name.rfind(':');
    std::optional<std::int64_t> lun = parseInt64(colon == std::string::npos ? "" : name.substr(colon + 1));
    return lun ? static_cast<int>(*lun) : 0;
}

// A device without a serial number gets an instance text of its own, as Windows makes one up too.
std::string serialOf(const std::string& usbDevice) {
    // The text goes through identifierText before the test, so a serial number of blanks alone is
    // treated as missing. The replacement is made from the device's folder and has the form
    // "7&0012ABCD&0".
    std::string serial = identifierText(readLine(usbDevice + "/serial"));
    if (!serial.empty()) {
        return serial;
    }
    return "7&" + hex8(defaultSerialFor(usbDevice)) + "&0";
}

// The result is shared by the disk's identifier and those of its volumes, which must carry the
// same text for one to be matched with the other.
std::string diskIdentity(const std::string& scsiDevice) {
    return "DISK&VEN_" + identifierText(readLine(scsiDevice + "/vendor")) + "&PROD_" +
           identifierText(readLine(scsiDevice + "/model")) + "&REV_" +
           identifierText(readLine(scsiDevice + "/rev"));
}

// Short values are filled with zeros in front to four digits: "5dc" becomes "05DC", and an empty
// text "0000".
std::string hexId(const std::string& folder, const char* attribute) {
    std::string text = identifierText(readLine(folder + "/" + attribute));
    while (text.size() < 4) {
        text.insert(text.begin(), '0');
    }
    return text;
}

// Groups the flat list of volumes into devices and disks. Devices keep the order in which their
// first volume appears, and buildTree numbers the nodes in that order. The volumes are copied, so
// the result does not depend on the list from usbVolumes.
std::vector<UsbDevice> usbDevices() {
    std::vector<UsbDevice> devices;
    for (const UsbVolume& volume : usbVolumes()) {
        const std::string scsi = scsiDeviceOf(volume);
        const std::string usb = usbDeviceOf(scsi);
        auto device = std::find_if(devices.begin(), devices.end(),
                                   [&](const UsbDevice& candidate) { return candidate.folder == usb; });
        if (device == devices.end()) {
            devices.push_back(UsbDevice{usb, {}});
            // The iterator is taken anew because push_back may move the elements; the same goes
            // for the disk below.
            device = devices.end() - 1;
        }
        auto disk = std::find_if(device->disks.begin(), device->disks.end(),
                                 [&](const Disk& candidate) { return candidate.name == volume.disk; });
        if (disk == device->disks.end()) {
            device->disks.push_back(Disk{volume.disk, scsi, lunOf(scsi), {}});
            disk = device->disks.end() - 1;
        }
        disk->volumes.push_back(volume);
    }
    // Logical units in their order on the device, as the bus lists them.
    for (UsbDevice& device : devices) {
        // The sort is stable, so disks with equal unit numbers, such as several that fell back to
        // 0, stay in the order they were found.
        std::stable_sort(device.disks.begin(), device.disks.end(),
                         [](const Disk& a, const Disk& b) { return a.lun < b.lun; });
    }
    return devices;
}

// `deviceOf` points into `devices` of the same object. The vector must not change once the map is
// filled, and a copy of the whole would still point into the original.
struct RealTree {
    DeviceTree tree;
    std::map<std::uint32_t, const UsbDevice*> deviceOf; // USB device nodes
    std::vector<UsbDevice> devices;
};

// The handle is the new node's position counted from 1, so a parent has to be added before its
// children. Parent 0 means a top-level node, which is entered in no child list.
std::uint32_t addNode(DeviceTree& tree, std::uint32_t parent, const std::string& id, char drive) {
    DeviceNode node;
    node.handle = static_cast<std::uint32_t>(tree.nodes.size() + 1);
    node.parent = parent;
    node.id = id;
    node.drive = drive;
    tree.nodes.push_back(node);
    if (parent != 0) {
        tree.nodes[parent - 1].children.push_back(node.handle);
    }
    return node.handle;
}

void buildTree(RealTree& real) {
    // The devices are stored in their final place before any pointer to them is taken.
    real.devices = usbDevices();
    DeviceTree& tree = real.tree;
    const std::uint32_t root = addNode(tree, 0, "HTREE\\ROOT\\0", 0);
    // Each device is finished with its disks and volumes before the next one starts, which gives
    // the pre-order that DeviceTree promises. One device with two single-volume disks yields root
    // 1, USB device 2, disk 3, volume 4, disk 5 and volume 6.
    for (const UsbDevice& device : real.devices) {
        const std::string serial = serialOf(device.folder);
        const std::uint32_t usbNode = addNode(tree, root,
                                              "USB\\VID_" + hexId(device.folder, "idVendor") + "&PID_" +
                                                  hexId(device.folder, "idProduct") + "\\" + serial,
                                              0);
        real.deviceOf[usbNode] = &device;
        for (const Disk& disk : device.disks) {
            const std::string identity = diskIdentity(disk.scsiDevice);
            // The unit number keeps the disks of one device apart, since they share its serial
            // number: "SN0001&0" and "SN0001&1".
            const std::string instance = serial + "&" + std::to_string(disk.lun);
            const std::uint32_t diskNode =
                addNode(tree, usbNode, "USBSTOR\\" + identity + "\\" + instance, 0);
            for (const UsbVolume& volume : disk.volumes) {
                // A volume without a letter, or whose drive is not present, still gets its node,
                // only with no letter on it.
                std::optional<Drive> drive = volume.letter ? presentDrive(volume.letter) : std::nullopt;
                addNode(tree, diskNode,
                        "STORAGE\\VOLUME\\_??_USBSTOR#" + identity + "#" + instance + "#" +
                            kDiskInterfaceClass,
                        drive ? volume.letter : 0);
            }
        }
    }
}

// Error messages take one line of a tool's output. Output that is empty or begins with a line
// break gives "no message".
std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? std::string("no message") : line;
}

// The letter may be given in either case. The answer points into the caller's vector, which must
// live as long as the pointer is used.
const UsbVolume* volumeOf(const std::vector<UsbVolume>& volumes, char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const UsbVolume& volume : volumes) {
        if (volume.letter == upper) {
            return &volume;
        }
    }
    return nullptr;
}

// The checker of a file system and its options: read only, and automatic repair.
struct Checker {
    std::string program;
    std::vector<std::string> readOnly;
    std::vector<std::string> repair;
};

bool checkerFor(const UsbVolume& volume, Checker& checker, std::string& error) {
    if (volume.fileSystem == "FAT32" || volume.fileSystem == "FAT") {
        // With -n fsck.fat changes nothing. With -a it repairs without asking, which it must, as
        // nobody is there to answer, and -w writes each change at once.
        checker = {"fsck.fat", {"-n"}, {"-a", "-w"}};
        return true;
    }
    if (volume.fileSystem == "exFAT") {
        checker = {"fsck.exfat", {"-n"}, {"-p"}};
        return true;
    }
    error = "no check tool for the file system \"" + volume.fileSystem + "\" of drive " +
            std::string(1, volume.letter);
    return false;
}

} // namespace

DeviceTree deviceTree() {
    RealTree real;
    buildTree(real);
    // Only the tree leaves this function. The device pointers end with the local object, and that
    // is why the eject request builds a tree of its own.
    return real.tree;
}

std::uint32_t ejectableDeviceOf(char letter) {
    std::optional<Drive> drive = presentDrive(letter);
    // Narrower than in the simulation: fixed and CD-ROM drives get 0 here.
    if (!drive || drive->type != DriveType::Removable) {
        return 0;
    }
    RealTree real;
    buildTree(real);
    for (const DeviceNode& node : real.tree.nodes) {
        if (node.drive == drive->letter) {
            // volume -> disk -> USB device
            return real.tree.parent(real.tree.parent(node.handle));
        }
    }
    return 0;
}

bool requestDeviceEject(std::uint32_t device, std::string& vetoReason) {
    RealTree real;
    buildTree(real);
    // Only USB device nodes are in the map, so the handle of the root, a disk or a volume is
    // refused like an unknown one. The test for disks also guards the `front()` further down.
    auto found = real.deviceOf.find(device);
    if (found == real.deviceOf.end() || found->second->disks.empty()) {
        vetoReason = "no such device";
        return false;
    }
    const UsbDevice& usb = *found->second;
    std::string output;
    // Every file system of the device must be let go before its power goes; a busy one vetoes.
    for (const Disk& disk : usb.disks) {
        // All disks of the device are covered, not only the one whose letter led here, because the
        // power goes for all of them together. Volumes that are not mounted have nothing to let
        // go.
        for (const UsbVolume& volume : disk.volumes) {
            if (volume.mountPoint.empty()) {
                continue;
            }
            // This comes before the unmount because anything this process holds open on the file
            // system would make the unmount fail as busy.
            releaseFolderLocksOn(volume.mountPoint);
            if (runTool({"udisksctl", "unmount", "--no-user-interaction", "-b", "/dev/" + volume.name},
                        output) != 0) {
                // Volumes unmounted earlier in the loop stay unmounted after a refusal, so the
                // remembered volume list no longer fits and is dropped on this way out as well.
                forgetUsbVolumes();
                vetoReason = "cannot unmount /dev/" + volume.name + ": " + firstLine(output);
                return false;
            }
        }
    }
    // One request through the first disk is enough, since power is switched for the device and not
    // for a single logical unit.
    const int status = runTool(
        {"udisksctl", "power-off", "--no-user-interaction", "-b", "/dev/" + usb.disks.front().name}, output);
    forgetUsbVolumes();
    if (status != 0) {
        vetoReason = "cannot power off /dev/" + usb.disks.front().name + ": " + firstLine(output);
        return false;
    }
    return true;
}

int volumeDirtyState(char letter, std::string& error) {
    // The list is kept in a local variable because volumeOf answers a pointer into it.
    const std::vector<UsbVolume> volumes = usbVolumes();
    const UsbVolume* volume = volumeOf(volumes, letter);
    Checker checker;
    // A card slot without a card has a volume entry but no medium, and is refused before a tool is
    // started on it.
    if (!volume || !volume->media) {
        error = "no volume for drive " + std::string(1, letter);
        return -1;
    }
    if (!checkerFor(*volume, checker, error)) {
        return -1;
    }
    std::vector<std::string> argv{checker.program};
    argv.insert(argv.end(), checker.readOnly.begin(), checker.readOnly.end());
    argv.push_back("/dev/" + volume->name);
    std::string output;
    const int status = runTool(argv, output);
    if (status == 0 || status == 1) {
        return status; // 1: the checker found something to repair
    }
    error = checker.program + " failed on /dev/" + volume->name + ": " + firstLine(output);
    return -1;
}

int checkVolume(char letter, bool fixErrors, bool forceDismount, bool recoverBadSectors, std::string& error) {
    const std::vector<UsbVolume> volumes = usbVolumes();
    const UsbVolume* found = volumeOf(volumes, letter);
    Checker checker;
    if (!found || !found->media) {
        error = "no volume for drive " + std::string(1, letter);
        return -1;
    }
    const UsbVolume volume = *found;
    if (!checkerFor(volume, checker, error)) {
        return -1;
    }
    const std::string device = "/dev/" + volume.name;
    std::string output;
    if (!fixErrors) {
        std::vector<std::string> argv{checker.program};
        argv.insert(argv.end(), checker.readOnly.begin(), checker.readOnly.end());
        argv.push_back(device);
        // The read-only check leaves the volume mounted. Errors it finds give 2, since nothing was
        // repaired; status 1 counts as success only after a repair.
        const int status = runTool(argv, output);
        if (status < 0 || status == 127) {
            error = "cannot run " + checker.program + ": " + firstLine(output);
            return -1;
        }
        return status == 0 ? 0 : 2;
    }
    // A repair needs the file system to itself: it is unmounted first (forcibly when asked) and
    // mounted again afterwards. One that stays in use cannot be checked now.
    const bool wasMounted = !volume.mountPoint.empty();
    if (wasMounted) {
        releaseFolderLocksOn(volume.mountPoint);
        std::vector<std::string> argv{"udisksctl", "unmount", "--no-user-interaction", "-b", device};
        if (forceDismount) {
            argv.push_back("--force");
        }
        if (runTool(argv, output) != 0) {
            forgetUsbVolumes();
            error = "cannot unmount " + device + ": " + firstLine(output);
            return -1;
        }
    }
    std::vector<std::string> argv{checker.program};
    argv.insert(argv.end(), checker.repair.begin(), checker.repair.end());
    // With -t fsck.fat also looks for unreadable clusters and marks them as bad. The option is
    // kept from fsck.exfat, so the wish has no effect on an exFAT volume.
    if (recoverBadSectors && checker.program == "fsck.fat") {
        argv.push_back("-t");
    }
    argv.push_back(device);
    const int status = runTool(argv, output);
    // The volume is mounted again before the status is looked at, so a failed repair does not
    // leave it unmounted. The mount writes to a text of its own, which keeps the checker's output
    // for the message below. A volume that was not mounted before stays so.
    if (wasMounted) {
        std::string ignored;
        runTool({"udisksctl", "mount", "--no-user-interaction", "-b", device}, ignored);
    }
    // Dropped only after the mount, because both the unmount and the mount changed what the list
    // says about this volume.
    forgetUsbVolumes();
    if (status < 0 || status == 127) {
        error = "cannot run " + checker.program + ": " + firstLine(output);
        return -1;
    }
    // 1: errors were found and repaired.
    return status == 0 || status == 1 ? 0 : 2;
}

} // namespace linuxdevices

} // namespace platform
} // namespace ZorivanLorix

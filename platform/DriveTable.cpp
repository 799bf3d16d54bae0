#include "platform/DriveTable.h"

#include "platform/LinuxVolumes.h"
#include "platform/PathText.h"
#include "platform/Simulation.h"
#include "platform/SimulationState.h"

#include <algorithm>
#include <atomic>

namespace ZorivanLorix {
namespace platform {
namespace detail {

namespace {

Drive fromSimulation(const SimulatedDrive& simulated) {
    Drive drive;
    drive.letter = simulated.letter;
    drive.root = simulated.root;
    drive.type = simulated.type;
    drive.media = simulated.media;
    drive.volume.label = simulated.label;
    drive.volume.serial = simulated.serial;
    drive.volume.fileSystem = simulated.fileSystem;
    drive.total = simulated.total;
    drive.free = simulated.free;
    drive.readonly = simulated.readonly;
    return drive;
}

Drive fromUsbVolume(const UsbVolume& usb) {
    Drive drive;
    drive.letter = usb.letter;
    drive.root = usb.mountPoint;
    drive.type = DriveType::Removable;
    drive.media = usb.media;
    drive.volume.label = usb.label;
    drive.volume.serial = serialFromUuid(usb.uuid);
    drive.volume.fileSystem = usb.fileSystem;
    drive.readonly = usb.readOnly;
    return drive;
}

bool isPresent(const Drive& drive) {
    return drive.letter != 0 && (!drive.media || isDirectory(drive.root));
}

// Every drive the simulation or the real drive table describes, present or not, unordered.
std::vector<Drive> describedDrives() {
    std::vector<Drive> drives;
    if (std::shared_ptr<const Simulation> simulation = activeSimulation()) {
        const std::vector<char> ejected = ejectedSimulatedDrives(*simulation);
        for (const SimulatedDrive& simulated : simulation->drives) {
            // An ejected device's drives stay gone while the state file beside the simulation says so.
            if (std::find(ejected.begin(), ejected.end(), simulated.letter) == ejected.end()) {
                Drive drive = fromSimulation(simulated);
                // A format gave the volume a new label and file system.
                simulatedFormatOf(simulation, drive.letter, drive.volume.label, drive.volume.fileSystem);
                drives.push_back(drive);
            }
        }
    } else {
        for (const UsbVolume& usb : usbVolumes()) {
            drives.push_back(fromUsbVolume(usb));
        }
    }
    return drives;
}

} // namespace

namespace {
std::atomic<std::uint32_t> g_driveTableChanges{0};
} // namespace

std::uint32_t driveTableChanges() {
    return g_driveTableChanges.load();
}

void noteDriveTableChange() {
    ++g_driveTableChanges;
}

std::vector<Drive> presentDrives() {
    std::vector<Drive> drives = describedDrives();
    drives.erase(std::remove_if(drives.begin(), drives.end(), [](const Drive& d) { return !isPresent(d); }),
                 drives.end());
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return drives;
}

// Every path resolution asks for one letter: only that drive's root is looked at.
std::optional<Drive> presentDrive(char letter) {
    const char upper = upperAscii(std::string(1, letter))[0];
    for (Drive& drive : describedDrives()) {
        if (drive.letter == upper && isPresent(drive)) {
            return std::move(drive);
        }
    }
    return std::nullopt;
}

namespace {
// The drives and simulated folders that hold the path, in the order they are described.
std::vector<SpaceArea> areasOf(const std::vector<Drive>& drives, const std::string& path, bool lookAtRoots) {
    std::vector<SpaceArea> areas;
    // A drive's root is looked at only when it holds the path.
    for (const Drive& drive : drives) {
        if (!drive.root.empty() && isWithin(path, drive.root) && (!lookAtRoots || isPresent(drive))) {
            areas.push_back({drive.root, drive.total, drive.free, drive.readonly});
        }
    }
    if (std::shared_ptr<const Simulation> simulation = activeSimulation()) {
        for (const SimulatedFolder& folder : simulation->folders) {
            if (isWithin(path, folder.path)) {
                areas.push_back({folder.path, folder.total, folder.free, folder.readonly});
            }
        }
    }
    std::stable_sort(areas.begin(), areas.end(),
                     [](const SpaceArea& a, const SpaceArea& b) { return a.path.size() > b.path.size(); });
    return areas;
}
} // namespace

std::vector<SpaceArea> areasHolding(const std::string& path) {
    return areasOf(describedDrives(), path, true);
}

std::vector<SpaceArea> recentAreasHolding(const std::string& path) {
    constexpr std::uint32_t kReuseMilliseconds = 1000;
    struct Look {
        bool taken = false;
        std::uint32_t at = 0;
        std::uint32_t changes = 0;
        std::vector<Drive> present;
    };
    thread_local Look last;
    const std::uint32_t now = tickCount();
    const std::uint32_t changes = driveTableChanges();
    if (!last.taken || now - last.at >= kReuseMilliseconds || last.changes != changes) {
        last.present = presentDrives();
        last.at = now;
        last.changes = changes;
        last.taken = true;
    }
    return areasOf(last.present, path, false);
}

} // namespace detail

// The drive table is where both machines meet: it forgets what it read of each.
void reloadForTests() {
    detail::forgetActiveSimulation();
    detail::forgetUsbVolumes();
    detail::noteDriveTableChange();
}

} // namespace platform
} // namespace ZorivanLorix

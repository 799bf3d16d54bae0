// The device side, simulated machine; the real one is in DevicesLinux.cpp.

#include "platform/Devices.h"

#include "platform/DriveTable.h"
#include "platform/SimulationState.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

// Implemented in DevicesLinux.cpp.
namespace linuxdevices {
// The functions of the same names further down call these, written with the namespace, only when
// no simulation is active. Without the qualification each of them would call itself.
DeviceTree deviceTree();
std::uint32_t ejectableDeviceOf(char letter);
bool requestDeviceEject(std::uint32_t device, std::string& vetoReason);
int volumeDirtyState(char letter, std::string& error);
int checkVolume(char letter, bool fixErrors, bool forceDismount, bool recoverBadSectors, std::string& error);
} // namespace linuxdevices

namespace {

// Works on a copy of the simulation's nodes, since the simulation is shared and constant. A node
// whose drive is not present loses only its letter and stays in its place: handles are positions
// in the list, so removing a node would shift each handle after it and break the parent and child
// links.
DeviceTree simulatedTree(const Simulation& simulation) {
    DeviceTree tree;
    tree.nodes = simulation.nodes;
    for (DeviceNode& node : tree.nodes) {
        if (node.drive && !presentDrive(node.drive)) {
            node.drive = 0;
        }
    }
    return tree;
}

// The disk that carries a volume is the volume node's parent; the request goes to the disk's parent.
// A shallower tree asks the topmost node it has.
std::uint32_t ejectTargetOf(const DeviceTree& tree, std::uint32_t volume) {
    // Climbs at most two steps. With root 1, USB device 2, disk 3 and volume 4 it goes 4, 3, 2 and
    // answers 2. With root 1, disk 2 and volume 3 it reaches 2 and stops there, because the next
    // parent is the root.
    std::uint32_t target = volume;
    for (int step = 0; step < 2; ++step) {
        std::uint32_t parent = tree.parent(target);
        if (parent == 0 || tree.parent(parent) == 0) {
            break; // never the tree's root
        }
        target = parent;
    }
    return target;
}

// Other drive types have no device to eject and lead to handle 0.
bool isEjectableType(DriveType type) {
    return type == DriveType::Removable || type == DriveType::Fixed || type == DriveType::CdRom;
}

std::uint32_t simulatedEjectableDeviceOf(char letter) {
    // The letter is compared as the drive table gives it (`drive->letter`), not as the caller
    // wrote it. Nodes of absent drives have lost their letter in deviceTree, so they cannot match.
    std::optional<Drive> drive = presentDrive(letter);
    if (!drive || !isEjectableType(drive->type)) {
        return 0;
    }
    const DeviceTree tree = deviceTree();
    for (const DeviceNode& node : tree.nodes) {
        if (node.drive == drive->letter) {
            return ejectTargetOf(tree, node.handle);
        }
    }
    return 0;
}

// A node counts as below itself, so a veto count or a letter on the requested device's own node is
// found too. The walk follows the parents until no node answers.
bool isBelow(const Simulation& simulation, std::uint32_t handle, std::uint32_t ancestor) {
    for (const DeviceNode* node = simulation.node(handle); node; node = simulation.node(node->parent)) {
        if (node->handle == ancestor) {
            return true;
        }
    }
    return false;
}

bool simulatedEject(const Simulation& simulation, std::uint32_t device, std::string& vetoReason) {
    const DeviceNode* target = simulation.node(device);
    if (!target) {
        vetoReason = "no such device";
        return false;
    }
    // The request is counted before it is judged, and the count is kept per device in the state
    // file, so that repeated requests add up across processes.
    SimulationState state = loadState(simulation);
    const int request = ++state.ejectRequests[device];
    // A veto count on the device or on any node of it counts for requests to the device.
    int vetoes = 0;
    // The largest count decides, not the sum. If the device has 0 and its volume 2, requests 1 and
    // 2 are refused and request 3 goes through.
    for (const DeviceNode& node : simulation.nodes) {
        if (isBelow(simulation, node.handle, device)) {
            vetoes = std::max(vetoes, node.ejectVetoes);
        }
    }
    const bool vetoed = request <= vetoes;
    if (!vetoed) {
        // One accepted request takes away the letters of the whole device, so a card reader with
        // several slots loses all its drives together.
        for (const DeviceNode& node : simulation.nodes) {
            if (node.drive && isBelow(simulation, node.handle, device)) {
                state.ejected.insert(node.drive);
            }
        }
    }
    // A vetoed request is saved as well; otherwise the count would stay at 1 and the veto would
    // never wear off. The drive table change is noted even when saving failed, which ends the
    // reuse of verdicts taken before it, such as those in Confinement.cpp. A failed save is
    // reported ahead of a veto.
    const bool saved = saveState(simulation, state);
    noteDriveTableChange();
    if (!saved) {
        vetoReason = "cannot keep the simulation's state in " + stateFileOf(simulation);
        return false;
    }
    if (vetoed) {
        vetoReason = "vetoed: the device is in use";
        return false;
    }
    return true;
}

// Three things must hold: the simulation knows the letter, the drive is present now, and it has a
// medium. An ejected drive or an empty card slot therefore ends in the same error. The answer
// points into the simulation, so the caller must hold the simulation while using it.
const SimulatedDrive* simulatedVolume(const Simulation& simulation, char letter, std::string& error) {
    const SimulatedDrive* simulated = simulation.drive(letter);
    std::optional<Drive> drive = presentDrive(letter);
    if (!simulated || !drive || !drive->media) {
        error = "no volume for drive " + std::string(1, letter);
        return nullptr;
    }
    return simulated;
}

} // namespace

// An unknown handle and a node without children both give 0, so a walk needs no separate check.
std::uint32_t DeviceTree::firstChild(std::uint32_t handle) const {
    const DeviceNode* current = node(handle);
    return current && !current->children.empty() ? current->children.front() : 0;
}

std::uint32_t DeviceTree::nextSibling(std::uint32_t handle) const {
    const DeviceNode* current = node(handle);
    if (!current) {
        return 0;
    }
    // A top-level node has no parent whose child list could be read, so the nodes after it are
    // searched for the next one without a parent; the nodes of its own subtree are passed over.
    if (current->parent == 0) {
        // Top-level nodes are siblings of each other.
        for (std::uint32_t next = handle + 1; next <= nodes.size(); ++next) {
            if (nodes[next - 1].parent == 0) {
                return next;
            }
        }
        return 0;
    }
    const std::vector<std::uint32_t>& siblings = nodes[current->parent - 1].children;
    // With children 3, 5 and 8, handle 5 gives 8, and handle 8 gives 0 as the last one.
    auto at = std::find(siblings.begin(), siblings.end(), handle);
    return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : 0;
}

std::uint32_t DeviceTree::parent(std::uint32_t handle) const {
    const DeviceNode* current = node(handle);
    return current ? current->parent : 0;
}

DeviceTree deviceTree() {
    // The shared pointer keeps the simulation alive for the length of the call.
    if (std::shared_ptr<const Simulation> simulation = activeSimulation()) {
        return simulatedTree(*simulation);
    }
    return linuxdevices::deviceTree();
}

std::uint32_t ejectableDeviceOf(char letter) {
    if (activeSimulation()) {
        return simulatedEjectableDeviceOf(letter);
    }
    return linuxdevices::ejectableDeviceOf(letter);
}

bool requestDeviceEject(std::uint32_t device, std::string& vetoReason) {
    // Cleared first, so that a text left from an earlier call cannot be taken for this one's
    // reason.
    vetoReason.clear();
    if (std::shared_ptr<const Simulation> simulation = activeSimulation()) {
        return simulatedEject(*simulation, device, vetoReason);
    }
    return linuxdevices::requestDeviceEject(device, vetoReason);
}

int volumeDirtyState(char letter, std::string& error) {
    error.clear();
    if (std::shared_ptr<const Simulation> simulation = activeSimulation()) {
        const SimulatedDrive* drive = simulatedVolume(*simulation, letter, error);
        if (!drive) {
            return -1;
        }
        // The flag from the simulation file never changes; a repair is remembered by the letter in
        // the state's `cleaned` set, which overrides it.
        return drive->dirty && !loadState(*simulation).cleaned.count(drive->letter) ? 1 : 0;
    }
    return linuxdevices::volumeDirtyState(letter, error);
}

int checkVolume(char letter, bool fixErrors, bool forceDismount, bool recoverBadSectors, std::string& error) {
    error.clear();
    if (std::shared_ptr<const Simulation> simulation = activeSimulation()) {
        const SimulatedDrive* drive = simulatedVolume(*simulation, letter, error);
        if (!drive) {
            return -1;
        }
        // Only a repair that completed leaves the volume clean.
        if (fixErrors && drive->chkdsk == 0) {
            // The state is read, extended and written back whole, so letters cleaned or ejected
            // earlier are kept. If it cannot be saved, the answer is -1 instead of the simulated
            // result, since a later query would still find the volume dirty.
            SimulationState state = loadState(*simulation);
            state.cleaned.insert(drive->letter);
            const bool saved = saveState(*simulation, state);
            noteDriveTableChange();
            if (!saved) {
                error = "cannot keep the simulation's state in " + stateFileOf(*simulation);
                return -1;
            }
        }
        return drive->chkdsk;
    }
    return linuxdevices::checkVolume(letter, fixErrors, forceDismount, recoverBadSectors, error);
}

} // namespace platform
} // namespace ZorivanLorix

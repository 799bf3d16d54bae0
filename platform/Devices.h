#pragma once
// The device side of the platform layer: the device tree the detection walks (as the configuration
// manager shows it), ejection of the USB device that carries a drive, and the volume checks (dirty
// flag, disk check).
//
// Simulated: the tree is the simulation file's <node> elements in document order; ejection and the
// disk check keep what they changed in a state file beside the simulation file ("<file>.state",
// SimulationState.h), so a later call, in this process or the next, sees an ejected device's drives gone
// and a checked volume clean.
//
// Real Linux: the tree holds one node per USB device that carries a mass-storage volume, below it one
// node per logical unit (disk) and below that one node per volume, with device instance identifiers of
// the Windows form built from sysfs:
//   USB\VID_1D2E&PID_0001\SN0001
//   USBSTOR\DISK&VEN_ZORIVAN&PROD_NAVI&REV_1.00\SN0001&0
//   STORAGE\VOLUME\_??_USBSTOR#DISK&VEN_ZORIVAN&PROD_NAVI&REV_1.00#SN0001&0#{53F56307-B6BF-11D0-94F2-00A0C91EFB8B}
// Ejection unmounts the device's volumes and powers it off with udisksctl; the dirty query and the
// check run fsck.fat. Tools run from PATH with an argument vector, never through a shell; a tool that
// is missing or answers with a failure is the operation's own failure.

#include "platform/Simulation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZorivanLorix {
namespace platform {

// A snapshot of the device tree. Node handles are 1-based positions in depth-first pre-order; a
// node's `drive` is the letter of the volume it carries, set only while that drive is present (an
// empty card slot keeps its letter and its volume, as on Windows).
struct DeviceTree {
    std::vector<DeviceNode> nodes;

    const DeviceNode* node(std::uint32_t handle) const {
        return handle >= 1 && handle <= nodes.size() ? &nodes[handle - 1] : nullptr;
    }
    // 0 when the tree is empty.
    std::uint32_t root() const { return nodes.empty() ? 0 : 1; }
    // 0 when there is none.
    std::uint32_t firstChild(std::uint32_t handle) const;
    std::uint32_t nextSibling(std::uint32_t handle) const;
    std::uint32_t parent(std::uint32_t handle) const;
};

DeviceTree deviceTree();

// The node to ask for an eject of the drive's device: the parent of the disk that carries the volume
// (the USB device). 0 when the letter names no present removable, fixed or CD-ROM drive of the tree.
std::uint32_t ejectableDeviceOf(char letter);

// One eject request for a node found by ejectableDeviceOf. False when it was refused (vetoed, a
// volume busy, the tool missing or failing); `vetoReason` then says why.
bool requestDeviceEject(std::uint32_t device, std::string& vetoReason);

// The dirty flag of a volume: 0 clean, 1 dirty, -1 when it cannot be read (`error` says why).
int volumeDirtyState(char letter, std::string& error);

// Checks a volume's file system the way a disk check method answers: 0 checked (and with `fixErrors`
// repaired), 1 locked and left for later, 2 or more failed; -1 when the check could not be run
// (`error` says why). Without `fixErrors` the volume is only read.
int checkVolume(char letter, bool fixErrors, bool forceDismount, bool recoverBadSectors, std::string& error);

} // namespace platform
} // namespace ZorivanLorix

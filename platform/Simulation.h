#pragma once
// The simulated machine: what a simulation file (named by LORIX_PLATFORM) describes. The platform layer
// answers every call from it when it is active; the device operations (ejection, format, disk check)
// read the device tree and the per-drive state from here.
//
// File format:
//   <platform realProcesses="true">
//     <drive letter="E" root="/tmp/t/internal" type="removable" label="NAVI" serial="1A2B3C4D"
//            filesystem="FAT32" total="8000000000" free="5000000000" readonly="false" media="true"
//            dirty="false" chkdsk="0" format="0"/>
//     <folder path="/tmp/t/ut" free="1048576" total="2000000000" readonly="false"/>
//     <node id="ROOT"><node id="USB\VID_..." ejectVetoes="2"><node id="..." drive="E"/></node></node>
//     <process name="Lorix"/>
//   </platform>

#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

namespace ZorivanLorix {
namespace platform {

struct SimulatedDrive {
    char letter = 0;  // upper case
    std::string root; // mount folder, absolute and normal (no trailing "/")
    DriveType type = DriveType::Removable;
    std::string label;                 // [the root's folder name]
    std::uint32_t serial = 0;          // [derived from the root path]
    std::string fileSystem = "FAT32";  // empty: no recognisable file system
    std::optional<std::int64_t> total; // unset: statvfs of the root
    std::optional<std::int64_t> free;
    bool readonly = false;
    bool media = true; // false: the letter exists but its volume cannot be read
    bool dirty = false;
    int chkdsk = 0; // result a disk check returns
    int format = 0; // result a format returns
};

struct SimulatedFolder {
    std::string path; // absolute and normal
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> free;
    bool readonly = false;
};

// One node of the device tree. Handles are 1-based positions in document order (depth first), so the
// node list below is indexed by handle - 1.
struct DeviceNode {
    std::uint32_t handle = 0;
    std::string id;           // device instance identifier
    std::uint32_t parent = 0; // 0: a top-level node
    std::vector<std::uint32_t> children;
    char drive = 0;      // upper-case letter of the volume the node carries, or 0
    int ejectVetoes = 0; // how many eject requests below this node are vetoed
};

struct Simulation {
    std::string file;                   // the simulation file, absolute
    std::vector<SimulatedDrive> drives; // document order, one per letter (the first wins)
    std::vector<SimulatedFolder> folders;
    std::vector<DeviceNode> nodes; // document order
    std::vector<std::string> processes;
    // false: of the machine's real processes only this one and those it started count, so that no
    // program running elsewhere on the machine (a GUI of another test, a demo) can answer for the
    // simulated machine's.
    bool realProcesses = true;

    const SimulatedDrive* drive(char letter) const;     // case-insensitive; null when not described
    const DeviceNode* node(std::uint32_t handle) const; // null when out of range
};

// The simulation in force, or null when the real machine answers. Chosen and parsed on first use.
std::shared_ptr<const Simulation> activeSimulation();

// Reads a simulation file. A file that cannot be read or parsed gives an empty simulation (no drives),
// so that a test never falls through to the real machine's devices; `error` then says why.
Simulation loadSimulation(const std::string& file, std::string* error = nullptr);

// The serial a drive gets when its description names none: FNV-1a of the root path.
std::uint32_t defaultSerialFor(const std::string& root);

namespace detail {
// Forgets the simulation chosen so far: the next activeSimulation reads LORIX_PLATFORM again (a part of
// reloadForTests, Platform.h).
void forgetActiveSimulation();
} // namespace detail

// Saves a state document (of the simulation, or the drive letters the machine remembers) beside `file`
// and renames it over it, so that a reader (this or another process) never sees half a file. False,
// with the old file untouched, on failure.
bool saveStateDocument(tinyxml2::XMLDocument& document, const std::string& file);

} // namespace platform
} // namespace ZorivanLorix

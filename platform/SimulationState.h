#pragma once
// What the device operations changed on the simulated machine, kept in state files beside the simulation
// file so that a later call, in this process or the next, sees it: ejections and disk checks
// ("<file>.state", Devices.h) and formats ("<file>.format", Format.h). The operations write them; the
// drive table reads them for every path it resolves, so they lie below both. Internal to platform/.

#include "platform/Simulation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

// What ejections and checks changed on the simulated machine.
struct SimulationState {
    std::map<std::uint32_t, int> ejectRequests; // node handle -> requests made so far
    std::set<char> ejected;                     // drives gone with their device
    std::set<char> cleaned;                     // drives whose dirty flag a repairing check cleared
};

std::string stateFileOf(const Simulation& simulation);
// Parsed again only when the file changed; an unreadable file is an empty state.
SimulationState loadState(const Simulation& simulation);
// Saves it beside the simulation file as saveStateDocument does. Which drives exist may change with it:
// the caller notes the drive table's change.
bool saveState(const Simulation& simulation, const SimulationState& state);

// What a format gave a drive.
struct Formatted {
    std::string label;
    std::string fileSystem;
};
using FormatState = std::map<char, Formatted>;

std::string formatStateFileOf(const Simulation& simulation);
// Read once per simulation and after each save.
FormatState loadFormatState(const std::shared_ptr<const Simulation>& simulation);
bool saveFormatState(const Simulation& simulation, const FormatState& state);

// Letters the simulation's ejections removed (upper case); read by the drive table.
std::vector<char> ejectedSimulatedDrives(const Simulation& simulation);

// Label and file system a simulated format gave a drive; false when it was never formatted.
bool simulatedFormatOf(const std::shared_ptr<const Simulation>& simulation, char letter, std::string& label,
                       std::string& fileSystem);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

// The device side, simulated machine; the real one is in DevicesLinux.cpp.

#include "platform/Devices.h"

#include "platform/DriveTable.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

// Implemented in DevicesLinux.cpp.
namespace linuxdevices {
DeviceTree deviceTree();
std::uint32_t ejectableDeviceOf(char letter);
bool requestDeviceEject(std::uint32_t device, std::string& vetoReason);
int volumeDirtyState(char letter, std::string& error);
int checkVolume(char letter, bool fixErrors, bool forceDismount, bool recoverBadSectors, std::string& error);
} // namespace linuxdevices

namespace {

// What ejections and checks changed on the simulated machine.
struct SimulationState {
    std::map<std::uint32_t, int> ejectRequests; // node handle -> requests made so far
    std::set<char> ejected;                     // drives gone with their device
    std::set<char> cleaned;                     // drives whose dirty flag a repairing check cleared
};

std::string stateFileOf(const Simulation& simulation) {
    return simulation.file + ".state";
}

char letterAttribute(const tinyxml2::XMLElement* element) {
    const char* text = element->Attribute("drive");
    std::string letter = upperAscii(text ? text : "");
    return letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z' ? letter[0] : 0;
}

SimulationState parseState(const std::string& file) {
    SimulationState state;
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
        return state;
    }
    for (const tinyxml2::XMLElement* element = document.RootElement()->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        const std::string name = element->Name();
        if (name == "ejectRequests") {
            state.ejectRequests[element->UnsignedAttribute("node")] = element->IntAttribute("count");
        } else if (name == "ejected" && letterAttribute(element)) {
            state.ejected.insert(letterAttribute(element));
        } else if (name == "cleaned" && letterAttribute(element)) {
            state.cleaned.insert(letterAttribute(element));
        }
    }
    return state;
}

// The drive table asks for the ejected drives on every path it resolves: the file is parsed again only
// when it changed.
struct StateCache {
    std::mutex mutex;
    std::string file;
    bool exists = false;
    struct timespec modified {};
    off_t size = 0;
    SimulationState state;
};

StateCache& stateCache() {
    static StateCache cache;
    return cache;
}

SimulationState loadState(const Simulation& simulation) {
    const std::string file = stateFileOf(simulation);
    struct stat info {};
    const bool exists = ::stat(file.c_str(), &info) == 0;
    StateCache& cache = stateCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.file == file && cache.exists == exists &&
        (!exists || (cache.size == info.st_size && cache.modified.tv_sec == info.st_mtim.tv_sec &&
                     cache.modified.tv_nsec == info.st_mtim.tv_nsec))) {
        return cache.state;
    }
    cache.file = file;
    cache.exists = exists;
    cache.size = exists ? info.st_size : 0;
    cache.modified = exists ? info.st_mtim : timespec{};
    cache.state = exists ? parseState(file) : SimulationState();
    return cache.state;
}

bool saveState(const Simulation& simulation, const SimulationState& state) {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement("simulationState");
    document.InsertEndChild(root);
    for (const auto& [node, count] : state.ejectRequests) {
        tinyxml2::XMLElement* element = document.NewElement("ejectRequests");
        element->SetAttribute("node", node);
        element->SetAttribute("count", count);
        root->InsertEndChild(element);
    }
    for (const auto& [name, letters] :
         {std::make_pair("ejected", &state.ejected), std::make_pair("cleaned", &state.cleaned)}) {
        for (char letter : *letters) {
            tinyxml2::XMLElement* element = document.NewElement(name);
            element->SetAttribute("drive", std::string(1, letter).c_str());
            root->InsertEndChild(element);
        }
    }
    const std::string file = stateFileOf(simulation);
    {
        // File times are too coarse to tell two quick saves apart: read the file again next time.
        StateCache& cache = stateCache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        cache.file.clear();
    }
    const bool saved = saveStateDocument(document, file);
    noteDriveTableChange();
    return saved;
}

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

bool isEjectableType(DriveType type) {
    return type == DriveType::Removable || type == DriveType::Fixed || type == DriveType::CdRom;
}

std::uint32_t simulatedEjectableDeviceOf(char letter) {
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
    SimulationState state = loadState(simulation);
    const int request = ++state.ejectRequests[device];
    // A veto count on the device or on any node of it counts for requests to the device.
    int vetoes = 0;
    for (const DeviceNode& node : simulation.nodes) {
        if (isBelow(simulation, node.handle, device)) {
            vetoes = std::max(vetoes, node.ejectVetoes);
        }
    }
    const bool vetoed = request <= vetoes;
    if (!vetoed) {
        for (const DeviceNode& node : simulation.nodes) {
            if (node.drive && isBelow(simulation, node.handle, device)) {
                state.ejected.insert(node.drive);
            }
        }
    }
    if (!saveState(simulation, state)) {
        vetoReason = "cannot keep the simulation's state in " + stateFileOf(simulation);
        return false;
    }
    if (vetoed) {
        vetoReason = "vetoed: the device is in use";
        return false;
    }
    return true;
}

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

std::uint32_t DeviceTree::firstChild(std::uint32_t handle) const {
    const DeviceNode* current = node(handle);
    return current && !current->children.empty() ? current->children.front() : 0;
}

std::uint32_t DeviceTree::nextSibling(std::uint32_t handle) const {
    const DeviceNode* current = node(handle);
    if (!current) {
        return 0;
    }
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
    auto at = std::find(siblings.begin(), siblings.end(), handle);
    return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : 0;
}

std::uint32_t DeviceTree::parent(std::uint32_t handle) const {
    const DeviceNode* current = node(handle);
    return current ? current->parent : 0;
}

DeviceTree deviceTree() {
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
            SimulationState state = loadState(*simulation);
            state.cleaned.insert(drive->letter);
            if (!saveState(*simulation, state)) {
                error = "cannot keep the simulation's state in " + stateFileOf(*simulation);
                return -1;
            }
        }
        return drive->chkdsk;
    }
    return linuxdevices::checkVolume(letter, fixErrors, forceDismount, recoverBadSectors, error);
}

namespace detail {
std::vector<char> ejectedSimulatedDrives(const Simulation& simulation) {
    const SimulationState state = loadState(simulation);
    return std::vector<char>(state.ejected.begin(), state.ejected.end());
}
} // namespace detail

} // namespace platform
} // namespace ZorivanLorix

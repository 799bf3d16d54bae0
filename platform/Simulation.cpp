/*
 * Turns an XML description of a machine into a Simulation and keeps the one in force for the whole
 * process. activeSimulation reads the environment on its first call, has loadSimulation parse the
 * named file, and hands out the same result until forgetActiveSimulation clears it; both work on
 * one mutex-guarded State. The loader passes each child of the root element to a reader that
 * appends to the Simulation, so document order fixes which duplicate drive wins and which handle a
 * node gets. saveStateDocument stands apart and replaces a file by renaming a finished copy over
 * it.
 */
#include "platform/Simulation.h"

#include "platform/PathText.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <tinyxml2.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

namespace {

// The fallback covers only a missing attribute. Any text other than "true" or "1" counts as false,
// so media="yes" gives false although its fallback is true.
bool boolAttribute(const tinyxml2::XMLElement* element, const char* name, bool fallback) {
    const char* text = element->Attribute(name);
    if (!text) {
        return fallback;
    }
    std::string value = lowerAscii(text);
    return value == "true" || value == "1";
}

int intAttribute(const tinyxml2::XMLElement* element, const char* name, int fallback) {
    const char* text = element->Attribute(name);
    std::optional<std::int64_t> value = text ? parseInt64(text) : std::nullopt;
    return value ? static_cast<int>(*value) : fallback;
}

std::optional<std::int64_t> bytesAttribute(const tinyxml2::XMLElement* element, const char* name) {
    const char* text = element->Attribute(name);
    return text ? parseInt64(text) : std::nullopt;
}

DriveType driveTypeFromText(const std::string& text) {
    std::string type = lowerAscii(text);
    if (type == "removable") {
        return DriveType::Removable;
    }
    if (type == "fixed") {
        return DriveType::Fixed;
    }
    if (type == "cdrom") {
        return DriveType::CdRom;
    }
    if (type == "remote") {
        return DriveType::Remote;
    }
    if (type == "ramdisk") {
        return DriveType::RamDisk;
    }
    return DriveType::Unknown;
}

// Reads hexadecimal digits: "1A2B3C4D" gives 0x1A2B3C4D. Trailing characters, or a value beyond 32
// bits such as "100000000", give nothing, and readDrive then derives the serial from the root.
std::optional<std::uint32_t> parseSerial(const char* text) {
    if (!text || !*text) {
        return std::nullopt;
    }
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 16);
    if (*end != '\0' || value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

void readDrive(const tinyxml2::XMLElement* element, Simulation& simulation) {
    const char* letterText = element->Attribute("letter");
    const char* rootText = element->Attribute("root");
    if (!letterText || !rootText || !*rootText) {
        return;
    }
    std::string letter = upperAscii(letterText);
    // "E", "E:" and "E:\" all name the drive.
    if (letter.empty() || letter[0] < 'A' || letter[0] > 'Z' || (letter.size() > 1 && letter[1] != ':')) {
        return;
    }
    // The first description of a letter wins; a later one is dropped whole, not merged.
    if (simulation.drive(letter[0])) {
        return;
    }
    SimulatedDrive drive;
    drive.letter = letter[0];
    drive.root = normalAbsolute(rootText);
    // A missing type keeps the struct's default, Removable, while a type that is present but not
    // recognised becomes Unknown.
    if (const char* type = element->Attribute("type")) {
        drive.type = driveTypeFromText(type);
    }
    const char* label = element->Attribute("label");
    // An empty label attribute stays an empty label; only a missing one takes the root's folder
    // name.
    drive.label = label ? std::string(label) : baseName(drive.root);
    drive.serial = parseSerial(element->Attribute("serial")).value_or(defaultSerialFor(drive.root));
    if (const char* fileSystem = element->Attribute("filesystem")) {
        drive.fileSystem = fileSystem;
    }
    drive.total = bytesAttribute(element, "total");
    drive.free = bytesAttribute(element, "free");
    drive.readonly = boolAttribute(element, "readonly", false);
    drive.media = boolAttribute(element, "media", true);
    drive.dirty = boolAttribute(element, "dirty", false);
    drive.chkdsk = intAttribute(element, "chkdsk", 0);
    drive.format = intAttribute(element, "format", 0);
    simulation.drives.push_back(drive);
}

void readFolder(const tinyxml2::XMLElement* element, Simulation& simulation) {
    const char* path = element->Attribute("path");
    if (!path || !*path) {
        return;
    }
    SimulatedFolder folder;
    folder.path = normalAbsolute(forwardSlashes(path));
    folder.total = bytesAttribute(element, "total");
    folder.free = bytesAttribute(element, "free");
    folder.readonly = boolAttribute(element, "readonly", false);
    simulation.folders.push_back(folder);
}

// Appends the node before descending into its children, which makes handles depth-first positions.
// For ROOT holding USB holding a drive node, the handles are 1, 2 and 3, with children {2} on the
// first and {3} on the second.
void readNode(const tinyxml2::XMLElement* element, std::uint32_t parent, Simulation& simulation) {
    DeviceNode node;
    // The handle is the index the node is about to take plus one, so nothing may be appended
    // between here and the push_back.
    node.handle = static_cast<std::uint32_t>(simulation.nodes.size() + 1);
    node.parent = parent;
    const char* id = element->Attribute("id");
    node.id = id ? id : "";
    const char* drive = element->Attribute("drive");
    if (drive && *drive) {
        char letter = upperAscii(std::string(1, drive[0]))[0];
        node.drive = letter >= 'A' && letter <= 'Z' ? letter : 0;
    }
    node.ejectVetoes = intAttribute(element, "ejectVetoes", 0);
    simulation.nodes.push_back(node);
    if (parent != 0) {
        // The parent is reached by index because appending may move the vector's elements, which
        // would leave a reference or pointer held across the recursion dangling.
        simulation.nodes[parent - 1].children.push_back(node.handle);
    }
    const std::uint32_t handle = node.handle;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement("node"); child;
         child = child->NextSiblingElement("node")) {
        readNode(child, handle, simulation);
    }
}

struct State {
    std::mutex mutex;
    // Tells "not looked yet" from "looked, and no simulation is named"; the pointer is null in
    // both cases.
    bool chosen = false;
    std::shared_ptr<const Simulation> simulation;
};

State& state() {
    static State instance;
    return instance;
}

} // namespace

// The pointer refers into the drives vector, so it lasts only as long as this Simulation and until
// a drive is added.
const SimulatedDrive* Simulation::drive(char letter) const {
    char upper = upperAscii(std::string(1, letter))[0];
    for (const SimulatedDrive& candidate : drives) {
        if (candidate.letter == upper) {
            return &candidate;
        }
    }
    return nullptr;
}

const DeviceNode* Simulation::node(std::uint32_t handle) const {
    return handle >= 1 && handle <= nodes.size() ? &nodes[handle - 1] : nullptr;
}

std::uint32_t defaultSerialFor(const std::string& root) {
    std::uint32_t hash = 2166136261u;
    // Bytes are taken as unsigned, so characters above 127 give the same hash whether or not char
    // is signed; the multiplication wraps modulo 2^32.
    for (unsigned char c : root) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

Simulation loadSimulation(const std::string& file, std::string* error) {
    Simulation simulation;
    // Set before parsing, so the empty simulation returned on failure still tells which file was
    // meant.
    simulation.file = normalAbsolute(file);
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
        if (error) {
            *error = std::string("cannot read the simulation file ") + file + ": " + document.ErrorStr();
        }
        return simulation;
    }
    simulation.realProcesses = boolAttribute(document.RootElement(), "realProcesses", true);
    for (const tinyxml2::XMLElement* element = document.RootElement()->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        std::string name = element->Name();
        if (name == "drive") {
            readDrive(element, simulation);
        } else if (name == "folder") {
            readFolder(element, simulation);
        } else if (name == "node") {
            readNode(element, 0, simulation);
        } else if (name == "process") {
            if (const char* process = element->Attribute("name")) {
                simulation.processes.push_back(process);
            }
        }
    }
    return simulation;
}

// The lock is held through loading, so threads arriving together wait for one parse and share its
// result. A file that fails to load still yields a non-null, empty simulation, with the reason on
// stderr.
std::shared_ptr<const Simulation> activeSimulation() {
    State& current = state();
    std::lock_guard<std::mutex> lock(current.mutex);
    if (!current.chosen) {
        // Recorded even when the variable is empty, so a later change to the environment goes
        // unnoticed until forgetActiveSimulation.
        current.chosen = true;
        std::string file = env("LORIX_PLATFORM");
        if (!file.empty()) {
            std::string error;
            current.simulation = std::make_shared<const Simulation>(loadSimulation(file, &error));
            if (!error.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
            }
        }
    }
    return current.simulation;
}

namespace detail {
void forgetActiveSimulation() {
    State& current = state();
    std::lock_guard<std::mutex> lock(current.mutex);
    current.chosen = false;
    // Drops only this reference: a caller still holding the shared pointer keeps its simulation
    // alive.
    current.simulation.reset();
}
} // namespace detail

bool saveStateDocument(tinyxml2::XMLDocument& document, const std::string& file) {
    // The temporary file lies in the same folder because rename cannot cross file systems; the
    // process id keeps two processes from writing the same one.
    const std::string temporary = file + "." + std::to_string(::getpid()) + ".tmp";
    if (document.SaveFile(temporary.c_str()) != tinyxml2::XML_SUCCESS ||
        std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace platform
} // namespace ZorivanLorix

/*
 * Keeps two small XML files beside the simulation file, one for ejections and checks and one for
 * formats, and answers from memory where it can. Each kind has a process-wide cache with its own
 * mutex: a load compares the cache's key with the request under the lock, parses on a mismatch and
 * answers a copy. A save writes the whole state it is given and makes the cache stale, so changing
 * one entry means loading, altering the copy and saving all of it. Missing or unparsable files
 * count as empty states.
 */
#include "platform/SimulationState.h"

#include "platform/PathText.h"

#include <mutex>
#include <sys/stat.h>
#include <tinyxml2.h>

namespace ZorivanLorix {
namespace platform {
namespace detail {

namespace {

// Answers 0 for a missing attribute or anything but a single letter, so callers use the result
// both as the test and as the value: "c" gives 'C', while "C:" has two characters and gives 0.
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
            // A node listed twice keeps its last count, and an absent or non-numeric attribute
            // reads as 0.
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
    // Empty means that nothing is cached: a name from stateFileOf ends in ".state", so it can
    // never equal an empty one.
    std::string file;
    // False remembers that the file was missing, which spares a parse attempt as well; size and
    // modified are then zero and not compared.
    bool exists = false;
    struct timespec modified {};
    off_t size = 0;
    SimulationState state;
};

StateCache& stateCache() {
    static StateCache cache;
    return cache;
}

FormatState parseFormatState(const std::string& file) {
    FormatState state;
    tinyxml2::XMLDocument document(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
        return state;
    }
    for (const tinyxml2::XMLElement* element = document.RootElement()->FirstChildElement("formatted");
         element; element = element->NextSiblingElement("formatted")) {
        const std::string letter = upperAscii(element->Attribute("drive") ? element->Attribute("drive") : "");
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') {
            continue;
        }
        const char* label = element->Attribute("label");
        const char* fileSystem = element->Attribute("filesystem");
        // A drive without a label or file system still gets an entry with empty strings, since the
        // entry itself says that it was formatted. Of two elements for one drive the later wins.
        state[letter[0]] = Formatted{label ? label : "", fileSystem ? fileSystem : ""};
    }
    return state;
}

// Every path resolution asks for the drives. Only a format changes the file while a simulation is in
// force (a later process reads it afresh), so it is read once per simulation and after each save.
struct FormatStateCache {
    std::mutex mutex;
    // Weak, so that the cache does not keep a simulation alive after its last user drops it.
    std::weak_ptr<const Simulation> simulation;
    bool valid = false;
    FormatState state;
};

FormatStateCache& formatStateCache() {
    static FormatStateCache cache;
    return cache;
}

} // namespace

std::string stateFileOf(const Simulation& simulation) {
    return simulation.file + ".state";
}

SimulationState loadState(const Simulation& simulation) {
    const std::string file = stateFileOf(simulation);
    struct stat info {};
    const bool exists = ::stat(file.c_str(), &info) == 0;
    StateCache& cache = stateCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // The cached state serves if the file is still absent, or if size, seconds and nanoseconds all
    // match. A file of the same size rewritten a nanosecond later already counts as changed.
    if (cache.file == file && cache.exists == exists &&
        (!exists || (cache.size == info.st_size && cache.modified.tv_sec == info.st_mtim.tv_sec &&
                     cache.modified.tv_nsec == info.st_mtim.tv_nsec))) {
        return cache.state;
    }
    // The size and time stored are those taken before parsing, so a write that lands in between
    // shows as a difference at the next load.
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
    // Both sets have the same form and differ only in the element name, which must be one that
    // parseState knows. The pairs hold pointers, so no set is copied.
    for (const auto& [name, letters] :
         {std::make_pair("ejected", &state.ejected), std::make_pair("cleaned", &state.cleaned)}) {
        for (char letter : *letters) {
            tinyxml2::XMLElement* element = document.NewElement(name);
            // The letter goes in as a one-character string: a bare char would pick the integer
            // overload and write 'C' as 67, which letterAttribute would turn down.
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
    return saveStateDocument(document, file);
}

std::string formatStateFileOf(const Simulation& simulation) {
    return simulation.file + ".format";
}

FormatState loadFormatState(const std::shared_ptr<const Simulation>& simulation) {
    FormatStateCache& cache = formatStateCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // An expired pointer locks to null, so a new simulation that happens to reuse the old one's
    // address is not mistaken for it.
    if (cache.valid && cache.simulation.lock() == simulation) {
        return cache.state;
    }
    cache.simulation = simulation;
    cache.valid = true;
    cache.state = parseFormatState(formatStateFileOf(*simulation));
    return cache.state;
}

bool saveFormatState(const Simulation& simulation, const FormatState& state) {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement("formatState");
    document.InsertEndChild(root);
    for (const auto& [letter, formatted] : state) {
        tinyxml2::XMLElement* element = document.NewElement("formatted");
        element->SetAttribute("drive", std::string(1, letter).c_str());
        element->SetAttribute("label", formatted.label.c_str());
        element->SetAttribute("filesystem", formatted.fileSystem.c_str());
        root->InsertEndChild(element);
    }
    const std::string file = formatStateFileOf(simulation);
    {
        FormatStateCache& cache = formatStateCache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        // The copy is dropped, not replaced by the new state, so memory does not keep a state that
        // the file failed to take.
        cache.valid = false;
    }
    return saveStateDocument(document, file);
}

std::vector<char> ejectedSimulatedDrives(const Simulation& simulation) {
    const SimulationState state = loadState(simulation);
    return std::vector<char>(state.ejected.begin(), state.ejected.end());
}

bool simulatedFormatOf(const std::shared_ptr<const Simulation>& simulation, char letter, std::string& label,
                       std::string& fileSystem) {
    const FormatState state = loadFormatState(simulation);
    // Entries are keyed by upper-case letters, so 'd' is looked up as 'D'. When nothing is found,
    // label and fileSystem stay as the caller passed them.
    auto found = state.find(upperAscii(std::string(1, letter))[0]);
    if (found == state.end()) {
        return false;
    }
    label = found->second.label;
    fileSystem = found->second.fileSystem;
    return true;
}

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

#include "platform/Platform.h"

#include "platform/PathText.h"
#include "platform/Simulation.h"

#include <dirent.h>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

namespace {

// The program file of a process: the name of its executable, or the kernel's short name for it where
// the executable cannot be read (kernel threads, processes of other users).
std::string programFileName(const std::string& processFolder) {
    std::string executable = readLink(processFolder + "/exe");
    const std::string deleted = " (deleted)";
    if (executable.size() > deleted.size() &&
        executable.compare(executable.size() - deleted.size(), deleted.size(), deleted) == 0) {
        executable.erase(executable.size() - deleted.size());
    }
    std::string name = baseName(executable);
    return name.empty() ? readLine(processFolder + "/comm") : name;
}

} // namespace

std::vector<std::string> processNames() {
    std::vector<std::string> names;
    if (DIR* proc = ::opendir("/proc")) {
        while (dirent* entry = ::readdir(proc)) {
            std::string pid = entry->d_name;
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::string name = programFileName("/proc/" + pid);
            if (!name.empty()) {
                names.push_back(name);
            }
        }
        ::closedir(proc);
    }
    if (std::shared_ptr<const Simulation> simulation = activeSimulation()) {
        names.insert(names.end(), simulation->processes.begin(), simulation->processes.end());
    }
    return names;
}

bool isProcessRunning(const std::string& programFileName) {
    if (programFileName.empty()) {
        return false;
    }
    for (const std::string& name : processNames()) {
        if (equalsIgnoringAsciiCase(name, programFileName)) {
            return true;
        }
    }
    return false;
}

} // namespace platform
} // namespace ZorivanLorix

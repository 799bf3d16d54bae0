// The running processes (Platform.h, "Processes") as /proc lists them, and as a simulation shows them.

#include "platform/Platform.h"

#include "platform/PathText.h"
#include "platform/Simulation.h"

#include <algorithm>
#include <dirent.h>
#include <set>
#include <signal.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

namespace {

// The name of a process's executable; empty when it cannot be read.
std::string executableName(const std::string& processFolder) {
    std::string executable = readLink(processFolder + "/exe");
    const std::string deleted = " (deleted)";
    if (executable.size() > deleted.size() &&
        executable.compare(executable.size() - deleted.size(), deleted.size(), deleted) == 0) {
        executable.erase(executable.size() - deleted.size());
    }
    return baseName(executable);
}

// The program file of a process: the name of its executable, or the kernel's short name for it where
// the executable cannot be read (kernel threads, processes of other users).
std::string programFileName(const std::string& processFolder) {
    std::string name = executableName(processFolder);
    return name.empty() ? readLine(processFolder + "/comm") : name;
}

// The parent id from the stat line "pid (comm) state ppid ...": the short name may hold blanks and
// parentheses, so the fields are counted from the last ")".
long parentIdOf(const std::string& processFolder) {
    const std::string stat = readLine(processFolder + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    const std::size_t state = stat.find_first_not_of(' ', close + 1);
    const std::size_t start = state == std::string::npos ? state : stat.find_first_not_of(' ', state + 1);
    if (start == std::string::npos) {
        return -1;
    }
    const std::size_t end = stat.find(' ', start);
    return static_cast<long>(parseInt64(stat.substr(start, end - start)).value_or(-1));
}

bool isProcessFolderName(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The processes of a /proc folder. With `readableOnly`, those whose executable cannot be read are left
// out; otherwise they show under the kernel's short name.
bool listProcesses(const std::string& procRoot, bool readableOnly, std::vector<ProcessEntry>& processes) {
    processes.clear();
    DIR* proc = ::opendir(procRoot.c_str());
    if (!proc) {
        return false;
    }
    while (dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (!isProcessFolderName(pid)) {
            continue;
        }
        const std::string folder = procRoot + "/" + pid;
        ProcessEntry process;
        process.name = readableOnly ? executableName(folder) : programFileName(folder);
        if (process.name.empty()) {
            continue;
        }
        process.id = static_cast<long>(parseInt64(pid).value_or(-1));
        process.parentId = parentIdOf(folder);
        processes.push_back(process);
    }
    ::closedir(proc);
    return true;
}

// Keeps this process and those it started, directly or through others.
void keepOwnProcesses(std::vector<ProcessEntry>& processes) {
    std::set<long> own = {processId()};
    for (bool grown = true; grown;) {
        grown = false;
        for (const ProcessEntry& process : processes) {
            if (own.count(process.parentId) && own.insert(process.id).second) {
                grown = true;
            }
        }
    }
    processes.erase(std::remove_if(processes.begin(), processes.end(),
                                   [&own](const ProcessEntry& process) { return !own.count(process.id); }),
                    processes.end());
}

// The real processes as the simulation in force lets them show, followed by the simulated ones (with id
// and parent id -1).
bool processList(const std::string& procRoot, bool readableOnly, std::vector<ProcessEntry>& processes) {
    const bool readable = listProcesses(procRoot, readableOnly, processes);
    std::shared_ptr<const Simulation> simulation = activeSimulation();
    if (!simulation) {
        return readable;
    }
    if (!simulation->realProcesses) {
        keepOwnProcesses(processes);
    }
    for (const std::string& name : simulation->processes) {
        ProcessEntry process;
        process.name = name;
        processes.push_back(process);
    }
    return readable;
}

} // namespace

std::vector<std::string> processNames() {
    std::vector<ProcessEntry> processes;
    processList("/proc", false, processes);
    std::vector<std::string> names;
    for (const ProcessEntry& process : processes) {
        names.push_back(process.name);
    }
    return names;
}

bool readableProcesses(std::vector<ProcessEntry>& processes, const std::string& procRoot) {
    return processList(procRoot, true, processes);
}

long processId() {
    return static_cast<long>(::getpid());
}

bool killProcess(long id) {
    return id > 0 && ::kill(static_cast<pid_t>(id), SIGKILL) == 0;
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

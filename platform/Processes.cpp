#include "platform/Platform.h"

#include "platform/PathText.h"
#include "platform/Simulation.h"

#include <dirent.h>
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

} // namespace

std::vector<std::string> processNames() {
    std::vector<std::string> names;
    if (DIR* proc = ::opendir("/proc")) {
        while (dirent* entry = ::readdir(proc)) {
            std::string pid = entry->d_name;
            if (!isProcessFolderName(pid)) {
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

bool readableProcesses(std::vector<ProcessEntry>& processes, const std::string& procRoot) {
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
        process.name = executableName(folder);
        if (process.name.empty()) {
            continue;
        }
        process.id = static_cast<long>(parseInt64(pid).value_or(-1));
        process.parentId = parentIdOf(folder);
        processes.push_back(process);
    }
    ::closedir(proc);
    if (std::shared_ptr<const Simulation> simulation = activeSimulation()) {
        for (const std::string& name : simulation->processes) {
            ProcessEntry process;
            process.name = name;
            processes.push_back(process);
        }
    }
    return true;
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

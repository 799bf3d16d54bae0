// The running processes (Platform.h, "Processes") as /proc lists them, and as a simulation shows them; and
// the holder searches: of a file another process holds open or mapped, asked of the file itself through a
// write lease, and of what /proc shows of the processes this one may look into (one walk, one reader of
// their descriptors, one of their maps): a file another process writes (writtenByAnotherProcess) and all
// that other processes hold (detail::HeldByOthers).

#include "platform/Platform.h"

#include "platform/Holders.h"
#include "platform/PathText.h"
#include "platform/Simulation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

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

// Calls `visit(pid, process)` with the name and the folder (an O_PATH descriptor, closed after the call) of
// every process of the /proc folder `procRoot`, until it answers true: the one walk of /proc that every
// look at the processes takes. False when `procRoot` cannot be read.
template <class Visit> bool forEachProcess(const std::string& procRoot, Visit visit) {
    DIR* proc = ::opendir(procRoot.c_str());
    if (!proc)
        return false;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (!isProcessFolderName(pid))
            continue;
        // A process that ended since the listing is passed over.
        const int process = ::openat(::dirfd(proc), pid.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (process < 0)
            continue;
        const bool done = visit(pid, process);
        ::close(process);
        if (done)
            break;
    }
    ::closedir(proc);
    return true;
}

// The processes of a /proc folder. With `readableOnly`, those whose executable cannot be read are left
// out; otherwise they show under the kernel's short name.
bool listProcesses(const std::string& procRoot, bool readableOnly, std::vector<ProcessEntry>& processes) {
    processes.clear();
    return forEachProcess(procRoot, [&](const std::string& pid, int) {
        const std::string folder = procRoot + "/" + pid;
        ProcessEntry process;
        process.name = readableOnly ? executableName(folder) : programFileName(folder);
        if (!process.name.empty()) {
            process.id = static_cast<long>(parseInt64(pid).value_or(-1));
            process.parentId = parentIdOf(folder);
            processes.push_back(process);
        }
        return false;
    });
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

// Calls `visit` with the /proc folder of every process but this one, until it answers true. Only the
// processes this one may look into show their descriptors, maps and folders; the others show nothing.
template <class Visit> void forEachOtherProcess(Visit visit) {
    const std::string self = std::to_string(::getpid());
    forEachProcess("/proc",
                   [&](const std::string& pid, int process) { return pid != self && visit(process); });
}

// Calls `visit` with the process folder `process`, a descriptor's name and what it has open, for each of the
// process's descriptors until it answers true; true when one did.
template <class Visit> bool anyDescriptor(int process, Visit visit) {
    const int fds = ::openat(process, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* list = fds >= 0 ? ::fdopendir(::dup(fds)) : nullptr;
    bool found = false;
    while (list && !found) {
        const dirent* open = ::readdir(list);
        if (!open)
            break;
        struct stat target {};
        found = open->d_name[0] != '.' && ::fstatat(fds, open->d_name, &target, 0) == 0 &&
                visit(process, open->d_name, target);
    }
    if (list)
        ::closedir(list);
    if (fds >= 0)
        ::close(fds);
    return found;
}

// One mapping of a process's memory, as its "maps" file gives it.
struct Mapping {
    bool writable = false;
    bool shared = false;
    dev_t device = 0;
    unsigned long long inode = 0;
};

// Calls `visit` with each mapping of the process folder `process` until it answers true; true when one did.
template <class Visit> bool anyMapping(int process, Visit visit) {
    const int maps = ::openat(process, "maps", O_RDONLY | O_CLOEXEC);
    std::FILE* stream = maps >= 0 ? ::fdopen(maps, "re") : nullptr;
    if (!stream) {
        if (maps >= 0)
            ::close(maps);
        return false;
    }
    bool found = false;
    // "start-end perms offset major:minor inode path": a path may be long, so the line is read in pieces
    // and only those that begin a line are parsed.
    char line[512];
    bool lineStart = true;
    while (!found && std::fgets(line, sizeof line, stream)) {
        char perms[8] = {};
        unsigned major = 0, minor = 0;
        Mapping mapping;
        if (lineStart &&
            std::sscanf(line, "%*s %7s %*s %x:%x %llu", perms, &major, &minor, &mapping.inode) == 4) {
            mapping.writable = perms[1] == 'w';
            mapping.shared = perms[3] == 's';
            mapping.device = makedev(major, minor);
            found = visit(mapping);
        }
        const std::size_t length = std::strlen(line);
        lineStart = length > 0 && line[length - 1] == '\n';
    }
    std::fclose(stream);
    return found;
}

// Whether the descriptor `name` of the process folder `process` is open for writing, as its fdinfo tells.
bool openForWriting(int process, const char* name) {
    const int infos = ::openat(process, "fdinfo", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int info = infos >= 0 ? ::openat(infos, name, O_RDONLY | O_CLOEXEC) : -1;
    if (infos >= 0)
        ::close(infos);
    std::FILE* stream = info >= 0 ? ::fdopen(info, "re") : nullptr;
    if (!stream) {
        if (info >= 0)
            ::close(info);
        // The descriptor was closed meanwhile: it writes nothing any more.
        return false;
    }
    unsigned flags = 0;
    bool found = false;
    char line[128];
    while (!found && std::fgets(line, sizeof line, stream))
        found = std::sscanf(line, "flags: %o", &flags) == 1;
    std::fclose(stream);
    return found && (flags & O_ACCMODE) != O_RDONLY;
}

bool sameInode(const struct stat& one, dev_t device, unsigned long long inode) {
    return one.st_dev == device && static_cast<unsigned long long>(one.st_ino) == inode;
}

// Asks the kernel for a write lease on the file open on `fd`, and gives it back at once. The kernel grants
// one only while no other descriptor anywhere, of any user, has the file open (for writing, or, where it
// counts them, for reading) and no mapping holds it: granted, nobody else reads, writes or maps it, for the
// price of a few calls instead of a look at every process. A descriptor of a bare path (O_PATH) it does not
// count, although that keeps the file as well. A lease is the owner's (or the administrator's) to take, and
// not every file system grants one: then it cannot be asked. While the lease stands another program's open
// of the file waits for it to go; its break is told by a signal that nothing here minds. The descriptor may
// be the caller's: its lease and its signal are put back as they were, the lease first, so that no break of
// this lease comes with the caller's signal.
Lease askWriteLease(int fd) {
    const int callerSignal = ::fcntl(fd, F_GETSIG);
    const int callerLease = ::fcntl(fd, F_GETLEASE);
    if (callerSignal < 0 || callerLease < 0 || ::fcntl(fd, F_SETSIG, SIGURG) != 0)
        return Lease::Unasked;
    const bool granted = ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    const bool refused = !granted && errno == EAGAIN;
    if (granted && callerLease != F_WRLCK)
        ::fcntl(fd, F_SETLEASE, callerLease);
    ::fcntl(fd, F_SETSIG, callerSignal);
    return granted ? Lease::Granted : refused ? Lease::Refused : Lease::Unasked;
}

} // namespace

bool writtenByAnotherProcess(int fd) {
    struct stat file {};
    if (::fstat(fd, &file) != 0 || askWriteLease(fd) == Lease::Granted)
        return false;
    // Refused, or not to be asked: the processes this one may look into tell.
    bool written = false;
    forEachOtherProcess([&](int process) {
        written =
            anyDescriptor(process,
                          [&](int holder, const char* name, const struct stat& target) {
                              return sameInode(target, file.st_dev, file.st_ino) &&
                                     openForWriting(holder, name);
                          }) ||
            anyMapping(process, [&](const Mapping& mapping) {
                return mapping.writable && mapping.shared && sameInode(file, mapping.device, mapping.inode);
            });
        return written;
    });
    return written;
}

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

detail::Lease detail::fileLease(int folder, const char* name) {
    // Opened as every file from outside, without waiting: one that a lease of another process holds, or
    // anything but a regular file, is not asked.
    const OutsideFile file = openOutsideFileAt(folder, name, OpenUse::Read);
    if (!file.ok())
        return Lease::Unasked;
    const Lease lease = askWriteLease(file.fd);
    ::close(file.fd);
    return lease;
}

detail::HeldByOthers detail::HeldByOthers::look() {
    HeldByOthers found;
    const auto note = [&found](std::uint64_t device, std::uint64_t inode) {
        if (inode != 0)
            found.m_held.emplace_back(device, inode);
    };
    const auto noteLook = [&note](const struct stat& held) {
        note(static_cast<std::uint64_t>(held.st_dev), static_cast<std::uint64_t>(held.st_ino));
        return false;
    };
    forEachOtherProcess([&](int process) {
        for (const char* place : {"cwd", "root"}) {
            struct stat folder {};
            if (::fstatat(process, place, &folder, 0) == 0)
                noteLook(folder);
        }
        anyDescriptor(process, [&](int, const char*, const struct stat& target) { return noteLook(target); });
        anyMapping(process, [&](const Mapping& mapping) {
            note(static_cast<std::uint64_t>(mapping.device), mapping.inode);
            return false;
        });
        return false;
    });
    std::sort(found.m_held.begin(), found.m_held.end());
    found.m_held.erase(std::unique(found.m_held.begin(), found.m_held.end()), found.m_held.end());
    return found;
}

bool detail::HeldByOthers::holds(std::uint64_t device, std::uint64_t inode) const {
    return std::binary_search(m_held.begin(), m_held.end(), std::make_pair(device, inode));
}

} // namespace platform
} // namespace ZorivanLorix

// A back end stopped in the middle of emptying a folder, for the black-box tests and the journeys: loaded
// into the real programs (LD_PRELOAD), it lets LorixCLI remove LORIX_STOP_AFTER_REMOVALS entries below the
// folder LORIX_STOP_BELOW (a canonical path) and then stops the run there: it writes the GUI's abort request
// to LORIX_STOP_ABORT_FILE (the user's Cancel), and sends the process LORIX_STOP_SIGNAL (a signal number:
// SIGTERM, the system's end of the session; SIGSTOP, a halt after which a test finds the device exactly as
// a back end killed at that moment leaves it). Instead of a stop, or besides it, another program's change
// can land there: the file LORIX_STOP_RENAME_FROM renamed over LORIX_STOP_RENAME_TO. Whatever comes lands at
// that moment of the emptying whatever the machine's speed. Other programs, and removals elsewhere, go on
// as ever.
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

bool isBackEnd() {
    return std::strcmp(program_invocation_short_name, "LorixCLI") == 0;
}

// The folder a descriptor (or the working folder) stands for; empty when it cannot be told.
std::string folderOf(int fd) {
    char path[PATH_MAX];
    if (fd == AT_FDCWD)
        return ::getcwd(path, sizeof path) ? std::string(path) : std::string();
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), path, sizeof(path) - 1);
    return size > 0 ? std::string(path, std::size_t(size)) : std::string();
}

bool watched(int fd, const char* name) {
    const char* top = std::getenv("LORIX_STOP_BELOW");
    if (!top || !*top || !name || !isBackEnd())
        return false;
    const std::string path = name[0] == '/' ? std::string(name) : folderOf(fd) + "/" + name;
    const std::string folder = std::string(top) + "/";
    return path.compare(0, folder.size(), folder) == 0;
}

// The GUI's abort request, put in place whole (the back end reads it as soon as the name is there).
void requestAbort(const char* path) {
    static const char kRequest[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lorixCLIAbortSequence>"
                                   "<Command><abortFlag>true</abortFlag></Command></lorixCLIAbortSequence>\n";
    const std::string partial = std::string(path) + ".part";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, kRequest, sizeof kRequest - 1) == ssize_t(sizeof kRequest - 1);
    ::close(fd);
    if (written)
        ::rename(partial.c_str(), path);
}

std::atomic<long> g_removals{0};

// After a removal below the folder: the last one allowed brings the stop.
void removed() {
    const char* limit = std::getenv("LORIX_STOP_AFTER_REMOVALS");
    if (!limit || ++g_removals != std::atol(limit))
        return;
    const char* renamedFrom = std::getenv("LORIX_STOP_RENAME_FROM");
    const char* renamedTo = std::getenv("LORIX_STOP_RENAME_TO");
    if (renamedFrom && renamedTo)
        ::rename(renamedFrom, renamedTo);
    if (const char* abortFile = std::getenv("LORIX_STOP_ABORT_FILE"))
        requestAbort(abortFile);
    if (const char* number = std::getenv("LORIX_STOP_SIGNAL"))
        ::kill(::getpid(), std::atoi(number));
}

template <typename Call> Call realCall(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int unlinkat(int fd, const char* name, int flags) {
    static const auto real = realCall<int (*)(int, const char*, int)>("unlinkat");
    const bool counts = watched(fd, name);
    const int result = real(fd, name, flags);
    if (counts && result == 0)
        removed();
    return result;
}

extern "C" int unlink(const char* path) {
    static const auto real = realCall<int (*)(const char*)>("unlink");
    const bool counts = watched(AT_FDCWD, path);
    const int result = real(path);
    if (counts && result == 0)
        removed();
    return result;
}

extern "C" int rmdir(const char* path) {
    static const auto real = realCall<int (*)(const char*)>("rmdir");
    const bool counts = watched(AT_FDCWD, path);
    const int result = real(path);
    if (counts && result == 0)
        removed();
    return result;
}

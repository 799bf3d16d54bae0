// A slow disk under the GUI log, for the real program: loaded into it (LD_PRELOAD), it holds every write
// to a GUI log file (Lorix_*.xml in a "logs" folder, or the hidden file a new one is written under)
// LORIX_SLOW_LOG_MS milliseconds before it is made. Other files are written at once. The log's writer
// writes with pwrite, so only that call is held.
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace {

bool isGuiLog(int fd) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), path, sizeof(path) - 1);
    if (size <= 0)
        return false;
    const std::string target(path, size_t(size));
    const std::string folder = "/logs/";
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos || slash + 1 < folder.size() ||
        target.compare(slash + 1 - folder.size(), folder.size(), folder) != 0)
        return false;
    const std::string name = target.substr(slash + 1);
    return name.rfind("Lorix_", 0) == 0 || name.rfind(".Lorix_", 0) == 0;
}

void holdGuiLogWrite(int fd) {
    const char* hold = std::getenv("LORIX_SLOW_LOG_MS");
    if (hold && isGuiLog(fd))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
}

// The call the program's own would have made.
template <typename Offset>
auto realWriteAt(const char* name) {
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, Offset)>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto real = realWriteAt<off_t>("pwrite");
    holdGuiLogWrite(fd);
    return real(fd, bytes, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t offset) {
    static const auto real = realWriteAt<off64_t>("pwrite64");
    holdGuiLogWrite(fd);
    return real(fd, bytes, count, offset);
}

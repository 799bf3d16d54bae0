#include "platform/Mounts.h"

#include "platform/PathText.h"
#include "platform/Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ZorivanLorix {
namespace platform {
namespace detail {

namespace {

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// mountinfo escapes blanks, tabs, line breaks and backslashes as three octal digits ("\040").
std::string unescapeOctal(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) &&
            isOctal(text[i + 3])) {
            result +=
                static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

bool hasReadOnlyOption(const std::string& options) {
    std::istringstream list(options);
    std::string option;
    while (std::getline(list, option, ',')) {
        if (option == "ro") {
            return true;
        }
    }
    return false;
}

MountTable parseMounts(const std::string& text) {
    MountTable mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, field;
        if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) {
            continue;
        }
        // Optional fields end at a lone "-".
        while (fields >> field && field != "-") {
        }
        std::string fileSystem, source, superOptions;
        if (field != "-" || !(fields >> fileSystem >> source)) {
            continue;
        }
        fields >> superOptions;
        MountEntry entry;
        entry.device = device;
        entry.root = unescapeOctal(root);
        entry.mountPoint = unescapeOctal(mountPoint);
        entry.fileSystem = fileSystem;
        entry.source = unescapeOctal(source);
        entry.readOnly = hasReadOnlyOption(options) || hasReadOnlyOption(superOptions);
        entry.normalPoint = normalAbsolute(entry.mountPoint);
        mounts.push_back(entry);
    }
    return mounts;
}

constexpr const char* kKernelTable = "/proc/self/mountinfo";
constexpr std::uint32_t kLongestReuseMilliseconds = 1000;

struct MountCache {
    std::mutex mutex;
    std::string source; // the table the entries come from
    std::shared_ptr<const MountTable> mounts;
    int descriptor = -1; // the kernel's table, kept open to be polled for changes
    dev_t device = 0;    // and what that descriptor was opened on
    ino_t inode = 0;
    std::uint32_t readAt = 0;
    std::string text; // a LORIX_MOUNTINFO file's text
};

void forgetInChild();

MountCache& mountCache() {
    static MountCache* instance = [] {
        // A forked child must not poll its parent's table: the open table belongs to the process (and
        // mount namespace) that opened it. Never destroyed, as the fork handlers stay registered.
        ::pthread_atfork([] { mountCache().mutex.lock(); }, [] { mountCache().mutex.unlock(); }, forgetInChild);
        return new MountCache;
    }();
    return *instance;
}

// Closes the kept descriptor only while it still is the table: a number that other code closed and
// reused meanwhile is not ours to close.
void closeTable(MountCache& current) {
    struct stat info {};
    if (current.descriptor >= 0 && ::fstat(current.descriptor, &info) == 0 && info.st_dev == current.device &&
        info.st_ino == current.inode) {
        ::close(current.descriptor);
    }
    current.descriptor = -1;
}

void forgetInChild() {
    MountCache& current = mountCache();
    closeTable(current);
    current.mounts.reset();
    current.mutex.unlock();
}

// True when the kernel has reported a mount or unmount since the table was read (or cannot say).
bool tableChanged(int descriptor) {
    pollfd watch{descriptor, POLLPRI, 0};
    int ready = 0;
    do {
        ready = ::poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready != 0;
}

std::optional<std::string> readAll(int descriptor) {
    std::string text;
    char chunk[8192];
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return text;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

std::shared_ptr<const MountTable> kernelTable(MountCache& current) {
    const std::uint32_t now = tickCount();
    if (current.mounts && current.source == kKernelTable && current.descriptor >= 0 &&
        now - current.readAt < kLongestReuseMilliseconds && !tableChanged(current.descriptor)) {
        return current.mounts;
    }
    closeTable(current);
    current.mounts.reset();
    current.source = kKernelTable;
    // Opened before it is read: a change after this open is reported by the next poll.
    current.descriptor = ::open(kKernelTable, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (current.descriptor >= 0 && ::fstat(current.descriptor, &info) != 0) {
        ::close(current.descriptor);
        current.descriptor = -1;
    }
    current.device = info.st_dev;
    current.inode = info.st_ino;
    std::optional<std::string> text = current.descriptor >= 0 ? readAll(current.descriptor) : std::nullopt;
    if (!text) {
        closeTable(current);
        return std::make_shared<const MountTable>();
    }
    current.mounts = std::make_shared<const MountTable>(parseMounts(*text));
    current.readAt = now;
    return current.mounts;
}

std::shared_ptr<const MountTable> fileTable(MountCache& current, const std::string& file) {
    std::optional<std::string> text = readFile(file);
    if (!text) {
        return std::make_shared<const MountTable>();
    }
    if (!current.mounts || current.source != file || current.text != *text) {
        closeTable(current);
        current.source = file;
        current.text = *text;
        current.mounts = std::make_shared<const MountTable>(parseMounts(*text));
    }
    return current.mounts;
}

} // namespace

std::shared_ptr<const MountTable> currentMounts() {
    MountCache& current = mountCache();
    std::lock_guard<std::mutex> lock(current.mutex);
    const std::string source = envOr("LORIX_MOUNTINFO", kKernelTable);
    return source == kKernelTable ? kernelTable(current) : fileTable(current, source);
}

std::vector<MountEntry> readMounts() {
    return *currentMounts();
}

const MountEntry* mountHolding(const std::vector<MountEntry>& mounts, const std::string& path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : mounts) {
        const std::string& point = entry.normalPoint;
        if (isWithin(path, point) && (!best || point.size() >= best->normalPoint.size())) {
            best = &entry;
        }
    }
    return best;
}

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

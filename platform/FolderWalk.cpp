// The walk from a root to the folder of an entry to change (FolderWalk.h). An install writes thousands of
// files into a few dozen folders: each folder reached is kept for a moment, and taken again while its
// path still names that very folder (one look by the path, as the former open by the path made), so
// that a file costs one walk of its folder's path in the kernel rather than one open per part of it.

#include "platform/FolderWalk.h"

#include "platform/Confinement.h"
#include "platform/PathText.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ZorivanLorix {
namespace platform {
namespace detail {

Descriptor::~Descriptor() {
    reset(-1);
}

void Descriptor::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int Descriptor::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int EntryPlace::fd() const {
    return folder ? folder->get() : AT_FDCWD;
}

int EntryPlace::failure() const {
    switch (reach) {
    case Reach::Reached:
        return 0;
    case Reach::Missing:
        return error != 0 ? error : ENOENT;
    case Reach::OutsideRoot:
        return EACCES;
    case Reach::Failed:
        break;
    }
    return error != 0 ? error : EIO;
}

namespace {

// Where the descriptor really leads, as the system keeps it; empty when it cannot be told (no /proc).
std::string locationOf(int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::string real(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link, &real[0], real.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= real.size())
        return std::string();
    real.resize(static_cast<std::size_t>(length));
    // A file removed while it is open still is the one that was checked.
    static const std::string removed = " (deleted)";
    if (real.size() > removed.size() &&
        real.compare(real.size() - removed.size(), removed.size(), removed) == 0)
        real.resize(real.size() - removed.size());
    return real;
}

// A folder on the way; with `throughLink`, a link in its place is followed.
int openFolderAt(int at, const char* name, bool throughLink) {
    int fd;
    do {
        fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

Reach failedWith(int error, int& kept) {
    kept = error;
    return error == ENOENT || error == ENOTDIR ? Reach::Missing : Reach::Failed;
}

// One part below the folder `at`: a folder entered without following a link, or a link followed to a
// folder inside the root.
Reach step(int at, const std::string& part, const WalkRequest& request, Descriptor& next, int& error) {
    int fd = openFolderAt(at, part.c_str(), false);
    if (fd < 0 && errno == ENOENT && request.makeFolders) {
        if (::mkdirat(at, part.c_str(), 0777) != 0 && errno != EEXIST)
            return failedWith(errno, error);
        fd = openFolderAt(at, part.c_str(), false);
    }
    if (fd < 0 && errno == ENOTDIR) {
        struct stat own {};
        if (::fstatat(at, part.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(own.st_mode))
            return failedWith(ENOTDIR, error);
        // Nothing is made through a link: a dangling one stays missing.
        fd = openFolderAt(at, part.c_str(), true);
        if (fd >= 0 && !descriptorInsideRoot(fd, request.root)) {
            ::close(fd);
            error = EACCES;
            return Reach::OutsideRoot;
        }
    }
    if (fd < 0)
        return failedWith(errno, error);
    next.reset(fd);
    return Reach::Reached;
}

// The root's own path is the platform's to name (a drive's mount folder, a folder the user chose): it
// is followed. Only a folder given to confinePathsBelow is made when missing, never a drive's root.
Reach openRoot(const WalkRequest& request, Descriptor& root, int& error) {
    int fd = openFolderAt(AT_FDCWD, request.root.c_str(), true);
    if (fd < 0 && errno == ENOENT && request.makeRoot) {
        std::error_code made;
        std::filesystem::create_directories(request.root, made);
        fd = openFolderAt(AT_FDCWD, request.root.c_str(), true);
    }
    if (fd < 0)
        return failedWith(errno, error);
    root.reset(fd);
    return Reach::Reached;
}

// ---- folders kept from earlier walks ----

constexpr std::size_t kMostKept = 32;
constexpr std::uint32_t kKeepMilliseconds = 1000;

struct KeptFolder {
    std::string root;
    std::string folder; // normal absolute
    std::shared_ptr<const Descriptor> descriptor;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint32_t usedAt = 0;
};

std::mutex g_keptMutex;
std::vector<KeptFolder> g_kept;

// A folder kept for this root and path that the path still names; null when there is none.
std::shared_ptr<const Descriptor> keptFolder(const std::string& root, const std::string& folder) {
    std::shared_ptr<const Descriptor> found;
    dev_t device = 0;
    ino_t inode = 0;
    {
        std::lock_guard<std::mutex> hold(g_keptMutex);
        const std::uint32_t now = tickCount();
        for (auto kept = g_kept.begin(); kept != g_kept.end();) {
            if (now - kept->usedAt >= kKeepMilliseconds) {
                kept = g_kept.erase(kept);
                continue;
            }
            if (kept->root == root && kept->folder == folder) {
                kept->usedAt = now;
                found = kept->descriptor;
                device = kept->device;
                inode = kept->inode;
            }
            ++kept;
        }
    }
    struct stat now {};
    if (!found || ::stat(folder.c_str(), &now) != 0 || now.st_dev != device || now.st_ino != inode)
        return nullptr;
    return found;
}

void keepFolder(const std::string& root, const std::string& folder, std::shared_ptr<const Descriptor> fd) {
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0)
        return;
    std::lock_guard<std::mutex> hold(g_keptMutex);
    for (auto kept = g_kept.begin(); kept != g_kept.end(); ++kept) {
        if (kept->root == root && kept->folder == folder) {
            g_kept.erase(kept);
            break;
        }
    }
    if (g_kept.size() >= kMostKept)
        g_kept.erase(g_kept.begin());
    g_kept.push_back(KeptFolder{root, folder, std::move(fd), info.st_dev, info.st_ino, tickCount()});
}

// The parts of `native` below `root`; false when it does not lie below it.
bool partsBelow(const std::string& root, const std::string& native, std::vector<std::string>& parts) {
    const std::string top = normalAbsolute(root);
    const std::string path = normalAbsolute(native);
    if (!isWithin(path, top))
        return false;
    std::size_t start = top == "/" ? 1 : top.size() + 1;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

std::string joined(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = normalAbsolute(root);
    for (const std::string& part : parts)
        path += (path == "/" ? "" : "/") + part;
    return path;
}

} // namespace

bool descriptorInsideRoot(int fd, const std::string& root) {
    if (root.empty())
        return true;
    const std::string real = locationOf(fd);
    if (real.empty())
        return true;
    const std::string rootReal = realRootOf(root);
    return !rootReal.empty() && isWithin(real, rootReal);
}

EntryPlace placeOf(const WalkRequest& request) {
    EntryPlace place;
    std::vector<std::string> parts;
    if (!request.root.empty() && !partsBelow(request.root, request.native, parts)) {
        place.reach = Reach::OutsideRoot;
        return place;
    }
    // Outside every root, and for a root itself (the platform's to name, as its own path is): the path.
    if (request.root.empty() || (parts.empty() && !request.folderItself)) {
        place.name = request.native;
        place.reach = Reach::Reached;
        return place;
    }
    if (!request.folderItself) {
        place.name = parts.back();
        parts.pop_back();
    }
    const std::string folder = joined(request.root, parts);
    if (!request.fresh) {
        place.folder = keptFolder(request.root, folder);
        if (place.folder) {
            place.cached = true;
            place.reach = Reach::Reached;
            return place;
        }
    }
    auto current = std::make_shared<Descriptor>();
    place.reach = openRoot(request, *current, place.error);
    for (const std::string& part : parts) {
        if (!place.reached())
            return place;
        auto next = std::make_shared<Descriptor>();
        place.reach = step(current->get(), part, request, *next, place.error);
        current = std::move(next);
    }
    if (!place.reached())
        return place;
    place.folder = current;
    keepFolder(request.root, folder, current);
    return place;
}

void forgetWalkedFolders() {
    std::vector<KeptFolder> dropped;
    std::lock_guard<std::mutex> hold(g_keptMutex);
    dropped.swap(g_kept);
}

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

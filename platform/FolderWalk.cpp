// The walk from a root to the folder of an entry to change (FolderWalk.h). An install writes thousands of
// files into a few dozen folders, a restore makes its folders one below the other: each folder walked
// through is kept for a moment, and a later walk starts from the deepest kept folder on its way while
// that folder's path still names that very folder (one look at the path, as the former open by the path
// made). A file then costs one look and one open in its folder rather than one open per part of its path.

#include "platform/FolderWalk.h"

#include "platform/Confinement.h"
#include "platform/PathText.h"

#include <algorithm>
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
    // A link opened without being followed answers as no folder (or, on some systems, as a loop).
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP)) {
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
    std::string folder;    // normal absolute
    std::size_t depth = 0; // parts below the root
    std::shared_ptr<const Descriptor> descriptor;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint32_t usedAt = 0;
};

std::mutex g_keptMutex;
std::vector<KeptFolder> g_kept;

// The deepest folder kept for this root that is `folder` or holds it, and that its path still names;
// null when there is none. `depth` receives its parts below the root. A kept folder's number is its own
// while it is held open, even once it is removed: the same number at the path is the same folder.
std::shared_ptr<const Descriptor> keptFolder(const std::string& root, const std::string& folder,
                                             std::size_t& depth) {
    KeptFolder found;
    {
        std::lock_guard<std::mutex> hold(g_keptMutex);
        const std::uint32_t now = tickCount();
        for (auto kept = g_kept.begin(); kept != g_kept.end();) {
            if (now - kept->usedAt >= kKeepMilliseconds) {
                kept = g_kept.erase(kept);
                continue;
            }
            if (kept->root == root && isWithin(folder, kept->folder) &&
                (!found.descriptor || kept->depth > found.depth))
                found = *kept;
            ++kept;
        }
        for (KeptFolder& kept : g_kept) {
            if (found.descriptor && kept.descriptor == found.descriptor)
                kept.usedAt = now;
        }
    }
    struct stat now {};
    if (!found.descriptor || ::stat(found.folder.c_str(), &now) != 0 || now.st_dev != found.device ||
        now.st_ino != found.inode)
        return nullptr;
    depth = found.depth;
    return found.descriptor;
}

void keepFolder(const std::string& root, const std::string& folder, std::size_t depth,
                std::shared_ptr<const Descriptor> fd) {
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0)
        return;
    const std::uint32_t now = tickCount();
    std::lock_guard<std::mutex> hold(g_keptMutex);
    auto same = std::find_if(g_kept.begin(), g_kept.end(), [&](const KeptFolder& kept) {
        return kept.root == root && kept.folder == folder;
    });
    if (same == g_kept.end() && g_kept.size() >= kMostKept)
        same =
            std::max_element(g_kept.begin(), g_kept.end(), [now](const KeptFolder& a, const KeptFolder& b) {
                return now - a.usedAt < now - b.usedAt;
            });
    if (same != g_kept.end())
        g_kept.erase(same);
    g_kept.push_back(KeptFolder{root, folder, depth, std::move(fd), info.st_dev, info.st_ino, now});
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
    // From the deepest folder on the way reached before (kept, and still named by its path), or from the
    // root; every folder walked through is kept for the walks that follow.
    std::size_t depth = 0;
    std::shared_ptr<const Descriptor> current = keptFolder(request.root, joined(request.root, parts), depth);
    if (!current) {
        auto root = std::make_shared<Descriptor>();
        place.reach = openRoot(request, *root, place.error);
        if (!place.reached())
            return place;
        current = root;
        keepFolder(request.root, joined(request.root, {}), 0, current);
    }
    place.reach = Reach::Reached;
    for (std::vector<std::string> walked(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(depth));
         depth < parts.size(); ++depth) {
        auto next = std::make_shared<Descriptor>();
        place.reach = step(current->get(), parts[depth], request, *next, place.error);
        if (!place.reached())
            return place;
        current = std::move(next);
        walked.push_back(parts[depth]);
        keepFolder(request.root, joined(request.root, walked), depth + 1, current);
    }
    place.folder = current;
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

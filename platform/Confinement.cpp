// A root's tree may hold symbolic links (a prepared stick, an ext4 or ntfs3 volume, a tampered backup):
// a path below the root is taken only when what the system will reach through it lies inside the root.
// The check is made on real locations (realpath) of the folder that holds the path, once per folder
// and moment, and a folder's links are listed when it is first seen, so that a copy of thousands of
// files into a few folders costs no system call per file.

#include "platform/Confinement.h"

#include "platform/DriveTable.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ZorivanLorix {
namespace platform {

namespace detail {

namespace {

constexpr std::uint32_t kReuseMilliseconds = 1000;
constexpr std::size_t kMostFoldersKept = 4096;

// A look taken now stays good while this process changed no drive and a moment has not passed.
struct Moment {
    std::uint32_t seenAt = 0;
    std::uint32_t tableChanges = 0;

    static Moment now() { return Moment{tickCount(), driveTableChanges()}; }
    bool stillGood() const {
        return tickCount() - seenAt < kReuseMilliseconds && driveTableChanges() == tableChanges;
    }
};

struct FolderSeen {
    Moment when;
    std::string rootReal; // the real root this verdict was made against
    bool inside = false;
    bool listed = false;                   // false: the links could not be listed, look at each entry
    std::unordered_set<std::string> links; // names of the entries that are (or may be) links
};

struct RootSeen {
    Moment when;
    std::string real;
};

bool realPathOf(const std::string& path, std::string& real) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return false;
    real = resolved;
    std::free(resolved);
    return true;
}

// The real location of a root, or empty when it cannot be had.
std::string realRoot(const std::string& root) {
    thread_local std::unordered_map<std::string, RootSeen> roots;
    auto found = roots.find(root);
    if (found != roots.end() && found->second.when.stillGood())
        return found->second.real;
    std::string real;
    if (!realPathOf(root, real))
        return std::string();
    if (roots.size() > kMostFoldersKept)
        roots.clear();
    roots[root] = RootSeen{Moment::now(), real};
    return real;
}

void listLinks(const std::string& folder, FolderSeen& seen) {
    DIR* stream = ::opendir(folder.c_str());
    if (!stream)
        return;
    while (const dirent* entry = ::readdir(stream)) {
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            seen.links.insert(entry->d_name);
    }
    ::closedir(stream);
    seen.listed = true;
}

// A folder still to be made: the nearest existing ancestor decides, since whatever is made below it is
// made as a real folder. An ancestor that exists but cannot be resolved (a dangling link) decides no.
bool missingFolderInside(std::string folder, const std::string& rootReal) {
    for (bool first = true;; first = false) {
        if (!first) {
            const std::size_t cut = folder.find_last_of('/');
            if (cut == std::string::npos || cut == 0)
                return false;
            folder.erase(cut);
        }
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0) {
            if (errno == ENOENT)
                continue;
            return false;
        }
        std::string real;
        return realPathOf(folder, real) && isWithin(real, rootReal);
    }
}

// The verdict on the folder that holds an entry (`inside` set from it).
const FolderSeen* lookAtFolder(const std::string& folder, const std::string& rootReal, bool& inside) {
    thread_local std::unordered_map<std::string, FolderSeen> folders;
    auto found = folders.find(folder);
    if (found != folders.end() && found->second.rootReal == rootReal && found->second.when.stillGood()) {
        inside = found->second.inside;
        return &found->second;
    }
    std::string real;
    const bool exists = realPathOf(folder, real);
    const bool missing = !exists && errno == ENOENT;
    if (folders.size() > kMostFoldersKept)
        folders.clear();
    FolderSeen& seen = folders[folder];
    seen = FolderSeen{};
    seen.when = Moment::now();
    seen.rootReal = rootReal;
    // A copy asks about the folders of its files before it makes them, once per file: the answer on a
    // missing folder is kept too. Whatever is made in it afterwards is the back end's own, no link.
    seen.inside = exists ? isWithin(real, rootReal) : missing && missingFolderInside(folder, rootReal);
    if (seen.inside && exists)
        listLinks(folder, seen);
    else
        seen.listed = seen.inside;
    inside = seen.inside;
    return &seen;
}

std::mutex g_rootsMutex;
std::vector<std::string> g_roots; // normal absolute

} // namespace

std::string realRootOf(const std::string& root) {
    return realRoot(root);
}

bool staysInsideRoot(const std::string& root, const std::string& native, FinalLink finalLink) {
    std::string path = native;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path == root)
        return true;
    const std::string rootReal = realRoot(root);
    if (rootReal.empty())
        return false;
    const std::size_t cut = path.find_last_of('/');
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // "x/.." or "x/.": the path names a folder, which is judged as the holder of its entries.
    if (name == "." || name == "..") {
        bool inside = false;
        lookAtFolder(path, rootReal, inside);
        return inside;
    }
    const std::string folder = cut == std::string::npos ? std::string(".")
                               : cut == 0               ? "/"
                                                        : path.substr(0, cut);
    bool inside = false;
    const FolderSeen* seen = lookAtFolder(folder, rootReal, inside);
    if (!inside)
        return false;
    if (finalLink == FinalLink::Own || !seen || (seen->listed && seen->links.count(name) == 0))
        return true;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return true;
    // A dangling link counts as leading out: a create through it would make its target.
    std::string real;
    return realPathOf(path, real) && isWithin(real, rootReal);
}

std::string confinementRootOf(const std::string& native) {
    std::lock_guard<std::mutex> hold(g_rootsMutex);
    if (g_roots.empty())
        return std::string();
    const std::string path = normalAbsolute(native);
    std::string best;
    for (const std::string& root : g_roots) {
        if (isWithin(path, root) && root.size() > best.size())
            best = root;
    }
    return best;
}

} // namespace detail

void confinePathsBelow(const std::string& folder) {
    std::string native;
    if (folder.empty() || !toNativePath(folder, native))
        return;
    const std::string root = detail::normalAbsolute(native);
    if (root == "/")
        return;
    std::lock_guard<std::mutex> hold(detail::g_rootsMutex);
    for (const std::string& known : detail::g_roots) {
        if (known == root)
            return;
    }
    detail::g_roots.push_back(root);
}

void clearConfinementRoots() {
    std::lock_guard<std::mutex> hold(detail::g_rootsMutex);
    detail::g_roots.clear();
}

} // namespace platform
} // namespace ZorivanLorix

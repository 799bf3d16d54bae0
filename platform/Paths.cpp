// Drive paths ("E:\Maps\x.map") and native paths meet here. The rule, in order:
//   1. "X:rest" (X an ASCII letter, either case) is a drive path. It resolves only when X is a present
//      drive with a readable medium and an existing root folder; "rest" (with or without a leading
//      separator) is taken from that root, "\" becoming "/". A ".." that would climb above the root
//      refuses the path, so a drive path never names a file outside its drive.
//   2. Otherwise every "\" becomes "/". A path that then starts with a separator is a native absolute
//      path only when its first component names an existing top-level folder of this machine
//      ("/tmp/a\b", and "\tmp\a" from a caller that turned "/" into "\"); anything else ("\Maps", left
//      by a join with an empty root, or a lone "\") is refused, never read as the machine's root.
//   3. Any other non-empty path is relative to the current folder and passes with "\" turned into "/".
// The empty path never resolves. Symbolic links are no way out: a drive path, or a native path below a
// folder given to confinePathsBelow, resolves only when the folder holding it really lies inside that
// root, and (but for an operation on the entry itself) so does the target of a final link
// (Confinement.cpp). What such a link would reach is refused as a ".." climbing above the root is.

#include "platform/Platform.h"

#include "platform/Confinement.h"
#include "platform/DriveTable.h"
#include "platform/Mounts.h"
#include "platform/PathText.h"
#include "platform/Simulation.h"

#include <cstdint>

namespace ZorivanLorix {
namespace platform {

using namespace detail;

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool isDrivePath(const std::string& path) {
    return path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':';
}

namespace {

// True when no ".." of the relative path climbs above its start.
bool staysBelowStart(const std::string& relative) {
    int depth = 0;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        std::string part = relative.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) {
                return false;
            }
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

// The root of a drive with a medium, as one look found it.
struct DriveSeen {
    std::string root; // empty: no look yet
    std::uint32_t seenAt = 0;
    std::uint32_t tableChanges = 0;
};

// The root folder of a present drive with a medium, or false. With `recentWillDo`, a look of this
// thread less than a second ago, and before no change of the drive table, answers instead.
bool presentRoot(char letter, bool recentWillDo, std::string& root) {
    constexpr std::uint32_t kReuseMilliseconds = 1000;
    thread_local DriveSeen seen[26];
    const char upper = letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
    DriveSeen& last = seen[upper - 'A'];
    const std::uint32_t now = tickCount();
    const std::uint32_t changes = driveTableChanges();
    if (recentWillDo && !last.root.empty() && now - last.seenAt < kReuseMilliseconds &&
        last.tableChanges == changes) {
        root = last.root;
        return true;
    }
    // A present drive with a medium has its root folder: presentDrive has just looked.
    std::optional<Drive> drive = presentDrive(letter);
    if (!drive || !drive->media) {
        last.root.clear();
        return false;
    }
    last = DriveSeen{drive->root, now, changes};
    root = drive->root;
    return true;
}

bool resolveDrivePath(const std::string& path, std::string& native, bool recentWillDo, FinalLink finalLink,
                      std::string& root) {
    if (!presentRoot(path[0], recentWillDo, root)) {
        return false;
    }
    std::string rest = forwardSlashes(path.substr(2));
    const std::size_t begin = rest.find_first_not_of('/');
    rest = begin == std::string::npos ? std::string() : rest.substr(begin);
    if (!staysBelowStart(rest)) {
        return false;
    }
    native = root;
    if (!rest.empty()) {
        native += (native == "/" ? "" : "/") + rest;
        return staysInsideRoot(root, native, finalLink);
    }
    return true;
}

// Whether "/top" is a folder. A copy of many files resolves paths below the same few top folders over
// and over, and those folders do not come and go: a folder once seen is taken as one for a moment.
bool isTopLevelFolder(const std::string& top) {
    constexpr std::uint32_t kReuseMilliseconds = 1000;
    thread_local std::string lastSeen;
    thread_local std::uint32_t seenAt = 0;
    const std::uint32_t now = tickCount();
    if (!lastSeen.empty() && top == lastSeen && now - seenAt < kReuseMilliseconds) {
        return true;
    }
    if (!isDirectory("/" + top)) {
        return false;
    }
    lastSeen = top;
    seenAt = now;
    return true;
}

bool resolveOtherPath(const std::string& path, std::string& native, FinalLink finalLink, std::string& root) {
    std::string converted = forwardSlashes(path);
    if (converted[0] == '/') {
        std::size_t first = converted.find_first_not_of('/');
        if (first == std::string::npos) {
            return false;
        }
        std::string top = converted.substr(first, converted.find('/', first) - first);
        if (top == "." || top == ".." || !isTopLevelFolder(top)) {
            return false;
        }
    }
    root = confinementRootOf(converted);
    if (!root.empty() && !staysInsideRoot(root, converted, finalLink)) {
        return false;
    }
    native = converted;
    return true;
}

bool resolve(const std::string& path, std::string& native, bool recentWillDo,
             FinalLink finalLink = FinalLink::Follow) {
    std::string root;
    return resolveWithRoot(path, recentWillDo, native, root, finalLink);
}

} // namespace

bool detail::resolveWithRoot(const std::string& path, bool recentWillDo, std::string& native,
                             std::string& root, FinalLink finalLink) {
    native.clear();
    root.clear();
    if (path.empty()) {
        return false;
    }
    std::string result;
    bool resolved = isDrivePath(path) ? resolveDrivePath(path, result, recentWillDo, finalLink, root)
                                      : resolveOtherPath(path, result, finalLink, root);
    if (resolved) {
        native = result;
    } else {
        root.clear();
    }
    return resolved;
}

bool toNativePath(const std::string& path, std::string& native) {
    return resolve(path, native, false);
}

bool toNativePathOfExisting(const std::string& path, std::string& native) {
    return resolve(path, native, true);
}

bool toNativeEntryPath(const std::string& path, std::string& native) {
    return resolve(path, native, true, FinalLink::Own);
}

std::string nativePath(const std::string& path) {
    std::string native;
    toNativePath(path, native);
    return native;
}

std::vector<char> driveLetters() {
    std::vector<char> letters;
    for (const Drive& drive : presentDrives()) {
        letters.push_back(drive.letter);
    }
    return letters;
}

std::string driveRoot(char letter) {
    std::optional<Drive> drive = presentDrive(letter);
    return drive ? drive->root : std::string();
}

char driveLetterOf(const std::string& native) {
    const std::string path = normalAbsolute(forwardSlashes(native));
    char letter = 0;
    std::size_t longest = 0;
    for (const Drive& drive : presentDrives()) {
        if (!drive.root.empty() && isWithin(path, drive.root) && drive.root.size() >= longest) {
            letter = drive.letter;
            longest = drive.root.size();
        }
    }
    return letter;
}

// A simulated drive's root counts as a mount point: the path lies on that volume.
std::string mountPointOf(const std::string& native) {
    const std::string path = normalAbsolute(forwardSlashes(native));
    std::string best = "/";
    const std::shared_ptr<const MountTable> mounts = currentMounts();
    if (const MountEntry* mount = mountHolding(*mounts, path)) {
        best = normalAbsolute(mount->mountPoint);
    }
    if (activeSimulation()) {
        for (const Drive& drive : presentDrives()) {
            if (isWithin(path, drive.root) && drive.root.size() > best.size()) {
                best = drive.root;
            }
        }
    }
    return best;
}

} // namespace platform
} // namespace ZorivanLorix

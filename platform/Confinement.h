#pragma once
// Holding a resolved path to the root it belongs to (a drive's root folder, or a folder named with
// confinePathsBelow) whatever symbolic links the tree holds. Internal to platform/; Paths.cpp asks it
// once per resolution.

#include <string>

namespace ZorivanLorix {
namespace platform {
namespace detail {

// What the operation does with a final component that is a symbolic link.
enum class FinalLink {
    Follow, // opens, reads or writes through it: where it leads must lie inside the root too
    Own     // looks at, removes or renames the link itself: only the folders above it count
};

// True when `native` (a path below `root`, both native) stays inside root's real location: the real
// location of the folder that holds it lies inside, and with Follow so does the target of a final
// link. A folder still to be made counts by its nearest existing ancestor, since the folders the back
// end makes are real ones. Verdicts on folders are kept for a moment per thread, as the drive roots are.
bool staysInsideRoot(const std::string& root, const std::string& native, FinalLink finalLink);

// The real location of a root (kept for a moment per thread), or empty when it cannot be had.
std::string realRootOf(const std::string& root);

// Resolves as toNativePath (or, with `recentWillDo`, toNativePathOfExisting) does and also names the root
// the path is held to: a drive's root folder, a folder given to confinePathsBelow, or empty for a path
// that belongs to no root.
bool resolveWithRoot(const std::string& path, bool recentWillDo, std::string& native, std::string& root,
                     FinalLink finalLink = FinalLink::Follow);

// The longest folder given to confinePathsBelow that holds the native path; empty when none does.
std::string confinementRootOf(const std::string& native);

} // namespace detail
} // namespace platform
} // namespace ZorivanLorix

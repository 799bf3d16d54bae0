#pragma once
// Checks for paths that arrive from outside (device files, install descriptions, archive entries,
// command parameters) and are joined below a folder of ours: what they may hold so that the joined
// path cannot leave that folder. Separators "\" and "/" count alike.

#include <cstdint>
#include <string>

namespace ZorivanLorix {

// True when a path read from a device file stays below the storage root it is joined to: not empty, no
// drive or other colon, no leading separator, no ".." component.
bool isConfinedClientPath(const std::wstring& path);

// A folder below a storage root: a confined client path without control characters.
bool isConfinedDeviceFolder(const std::wstring& folder);

// A path that comes from outside (an archive entry, an install description) and must stay below the
// folder it is joined to: no drive, no ".." component, no second leading separator. One leading "/" or
// "\" is allowed and counts as relative to that folder; the empty path names that folder. A step of dots
// and blanks alone counts as ".." when it holds two dots or more (see clientPathForm).
bool isConfinedRelativePath(const std::wstring& path);

// The one form of a device path from outside, relative to a storage root, in which every decision about
// it is taken: what the device's FAT file system makes of it. Its steps are separated by "/" ("\" counts
// alike), each without the trailing dots and blanks that file system drops; a step of dots and blanks
// alone is "." or, with two dots or more, ".."; empty and "." steps and the leading separators go, ".."
// stays (for the confinement checks to refuse). A path whose last step is empty or "." names a folder and
// ends in "/"; one that names the root itself is "/". The empty path stays empty.
std::wstring clientPathForm(const std::wstring& path);
// The first step of that form (its text up to the first "/"; empty where the path names its root), taken
// without forming the rest: what a whole backup's paths are asked of, each in the time of its first step.
std::wstring firstStepForm(const std::wstring& path);

// The one text of a device path under which every spelling of it names the same file on the device's FAT
// file system: its one form (clientPathForm) with ASCII letters in upper case, as that file system
// compares names.
std::wstring deviceFileKey(const std::wstring& client);
// A digest of that text. Two paths whose digests agree count as one file: where they are not, that only
// ever counts less room given back.
std::uint64_t deviceFileKeyHash(const std::wstring& client);

} // namespace ZorivanLorix

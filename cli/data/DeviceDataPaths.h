#pragma once
// Small rules shared by the jobs that manage files on the device (contacts, tracks, POI files): which
// names and folders taken from a command may be used on the device, how texts are split at their
// extension, the order the answers sort in, failure reports, and the replacement of a file by a
// finished temporary copy.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/core/ConfinedPaths.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/PathText.h"

namespace ZorivanLorix {

// A text put behind "name." on the device: no separator, no drive colon, no control character.
bool isConfinedExtension(const std::wstring& extension);

// The text after the last "."; `found` false (and an empty result) when there is no ".".
std::wstring extensionAfterLastDot(const std::wstring& text, bool* found = nullptr);
// The text up to its last "." (not included); the whole text when it holds none.
std::wstring textBeforeLastDot(const std::wstring& text);

// Order of UTF-16 code units (what the device and the GUI sort by), not of code points.
bool utf16Less(const std::wstring& a, const std::wstring& b);
struct Utf16Less {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return utf16Less(a, b); }
};

// PATH, DRIVE, PATH_SIZE (megabytes) and UNIT of a lack of space.
std::vector<std::pair<std::wstring, std::wstring>> spaceValues(const std::wstring& path, std::int64_t bytes);

// Removes the copies in progress (work names of either form, see workNameBeside) that an earlier run left in
// the folder (not below it); nothing else.
void removeLeftoverPartFiles(const std::wstring& folder);
// Puts the finished copy `temporary` in place of `target` in one step, so the target is either the old
// file or the whole new one. False (temporary left) when the rename is refused.
bool replaceFileWith(const std::wstring& temporary, const std::wstring& target);

} // namespace ZorivanLorix

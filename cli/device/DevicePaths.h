#pragma once
// Path helpers shared by the readers of the device's description files. Paths that come out of those
// files (client paths of installed files, XML files changed by a package) name files below a storage
// root; they are only ever followed once they are known to stay below it.

#include "cli/core/ConfinedPaths.h"

#include <string>

#include "cli/core/PathText.h"

#include "cli/core/File_platformIndependent.h"

namespace ZorivanLorix {

// Renames a file without replacing anything (the target must not exist).
bool renameFile(const std::wstring& from, const std::wstring& to);

// True when both files can be read and hold the same bytes.
bool sameFileContent(const std::wstring& first, const std::wstring& second);

} // namespace ZorivanLorix

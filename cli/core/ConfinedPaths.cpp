#include "cli/core/ConfinedPaths.h"

#include "cli/core/PathText.h"

namespace ZorivanLorix {

namespace {

// No drive or other colon and no ".." component anywhere in the path.
bool hasNoDriveNorParentStep(const std::wstring& path) {
    if (path.find(L':') != std::wstring::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isPathSeparator(path[end]))
            ++end;
        if (path.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

bool isConfinedClientPath(const std::wstring& path) {
    return !path.empty() && !isPathSeparator(path.front()) && hasNoDriveNorParentStep(path);
}

bool isConfinedDeviceFolder(const std::wstring& folder) {
    return isConfinedClientPath(folder) && !hasControlCharacter(folder);
}

bool isConfinedRelativePath(const std::wstring& path) {
    if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]))
        return false;
    return hasNoDriveNorParentStep(path);
}

} // namespace ZorivanLorix

#include "cli/core/ConfinedPaths.h"

namespace ZorivanLorix {

namespace {

bool isSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// No drive or other colon and no ".." component anywhere in the path.
bool hasNoDriveNorParentStep(const std::wstring& path) {
    if (path.find(L':') != std::wstring::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        if (path.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

bool isConfinedClientPath(const std::wstring& path) {
    return !path.empty() && !isSeparator(path.front()) && hasNoDriveNorParentStep(path);
}

bool isConfinedRelativePath(const std::wstring& path) {
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))
        return false;
    return hasNoDriveNorParentStep(path);
}

} // namespace ZorivanLorix

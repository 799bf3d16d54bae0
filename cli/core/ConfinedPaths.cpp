/*
 * Splits a path from outside into steps at either separator and classifies each step, so that the
 * confinement checks and the rewriting into one form rest on the same reading. stepEnd finds where
 * a step stops, stepKind judges it, and the loops resume one past the separator. The file key is
 * built from the rewritten form and the hash from that key, so a change in stepKind shifts checks,
 * keys and hashes together.
 */
#include "cli/core/ConfinedPaths.h"

#include "cli/core/PathText.h"
#include "cli/core/TextEdits.h"

namespace ZorivanLorix {

namespace {

enum class StepKind { Here, Parent, Name };

bool isDotOrBlank(wchar_t c) {
    return c == L'.' || c == L' ';
}

// What the device's file system makes of one step, path[start, end): a name (its length then without the
// trailing dots and blanks it drops), the folder it is in (empty, or one dot among blanks) or the one
// above (two dots or more among blanks).
StepKind stepKind(const std::wstring& path, std::size_t start, std::size_t& end) {
    // Counts the leading run only, so it decides only when the step holds nothing else: ". ."
    // gives 2 and is a parent step, while "..a" is a name.
    std::size_t dots = 0;
    for (std::size_t i = start; i < end && isDotOrBlank(path[i]); ++i)
        dots += path[i] == L'.';
    std::size_t last = end;
    while (last > start && isDotOrBlank(path[last - 1]))
        --last;
    if (last > start) {
        end = last;
        return StepKind::Name;
    }
    return dots >= 2 ? StepKind::Parent : StepKind::Here;
}

std::size_t stepEnd(const std::wstring& path, std::size_t start) {
    std::size_t end = start;
    while (end < path.size() && !isPathSeparator(path[end]))
        ++end;
    return end;
}

// No drive or other colon and no ".." component anywhere in the path.
bool hasNoDriveNorParentStep(const std::wstring& path) {
    if (path.find(L':') != std::wstring::npos)
        return false;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t next = stepEnd(path, start);
        // stepKind may shorten end, so next keeps the separator's place for the advance.
        std::size_t end = next;
        if (stepKind(path, start, end) == StepKind::Parent)
            return false;
        start = next + 1;
    }
    return true;
}

} // namespace

bool isConfinedClientPath(const std::wstring& path) {
    // The emptiness test must come first, as front() on an empty string is undefined.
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

std::wstring clientPathForm(const std::wstring& path) {
    std::wstring form;
    form.reserve(path.size());
    bool namesFolder = false;
    // With <=, a trailing separator still yields a last empty step: "\a. /./b/" gives "", "a",
    // ".", "b" and "", hence "a/b/".
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t next = stepEnd(path, start);
        std::size_t end = next;
        const StepKind kind = stepKind(path, start, end);
        namesFolder = kind == StepKind::Here;
        if (!namesFolder) {
            // Written before a kept step only, so dropped steps leave no leading or doubled "/".
            if (!form.empty())
                form += L'/';
            if (kind == StepKind::Parent)
                form += L"..";
            else
                form.append(path, start, end - start);
        }
        start = next + 1;
    }
    if (namesFolder && !path.empty())
        form += L'/';
    return form;
}

std::wstring firstStepForm(const std::wstring& path) {
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t next = stepEnd(path, start);
        std::size_t end = next;
        switch (stepKind(path, start, end)) {
        case StepKind::Here:
            break;
        case StepKind::Parent:
            return L"..";
        case StepKind::Name:
            return path.substr(start, end - start);
        }
        start = next + 1;
    }
    return std::wstring();
}

std::wstring deviceFileKey(const std::wstring& client) {
    return toUpperAscii(clientPathForm(client));
}

std::uint64_t deviceFileKeyHash(const std::wstring& client) {
    // FNV-1a over the key's characters.
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : deviceFileKey(client)) {
        // Mixes in whole characters, not bytes; the unsigned product wraps modulo 2^64.
        hash ^= static_cast<std::uint32_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace ZorivanLorix

/*
 * Holds path and text helpers that the device file jobs build on. The string functions work on
 * their arguments alone and touch no file. The two file helpers serve a copy scheme in which new
 * content is first written under a work name: replaceFileWith moves a finished copy over its
 * target, and removeLeftoverPartFiles clears copies that never got that far.
 */
#include "cli/data/DeviceDataPaths.h"
#include "cli/core/Constants.h"

#include <algorithm>
#include <cstdio>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

bool isConfinedExtension(const std::wstring& extension) {
    // An empty extension passes, since it holds no character to refuse; a caller that needs one
    // must test for it.
    for (wchar_t c : extension) {
        if (isPathSeparator(c) || c == L':' || isControlCharacter(c)) {
            return false;
        }
    }
    return true;
}

std::wstring extensionAfterLastDot(const std::wstring& text, bool* found) {
    const std::size_t dot = text.rfind(L'.');
    if (found) {
        *found = dot != std::wstring::npos;
    }
    return dot == std::wstring::npos ? std::wstring() : text.substr(dot + 1);
}

std::wstring textBeforeLastDot(const std::wstring& text) {
    const std::size_t dot = text.rfind(L'.');
    return dot == std::wstring::npos ? text : text.substr(0, dot);
}

bool utf16Less(const std::wstring& a, const std::wstring& b) {
    // Below U+10000 code points and UTF-16 units agree; a supplementary character's first unit is a
    // high surrogate, which sorts between U+D7FF and U+E000.
    auto unitKey = [](wchar_t c) -> std::uint32_t {
        std::uint32_t value = static_cast<std::uint32_t>(c);
        if (value >= 0x10000) {
            // U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D, its high surrogate, and so sorts
            // before U+E000 although its code point is larger.
            return 0xD800 + ((value - 0x10000) >> 10);
        }
        return value;
    };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) {
            continue;
        }
        const std::uint32_t ka = unitKey(a[i]);
        const std::uint32_t kb = unitKey(b[i]);
        if (ka != kb) {
            return ka < kb;
        }
        // Two supplementary characters with the same high surrogate end here; their code points
        // order as their low surrogates do.
        return static_cast<std::uint32_t>(a[i]) < static_cast<std::uint32_t>(b[i]);
    }
    // After an equal beginning the shorter text comes first, "ab" before "abc"; equal texts give
    // false, as a strict order for sorting must.
    return a.size() < b.size();
}

std::vector<std::pair<std::wstring, std::wstring>> spaceValues(const std::wstring& path, std::int64_t bytes) {
    return {{pathKey, path},
            {driveKey, driveOfPath(path)},
            {pathSizeKey, formatDecimal2(static_cast<double>(bytes))},
            {unitKey, megabyteUnit}};
}

void removeLeftoverPartFiles(const std::wstring& folder) {
    Directory_new directory(folder, true);
    if (!directory.exists())
        return;
    std::vector<std::wstring> paths;
    directory.listFilePaths(false, paths);
    for (const std::wstring& path : paths) {
        if (!isWorkName(lastPathComponent(path)))
            continue;
        if (File_platformIndependent(path, true).remove())
            logLine(L"FILE: removed the unfinished copy " + path);
    }
}

bool replaceFileWith(const std::wstring& temporary, const std::wstring& target) {
    if (replaceFileByRename(temporary, target))
        return true;
    logLine(L"FILE: could not replace " + target);
    return false;
}

} // namespace ZorivanLorix

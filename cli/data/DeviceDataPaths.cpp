#include "cli/data/DeviceDataPaths.h"

#include <cstdio>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextHelpers.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

bool isSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

bool hasControlCharacter(const std::wstring& text) {
    for (wchar_t c : text) {
        if (isControlCharacter(c)) {
            return true;
        }
    }
    return false;
}

// Appends the UTF-16 code units of one code point.
void appendUtf16(std::u16string& out, wchar_t c) {
    const std::uint32_t cp = static_cast<std::uint32_t>(c);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
        const std::uint32_t v = cp - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp & 0xFFFF));
    }
}

std::u16string toUtf16Units(const std::wstring& text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        appendUtf16(out, c);
    }
    return out;
}

} // namespace

bool isControlCharacter(wchar_t c) {
    const std::uint32_t cp = static_cast<std::uint32_t>(c);
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

bool isConfinedFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") {
        return false;
    }
    for (wchar_t c : name) {
        if (isSeparator(c) || c == L':' || isControlCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool isConfinedDeviceFolder(const std::wstring& folder) {
    return isConfinedClientPath(folder) && !hasControlCharacter(folder);
}

bool isConfinedExtension(const std::wstring& extension) {
    for (wchar_t c : extension) {
        if (isSeparator(c) || c == L':' || isControlCharacter(c)) {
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
    return toUtf16Units(a) < toUtf16Units(b);
}

void reportDataFailure(int exitCode, const std::wstring& text,
                       const std::vector<std::pair<std::wstring, std::wstring>>& values,
                       const std::vector<std::wstring>& extraDescriptions) {
    StatusXml& status = StatusXml::instance();
    status.setStatus(statErrorOccured);
    status.addDescriptionNumber(100);
    status.addDescription(text);
    for (const std::wstring& description : extraDescriptions) {
        status.addDescription(description);
    }
    status.setStatusValue(L"exitCode", formatInt(exitCode));
    for (const auto& value : values) {
        status.setStatusValue(value.first, value.second);
    }
    status.reportStatus();
}

std::vector<std::pair<std::wstring, std::wstring>> spaceValues(const std::wstring& path, std::int64_t bytes) {
    return {{L"PATH", path},
            {L"DRIVE", driveOfPath(path)},
            {L"PATH_SIZE", formatDecimal2(static_cast<double>(bytes))},
            {L"UNIT", L"MB"}};
}

std::wstring temporarySiblingPath(const std::wstring& target) {
    return target + L"." + makeUniqueName() + L".lorixpart";
}

bool replaceFileWith(const std::wstring& temporary, const std::wstring& target) {
    if (replaceFileByRename(temporary, target))
        return true;
    logLine(L"FILE: could not replace " + target);
    return false;
}

} // namespace ZorivanLorix

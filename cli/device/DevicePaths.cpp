#include "cli/device/DevicePaths.h"

#include <filesystem>
#include <system_error>

#include "cli/core/File_platformIndependent.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

bool readWholeFile(const std::wstring& path, std::string& bytes) {
    File_platformIndependent file(path, false);
    if (!file.openForRead())
        return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        std::int32_t count = 0;
        // A positive result is the count read, 1 with no bytes the end of the file, 0 or less an error.
        if (file.read(buffer, sizeof buffer, count) <= 0) {
            ok = false;
            break;
        }
        if (count <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    file.close();
    return ok;
}

} // namespace

bool renameFile(const std::wstring& from, const std::wstring& to) {
    if (File_platformIndependent(to, false).exists())
        return false;
    return replaceFileByRename(from, to);
}

bool sameFileContent(const std::wstring& first, const std::wstring& second) {
    std::string a, b;
    return readWholeFile(first, a) && readWholeFile(second, b) && a == b;
}

} // namespace ZorivanLorix

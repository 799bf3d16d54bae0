/*
 * Passes each path text through toDiskName before the platform layer resolves it, and checks who
 * owns a native path.
 */
#include "cli/core/NativePaths.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

std::string nativePath(const std::wstring& path) {
    return platform::nativePath(toDiskName(path));
}

std::string nativePathOfExisting(const std::wstring& path) {
    std::string native;
    platform::toNativePathOfExisting(toDiskName(path), native);
    return native;
}

std::string nativeEntryPath(const std::wstring& path) {
    std::string native;
    platform::toNativeEntryPath(toDiskName(path), native);
    return native;
}

bool isTrustedWorkPath(const std::string& native) {
    struct stat info;
    // lstat does not follow a final link, so the link test below can see it; of its failures only
    // ENOENT gives true.
    if (::lstat(native.c_str(), &info) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return false;
    return info.st_uid == ::geteuid();
}

} // namespace ZorivanLorix

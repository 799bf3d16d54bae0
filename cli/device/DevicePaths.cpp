#include "cli/device/DevicePaths.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cli/core/File_platformIndependent.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// Up to `size` bytes, fewer only where the file ends; false on a failed read.
bool readUpTo(File_platformIndependent& file, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        std::int32_t count = 0;
        // A positive result is the count read, 1 with no bytes the end of the file, 0 or less an error.
        if (file.read(buffer + got, static_cast<std::int32_t>(size - got), count) <= 0)
            return false;
        if (count <= 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

bool renameFile(const std::wstring& from, const std::wstring& to) {
    if (File_platformIndependent(to, false).exists())
        return false;
    return replaceFileByRename(from, to);
}

bool sameFileContent(const std::wstring& first, const std::wstring& second) {
    // Compared piece by piece: a registry of a large package is megabytes.
    File_platformIndependent one(first, false);
    File_platformIndependent other(second, false);
    if (!one.openForRead() || !other.openForRead())
        return false;
    constexpr std::size_t kPiece = 65536;
    std::vector<char> left(kPiece), right(kPiece);
    for (;;) {
        std::size_t gotLeft = 0, gotRight = 0;
        if (!readUpTo(one, left.data(), kPiece, gotLeft) ||
            !readUpTo(other, right.data(), kPiece, gotRight) || gotLeft != gotRight ||
            std::memcmp(left.data(), right.data(), gotLeft) != 0)
            return false;
        if (gotLeft < kPiece)
            return true;
    }
}

} // namespace ZorivanLorix

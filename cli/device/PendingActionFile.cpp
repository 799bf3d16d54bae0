#include "cli/device/PendingActionFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/PathText.h"

namespace ZorivanLorix {

namespace {

// Whether the file holds exactly `length` bytes of `content`.
bool holds(File_platformIndependent& file, const char* content, std::size_t length) {
    if (!file.exists() || file.size() != static_cast<std::int64_t>(length) || !file.openForRead())
        return false;
    std::vector<char> text(length + 1);
    std::size_t got = 0;
    for (;;) {
        std::int32_t count = 0;
        const int result = file.read(text.data() + got, static_cast<std::int32_t>(text.size() - got), count);
        if (count <= 0 || result <= 0)
            break;
        got += static_cast<std::size_t>(count);
        if (got == text.size())
            break;
    }
    file.release();
    return got == length && std::memcmp(text.data(), content, length) == 0;
}

} // namespace

void writePendingActionFile(const std::wstring& primaryRoot, const char* content) {
    if (!content) {
        return;
    }
    const std::size_t length = std::strlen(content);
    File_platformIndependent indicator(joinDevicePath(primaryRoot, indicatorFileName, PathJoin::slash), true);
    if (holds(indicator, content, length)) {
        return;
    }
    if (indicator.create()) {
        if (length > 0) {
            indicator.write(content, static_cast<std::int32_t>(length));
        }
        indicator.close();
    }
}

} // namespace ZorivanLorix

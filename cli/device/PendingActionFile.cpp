#include "cli/device/PendingActionFile.h"

#include <cstdint>
#include <cstring>

#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"

namespace ZorivanLorix {

void writePendingActionFile(const std::wstring& primaryRoot, const char* content) {
    if (!content) {
        return;
    }
    File_platformIndependent indicator(primaryRoot + slash + indicatorFileName, true);
    if (indicator.create()) {
        const std::size_t length = std::strlen(content);
        if (length > 0) {
            indicator.write(content, static_cast<std::int32_t>(length));
        }
        indicator.close();
    }
}

} // namespace ZorivanLorix

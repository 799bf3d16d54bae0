// The beside names an installation writes new copies under (BesideNames.h).

#include "cli/core/BesideNames.h"

#include <algorithm>

#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

std::wstring besideClientPath(const std::wstring& client) {
    // Its own name with the suffix, or the suffix alone where that would pass the longest name a file
    // system keeps (255 bytes, which in UTF-8 is never more than the 255 characters of a FAT long name).
    const std::wstring path = clientPathForm(client);
    const std::size_t slash = path.rfind(L'/');
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::wstring name = path.substr(nameStart) + besideFileSuffix;
    return path.substr(0, nameStart) + (toUtf8(name).size() <= 255 ? name : std::wstring(besideFileSuffix));
}

bool clearBesideName(const std::wstring& root, const std::wstring& client) {
    return platform::clearEntry(toDiskName(joinDevicePath(root, besideClientPath(client))));
}

bool isBesideName(const std::wstring& name) {
    static const std::wstring suffix = toUpperAscii(besideFileSuffix);
    const std::wstring upper = toUpperAscii(name);
    return upper.size() >= suffix.size() &&
           upper.compare(upper.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool namesBesideName(const std::wstring& client) {
    const std::wstring form = clientPathForm(client);
    std::size_t start = 0;
    while (start < form.size()) {
        const std::size_t end = std::min(form.find(L'/', start), form.size());
        if (isBesideName(form.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace ZorivanLorix

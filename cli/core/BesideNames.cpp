// The beside names an installation writes new copies under (BesideNames.h).

#include "cli/core/BesideNames.h"

#include <algorithm>
#include <string>
#include <unistd.h>

#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/PathText.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// The path's own name with `suffix`, or the suffix alone where that would pass the longest name a file
// system keeps (255 bytes, which in UTF-8 is never more than the 255 characters of a FAT long name).
std::wstring withSuffix(const std::wstring& client, const std::wstring& suffix) {
    const std::wstring path = clientPathForm(client);
    const std::size_t slash = path.rfind(L'/');
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::wstring name = path.substr(nameStart) + suffix;
    return path.substr(0, nameStart) + (toUtf8(name).size() <= 255 ? name : suffix);
}

std::string owedMarkDiskPath(const std::wstring& root, const std::wstring& client) {
    return toDiskName(joinDevicePath(root, owedMarkClientPath(client)));
}

} // namespace

std::wstring besideClientPath(const std::wstring& client) {
    return withSuffix(client, besideFileSuffix);
}

std::wstring owedMarkClientPath(const std::wstring& client) {
    // Where the names are too long for the suffix, all such names of a folder share the beside name as
    // they share the mark; a mark then stands for each of them that is missing.
    return withSuffix(client, std::wstring(besideFileSuffix) + besideFileSuffix);
}

bool markOwedFile(const std::wstring& root, const std::wstring& client) {
    const std::string path = owedMarkDiskPath(root, client);
    if (!platform::clearEntry(path))
        return false;
    const platform::OutsideFile mark = platform::openOutsideFile(path, platform::OpenUse::CreateNew);
    if (!mark.ok())
        return false;
    ::close(mark.fd);
    // On its disk before the copy goes, as far as the file system lets one file be brought there.
    platform::flushFile(path);
    return true;
}

bool owedFileMarked(const std::wstring& root, const std::wstring& client) {
    platform::EntryLook look;
    return platform::lookAtEntry(owedMarkDiskPath(root, client), look) &&
           look.kind == platform::EntryKind::File;
}

void clearOwedMark(const std::wstring& root, const std::wstring& client) {
    platform::clearEntry(owedMarkDiskPath(root, client));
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

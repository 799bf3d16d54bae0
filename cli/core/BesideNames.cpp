// The beside names an installation writes new copies under (BesideNames.h).

#include "cli/core/BesideNames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/MD5.h"
#include "cli/core/PathText.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// The longest name a file system keeps: 255 bytes, which in UTF-8 is never more than the 255 characters
// of a FAT long name.
constexpr std::size_t kLongestName = 255;

std::size_t diskBytes(const std::wstring& text) {
    return toDiskName(text).size();
}

std::wstring suffixes(int copies) {
    std::wstring text;
    for (int i = 0; i < copies; ++i)
        text += besideFileSuffix;
    return text;
}

// The own name of a file whose name is too long to take `copies` suffixes whole: the start of its name,
// cut between two characters, a digest of the whole name, and two suffixes more than it would have had.
// The digest makes it the file's own among all the names of its folder (it is taken of the name as the
// device compares names, so that every spelling of one file has one own name); the two suffixes more make
// it no name that a name a package may give (one without the suffix) takes with one suffix or two.
std::wstring shortOwnName(const std::wstring& name, int copies) {
    const std::string key = toDiskName(toUpperAscii(name));
    setup2::MD5 digest;
    digest.update(reinterpret_cast<const unsigned char*>(key.data()), static_cast<std::uint32_t>(key.size()));
    const std::wstring tail = L"~" + fromUtf8(digest.hexDigest()) + suffixes(copies + 2);
    const std::size_t room = kLongestName - diskBytes(tail);
    std::size_t kept = 0;
    std::size_t bytes = 0;
    while (kept < name.size()) {
        const std::size_t next = diskBytes(name.substr(kept, 1));
        if (bytes + next > room)
            break;
        bytes += next;
        ++kept;
    }
    return name.substr(0, kept) + tail;
}

// The path's own name with `copies` suffixes, or its short own name where that would pass the longest
// name.
std::wstring withSuffixes(const std::wstring& client, int copies) {
    const std::wstring path = clientPathForm(client);
    const std::size_t slash = path.rfind(L'/');
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::wstring name = path.substr(nameStart);
    const std::wstring own = name + suffixes(copies);
    return path.substr(0, nameStart) + (diskBytes(own) <= kLongestName ? own : shortOwnName(name, copies));
}

std::string owedMarkDiskPath(const std::wstring& root, const std::wstring& client) {
    return toDiskName(joinDevicePath(root, owedMarkClientPath(client)));
}

} // namespace

std::wstring besideClientPath(const std::wstring& client) {
    return withSuffixes(client, 1);
}

std::wstring owedMarkClientPath(const std::wstring& client) {
    return withSuffixes(client, 2);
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

bool clearOwedMark(const std::wstring& root, const std::wstring& client) {
    return platform::clearEntry(owedMarkDiskPath(root, client));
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

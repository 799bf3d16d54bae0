// The beside names an installation writes new copies under (BesideNames.h).

#include "cli/core/BesideNames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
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

// The digest of `bytes`.
void digestOf(const std::string& bytes, unsigned char (&digest)[16]) {
    setup2::MD5 md5;
    md5.update(reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<std::uint32_t>(bytes.size()));
    md5.final(digest);
}
// A digest's 32 upper-case hexadecimal digits.
std::wstring hexOf(const unsigned char (&digest)[16]) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (const unsigned char byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// The own name of a file whose name is too long to take `copies` suffixes whole: the start of its name,
// cut between two characters, a digest of the whole name, and two suffixes more than it would have had.
// The digest makes it the file's own among all the names of its folder; the two suffixes more make it no
// name that a name a package may give (one without the suffix) takes with one suffix or two.
//
// The digest is of the name in upper case, and each letter after the name's start (the digest's and the
// suffixes') keeps its case or takes the other one by a bit in which the digest of the name as written
// differs from that one: a file system that takes letter cases for one takes every spelling of a file for
// one own name, as it takes them for one file, and one that tells them apart tells their own names apart.
// A name without small letters has no bit set: its own name is the one it always had, and so is every
// earlier own name to a file system that takes cases for one.
std::wstring shortOwnName(const std::wstring& name, int copies) {
    unsigned char upper[16];
    unsigned char written[16];
    digestOf(toDiskName(toUpperAscii(name)), upper);
    digestOf(toDiskName(name), written);
    std::wstring tail = L"~" + hexOf(upper) + suffixes(copies + 2);
    std::size_t bit = 0;
    for (wchar_t& c : tail) {
        const bool small = c >= L'a' && c <= L'z';
        if (!small && !(c >= L'A' && c <= L'Z'))
            continue;
        const bool flip = ((upper[bit / 8] ^ written[bit / 8]) >> (bit % 8)) & 1;
        ++bit;
        if (flip)
            c = static_cast<wchar_t>(small ? c - L'a' + L'A' : c - L'A' + L'a');
    }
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

// Whether `size` characters (wide ones, or the bytes of UTF-8, in which the suffix's ASCII takes one byte
// each and no other character holds one) at `text` end with the suffix, in any ASCII case.
template <typename Char> bool endsWithSuffix(const Char* text, std::size_t size) {
    static constexpr std::wstring_view suffix = besideFileSuffix;
    if (size < suffix.size())
        return false;
    const Char* tail = text + (size - suffix.size());
    const auto small = [](wchar_t c) {
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    };
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        // A byte past ASCII is no letter of the suffix, whatever its sign.
        const auto c = static_cast<std::make_unsigned_t<Char>>(tail[i]);
        if (c > 0x7F || small(static_cast<wchar_t>(c)) != small(suffix[i]))
            return false;
    }
    return true;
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
    return endsWithSuffix(name.data(), name.size());
}

bool isBesideName(std::string_view diskName) {
    return endsWithSuffix(diskName.data(), diskName.size());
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

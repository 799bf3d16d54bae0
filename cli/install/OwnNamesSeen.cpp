// The program's own names in the device's folders as one installation sees them (OwnNamesSeen.h).

#include "cli/install/OwnNamesSeen.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/core/BesideNames.h"
#include "cli/core/PathText.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"

namespace ZorivanLorix {

namespace {

// An own name's path below its root (in its one form) split into its folder ("" at the root) and its name.
std::wstring folderPart(const std::wstring& own) {
    const std::size_t slash = own.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : own.substr(0, slash);
}
std::wstring namePart(const std::wstring& own) {
    const std::size_t slash = own.rfind(L'/');
    return slash == std::wstring::npos ? own : own.substr(slash + 1);
}

std::wstring folderKey(const std::wstring& root, const std::wstring& own) {
    return root + L'\n' + folderPart(own);
}

} // namespace

std::size_t OwnNamesSeen::KeyedHash::operator()(const std::wstring& text) const {
    return static_cast<std::size_t>(
        sipHash24(reinterpret_cast<const unsigned char*>(text.data()), text.size() * sizeof(wchar_t), key));
}

std::size_t OwnNamesSeen::KeyedHash::operator()(const std::string& text) const {
    return static_cast<std::size_t>(
        sipHash24(reinterpret_cast<const unsigned char*>(text.data()), text.size(), key));
}

OwnNamesSeen::Folder& OwnNamesSeen::folderOf(const std::wstring& root, const std::wstring& own) {
    const std::wstring key = folderKey(root, own);
    const auto known = m_folders.find(key);
    if (known != m_folders.end())
        return known->second;
    Folder& folder = m_folders.emplace(key, Folder(m_hash)).first->second;
    m_spellings.emplace(toUpperAscii(key), key);
    const std::wstring part = folderPart(own);
    std::vector<platform::ListedName> names;
    folder.listed = platform::listNamesIn(
        toDiskName(part.empty() ? root : joinDevicePath(root, part)),
        [](const char* name) { return isBesideName(std::string_view(name)); }, names);
    for (platform::ListedName& name : names)
        folder.names.emplace(toUpperAscii(name.name), std::move(name));
    return folder;
}

platform::EntryKind OwnNamesSeen::standing(const std::wstring& root, const std::wstring& own) {
    const Folder& folder = folderOf(root, own);
    if (folder.listed) {
        const std::string name = toDiskName(namePart(own));
        const auto spellings = folder.names.equal_range(toUpperAscii(name));
        if (spellings.first == spellings.second)
            return platform::EntryKind::None;
        for (auto spelling = spellings.first; spelling != spellings.second; ++spelling)
            if (spelling->second.name == name && spelling->second.told)
                return spelling->second.kind;
    }
    // The folder could not be read, or it holds the name in another spelling (which the file system may
    // take for this one) or without its kind: the name is looked at.
    platform::EntryLook look;
    platform::lookAtEntry(toDiskName(joinDevicePath(root, own)), look);
    return look.kind;
}

void OwnNamesSeen::note(const std::wstring& root, const std::wstring& own, platform::EntryKind kind) {
    const std::wstring key = folderKey(root, own);
    const std::string name = toDiskName(namePart(own));
    const std::string upper = toUpperAscii(name);
    const auto spellings = m_spellings.equal_range(toUpperAscii(key));
    for (auto spelling = spellings.first; spelling != spellings.second; ++spelling) {
        Folder& folder = m_folders.at(spelling->second);
        const auto named = folder.names.equal_range(upper);
        for (auto it = named.first; it != named.second;)
            it = it->second.name == name ? folder.names.erase(it) : std::next(it);
        // Another spelling of the folder reaches it where the device takes letter cases for one, and
        // another folder where it tells them apart: there the name is looked at when asked about.
        const bool here = spelling->second == key;
        if (kind != platform::EntryKind::None || !here)
            folder.names.emplace(upper, platform::ListedName{name, kind, here});
    }
}

bool OwnNamesSeen::besideNameStands(const std::wstring& root, const std::wstring& client) {
    return !root.empty() && standing(root, besideClientPath(client)) != platform::EntryKind::None;
}

bool OwnNamesSeen::marked(const std::wstring& root, const std::wstring& client) {
    return !root.empty() && standing(root, owedMarkClientPath(client)) == platform::EntryKind::File;
}

bool OwnNamesSeen::clearBesideName(const std::wstring& root, const std::wstring& client) {
    if (!besideNameStands(root, client))
        return true;
    if (!ZorivanLorix::clearBesideName(root, client))
        return false;
    note(root, besideClientPath(client), platform::EntryKind::None);
    return true;
}

bool OwnNamesSeen::markOwedFile(const std::wstring& root, const std::wstring& client) {
    if (!ZorivanLorix::markOwedFile(root, client))
        return false;
    note(root, owedMarkClientPath(client), platform::EntryKind::File);
    return true;
}

void OwnNamesSeen::clearOwedMark(const std::wstring& root, const std::wstring& client) {
    const std::wstring own = owedMarkClientPath(client);
    if (!root.empty() && standing(root, own) != platform::EntryKind::None &&
        ZorivanLorix::clearOwedMark(root, client))
        note(root, own, platform::EntryKind::None);
}

} // namespace ZorivanLorix

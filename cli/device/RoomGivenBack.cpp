// The room that removing names gives back, counted per file and per entry (RoomGivenBack.h).

#include "cli/device/RoomGivenBack.h"

#include <algorithm>

#include "cli/core/ConfinedPaths.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"

namespace ZorivanLorix {

std::string deviceEntryName(const std::wstring& name) {
    std::wstring form = clientPathForm(name);
    if (!form.empty() && form.back() == L'/')
        form.pop_back();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole form is kept. The
    // form "a/Maps/" ends as "MAPS".
    return toUtf8(toUpperAscii(form.substr(form.rfind(L'/') + 1)));
}

RoomGivenBack::Entry RoomGivenBack::entryOf(const std::wstring& client, const platform::EntryLook& look) {
    // The folder's identity comes from `look`, so two paths that reach the same folder give equal
    // entries.
    return Entry{look.folderDevice, look.folderInode, deviceEntryName(client)};
}

std::int64_t RoomGivenBack::roomOf(const platform::EntryLook& look) {
    // A file of 10 bytes in a block of 4096 counts 10; a sparse one of 1 MB with 8192 allocated
    // counts 8192.
    if (look.kind == platform::EntryKind::File)
        return std::max<std::int64_t>(0, std::min(look.size, look.allocated));
    return std::max<std::int64_t>(0, look.allocated);
}

void RoomGivenBack::noteGoing(int storage, const Entry& entry, const platform::EntryLook& look) {
    // Refusing a repeated entry keeps `going` from counting one name twice. `storage` indexes
    // arrays of two, so it must be 0 or 1.
    if (look.kind == platform::EntryKind::None || !look.removable || m_names[storage].count(entry) != 0)
        return;
    // A folder's link count counts the folders in it, not names it has elsewhere.
    const std::uint64_t names =
        look.kind == platform::EntryKind::Folder ? 1 : std::max<std::uint64_t>(1, look.names);
    // m_files.size() is the index the record pushed below will get; a known identity keeps its old
    // index.
    const auto [known, added] = m_fileOf.emplace(Identity{storage, look.device, look.inode}, m_files.size());
    if (added)
        m_files.push_back(GoingFile{roomOf(look), names, 0, false});
    ++m_files[known->second].going;
    m_names[storage].emplace(entry, GoingName{known->second, false});
}

bool RoomGivenBack::clearable(const platform::EntryLook& look, const Below& below) {
    const auto removable = [](const auto& listed) { return listed.second.removable; };
    // With nothing below, all_of is true and the entry alone decides.
    return look.removable && std::all_of(below.begin(), below.end(), removable);
}

void RoomGivenBack::noteGoingTree(int storage, const Entry& entry, const platform::EntryLook& look,
                                  const Below& below) {
    // An entry noted before is left alone, which also keeps its list below from being filled
    // twice.
    if (m_names[storage].count(entry) != 0)
        return;
    noteGoing(storage, entry, look);
    std::vector<Entry>& entries = m_below[storage][entry];
    for (const auto& [relative, inside] : below) {
        entries.push_back(entryOf(fromUtf8(relative), inside));
        noteGoing(storage, entries.back(), inside);
    }
}

RoomGivenBack::Share RoomGivenBack::take(int storage, const Entry& entry) {
    const auto name = m_names[storage].find(entry);
    if (name == m_names[storage].end() || name->second.taken)
        return Share();
    // The name is used up even if its file stays, so all names must be noted before the first
    // take.
    name->second.taken = true;
    GoingFile& file = m_files[name->second.file];
    Share share;
    share.file = name->second.file;
    // With two of three links going, 2 < 3 and neither gives anything back.
    if (file.going < file.names)
        return share;
    share.fileRoom = file.room;
    // For a file of 500 bytes with two going names, the first take gives 500 and the second 0,
    // while fileRoom is 500 in both.
    share.bytes = file.counted ? 0 : file.room;
    share.freed = !file.counted;
    share.counts = file.room > 0;
    file.counted = true;
    return share;
}

// The folder's own share is not included and needs its own take.
std::int64_t RoomGivenBack::takeBelow(int storage, const Entry& entry) {
    std::int64_t bytes = 0;
    const auto below = m_below[storage].find(entry);
    if (below != m_below[storage].end())
        for (const Entry& inside : below->second)
            bytes += take(storage, inside).bytes;
    return bytes;
}

} // namespace ZorivanLorix

/*
 * Works in two passes over shared tables: noteGoing and noteGoingTree record names and count, for
 * each file, how many of its names go; take and takeBelow then hand out the room. Names lead to
 * positions in one list of files, so hard links meet in a single entry. All noting must come
 * before the first take, since a file's count is final only then.
 */
#include "cli/install/RoomGivenBack.h"

#include <algorithm>

#include "cli/core/ConfinedPaths.h"
#include "cli/core/Utf8Text.h"

namespace ZorivanLorix {

std::int64_t RoomGivenBack::roomOf(const platform::EntryLook& look) {
    // A file of 10000 bytes in 16384 allocated gives 10000; a sparse one with only 4096 allocated
    // gives 4096. Negative values count as 0.
    if (look.kind == platform::EntryKind::File)
        return std::max<std::int64_t>(0, std::min(look.size, look.allocated));
    return std::max<std::int64_t>(0, look.allocated);
}

void RoomGivenBack::noteGoing(int storage, std::uint64_t key, const platform::EntryLook& look) {
    if (look.kind == platform::EntryKind::None || m_names[storage].count(key) != 0)
        return;
    // A folder's link count counts the folders in it, not names it has elsewhere.
    const std::uint64_t names =
        look.kind == platform::EntryKind::Folder ? 1 : std::max<std::uint64_t>(1, look.names);
    // A further name of a known file adds nothing here and finds the position of the first, so
    // only its going count rises.
    const auto [known, added] = m_fileOf.emplace(Identity{storage, look.device, look.inode}, m_files.size());
    if (added)
        m_files.push_back(GoingFile{roomOf(look), names, 0, false});
    ++m_files[known->second].going;
    m_names[storage].emplace(key, GoingName{known->second, false});
}

void RoomGivenBack::noteGoingTree(int storage, const std::wstring& client, const platform::EntryLook& look,
                                  const std::vector<std::pair<std::string, platform::EntryLook>>& below) {
    const std::uint64_t key = deviceFileKeyHash(client);
    if (m_names[storage].count(key) != 0)
        return;
    noteGoing(storage, key, look);
    std::vector<std::uint64_t>& keys = m_below[storage][key];
    for (const auto& [relative, entry] : below) {
        keys.push_back(deviceFileKeyHash(client + L"/" + fromUtf8(relative)));
        noteGoing(storage, keys.back(), entry);
    }
}

RoomGivenBack::Share RoomGivenBack::take(int storage, std::uint64_t key) {
    const auto name = m_names[storage].find(key);
    if (name == m_names[storage].end() || name->second.taken)
        return Share();
    name->second.taken = true;
    GoingFile& file = m_files[name->second.file];
    Share share;
    share.file = name->second.file;
    // With two names and one going, the share stays empty. With both going, the first take gets
    // the room as bytes; the second gets 0 bytes but still carries fileRoom and counts.
    if (file.going < file.names)
        return share;
    share.fileRoom = file.room;
    share.bytes = file.counted ? 0 : file.room;
    share.counts = file.room > 0;
    file.counted = true;
    return share;
}

// The folder's own blocks are not in the sum. Names inside that were taken before add 0, so a
// second call gives 0.
std::int64_t RoomGivenBack::takeBelow(int storage, std::uint64_t key) {
    std::int64_t bytes = 0;
    const auto below = m_below[storage].find(key);
    if (below != m_below[storage].end())
        for (const std::uint64_t inside : below->second)
            bytes += take(storage, inside).bytes;
    return bytes;
}

} // namespace ZorivanLorix

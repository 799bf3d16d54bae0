// The room a full restore's writes may take of a storage once it is emptied (RoomOnceEmptied.h).

#include "cli/device/RoomOnceEmptied.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/RoomGivenBack.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

using Entries = std::vector<std::pair<std::string, platform::EntryLook>>;

// The folder that holds a relative "/" path; empty at the top.
std::string holderOf(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// Whether the emptying takes the entry away by itself, leaving aside what lies below it: at the top it
// takes files and folders (the run's record excepted, where it keeps it), below them everything.
bool emptyingTakes(const std::string& relative, const platform::EntryLook& look, const std::string& spared) {
    if (!look.removable || look.kept)
        return false;
    if (relative.find('/') != std::string::npos)
        return true;
    return relative != spared &&
           (look.kind == platform::EntryKind::File || look.kind == platform::EntryKind::Folder);
}

// What emptying the storage at `root` (its entries as `entries` lists them) gives back: bytes, and the files
// and folders that come back.
std::pair<std::int64_t, std::int64_t> givenBackByEmptying(const std::wstring& root, const Entries& entries,
                                                          const std::string& spared) {
    // A folder goes only with all it holds: whatever stays keeps every folder above it.
    std::unordered_set<std::string> keptFolders;
    for (const auto& [relative, look] : entries) {
        if (emptyingTakes(relative, look, spared))
            continue;
        for (std::string folder = holderOf(relative); !folder.empty() && keptFolders.insert(folder).second;
             folder = holderOf(folder)) {
        }
    }
    std::vector<std::size_t> going;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (emptyingTakes(entries[i].first, entries[i].second, spared) &&
            keptFolders.count(entries[i].first) == 0)
            going.push_back(i);
    if (going.empty())
        return {0, 0};

    platform::EntryLook rootLook;
    platform::lookThroughEntry(toDiskName(root), rootLook);
    const std::vector<std::uint64_t> held = platform::inodesHeldByOtherProcesses(rootLook.device);
    const auto isHeld = [&](const platform::EntryLook& look) {
        return look.device == rootLook.device && std::binary_search(held.begin(), held.end(), look.inode);
    };
    RoomGivenBack givenBack;
    std::vector<RoomGivenBack::Entry> noted;
    for (const std::size_t i : going) {
        const auto& [relative, look] = entries[i];
        // Its name goes; the file stays for the process that holds it, as a file with another name does.
        if (isHeld(look)) {
            logLine(L"Held by another program, no room once the storage is emptied: " + root + L"/" +
                    fromUtf8(relative));
            continue;
        }
        noted.push_back(RoomGivenBack::entryOf(fromUtf8(relative), look));
        givenBack.noteGoing(0, noted.back(), look);
    }
    std::int64_t bytes = 0;
    std::int64_t files = 0;
    for (const RoomGivenBack::Entry& entry : noted) {
        const RoomGivenBack::Share share = givenBack.take(0, entry);
        bytes += share.bytes;
        files += share.freed ? 1 : 0;
    }
    return {bytes, files};
}

} // namespace

RoomOnceEmptied roomOnceEmptied(const StorageFormatSettings& settings, bool card) {
    const std::wstring& path = card ? settings.cardPath : settings.primaryPath;
    const DirectoryPtr& folder = card ? settings.cardFolder : settings.primaryFolder;
    RoomOnceEmptied room;
    if (path.empty() || !folder)
        return room;
    platform::DiskSpace space;
    if (!folder->measureSpace(space))
        return room;
    const bool formatted = !(card ? settings.cardDisableFormat : settings.primaryDisableFormat);
    if (formatted || platform::allocationUnit(toDiskName(path)) == 0) {
        room.bytes = folder->capacityForWrites();
        return room;
    }
    Entries entries;
    platform::lookAtEntriesBelow(toDiskName(path), entries);
    // The run's record stays where the emptying keeps it (StorageFormatter).
    const std::string spared =
        !card && settings.pendingActionContent ? toUtf8(indicatorFileName) : std::string();
    const auto [bytes, files] = givenBackByEmptying(path, entries, spared);
    room.bytes = space.available + bytes;
    if (space.freeInodes >= 0)
        room.entries = space.freeInodes + files;
    logLine(L"Room once emptied below " + path + L": " + formatInt64(room.bytes) + L" bytes (" +
            formatInt64(bytes) + L" given back), " + formatInt64(room.entries) + L" files and folders");
    return room;
}

std::int64_t entriesToMake(const std::vector<std::wstring>& files) {
    // A folder is told from a file of the same path by a leading separator.
    std::set<std::wstring> made;
    for (std::wstring file : files) {
        std::replace(file.begin(), file.end(), L'/', L'\\');
        made.insert(file);
        for (std::size_t end = file.find(L'\\'); end != std::wstring::npos; end = file.find(L'\\', end + 1))
            if (end > 0)
                made.insert(L"\\" + file.substr(0, end));
    }
    return static_cast<std::int64_t>(made.size());
}

} // namespace ZorivanLorix

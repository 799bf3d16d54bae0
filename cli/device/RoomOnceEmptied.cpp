// The room a full restore's writes may take of a storage once it is emptied, and why a restore does not fit
// there (RoomOnceEmptied.h).

#include "cli/device/RoomOnceEmptied.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/RoomGivenBack.h"
#include "platform/Format.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// What the emptying gives back: bytes, and the files and folders that may be made again.
struct GivenBack {
    std::int64_t bytes = 0;
    std::int64_t files = 0;
};

// Notes the entry `relative` below `root`, found as `look`, as one that stays.
void noteStaying(RoomOnceEmptied::Staying& staying, const std::wstring& root, const std::string& relative,
                 const platform::EntryLook& look, bool named) {
    const std::int64_t room = RoomGivenBack::roomOf(look);
    staying.bytes += room;
    ++staying.entries;
    if (named && room > staying.largestBytes) {
        staying.largest = joinDevicePath(root, fromUtf8(relative), PathJoin::slash);
        staying.largestBytes = room;
    }
}

// What emptying the storage at `root` gives back, its entries as `entries` foretells them; what stays is
// noted in `room`.
GivenBack givenBackByEmptying(const std::wstring& root, const std::vector<platform::EmptiedEntry>& entries,
                              RoomOnceEmptied& room) {
    RoomGivenBack givenBack;
    std::vector<RoomGivenBack::Entry> noted;
    for (const platform::EmptiedEntry& entry : entries) {
        const std::wstring shown = joinDevicePath(root, fromUtf8(entry.relative), PathJoin::slash);
        switch (entry.fate) {
        case platform::Emptied::Goes:
            noted.push_back(RoomGivenBack::entryOf(fromUtf8(entry.relative), entry.look));
            givenBack.noteGoing(0, noted.back(), entry.look);
            break;
        // Its name goes; the file stays for the process that holds it, as a file with another name does.
        case platform::Emptied::Held:
            logLine(L"Held by another program, no room once the storage is emptied: " + shown);
            noteStaying(room.held, root, entry.relative, entry.look, true);
            break;
        // Another user's file, whose holders cannot be asked: its room is not counted on.
        case platform::Emptied::Unchecked:
            logLine(
                L"Whether another program holds it cannot be asked, no room once the storage is emptied: " +
                shown);
            noteStaying(room.unchecked, root, entry.relative, entry.look, true);
            break;
        case platform::Emptied::Unremovable:
            noteStaying(room.unremovable, root, entry.relative, entry.look, true);
            break;
        case platform::Emptied::Above:
            noteStaying(room.unremovable, root, entry.relative, entry.look, false);
            break;
        case platform::Emptied::Spared:
            break;
        }
    }
    GivenBack given;
    for (const RoomGivenBack::Entry& entry : noted) {
        const RoomGivenBack::Share share = givenBack.take(0, entry);
        given.bytes += share.bytes;
        given.files += share.freed ? 1 : 0;
    }
    return given;
}

// What the files that go take of their last units beyond their bytes: the restore counts each file it writes
// in whole units, and a file of one name that goes gives back its blocks whole. A file of more names is
// left to RoomGivenBack, which knows whether its last name goes.
std::int64_t roundingGivenBack(const std::vector<platform::EmptiedEntry>& entries) {
    std::int64_t rounding = 0;
    for (const platform::EmptiedEntry& entry : entries) {
        const platform::EntryLook& look = entry.look;
        if (entry.fate == platform::Emptied::Goes && look.kind == platform::EntryKind::File &&
            look.names == 1 && look.removable && !look.kept && look.allocated > look.size)
            rounding += look.allocated - std::max<std::int64_t>(0, look.size);
    }
    return rounding;
}

// The least a file takes on the storage as its entries show it: the smallest room any of them, or the
// root folder, takes (each takes whole units, and one of a single unit is nearly always there: a small file,
// a folder of few names). Nothing where none takes any.
std::int64_t smallestAllocation(std::int64_t rootAllocated,
                                const std::vector<platform::EmptiedEntry>& entries) {
    std::int64_t smallest = rootAllocated;
    for (const platform::EmptiedEntry& entry : entries) {
        const platform::EntryLook& look = entry.look;
        if ((look.kind == platform::EntryKind::File || look.kind == platform::EntryKind::Folder) &&
            look.allocated > 0 && (smallest <= 0 || look.allocated < smallest))
            smallest = look.allocated;
    }
    return std::max<std::int64_t>(0, smallest);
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
    platform::FileRoom written;
    std::int64_t rootAllocated = 0;
    if (platform::fileRoom(toDiskName(path), written)) {
        room.unit = written.unit;
        room.folderBlock = written.folderBlock;
        room.inodeRoom = written.inodeRoom;
        room.names = written.names;
        rootAllocated = written.rootAllocated;
    } else {
        room.unit = platform::allocationUnit(toDiskName(path));
        room.folderBlock = room.unit;
    }
    const bool formatted = !(card ? settings.cardDisableFormat : settings.primaryDisableFormat);
    // A format that takes the entries away one by one leaves the volume as it is, with what that emptying
    // gives back; one made anew is its capacity.
    const char letter = storageRootLetter(path);
    const bool emptiedByFormat = formatted && letter != 0 && platform::formatEmptiesEntries(letter);
    if (room.unit == 0 || (formatted && !emptiedByFormat)) {
        room.bytes = folder->capacityForWrites();
        return room;
    }
    std::vector<platform::EmptiedEntry> entries;
    platform::lookAtEmptying(toDiskName(path), sparedByEmptying(settings, card), entries);
    room.unit = std::max(room.unit, smallestAllocation(rootAllocated, entries));
    if (formatted) {
        room.bytes = folder->capacityForWrites();
        // It gives back the records of the entries it takes and no more: a volume short of them is short
        // of them afterwards too. What stays makes that format fail before it changes anything, so it
        // names no cause here.
        if (space.freeInodes >= 0) {
            RoomOnceEmptied unused;
            room.entries = space.freeInodes + givenBackByEmptying(path, entries, unused).files;
        }
        return room;
    }
    const GivenBack given = givenBackByEmptying(path, entries, room);
    room.bytes = space.available + given.bytes + roundingGivenBack(entries);
    if (space.freeInodes >= 0)
        room.entries = space.freeInodes + given.files;
    logLine(L"Room once emptied below " + path + L": " + formatInt64(room.bytes) + L" bytes (" +
            formatInt64(given.bytes) + L" given back), " + formatInt64(room.entries) +
            L" files and folders, files in units of " + formatInt64(room.unit) + L" bytes");
    return room;
}

std::int64_t entriesToMake(std::vector<std::wstring> files) {
    // A file and a folder of the same path are two entries. The sets hold views of `files`: a backup of many
    // thousand files is counted without a copy of each of its folders' paths.
    std::unordered_set<std::wstring_view> made;
    std::unordered_set<std::wstring_view> folders;
    made.reserve(files.size());
    for (std::wstring& file : files) {
        std::replace(file.begin(), file.end(), L'/', L'\\');
        const std::wstring_view path(file);
        made.insert(path);
        // The folders on the file's way, the deepest first: one already counted was counted with all those
        // above it.
        for (std::size_t end = path.rfind(L'\\'); end != std::wstring_view::npos && end > 0;
             end = path.rfind(L'\\', end - 1))
            if (!folders.insert(path.substr(0, end)).second)
                break;
    }
    return static_cast<std::int64_t>(made.size() + folders.size());
}

namespace {

// Code units a name takes in UTF-16, as the FAT family keeps long names.
std::int64_t utf16Length(std::wstring_view name) {
    std::int64_t length = 0;
    for (const wchar_t c : name)
        length += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return length;
}

// The bytes one name takes among its folder's names. The FAT family: entries of 32 bytes, for a long name
// one per 13 characters with its short entry (FAT), or per 15 with two of its own (exFAT): at most two and
// one per 13. In directory blocks: a record of 8 bytes and the name, to 4 bytes (ext2/3/4; xfs's record and
// its hash entry take no more).
std::int64_t nameRoom(std::wstring_view name, platform::NameRecords names) {
    const std::int64_t fat = 32 * (2 + (utf16Length(name) + 12) / 13);
    const std::int64_t record =
        (8 + static_cast<std::int64_t>(toUtf8(std::wstring(name)).size()) + 3) / 4 * 4;
    switch (names) {
    case platform::NameRecords::fat:
        return fat;
    case platform::NameRecords::blocks:
        return record;
    case platform::NameRecords::unknown:
        break;
    }
    return std::max(fat, 2 * record);
}

// What a folder's own "." and ".." take among its names.
std::int64_t dotsRoom(platform::NameRecords names) {
    return names == platform::NameRecords::blocks ? 24 : 64;
}

// The blocks a folder whose names take `bytes` fills. Names kept in blocks by a hash of the name fill a
// block only half at the least once a folder outgrows one (a full block is split in two), and the hash
// takes a block of its own; FAT's entries lie one after the other.
std::int64_t folderBlocks(std::int64_t bytes, std::int64_t block, platform::NameRecords names) {
    if (bytes <= block)
        return 1;
    if (names == platform::NameRecords::fat)
        return (bytes + block - 1) / block;
    return (2 * bytes + block - 1) / block + 1;
}

// A volume that takes its files' records from the free room makes them a chunk of 64 at a time.
constexpr std::int64_t kRecordsPerChunk = 64;

} // namespace

std::int64_t roomForNames(const RoomOnceEmptied& room, const std::vector<std::wstring>& files) {
    if (room.unit <= 0)
        return 0;
    std::vector<std::wstring> paths = files;
    // Each folder's names ("" the storage root), counted once per entry; the maps hold views of `paths`.
    std::unordered_map<std::wstring_view, std::int64_t> folders;
    std::unordered_set<std::wstring_view> made;
    folders[std::wstring_view()] = 0;
    for (std::wstring& path : paths) {
        std::replace(path.begin(), path.end(), L'/', L'\\');
        const std::wstring_view whole(path);
        std::size_t start = 0;
        while (start < whole.size()) {
            const std::size_t end = std::min(whole.find(L'\\', start), whole.size());
            const std::wstring_view entry = whole.substr(0, end);
            if (end > start && made.insert(entry).second) {
                const std::wstring_view parent = whole.substr(0, start == 0 ? 0 : start - 1);
                folders[parent] += nameRoom(whole.substr(start, end - start), room.names);
                if (end < whole.size())
                    folders.emplace(entry, 0);
            }
            start = end + 1;
        }
    }
    const std::int64_t block = room.folderBlock > 0 ? room.folderBlock : room.unit;
    std::int64_t bytes = 0;
    for (const auto& [folder, names] : folders) {
        const std::int64_t blocks = folderBlocks(names + dotsRoom(room.names), block, room.names);
        const std::int64_t taken = roomInUnits(blocks * block, room.unit);
        // The root stays, with the block it has.
        bytes += folder.empty() ? std::max<std::int64_t>(0, taken - roomInUnits(block, room.unit)) : taken;
    }
    if (room.inodeRoom > 0)
        bytes += (static_cast<std::int64_t>(made.size()) + kRecordsPerChunk) * room.inodeRoom;
    return bytes;
}

std::int64_t roomInUnits(std::int64_t size, std::int64_t unit) {
    return unit > 0 ? (size + unit - 1) / unit * unit : size;
}

RestoreFit fitOnceEmptied(const RoomOnceEmptied& room, std::int64_t leastBytes, std::int64_t entries,
                          const std::wstring& storage) {
    RestoreFit fit;
    fit.entries = entries;
    const bool entriesFit = room.entries < 0 || entries <= room.entries;
    fit.bytesFit = room.bytes >= leastBytes;
    fit.fits = fit.bytesFit && entriesFit;
    if (!fit.bytesFit)
        logLine(L"The restore takes " + formatInt64(leastBytes) + L" bytes on " + storage + L", which has " +
                formatInt64(room.bytes) + L" once emptied");
    if (!entriesFit)
        logLine(L"The restore makes " + formatInt64(entries) + L" files and folders on " + storage +
                L", which takes " + formatInt64(room.entries) + L" once emptied");
    // A want of bytes that nothing the emptying leaves could make up for is the want of bytes itself.
    const std::int64_t stayingBytes = room.held.bytes + room.unremovable.bytes + room.unchecked.bytes;
    if (fit.fits || room.bytes < 0 || room.bytes + stayingBytes < leastBytes)
        return fit;
    const bool staysMatter =
        !fit.bytesFit ||
        entries <= room.entries + room.held.entries + room.unremovable.entries + room.unchecked.entries;
    // The most telling first: a file a program is known to hold, then one the user may not remove, then
    // one of which nobody here can tell.
    const std::pair<const RoomOnceEmptied::Staying*, RestoreFit::Cause> causes[] = {
        {&room.held, RestoreFit::Cause::HeldFile},
        {&room.unremovable, RestoreFit::Cause::UnremovableFile},
        {&room.unchecked, RestoreFit::Cause::UncheckedFile},
    };
    for (const auto& [staying, cause] : causes) {
        if (staysMatter && !staying->largest.empty()) {
            fit.cause = cause;
            fit.file = staying->largest;
            return fit;
        }
    }
    if (!entriesFit) {
        fit.cause = RestoreFit::Cause::TooManyFiles;
    }
    return fit;
}

StatusValues causeValues(const RestoreFit& fit) {
    switch (fit.cause) {
    case RestoreFit::Cause::HeldFile:
        return {{fileKey, fit.file}, {statusCauseKey::inUse, fit.file}};
    case RestoreFit::Cause::UnremovableFile:
        return {{fileKey, fit.file}, {statusCauseKey::unremovable, fit.file}};
    case RestoreFit::Cause::UncheckedFile:
        return {{fileKey, fit.file}, {statusCauseKey::unchecked, fit.file}};
    case RestoreFit::Cause::TooManyFiles:
        return {{statusCauseKey::tooManyFiles, formatInt64(fit.entries)}};
    case RestoreFit::Cause::None:
        break;
    }
    return {};
}

} // namespace ZorivanLorix

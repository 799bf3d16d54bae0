// The room a full restore's writes may take of a storage once it is emptied, and why a restore does not fit
// there (RoomOnceEmptied.h).

#include "cli/device/RoomOnceEmptied.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/RoomGivenBack.h"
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
    room.unit = platform::allocationUnit(toDiskName(path));
    const bool formatted = !(card ? settings.cardDisableFormat : settings.primaryDisableFormat);
    if (formatted || room.unit == 0) {
        room.bytes = folder->capacityForWrites();
        return room;
    }
    std::vector<platform::EmptiedEntry> entries;
    platform::lookAtEmptying(toDiskName(path), sparedByEmptying(settings, card), entries);
    const GivenBack given = givenBackByEmptying(path, entries, room);
    room.bytes = space.available + given.bytes;
    if (space.freeInodes >= 0)
        room.entries = space.freeInodes + given.files;
    logLine(L"Room once emptied below " + path + L": " + formatInt64(room.bytes) + L" bytes (" +
            formatInt64(given.bytes) + L" given back), " + formatInt64(room.entries) + L" files and folders");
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

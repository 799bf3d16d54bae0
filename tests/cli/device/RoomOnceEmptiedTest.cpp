// Why a full restore does not fit a storage once it is emptied, as its refusal names it: what stays of the
// storage is named only where the restore would fit were it let go; a file another program holds comes
// before one the user may not remove, that before another user's file of which nobody can tell whether a
// program holds it, and too many files only where files and folders lack whatever goes. A restore whose bytes
// want more than even everything that stays could give names no cause.
#include <gtest/gtest.h>

#include <string>

#include "cli/core/Utf8Text.h"
#include "cli/device/RoomOnceEmptied.h"

using namespace ZorivanLorix;

namespace {

// A storage with `bytes` and `entries` of room once emptied; what stays is given below.
RoomOnceEmptied roomOf(std::int64_t bytes, std::int64_t entries) {
    RoomOnceEmptied room;
    room.bytes = bytes;
    room.entries = entries;
    return room;
}

RoomOnceEmptied::Staying staying(std::int64_t bytes, std::int64_t entries, const std::wstring& largest) {
    RoomOnceEmptied::Staying what;
    what.bytes = bytes;
    what.entries = entries;
    what.largest = largest;
    what.largestBytes = bytes;
    return what;
}

// "fits", or what lacks and the values the refusal names its cause with.
std::string verdict(const RoomOnceEmptied& room, std::int64_t leastBytes, std::int64_t entries) {
    const RestoreFit fit = fitOnceEmptied(room, leastBytes, entries, L"E:");
    if (fit.fits)
        return "fits";
    std::string said = fit.bytesFit ? "files lack" : "bytes lack";
    for (const auto& [key, value] : causeValues(fit))
        said += ", " + toUtf8(key) + "=" + toUtf8(value);
    return said;
}

TEST(RoomOnceEmptiedTest, ARefusalNamesWhatTheUserCanActOn) {
    const auto with = [](RoomOnceEmptied room, const RoomOnceEmptied::Staying& held,
                         const RoomOnceEmptied::Staying& unremovable) {
        room.held = held;
        room.unremovable = unremovable;
        return room;
    };
    const auto unchecked = [](RoomOnceEmptied room, const RoomOnceEmptied::Staying& unchecked) {
        room.unchecked = unchecked;
        return room;
    };
    const RoomOnceEmptied::Staying none;
    const struct {
        const char* what;
        RoomOnceEmptied room;
        std::int64_t leastBytes, entries;
        std::string expected;
    } rows[] = {
        {"room enough", with(roomOf(100, 50), staying(30, 1, L"E:/a.map"), none), 60, 20, "fits"},
        {"room enough once a held map is let go", with(roomOf(40, 50), staying(30, 1, L"E:/a.map"), none), 60,
         20, "bytes lack, FILE=E:/a.map, IN_USE=E:/a.map"},
        {"no room even with the held map", with(roomOf(40, 50), staying(10, 1, L"E:/a.map"), none), 60, 20,
         "bytes lack"},
        {"room enough once root's map goes", with(roomOf(40, 50), none, staying(30, 2, L"E:/root.map")), 60,
         20, "bytes lack, FILE=E:/root.map, UNREMOVABLE=E:/root.map"},
        {"a held file before a larger one the user may not remove",
         with(roomOf(40, 50), staying(5, 1, L"E:/small.map"), staying(50, 1, L"E:/big.map")), 60, 20,
         "bytes lack, FILE=E:/small.map, IN_USE=E:/small.map"},
        {"room enough once another user's file, of which nobody can tell, gives its room back",
         unchecked(with(roomOf(40, 50), none, none), staying(30, 1, L"E:/theirs.map")), 60, 20,
         "bytes lack, FILE=E:/theirs.map, UNCHECKED=E:/theirs.map"},
        {"a file the user may not remove before a larger one nobody can tell of",
         unchecked(with(roomOf(40, 50), none, staying(5, 1, L"E:/root.map")),
                   staying(50, 1, L"E:/theirs.map")),
         60, 20, "bytes lack, FILE=E:/root.map, UNREMOVABLE=E:/root.map"},
        {"no room even with the file nobody can tell of",
         unchecked(roomOf(40, 50), staying(10, 1, L"E:/theirs.map")), 60, 20, "bytes lack"},
        {"files and folders enough once the file nobody can tell of goes",
         unchecked(roomOf(100, 10), staying(30, 1, L"E:/theirs.map")), 60, 11,
         "files lack, FILE=E:/theirs.map, UNCHECKED=E:/theirs.map"},
        {"too few files and folders, nothing stays", roomOf(100, 10), 60, 20,
         "files lack, TOO_MANY_FILES=20"},
        {"too few files and folders, whatever goes", with(roomOf(100, 10), staying(30, 1, L"E:/a.map"), none),
         60, 20, "files lack, TOO_MANY_FILES=20"},
        {"files and folders enough once a held file is let go",
         with(roomOf(100, 10), staying(30, 1, L"E:/a.map"), none), 60, 11,
         "files lack, FILE=E:/a.map, IN_USE=E:/a.map"},
        {"too few files and folders and no room for the bytes", roomOf(40, 10), 60, 20, "bytes lack"},
        {"a volume that keeps no count of its files", roomOf(100, -1), 60, 20, "fits"},
        {"a storage that cannot be measured", with(roomOf(-1, -1), staying(30, 1, L"E:/a.map"), none), 60, 20,
         "bytes lack"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(verdict(row.room, row.leastBytes, row.entries), row.expected) << row.what;
}

} // namespace

// The room a full restore's names and folders take beyond its files' own units, as it is counted before
// the storage is emptied: from above on every kind of storage, so that what the check finds to fit is
// written whole. A folder's names fill its blocks (a block split in two when a folder keeps its names by a
// hash, so half of it at the least), a folder the restore makes takes a unit however few names it holds,
// the root keeps the block it has, a long name takes FAT one entry per 13 characters beside its own, and a
// volume that takes its files' records from the free room takes one for each file and folder made.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/device/RoomOnceEmptied.h"

using namespace ZorivanLorix;

namespace {

using platform::NameRecords;

RoomOnceEmptied storage(std::int64_t unit, std::int64_t folderBlock, NameRecords names,
                        std::int64_t inodeRoom = 0) {
    RoomOnceEmptied room;
    room.unit = unit;
    room.folderBlock = folderBlock;
    room.names = names;
    room.inodeRoom = inodeRoom;
    return room;
}

// `count` files in the folder `folder` ("" the root), named "<i>" made up with "n" to `length` characters.
std::vector<std::wstring> filesIn(const std::wstring& folder, int count, std::size_t length) {
    std::vector<std::wstring> files;
    for (int i = 0; i < count; ++i) {
        std::wstring name = std::to_wstring(i);
        name += std::wstring(length > name.size() ? length - name.size() : 0, L'n');
        files.push_back(folder.empty() ? name : folder + L"\\" + name);
    }
    return files;
}

TEST(RoomForNamesTest, NamesAndFoldersTakeWhatTheStorageGivesThem) {
    constexpr std::int64_t KiB = 1024;
    struct Case {
        const char* what;
        RoomOnceEmptied room;
        std::vector<std::wstring> files;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"a file at the root: the root's block holds its name",
         storage(4 * KiB, 4 * KiB, NameRecords::blocks),
         {L"a.bin"},
         0},
        {"a folder made takes a block, once for all its files",
         storage(4 * KiB, 4 * KiB, NameRecords::blocks),
         {L"D\\a.bin", L"D/b.bin"},
         4 * KiB},
        // 3,000 records of 208 bytes: twice their 624,024 bytes with "." and "..", in blocks, and the hash's.
        {"3,000 names of 200 characters in one folder", storage(4 * KiB, 4 * KiB, NameRecords::blocks),
         filesIn(L"D", 3000, 200), (2 * 624024 / 4096 + 1 + 1) * 4 * KiB},
        {"a folder's block takes a whole cluster where the storage allocates clusters of blocks",
         storage(64 * KiB, 4 * KiB, NameRecords::blocks),
         {L"D\\a.bin"},
         64 * KiB},
        {"the folders on a file's way, each once",
         storage(4 * KiB, 4 * KiB, NameRecords::blocks),
         {L"A\\B\\C\\a.bin", L"A\\B\\b.bin"},
         3 * 4 * KiB},
        // Two entries and one per 13 characters: 13 characters take 3 entries, 14 take 4.
        {"FAT: 1,100 names of 13 characters fit one cluster of 128 KiB",
         storage(128 * KiB, 128 * KiB, NameRecords::fat), filesIn(L"D", 1100, 13), 128 * KiB},
        {"FAT: 1,100 names of 14 characters take two clusters of 128 KiB",
         storage(128 * KiB, 128 * KiB, NameRecords::fat), filesIn(L"D", 1100, 14), 2 * 128 * KiB},
        {"FAT: a folder's entries lie one after the other, in no more clusters than they fill",
         storage(32 * KiB, 32 * KiB, NameRecords::fat), filesIn(L"D", 2000, 26), 8 * 32 * KiB},
        // As much as either way: FAT's 4 entries of 32 bytes for each name rather than a record of 24
        // bytes counted twice, in blocks split in two.
        {"a storage that keeps names in a way not known: the larger of both ways",
         storage(4 * KiB, 4 * KiB, NameRecords::unknown), filesIn(L"D", 1000, 14),
         (2 * 128064 / 4096 + 1 + 1) * 4 * KiB},
        {"each file's and folder's own record, and a chunk of them, where the free room gives them",
         storage(4 * KiB, 4 * KiB, NameRecords::blocks, 512),
         {L"D\\a.bin"},
         4 * KiB + (2 + 64) * 512},
        {"nothing where what is written does not move the room", storage(0, 0, NameRecords::unknown),
         filesIn(L"D", 3000, 200), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(roomForNames(c.room, c.files), c.expected);
    }
}

} // namespace

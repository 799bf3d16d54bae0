#pragma once
// What removing names from a device's storages really gives back, for the space check of an installation.
// A file's room comes back once, however many of its names the packages remove or replace and however
// they spell them, and only once every one of its names goes: a hard link of a file that keeps another
// name frees nothing. A link gives back its own blocks, never those of what it leads to. A file is known as
// its file system knows it (device and inode); a name by a digest of its one form in upper case
// (deviceFileKeyHash), as the device's FAT file system compares names. Two names whose digests agree
// count as one: where they are not, that only ever counts less room given back.
//
// The names that go are gathered first, for every update the check places; the room is then handed out
// name by name, so that a file counts at the first of its names asked for, and only once all of them are
// known.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Platform.h"

namespace ZorivanLorix {

class RoomGivenBack {
public:
    // What removing one name gives back, as the check counts it.
    struct Share {
        std::int64_t bytes = 0;    // the file's room at the first of its names asked for, else 0
        std::int64_t fileRoom = 0; // the file's room, once every one of its names goes
        std::size_t file = 0;      // the file the name is one of
        // The name is the first listing of itself, every name of its file goes and the file gives back
        // room: the installation holds that room until this name, and every other one counted, is gone.
        bool counts = false;
    };

    // The room a file gives back once it is gone: the smaller of its size and what its blocks take (a
    // sparse file takes less than its size; the rest of a last cluster is the file system's rounding,
    // which the check allows for on what is written, not on what goes). A link, a folder or anything else
    // gives back what its own blocks take.
    static std::int64_t roomOf(const platform::EntryLook& look);

    // The name `key` on storage `storage` (0 the primary storage, 1 the card) goes, as `look` found what
    // stands there. A name noted before keeps what it was noted as.
    void noteGoing(int storage, std::uint64_t key, const platform::EntryLook& look);
    // The same for the folder at the device path `client` and everything below it (`below`, relative "/"
    // paths, as the platform listed them): they go with it.
    void noteGoingTree(int storage, const std::wstring& client, const platform::EntryLook& look,
                       const std::vector<std::pair<std::string, platform::EntryLook>>& below);
    // What the name gives back; nothing for a name asked for before or never noted.
    Share take(int storage, std::uint64_t key);
    // What everything below a name noted with noteGoingTree gives back.
    std::int64_t takeBelow(int storage, std::uint64_t key);

private:
    struct GoingFile {
        std::int64_t room = 0;
        std::uint64_t names = 0; // the names it has
        std::uint64_t going = 0; // those of them that go
        bool counted = false;
    };
    struct GoingName {
        std::size_t file = 0;
        bool taken = false;
    };
    using Identity = std::tuple<int, std::uint64_t, std::uint64_t>;

    std::vector<GoingFile> m_files;
    std::map<Identity, std::size_t> m_fileOf;
    std::unordered_map<std::uint64_t, GoingName> m_names[2];
    // The keys noted below a folder noted with noteGoingTree, by the folder's key.
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> m_below[2];
};

} // namespace ZorivanLorix

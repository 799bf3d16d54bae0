#pragma once
// What removing names from a device's storages really gives back, for the space check of an installation
// and for that of a full restore, which empties the storages (RoomOnceEmptied.h).
// A file's room comes back once, however many of its names the packages remove or replace and however
// they spell them, and only once every one of its names goes: a hard link of a file that keeps another
// name frees nothing. A link gives back its own blocks, never those of what it leads to. A file is known as
// its file system knows it (device and inode); a name as the entry it is: the folder that holds it (device
// and inode, reached through whatever links lead there) and its last part as the device's FAT file system
// compares names (deviceEntryName), so that a name counts once however it is spelt or reached. A name this
// process cannot take away counts as staying.
//
// The names that go are gathered first, for every update the check places; the room is then handed out
// name by name, so that a file counts at the first of its names asked for, and only once all of them are
// known.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace ZorivanLorix {

// A name's last part as the device's FAT file system compares it: its one form (clientPathForm) with ASCII
// letters in upper case, in UTF-8.
std::string deviceEntryName(const std::wstring& name);

class RoomGivenBack {
public:
    // One entry of a storage: the folder that holds it and its name there (deviceEntryName). Ordered, so
    // that names from outside, however crafted, cost a logarithm to find.
    struct Entry {
        std::uint64_t folderDevice = 0;
        std::uint64_t folderInode = 0;
        std::string name;
        bool operator<(const Entry& other) const {
            return std::tie(folderDevice, folderInode, name) <
                   std::tie(other.folderDevice, other.folderInode, other.name);
        }
    };
    // The entry of the name `client` (a device path) that `look` found.
    static Entry entryOf(const std::wstring& client, const platform::EntryLook& look);

    // What removing one name gives back, as the check counts it.
    struct Share {
        std::int64_t bytes = 0;    // the file's room at the first of its names asked for, else 0
        std::int64_t fileRoom = 0; // the file's room, once every one of its names goes
        std::size_t file = 0;      // the file the name is one of
        // The name is the first listing of itself, every name of its file goes and the file gives back
        // room: the installation holds that room until this name, and every other one counted, is gone.
        bool counts = false;
        // Every name of the file goes and this is the first of them asked for: the file itself comes back
        // (one more file or folder may be made on its storage), whatever room it takes.
        bool freed = false;
    };

    // The room a file gives back once it is gone: the smaller of its size and what its blocks take (a
    // sparse file takes less than its size; the rest of a last cluster is the file system's rounding,
    // which the check allows for on what is written, not on what goes). A link, a folder or anything else
    // gives back what its own blocks take.
    static std::int64_t roomOf(const platform::EntryLook& look);

    // The name `entry` on storage `storage` (0 the primary storage, 1 the card) goes, as `look` found what
    // stands there; a name this process cannot remove (look.removable) stays. A name noted before keeps
    // what it was noted as.
    void noteGoing(int storage, const Entry& entry, const platform::EntryLook& look);
    // Whether this process can take away what `look` found and everything below it (`below`, relative "/"
    // paths, as the platform listed them): the whole of it, or it cannot be cleared.
    using Below = std::vector<std::pair<std::string, platform::EntryLook>>;
    static bool clearable(const platform::EntryLook& look, const Below& below);
    // The folder `entry` and everything below it go, as noteGoing notes a name (the caller has found them
    // clearable).
    void noteGoingTree(int storage, const Entry& entry, const platform::EntryLook& look, const Below& below);
    // What the name gives back; nothing for a name asked for before or never noted.
    Share take(int storage, const Entry& entry);
    // What everything below a name noted with noteGoingTree gives back.
    std::int64_t takeBelow(int storage, const Entry& entry);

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
    std::map<Entry, GoingName> m_names[2];
    // The entries noted below a folder noted with noteGoingTree, by the folder's entry.
    std::map<Entry, std::vector<Entry>> m_below[2];
};

} // namespace ZorivanLorix

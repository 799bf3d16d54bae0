#pragma once
// The program's own names (BesideNames.h) in the device's folders as one installation sees them: each
// folder read once, when the run first asks about one of its names, and kept as the run makes and clears
// those names itself. An installation asks about the beside name and the mark of every file it writes;
// one reading of a folder answers for all of its files, where a look at each name costs calls of its own
// per file. A name someone else puts there meanwhile is not seen, and needs not be: a file is written
// under its beside name only as a new file (O_EXCL), clearing first what it finds there, and no other run
// changes the device while this one holds it.

#include <cstddef>
#include <string>
#include <unordered_map>

#include "cli/core/SipHash.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

class OwnNamesSeen {
public:
    // Whether anything stands at the beside name of `client` below the storage root `root`.
    bool besideNameStands(const std::wstring& root, const std::wstring& client);
    // Whether the mark of `client` stands below `root` (a regular file, as the mark is made).
    bool marked(const std::wstring& root, const std::wstring& client);
    // Clears the beside name of `client` below `root` where anything stands there (clearBesideName): true
    // when nothing stands there afterwards.
    bool clearBesideName(const std::wstring& root, const std::wstring& client);
    // Makes the mark of `client` below `root` (markOwedFile); false when it cannot be made.
    bool markOwedFile(const std::wstring& root, const std::wstring& client);
    // Removes the mark of `client` below `root` where it stands (clearOwedMark).
    void clearOwedMark(const std::wstring& root, const std::wstring& client);

private:
    // The tables' keys come from outside (a package's paths, the names a device holds): they are kept by a
    // keyed hash (SipHash.h), so that names made to share one hash slow no look-up.
    struct KeyedHash {
        SipKey key = randomSipKey();
        std::size_t operator()(const std::wstring& text) const;
        std::size_t operator()(const std::string& text) const;
    };
    struct Folder {
        explicit Folder(const KeyedHash& hash) : names(0, hash) {}

        // False where the folder could not be read: each of its names is then looked at.
        bool listed = false;
        // Its own names, by their bytes with ASCII letters in upper case (as the device compares names).
        std::unordered_multimap<std::string, platform::ListedName, KeyedHash> names;
    };
    // What stands at `own`, an own name below `root` (a device path in its one form).
    platform::EntryKind standing(const std::wstring& root, const std::wstring& own);
    // The folder that holds `own`, read now where it was not yet.
    Folder& folderOf(const std::wstring& root, const std::wstring& own);
    // `own` below `root` now holds what `kind` says (None: nothing), as the run made or cleared it.
    void note(const std::wstring& root, const std::wstring& own, platform::EntryKind kind);

    KeyedHash m_hash;
    // By the storage root and the folder's path below it.
    std::unordered_map<std::wstring, Folder, KeyedHash> m_folders{0, m_hash};
    // The folders read, by that key with ASCII letters in upper case: the spellings of one folder on a
    // device that takes them for one.
    std::unordered_multimap<std::wstring, std::wstring, KeyedHash> m_spellings{0, m_hash};
};

} // namespace ZorivanLorix

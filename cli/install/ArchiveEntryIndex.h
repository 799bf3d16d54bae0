#pragma once
// The entries of an open package archive by name, found as a search of its central directory from the
// start finds them (the first entry whose name equals the one asked for without regard to ASCII letter
// case), built once in one pass over the directory: a package of many files is read one entry at a time,
// and a search from the start for each entry takes time that grows with the square of their number.
//
// The names stay in the archive's directory: the index keeps a 64-bit key of each name (a package of a
// hundred thousand files has names of a hundred and more bytes each, as many megabytes again as its
// description's records) and confirms a match by reading the name again from the directory. The key is
// a keyed hash (SipHash) under a key drawn for each index: names made to share one key would have every
// lookup read them all back, an installation taking time that grows with the square of their number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "cli/core/SipHash.h"

namespace ZorivanLorix {

class ArchiveEntryIndex {
public:
    // What the extraction needs of an entry's header, read once when the index was built.
    struct Entry {
        std::uint64_t key = 0;
        unz64_file_pos position{};
        std::uint64_t size = 0; // the size the archive gives the entry inflated
        std::uint32_t dosDate = 0;
        bool folder = false; // the stored name ends in a separator: a folder entry
    };

    // The directory search's own name limit: longer names are not found.
    static constexpr std::size_t kSearchNameLength = 256;

    // A name's key: the name as the directory search compares it (ASCII letters in upper case) under the
    // index's hash key.
    using KeyFunction = std::uint64_t (*)(const std::string& searchName, const SipKey& hashKey);
    static std::uint64_t sipKey(const std::string& searchName, const SipKey& hashKey);

    explicit ArchiveEntryIndex(KeyFunction keyOf = &sipKey) : m_keyOf(keyOf) {}

    // Makes the named entry the current one of `zip` (indexed on the first call). UNZ_OK when found,
    // with `found` set to it. Going to an entry reads its directory header again: when that read fails
    // the entry was found (`found` is set) and the result is minizip's error.
    int locate(unzFile zip, const std::string& name, const Entry*& found);

    // The hash key drawn when the index was built.
    const SipKey& hashKey() const { return m_hashKey; }
    // How many names the lookups have read again from the directory to confirm a match.
    std::size_t namesReadBack() const { return m_namesReadBack; }

private:
    void build(unzFile zip);

    KeyFunction m_keyOf;
    SipKey m_hashKey;
    std::size_t m_namesReadBack = 0;
    bool m_built = false;
    // By key, the entries of one key in the directory's order.
    std::vector<Entry> m_entries;
};

} // namespace ZorivanLorix

/*
 * Finds archive entries by name, ignoring ASCII case, without going through the archive's
 * directory for each search. The first locate() walks the directory once and keeps a keyed hash,
 * position and a few details per entry, sorted by hash. A search then picks the entries with an
 * equal hash by binary search and reads their names back from the archive, because the names
 * themselves are not kept and different names can share a hash.
 */
#include "cli/install/ArchiveEntryIndex.h"

#include <algorithm>

#include "cli/core/Utf8Text.h"

namespace ZorivanLorix {

namespace {

char searchFolded(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The name with its ASCII letters folded, as the directory search compares names.
std::string searchName(const char* name) {
    std::string folded(name);
    for (char& c : folded)
        c = searchFolded(c);
    return folded;
}

bool sameSearchName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (searchFolded(*a) != searchFolded(*b))
            return false;
    // True only if both names ended together; "map" against "maps" stops with one character left
    // over.
    return *a == *b;
}

bool indexedBefore(const ArchiveEntryIndex::Entry& a, const ArchiveEntryIndex::Entry& b) {
    // Among equal keys the earlier directory position comes first, so of two entries with the same
    // name the first in the archive is found.
    return a.key != b.key ? a.key < b.key : a.position.pos_in_zip_directory < b.position.pos_in_zip_directory;
}

// A stored name whose part after its last separator is empty names a folder.
bool namesFolder(const char* name) {
    const std::wstring wide = fromUtf8Chars(name);
    const std::size_t last = wide.find_last_of(L"/\\");
    // "maps/" has its last separator at 4 and a size of 5, so it is a folder; "maps/a" is not.
    return last == std::wstring::npos ? wide.empty() : last + 1 == wide.size();
}

} // namespace

std::uint64_t ArchiveEntryIndex::sipKey(const std::string& searchName, const SipKey& hashKey) {
    return sipHash24(reinterpret_cast<const unsigned char*>(searchName.data()), searchName.size(), hashKey);
}

void ArchiveEntryIndex::build(unzFile zip) {
    m_built = true;
    // Chosen before the first key is computed, as stored and searched keys agree only under one
    // hash key.
    m_hashKey = randomSipKey();
    unz_global_info64 global;
    // The count comes from the archive, so it is used to reserve memory only below 2^24, or
    // 16777216; with a larger one the list grows as entries are read.
    if (unzGetGlobalInfo64(zip, &global) == UNZ_OK && global.number_entry < (std::uint64_t(1) << 24))
        m_entries.reserve(static_cast<std::size_t>(global.number_entry));
    int error = unzGoToFirstFile(zip);
    while (error == UNZ_OK) {
        // The extra zeroed character ends the text even when a name fills the whole length given
        // to the call.
        char current[kSearchNameLength + 1] = {0};
        unz_file_info64 info;
        error = unzGetCurrentFileInfo64(zip, &info, current, kSearchNameLength, nullptr, 0, nullptr, 0);
        if (error != UNZ_OK)
            break;
        Entry entry;
        entry.key = m_keyOf(searchName(current), m_hashKey);
        entry.dosDate = static_cast<std::uint32_t>(info.dosDate);
        entry.size = info.uncompressed_size;
        entry.folder = namesFolder(current);
        if (unzGetFilePos64(zip, &entry.position) == UNZ_OK)
            m_entries.push_back(entry);
        error = unzGoToNextFile(zip);
    }
    // locate() relies on this order for its binary search.
    std::sort(m_entries.begin(), m_entries.end(), indexedBefore);
}

int ArchiveEntryIndex::locate(unzFile zip, const std::string& name, const Entry*& found) {
    if (!zip || name.size() >= kSearchNameLength)
        return UNZ_PARAMERROR;
    // Built once and then reused, so later calls must pass the same archive.
    if (!m_built)
        build(zip);
    Entry wanted;
    wanted.key = m_keyOf(searchName(name.c_str()), m_hashKey);
    const auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    const auto range = std::equal_range(m_entries.begin(), m_entries.end(), wanted, byKey);
    // Of the entries whose key it has, the first whose name, read again from the directory, is the one.
    for (auto candidate = range.first; candidate != range.second; ++candidate) {
        found = &*candidate;
        // This moves the archive to the candidate, so after a match it is the archive's current
        // file.
        int error = unzGoToFilePos64(zip, &candidate->position);
        char stored[kSearchNameLength + 1] = {0};
        unz_file_info64 info;
        if (error == UNZ_OK)
            error = unzGetCurrentFileInfo64(zip, &info, stored, kSearchNameLength, nullptr, 0, nullptr, 0);
        if (error != UNZ_OK)
            return error;
        ++m_namesReadBack;
        if (sameSearchName(stored, name.c_str()))
            return UNZ_OK;
    }
    found = nullptr;
    return UNZ_END_OF_LIST_OF_FILE;
}

} // namespace ZorivanLorix

// The package's entry index on its own: lookups that stay right whichever names share a key, a hash key
// of its own for each index, and names made to share one key under an unkeyed hash read back once.

#include "PackageTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "cli/core/SipHash.h"
#include "cli/install/ArchiveEntryIndex.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

std::uint64_t oneKeyForAll(const std::string&, const SipKey&) {
    return 7;
}

std::uint64_t keyByLengthParity(const std::string& name, const SipKey&) {
    return name.size() % 2;
}

// Two pieces whose unkeyed 64-bit FNV-1a (ASCII letters folded) is the same from every state whose low
// byte is that after "content/", each followed by two characters that bring the low byte back there:
// any chain of them after "content/" gives one such hash.
const char* const kCollidingPieces[2] = {"ZTGMMHOMGTIKGB3", "G5WVG1MYPEX0KB3"};

// The unkeyed hash the names were made for.
std::uint64_t foldedFnv1a(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::vector<std::string> collidingNames(int pieces) {
    std::vector<std::string> names;
    for (int n = 0; n < (1 << pieces); ++n) {
        std::string name = "content/";
        for (int bit = 0; bit < pieces; ++bit)
            name += kCollidingPieces[(n >> bit) & 1];
        names.push_back(name + ".dat");
    }
    return names;
}

class ArchiveEntryIndexTest : public PackageTestBase {
protected:
    void TearDown() override {
        if (zip)
            unzClose(zip);
        PackageTestBase::TearDown();
    }

    void open(const std::vector<ZipEntry>& entries) {
        const fs::path archive = root / "index.zip";
        ASSERT_TRUE(writeZip(archive, entries));
        zip = unzOpen64(archive.c_str());
        ASSERT_NE(zip, nullptr);
    }

    // The stored name of the entry the index finds for `name`, or "(none)".
    std::string find(ArchiveEntryIndex& index, const std::string& name) {
        const ArchiveEntryIndex::Entry* found = nullptr;
        if (index.locate(zip, name, found) != UNZ_OK || found == nullptr)
            return "(none)";
        char stored[ArchiveEntryIndex::kSearchNameLength + 1] = {0};
        unz_file_info64 info;
        unzGetCurrentFileInfo64(zip, &info, stored, ArchiveEntryIndex::kSearchNameLength, nullptr, 0, nullptr,
                                0);
        return stored;
    }

    unzFile zip = nullptr;
};

TEST_F(ArchiveEntryIndexTest, LookupsStayRightWhicheverNamesShareAKey) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back({"poi/p" + std::to_string(i) + ".csv", std::to_string(i)});
    entries.push_back({"Maps/Europe.MAP", "first"});
    entries.push_back({"maps/europe.map", "second"});
    entries.push_back({"folder/", ""});
    open(entries);

    const struct {
        const char* keys;
        ArchiveEntryIndex::KeyFunction keyOf;
    } keyings[] = {
        {"every name one key", &oneKeyForAll},
        {"two keys", &keyByLengthParity},
        {"the keyed hash", &ArchiveEntryIndex::sipKey},
    };
    const struct {
        std::string asked;
        std::string found;
    } lookups[] = {
        {"poi/p59.csv", "poi/p59.csv"},
        {"POI/P0.CSV", "poi/p0.csv"},
        {"poi/p17.csv", "poi/p17.csv"},
        {"maps/europe.map", "Maps/Europe.MAP"}, // the first of equal names in the directory's order
        {"MAPS/EUROPE.map", "Maps/Europe.MAP"},
        {"FOLDER/", "folder/"},
        {"poi/p60.csv", "(none)"},
        {"poi/p1.csv ", "(none)"},
        {"poi/p1", "(none)"},
    };
    for (const auto& keying : keyings) {
        SCOPED_TRACE(keying.keys);
        ArchiveEntryIndex index(keying.keyOf);
        for (const auto& lookup : lookups)
            EXPECT_EQ(find(index, lookup.asked), lookup.found) << lookup.asked;
        for (int i = 0; i < 60; ++i)
            EXPECT_EQ(find(index, "poi/p" + std::to_string(i) + ".csv"),
                      "poi/p" + std::to_string(i) + ".csv");
    }
}

TEST_F(ArchiveEntryIndexTest, EachIndexDrawsItsOwnHashKey) {
    open({{"a.txt", "a"}, {"b.txt", "b"}});
    ArchiveEntryIndex first;
    ArchiveEntryIndex second;
    ASSERT_EQ(find(first, "a.txt"), "a.txt");
    ASSERT_EQ(find(second, "b.txt"), "b.txt");
    EXPECT_NE(first.hashKey(), second.hashKey());
    EXPECT_NE(first.hashKey(), SipKey());

    // The key stays the index's for its lookups.
    const SipKey drawn = first.hashKey();
    EXPECT_EQ(find(first, "B.TXT"), "b.txt");
    EXPECT_EQ(first.hashKey(), drawn);
}

// 256 names that share one key under the unkeyed hash: each lookup reads its own name back and no
// other, where a shared key had each read back every name before it (32,896 reads).
TEST_F(ArchiveEntryIndexTest, NamesMadeToCollideAreReadBackOnce) {
    const std::vector<std::string> names = collidingNames(8);
    std::vector<ZipEntry> entries;
    for (const std::string& name : names) {
        ASSERT_EQ(foldedFnv1a(name), foldedFnv1a(names.front())) << name;
        entries.push_back({name, "x", 0});
    }
    open(entries);

    ArchiveEntryIndex index;
    for (const std::string& name : names)
        ASSERT_EQ(find(index, name), name);
    EXPECT_EQ(index.namesReadBack(), names.size());
}

} // namespace

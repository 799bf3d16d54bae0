// The installation's own names of a device file (the beside name its new copy is written under, the mark
// of a file owed): every file of a folder has its own, whatever its name's length and script, each a name
// the file system keeps, one for every spelling the device takes for the file, and none a name that a
// package may give.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/core/BesideNames.h"
#include "cli/core/Constants.h"
#include "cli/core/MD5.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"

using namespace ZorivanLorix;

namespace {

std::wstring repeated(const std::wstring& unit, std::size_t count) {
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

std::wstring lastStep(const std::wstring& path) {
    return path.substr(path.rfind(L'/') + 1);
}

TEST(BesideNamesTest, EveryFileOfAFolderHasOwnNamesOfItsOwn) {
    // Names around the longest a file system keeps (255 bytes), of one-byte and three-byte characters; the
    // two names of each row differ in their last character only, past any cut of their start.
    const struct {
        const char* what;
        std::wstring unit;
        std::size_t count;
    } rows[] = {
        {"ASCII, room for both suffixes", L"a", 200},
        {"ASCII, room for the suffix twice", L"a", 230},
        {"ASCII, room for the suffix once", L"a", 240},
        {"ASCII, too long for the suffix", L"a", 246},
        {"ASCII, at the longest name", L"a", 250},
        {"three-byte, room for the suffix once", L"\u30AB", 78},
        {"three-byte, too long for the suffix", L"\u30AB", 81},
        {"three-byte, at the longest name", L"\u30AB", 83},
    };
    const std::wstring suffix = besideFileSuffix;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring stem = L"ZORIVAN/MAP/" + repeated(row.unit, row.count);
        const std::vector<std::wstring> files = {stem + L"1.map", stem + L"2.map"};
        std::set<std::wstring> names(files.begin(), files.end());
        for (const std::wstring& file : files) {
            for (const std::wstring& own : {besideClientPath(file), owedMarkClientPath(file)}) {
                const std::string bytes = toUtf8(lastStep(own));
                EXPECT_LE(bytes.size(), 255u);
                EXPECT_EQ(fromUtf8(bytes), lastStep(own)); // cut between characters
                EXPECT_EQ(own.substr(0, own.rfind(L'/')), L"ZORIVAN/MAP");
                EXPECT_TRUE(isBesideName(lastStep(own)));
                EXPECT_TRUE(namesBesideName(own));
                EXPECT_TRUE(names.insert(own).second) << toUtf8(own);
                // Without one suffix or two, it is the file itself or a name no package may give: no other
                // file a package lists takes it for its own.
                std::wstring less = own;
                for (int strip = 0; strip < 2; ++strip) {
                    less.resize(less.size() - suffix.size());
                    EXPECT_TRUE(less == file || namesBesideName(less)) << toUtf8(less);
                    if (less == file)
                        break;
                }
            }
            // The device takes ASCII letters in either case for one: so it takes the own names.
            const std::wstring upper = toUpperAscii(file);
            EXPECT_EQ(toUpperAscii(besideClientPath(upper)), toUpperAscii(besideClientPath(file)));
            EXPECT_EQ(toUpperAscii(owedMarkClientPath(upper)), toUpperAscii(owedMarkClientPath(file)));
        }
    }
}

// Long names that differ in letter case only after the start their short own names keep: a file system that
// tells cases apart holds them as files of their own, so each has own names of its own; one that takes cases
// for one sees one file and one set of own names. A name without small letters keeps the short own names
// earlier builds gave it, which marks already on devices are found by.
TEST(BesideNamesTest, SpellingsThatDifferInCaseHaveOwnNamesOfTheirOwnWhereCaseCounts) {
    const std::wstring suffix = besideFileSuffix;
    for (const std::size_t length : {250u, 240u}) {
        SCOPED_TRACE(length);
        const std::wstring start = repeated(L"a", length - 10);
        const std::vector<std::wstring> spellings = {
            L"ZORIVAN/MAP/" + start + L"europe.map", L"ZORIVAN/MAP/" + start + L"EUROPE.map",
            L"ZORIVAN/MAP/" + start + L"Europe.map", L"ZORIVAN/MAP/" + start + L"europe.MAP"};
        std::set<std::wstring> own;
        std::set<std::wstring> folded;
        for (const std::wstring& file : spellings) {
            for (const std::wstring& name : {besideClientPath(file), owedMarkClientPath(file)}) {
                EXPECT_TRUE(own.insert(name).second) << toUtf8(name);
                folded.insert(toUpperAscii(name));
            }
        }
        EXPECT_EQ(folded.size(), 2u); // the beside name and the mark

        // The upper-case spelling's mark, too long for two suffixes: the start, "~", the digest of the name
        // and the suffix four times, as earlier builds made it.
        const std::wstring upper = toUpperAscii(lastStep(spellings[0]));
        const std::string bytes = toUtf8(upper);
        setup2::MD5 digest;
        digest.update(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<std::uint32_t>(bytes.size()));
        const std::wstring tail = L"~" + fromUtf8(digest.hexDigest()) + repeated(suffix, 4);
        EXPECT_EQ(lastStep(owedMarkClientPath(L"ZORIVAN/MAP/" + upper)),
                  upper.substr(0, 255 - tail.size()) + tail);
    }
}

} // namespace

// The package archive as the installation reads it: kept open with an index over a run of extractions,
// finding entries as the directory search does (letter case aside, the first of equal names), and never
// read from a stale handle.

#include "PackageTestSupport.h"

#include <unistd.h>

#include "cli/core/ProcessEnd.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/InstallRun.h"
#include "cli/install/ZipExtraction.h"
#include "cli/install/ZipFileReader.h"

#include <minizip/ioapi.h>

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

// A plain file reader whose reads fail once its gate is shut, so an archive can be indexed first and
// then fail the reads of a later extraction.
struct GatedReader {
    static inline bool shut = false;
    static inline zlib_filefunc64_def plain{};
    static uLong ZCALLBACK read(voidpf opaque, voidpf stream, void* buffer, uLong count) {
        return shut ? 0 : plain.zread_file(opaque, stream, buffer, count);
    }
    static zlib_filefunc64_def table() {
        fill_fopen64_filefunc(&plain);
        zlib_filefunc64_def gated = plain;
        gated.zread_file = read;
        return gated;
    }
};

class ArchiveRunTest : public PackageTestBase {
protected:
    void SetUp() override {
        PackageTestBase::SetUp();
        setProcessExitStandIn(recordExit);
        target = root / "target";
        fs::create_directories(target);
    }
    void TearDown() override {
        run.reset();
        setZipReaderStandIn(nullptr);
        GatedReader::shut = false;
        setProcessExitStandIn(nullptr);
        PackageTestBase::TearDown();
    }

    // The bytes extracted for `entry`, or nothing when the extraction failed.
    std::optional<std::string> extract(const fs::path& archive, const std::string& entry) {
        fs::remove(target / "out.bin");
        if (!extractTo(archive, entry, "out.bin"))
            return std::nullopt;
        return readFile(target / "out.bin");
    }
    // Whether the entry was written to `path` below the target, within the run when one is under way.
    bool extractTo(const fs::path& archive, const std::string& entry, const std::string& path) {
        return !extractPackage(
                    {fromUtf8(archive.string()), fromUtf8(entry), fromUtf8(target.string()), fromUtf8(path)},
                    run ? &*run : nullptr)
                    .written.empty();
    }

    bool archiveHeldOpen(const fs::path& archive) const {
        for (const auto& item : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const fs::path linked = fs::read_symlink(item.path(), error);
            if (!error && linked.filename() == archive.filename())
                return true;
        }
        return false;
    }

    fs::path target;
    // The installation under way, which holds the archive open between its extractions.
    std::optional<InstallRun> run;
};

TEST_F(ArchiveRunTest, ManyEntriesFoundAsTheDirectorySearchFindsThem) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back({"POI/d" + std::to_string(i % 7) + "/p" + std::to_string(i) + ".poi",
                           "content " + std::to_string(i), i % 2 ? 8 : 0});
    entries.push_back({"Maps/Europe.MAP", "first"});
    entries.push_back({"maps/europe.map", "second"});
    const fs::path archive = root / "many.zip";
    ASSERT_TRUE(writeZip(archive, entries));

    run.emplace();
    for (int i = 299; i >= 0; i -= 13)
        EXPECT_EQ(extract(archive, "POI/d" + std::to_string(i % 7) + "/p" + std::to_string(i) + ".poi"),
                  "content " + std::to_string(i));
    EXPECT_EQ(extract(archive, "MAPS/EUROPE.map"), "first");
    EXPECT_EQ(extract(archive, "maps\\europe.map"), "first");
    EXPECT_TRUE(archiveHeldOpen(archive));

    EXPECT_EQ(extract(archive, "POI/missing.poi"), std::nullopt);
    EXPECT_EQ(lastStatus().exitCode(), "1123");
    EXPECT_EQ(extract(archive, std::string(300, 'x')), std::nullopt);
    EXPECT_EQ(lastStatus().exitCode(), "1123");
    // A failure closes the archive; the next extraction opens it again.
    EXPECT_EQ(extract(archive, "POI/d0/p0.poi"), "content 0");

    run.reset();
    EXPECT_FALSE(archiveHeldOpen(archive));
}

// The archive is read through windows of itself: a run that jumps between the central directory and
// data far apart, across windows and over entries larger than a window, still gets every entry whole.
TEST_F(ArchiveRunTest, EntriesComeWholeWhereverTheirHeadersAndDataLie) {
    const auto contentOf = [](int i) {
        std::string text;
        std::uint32_t state = static_cast<std::uint32_t>(i) * 2654435761u + 7;
        const std::size_t length = i % 500 == 250 ? 700000 + static_cast<std::size_t>(i) : i % 3000;
        while (text.size() < length) {
            state = state * 1103515245u + 12345u;
            text += static_cast<char>('a' + (state >> 16) % 26);
            if ((state >> 8) % 9 == 0)
                text += ",\n";
        }
        return text.substr(0, length);
    };
    const auto nameOf = [](int i) {
        return "poi/d" + std::to_string(i / 100) + "/a-rather-long-file-name-for-the-directory-" +
               std::to_string(i) + ".csv";
    };
    // Long names make the central directory larger than a window; every 500th entry is larger than one
    // too, every other of those stored.
    constexpr int kCount = 2400;
    std::vector<ZipEntry> entries;
    for (int i = 0; i < kCount; ++i)
        entries.push_back({nameOf(i), contentOf(i), i % 4 == 3 || i % 1000 == 750 ? 0 : 8});
    const fs::path archive = root / "windows.zip";
    ASSERT_TRUE(writeZip(archive, entries));

    run.emplace();
    std::vector<int> order;
    for (int i = kCount - 1; i >= 0; i -= 97)
        order.push_back(i);
    for (int i = 250; i < kCount; i += 500)
        order.push_back(i);
    for (int i = 0; i < kCount; i += 61)
        order.push_back(i);
    for (const int i : order) {
        SCOPED_TRACE(i);
        const std::optional<std::string> got = extract(archive, nameOf(i));
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(*got == contentOf(i)) << "length " << got->size() << " of " << contentOf(i).size();
    }
}

// An entry the index knows whose directory header cannot be read again is there but unreadable; one the
// index does not know is not in the archive, whatever the reader would do.
TEST_F(ArchiveRunTest, AnIndexedEntryWhoseHeaderCannotBeReadAgainIsUnreadable) {
    const fs::path archive = root / "pkg.zip";
    ASSERT_TRUE(writeZip(archive, {{"a.txt", "a"}, {"b.txt", "b", 0}, {"folder/", ""}}));
    const zlib_filefunc64_def reader = GatedReader::table();
    setZipReaderStandIn(&reader);
    recordedExitCode() = -1;
    const struct {
        const char* entry;
        const char* exitCode;
    } cases[] = {
        {"b.txt", "1124"},
        {"A.TXT", "1124"}, // the entry read before
        {"folder/", "1124"},
        {"c.txt", "1123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        run.emplace();
        GatedReader::shut = false;
        ASSERT_EQ(extract(archive, "a.txt"), "a"); // the index is built
        GatedReader::shut = true;
        clearStatus();
        EXPECT_EQ(extract(archive, c.entry), std::nullopt);
        EXPECT_EQ(lastStatus().stat, statErrorOccured);
        EXPECT_EQ(lastStatus().exitCode(), c.exitCode);
        EXPECT_FALSE(fs::exists(target / "out.bin"));
        EXPECT_EQ(recordedExitCode(), -1);
        run.reset();
    }
}

TEST_F(ArchiveRunTest, AReplacedArchiveIsReadAnew) {
    const fs::path archive = root / "pkg.zip";
    ASSERT_TRUE(writeZip(archive, {{"a.txt", "old"}}));
    run.emplace();
    EXPECT_EQ(extract(archive, "a.txt"), "old");

    // A new download takes the old one's place by a rename.
    ASSERT_TRUE(writeZip(root / "pkg.zip.part", {{"a.txt", "new"}, {"b.txt", "b"}}));
    fs::rename(root / "pkg.zip.part", archive);
    EXPECT_EQ(extract(archive, "a.txt"), "new");
    EXPECT_EQ(extract(archive, "b.txt"), "b");

    fs::remove(archive);
    EXPECT_EQ(extract(archive, "a.txt"), std::nullopt);
}

TEST_F(ArchiveRunTest, OutsideARunEveryExtractionOpensTheArchiveItself) {
    const fs::path archive = root / "pkg.zip";
    ASSERT_TRUE(writeZip(archive, {{"a.txt", "one"}}));
    EXPECT_EQ(extract(archive, "a.txt"), "one");
    EXPECT_FALSE(archiveHeldOpen(archive));
    // Rewritten in place at once, same size: nothing of the first read may linger.
    ASSERT_TRUE(writeZip(archive, {{"a.txt", "two"}}));
    EXPECT_EQ(extract(archive, "a.txt"), "two");
}

// The destination folder is checked once per run: a sub-folder removed between two extractions is made
// again, and a destination gone meanwhile is found before anything is made in its place, within a run
// and at the start of the next.
TEST_F(ArchiveRunTest, TheDestinationIsCheckedOncePerRunAndAgainBeforeAnythingIsMade) {
    const fs::path archive = root / "pkg.zip";
    ASSERT_TRUE(writeZip(archive, {{"a.txt", "a"}, {"b.txt", "b"}, {"folder/", ""}}));
    const auto extractTo = [&](const std::string& entry, const std::string& path) {
        return this->extractTo(archive, entry, path);
    };

    run.emplace();
    EXPECT_TRUE(extractTo("a.txt", "sub/a.txt"));
    fs::remove_all(target / "sub");
    EXPECT_TRUE(extractTo("b.txt", "sub/b.txt"));
    EXPECT_EQ(readFile(target / "sub/b.txt"), "b");

    for (const std::string entry : {"a.txt", "folder/"}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(extractTo("a.txt", "sub/a.txt")); // the destination is known to this run
        fs::remove_all(target);
        EXPECT_FALSE(extractTo(entry, "sub/" + entry));
        EXPECT_EQ(lastStatus().exitCode(), "1122");
        EXPECT_FALSE(fs::exists(target)); // nothing made where the destination was
        fs::create_directories(target);
    }
    run.reset();

    // Between two runs (two commands of one document).
    run.emplace();
    EXPECT_TRUE(extractTo("a.txt", "a.txt"));
    run.reset();
    fs::remove_all(target);
    run.emplace();
    EXPECT_FALSE(extractTo("b.txt", "sub/b.txt"));
    EXPECT_EQ(lastStatus().exitCode(), "1122");
    EXPECT_FALSE(fs::exists(target));
}

} // namespace

// Extraction of package archives: one entry to the device, the first entry beside the archive, the first
// entry of an archive in memory; failures and hostile entry names.

#include "PackageTestSupport.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <minizip/unzip.h>

#include "cli/core/ProcessEnd.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/InstallRun.h"
#include "cli/install/ZipExtraction.h"
#include "tests/harness/NoWaitGuard.h"

using namespace ZorivanLorix;
using namespace packagetest;

namespace {

std::string pattern(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        data[i] = static_cast<char>((state >> 16) & 0x3F) + ' ';
    }
    return data;
}

class ZipExtractionTest : public PackageTestBase {
protected:
    void SetUp() override {
        PackageTestBase::SetUp();
        recordedExitCode() = -1;
        setProcessExitStandIn(recordExit);
        downloads = root / "downloads";
        fs::create_directories(downloads);
        archive = downloads / "package.zip";
        bigData = pattern(1300000, 7); // more than two copy blocks
        ASSERT_TRUE(writeZip(archive, {{"Maps/Europe.map", bigData},
                                       {"readme.txt", "read me\n"},
                                       {"Folder/", ""},
                                       {"stored.bin", "stored content, not deflated", 0}}));
    }
    void TearDown() override {
        setProcessExitStandIn(nullptr);
        PackageTestBase::TearDown();
    }

    std::wstring extract(const std::wstring& entry, const std::wstring& path,
                         const std::wstring& folder = L"E:\\", ProgressObserver* observer = nullptr,
                         InstallRun* run = nullptr) {
        return extractPackage({fromUtf8(archive.string()), entry, folder, path}, run, observer).written;
    }

    fs::path downloads;
    fs::path archive;
    std::string bigData;
};

TEST_F(ZipExtractionTest, WritesTheNamedEntryBelowTheDriveWithItsDate) {
    // Other case, backslashes.
    const ExtractedEntry extracted = extractPackage(
        {fromUtf8(archive.string()), L"MAPS\\europe.MAP", L"E:\\", L"ZORIVAN\\Maps\\Europe.map"});

    EXPECT_EQ(extracted.written, L"E:\\/ZORIVAN/Maps/Europe.map");
    EXPECT_TRUE(extracted.wroteFile);
    EXPECT_EQ(extracted.entry, L"MAPS/europe.MAP");
    EXPECT_EQ(extracted.path, L"ZORIVAN/Maps/Europe.map");
    fs::path file = device / "ZORIVAN" / "Maps" / "Europe.map";
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(readFile(file) == bigData);

    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    std::tm local{};
    local.tm_year = 2019 - 1900;
    local.tm_mon = 4;
    local.tm_mday = 17;
    local.tm_hour = 13;
    local.tm_min = 42;
    local.tm_sec = 10;
    local.tm_isdst = -1;
    EXPECT_EQ(info.st_mtime, std::mktime(&local));
}

TEST_F(ZipExtractionTest, AddsEveryWrittenBlockToTheObserver) {
    ProgressObserver* observer = ProgressObserver::instance();
    ProgressPhase phase;
    phase.total = static_cast<std::int64_t>(bigData.size());
    observer->setPhases({phase});
    std::int64_t before = observer->done();
    EXPECT_FALSE(extract(L"Maps/Europe.map", L"a.map", L"E:\\", observer).empty());
    EXPECT_EQ(observer->done() - before, static_cast<std::int64_t>(bigData.size()));
    ProgressObserver::release(observer);
}

TEST_F(ZipExtractionTest, ReplacesAnExistingFileAndReadsStoredEntries) {
    writeFile(device / "stored.bin", std::string(5000, 'x'));
    EXPECT_FALSE(extract(L"stored.bin", L"stored.bin").empty());
    EXPECT_EQ(readFile(device / "stored.bin"), "stored content, not deflated");
}

TEST_F(ZipExtractionTest, AFolderEntryMakesTheFolder) {
    EXPECT_EQ(extract(L"Folder/", L"ZORIVAN/NewFolder"), L"E:\\/ZORIVAN/NewFolder");
    EXPECT_TRUE(fs::is_directory(device / "ZORIVAN" / "NewFolder"));
    EXPECT_EQ(recordedExitCode(), -1);
}

TEST_F(ZipExtractionTest, FailuresReportTheirCodeAndWriteNothing) {
    struct Case {
        const char* what;
        std::wstring archivePath;
        std::wstring entry;
        std::wstring folder;
        std::wstring path;
        const char* exitCode;
    };
    const std::wstring good = fromUtf8(archive.string());
    writeFile(downloads / "notazip.zip", "this is no archive");
    const std::vector<Case> cases = {
        {"empty entry", good, L"", L"E:\\", L"x.txt", "1113"},
        {"empty destination path", good, L"readme.txt", L"E:\\", L"", "1113"},
        {"parent step in the destination", good, L"readme.txt", L"E:\\", L"../outside.txt", "1113"},
        {"drive in the destination", good, L"readme.txt", L"E:\\", L"F:\\outside.txt", "1113"},
        {"two leading separators", good, L"readme.txt", L"E:\\", L"\\\\server\\x.txt", "1113"},
        {"a parent step with a blank", good, L"readme.txt", L"E:\\", L".. \\outside.txt", "1113"},
        {"a parent step of three dots", good, L"readme.txt", L"E:\\", L".../outside.txt", "1113"},
        {"archive and its folder missing", fromUtf8((root / "nowhere" / "p.zip").string()), L"readme.txt",
         L"E:\\", L"x.txt", "1114"},
        {"archive missing in an existing folder", fromUtf8((downloads / "missing.zip").string()),
         L"readme.txt", L"E:\\", L"x.txt", "1119"},
        {"not an archive", fromUtf8((downloads / "notazip.zip").string()), L"readme.txt", L"E:\\", L"x.txt",
         "1119"},
        {"destination folder missing", good, L"readme.txt", L"E:\\NoSuchFolder", L"x.txt", "1122"},
        {"unknown drive", good, L"readme.txt", L"Q:\\", L"x.txt", "1122"},
        {"entry not in the archive", good, L"nothing.txt", L"E:\\", L"x.txt", "1123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearStatus();
        EXPECT_TRUE(extractPackage({c.archivePath, c.entry, c.folder, c.path}).written.empty());
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, statErrorOccured);
        EXPECT_EQ(status.exitCode(), c.exitCode);
        ASSERT_FALSE(status.descriptions.empty());
        EXPECT_EQ(status.descriptions[0], "100");
        EXPECT_EQ(recordedExitCode(), -1);
    }
    EXPECT_TRUE(fs::is_empty(device));
    EXPECT_FALSE(fs::exists(root / "outside.txt"));
}

TEST_F(ZipExtractionTest, ACorruptEntryReports1126AndLeavesNoFile) {
    // A stored entry whose bytes were changed after the archive was made: its CRC check fails.
    fs::path damaged = downloads / "damaged.zip";
    const std::string content = "original content of a stored entry";
    ASSERT_TRUE(writeZip(damaged, {{"file.txt", content, 0}}));
    std::string bytes = readFile(damaged);
    std::size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'X';
    writeFile(damaged, bytes);
    writeFile(device / "file.txt", "an older copy");

    EXPECT_TRUE(
        extractPackage({fromUtf8(damaged.string()), L"file.txt", L"E:\\", L"file.txt"}).written.empty());
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.exitCode(), "1126");
    EXPECT_EQ(status.values["FILE"], "E:\\/file.txt");
    EXPECT_FALSE(fs::exists(device / "file.txt"));
    EXPECT_EQ(recordedExitCode(), -1); // a damaged package is no disconnected device
}

// An entry is no larger than the smaller of the size its description declares and the size its archive
// gives it: one that inflates past that (a few kilobytes may inflate to gigabytes), or that ends short of
// what its archive says (its checksum is then never compared), is a damaged package. Nothing of it
// stays, and an older copy at its place is gone as with any failed extraction.
TEST_F(ZipExtractionTest, AnEntryIsNeverWrittenPastItsSize) {
    const std::string inflated(1 << 20, 'z'); // packs into about a kilobyte
    const std::string head = inflated.substr(0, 11);
    const fs::path honest = downloads / "honest.zip";
    ASSERT_TRUE(writeZip(honest, {{"big.bin", inflated}}));
    struct Row {
        const char* what;
        fs::path archive;
        std::int64_t declared;
        const char* exitCode; // empty: written
    };
    const Row rows[] = {
        {"declared as it inflates", honest, 1 << 20, ""},
        {"declared as nothing given", honest, -1, ""},
        {"declared smaller than it inflates", honest, 11, "1126"},
        {"declared as empty", honest, 0, "1126"},
        {"the archive says less than it inflates", downloads / "short-header.zip", 1 << 20, "1126"},
        {"the archive says more than it inflates", downloads / "long-header.zip", 1 << 20, "1126"},
    };
    ASSERT_TRUE(writeLyingZip(downloads / "short-header.zip", "big.bin", inflated, 11, crcOf(inflated)));
    ASSERT_TRUE(writeLyingZip(downloads / "long-header.zip", "big.bin", head, 1 << 20, crcOf(head)));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeFile(device / "big.bin", "an older copy");
        clearStatus();
        const std::wstring written = extractPackage({fromUtf8(row.archive.string()), L"big.bin", L"E:\\",
                                                     L"big.bin", EntryChecks{row.declared, false}})
                                         .written;
        if (*row.exitCode == '\0') {
            EXPECT_EQ(written, L"E:\\/big.bin");
            EXPECT_TRUE(readFile(device / "big.bin") == inflated);
            continue;
        }
        EXPECT_TRUE(written.empty());
        const ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, statErrorOccured);
        EXPECT_EQ(status.exitCode(), row.exitCode);
        EXPECT_EQ(status.values.at("FILE"), "E:\\/big.bin");
        EXPECT_FALSE(fs::exists(device / "big.bin"));
        EXPECT_EQ(recordedExitCode(), -1); // the package's fault, not the device's
    }
}

// What a space check found room for below a storage is what the extractions there may write in all: a
// package whose files pass it (its description let the check count less than it holds) fails at the
// file that would pass it, before the storage is full; other storages and extractions outside the run
// are not held to it.
TEST_F(ZipExtractionTest, TheFilesOfAStorageTakeNoMoreThanTheRoomItsCheckFound) {
    const std::int64_t size = static_cast<std::int64_t>(bigData.size());
    InstallRun run;
    run.room.set(L"E:\\", size + 1000);
    run.room.set(L"F:\\", 10);
    EXPECT_EQ(extract(L"Maps/Europe.map", L"first.map", L"E:\\", nullptr, &run), L"E:\\/first.map");
    EXPECT_EQ(run.room.left(L"E:\\"), 1000);
    EXPECT_EQ(extract(L"readme.txt", L"readme.txt", L"E:\\", nullptr, &run), L"E:\\/readme.txt");

    clearStatus();
    EXPECT_TRUE(extract(L"Maps/Europe.map", L"second.map", L"E:\\", nullptr, &run).empty());
    EXPECT_EQ(lastStatus().exitCode(), "1126");
    EXPECT_FALSE(fs::exists(device / "second.map"));
    EXPECT_TRUE(readFile(device / "first.map") == bigData);
    EXPECT_EQ(recordedExitCode(), -1);

    EXPECT_EQ(extract(L"Maps/Europe.map", L"second.map"), L"E:\\/second.map");
}

TEST_F(ZipExtractionTest, ADestinationThatCannotBeWrittenEndsTheBackEnd) {
    writeFile(device / "blocker", "a file where a folder should be");
    EXPECT_TRUE(extract(L"readme.txt", L"blocker/readme.txt").empty());
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.exitCode(), "1234");
    ASSERT_EQ(status.descriptions.size(), 3u);
    EXPECT_EQ(
        status.descriptions[1],
        "Your device seems to be disconnected. Lorix was not able to write file: E:\\/blocker/readme.txt");
    EXPECT_EQ(status.descriptions[2], "E:\\/blocker/readme.txt");
    EXPECT_EQ(recordedExitCode(), 1);
}

// A destination path whose last step is empty or "." names a folder, however it is spelt: the file cannot
// be made there, its missing folders are made once and the device is taken not to have taken the file.
// Nothing but that folder is left at the path, so the next installation into it writes its files.
TEST_F(ZipExtractionTest, ADestinationNamingAFolderMakesTheFolderAndNoFile) {
    struct Row {
        const char* what;
        const char* folders; // made before the extraction, below the device
    };
    const Row rows[] = {
        {"the folder exists", "ZORIVAN/POI"},
        {"its parent exists", "ZORIVAN"},
        {"neither exists", ""},
    };
    for (const Row& row : rows) {
        for (const wchar_t* path : {L"ZORIVAN/POI/", L"ZORIVAN\\POI\\", L"ZORIVAN/POI/.", L"ZORIVAN\\POI\\.",
                                    L"ZORIVAN/POI/./.", L"ZORIVAN/POI/. ", L"ZORIVAN/POI//"}) {
            SCOPED_TRACE(std::string(row.what) + ", " + toUtf8(path));
            fs::remove_all(device / "ZORIVAN");
            if (*row.folders)
                fs::create_directories(device / row.folders);
            clearStatus();
            recordedExitCode() = -1;

            EXPECT_TRUE(extract(L"readme.txt", path).empty());
            EXPECT_EQ(lastStatus().exitCode(), "1234");
            EXPECT_EQ(recordedExitCode(), 1);
            EXPECT_TRUE(fs::is_directory(device / "ZORIVAN" / "POI"));
            EXPECT_TRUE(fs::is_empty(device / "ZORIVAN" / "POI"));

            recordedExitCode() = -1;
            EXPECT_EQ(extract(L"readme.txt", L"ZORIVAN/POI/readme.txt"), L"E:\\/ZORIVAN/POI/readme.txt");
            EXPECT_EQ(readFile(device / "ZORIVAN" / "POI" / "readme.txt"), "read me\n");
            EXPECT_EQ(recordedExitCode(), -1);
        }
    }
}

// The spellings of one file that the device's file system takes as that file (either separator, "." and
// empty steps, the trailing dots and blanks it drops) write that file and make nothing else.
TEST_F(ZipExtractionTest, EverySpellingOfAFileWritesThatFile) {
    for (const wchar_t* path :
         {L"ZORIVAN\\POI\\readme.txt", L"./ZORIVAN/POI/readme.txt", L"/ZORIVAN/POI/readme.txt",
          L"ZORIVAN/./POI//readme.txt", L"ZORIVAN/POI/readme.txt. ", L"ZORIVAN/POI. /readme.txt",
          L"ZORIVAN\\POI.\\readme.txt.."}) {
        SCOPED_TRACE(toUtf8(path));
        fs::remove_all(device / "ZORIVAN");
        EXPECT_EQ(extract(L"readme.txt", path), L"E:\\/ZORIVAN/POI/readme.txt");
        std::vector<std::string> made;
        for (const auto& item : fs::recursive_directory_iterator(device))
            made.push_back(fs::relative(item.path(), device).string());
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, (std::vector<std::string>{"ZORIVAN", "ZORIVAN/POI", "ZORIVAN/POI/readme.txt"}));
    }
}

// A FIFO where an entry is to be written, or in place of the archive, is refused at once, never waited
// on: the entry ends as one the device did not take, the archive as one that cannot be opened.
TEST_F(ZipExtractionTest, AFifoAsTargetOrArchiveIsNeverWaitedOn) {
    harness::NoWaitGuard guard;
    ASSERT_EQ(::mkfifo((device / "readme.txt").c_str(), 0600), 0);
    EXPECT_TRUE(extract(L"readme.txt", L"readme.txt").empty());
    EXPECT_EQ(lastStatus().exitCode(), "1234");
    EXPECT_EQ(recordedExitCode(), 1);
    EXPECT_EQ(fs::symlink_status(device / "readme.txt").type(), fs::file_type::fifo);

    recordedExitCode() = -1;
    const fs::path piped = downloads / "piped.zip";
    ASSERT_EQ(::mkfifo(piped.c_str(), 0600), 0);
    EXPECT_TRUE(
        extractPackage({fromUtf8(piped.string()), L"readme.txt", L"E:\\", L"readme.txt"}).written.empty());
    EXPECT_EQ(lastStatus().exitCode(), "1119");
    EXPECT_TRUE(extractPackageFiles(fromUtf8(piped.string())).empty());
    EXPECT_EQ(lastStatus().exitCode(), "1118");
    EXPECT_EQ(recordedExitCode(), -1);
}

TEST_F(ZipExtractionTest, TheCurrentFolderStaysWhereItWas) {
    fs::path before = fs::current_path();
    EXPECT_FALSE(extract(L"readme.txt", L"readme.txt").empty());
    EXPECT_EQ(fs::current_path(), before);
}

// ---- the first entry beside the archive ----

TEST_F(ZipExtractionTest, FirstEntryIsWrittenBesideTheArchive) {
    fs::path setup = downloads / "setup.zip";
    ASSERT_TRUE(writeZip(setup, {{"LorixSetup.bin", "installer bytes"}, {"other.txt", "no"}}));
    std::wstring written = extractPackageFiles(fromUtf8(setup.string()));
    EXPECT_EQ(written, fromUtf8((downloads / "LorixSetup.bin").string()));
    EXPECT_EQ(readFile(downloads / "LorixSetup.bin"), "installer bytes");
    EXPECT_FALSE(fs::exists(downloads / "other.txt"));
}

TEST_F(ZipExtractionTest, HostileFirstEntriesStayInsideTheArchiveFolder) {
    struct Case {
        const char* name;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"../escaped.txt", true}, {"sub/../../escaped.txt", true}, {"..\\escaped.txt", true},
        {"C:escaped.txt", true},  {"C:\\escaped.txt", true},       {"//server/escaped.txt", true},
        {"/rooted.txt", false}, // one leading separator: relative to the archive's folder
    };
    fs::path inner = downloads / "inner";
    fs::create_directories(inner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearStatus();
        fs::path hostile = inner / "hostile.zip";
        ASSERT_TRUE(writeZip(hostile, {{c.name, "payload"}}));
        std::wstring written = extractPackageFiles(fromUtf8(hostile.string()));
        if (c.refused) {
            EXPECT_TRUE(written.empty());
            EXPECT_EQ(lastStatus().exitCode(), "1115");
        } else {
            EXPECT_FALSE(written.empty());
            EXPECT_TRUE(fs::exists(inner / "rooted.txt"));
        }
        fs::remove(hostile);
    }
    EXPECT_FALSE(fs::exists(downloads / "escaped.txt"));
    EXPECT_FALSE(fs::exists(root / "escaped.txt"));
    EXPECT_FALSE(fs::exists("/rooted.txt"));
    for (const auto& item : fs::recursive_directory_iterator(root))
        EXPECT_EQ(item.path().filename().string().find("escaped"), std::string::npos) << item.path();
}

TEST_F(ZipExtractionTest, ExtractPackageFilesFailures) {
    EXPECT_TRUE(extractPackageFiles(L"").empty());
    EXPECT_EQ(lastStatus().exitCode(), "1120");
    EXPECT_TRUE(extractPackageFiles(fromUtf8((root / "nowhere" / "x.zip").string())).empty());
    ReportedStatus status = lastStatus();
    EXPECT_EQ(status.exitCode(), "1121");
    ASSERT_FALSE(status.descriptions.empty());
    EXPECT_EQ(status.descriptions[0], "105");
    EXPECT_TRUE(extractPackageFiles(fromUtf8((downloads / "missing.zip").string())).empty());
    EXPECT_EQ(lastStatus().exitCode(), "1118");
}

// ---- archives in memory ----

TEST_F(ZipExtractionTest, InMemoryArchiveYieldsItsFirstEntry) {
    std::string bytes = zipBytes(root / "scratch.zip", {{"install.xml", "<install/>"}, {"second.xml", "no"}});
    std::string out;
    std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    EXPECT_EQ(unzipFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), &length, out), 0);
    EXPECT_EQ(out, "<install/>");

    std::string big = pattern(100000, 3); // several 8 KiB blocks
    bytes = zipBytes(root / "scratch.zip", {{"big.xml", big}});
    out.clear();
    length = static_cast<std::uint32_t>(bytes.size());
    EXPECT_EQ(unzipFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), &length, out), 0);
    EXPECT_TRUE(out == big);
}

TEST_F(ZipExtractionTest, InMemoryGarbageFails) {
    std::string out;
    const std::string garbage = "PK this is not really a zip archive at all";
    std::uint32_t length = static_cast<std::uint32_t>(garbage.size());
    EXPECT_EQ(unzipFromMemory(reinterpret_cast<const unsigned char*>(garbage.data()), &length, out), -1);
    length = 0;
    EXPECT_EQ(unzipFromMemory(reinterpret_cast<const unsigned char*>(garbage.data()), &length, out), -1);

    // A truncated archive: the directory at its end is gone.
    std::string bytes = zipBytes(root / "scratch.zip", {{"install.xml", "<install/>"}});
    length = static_cast<std::uint32_t>(bytes.size() - 10);
    EXPECT_EQ(unzipFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), &length, out), -1);
}

// An archive of a few kilobytes may inflate to gigabytes: an entry its archive declares larger than
// the limit is refused as too large before anything is inflated, and the caller learns that this was
// the cause. Garbage is refused without that cause.
TEST_F(ZipExtractionTest, AnEntryInMemoryLargerThanTheLimitIsRefusedUninflated) {
    const std::string head = "<install>";
    const struct {
        const char* what;
        std::size_t inflated;
        int result;
    } rows[] = {
        {"at the limit", kMaxInMemoryEntryBytes, 0},
        {"one byte past the limit", kMaxInMemoryEntryBytes + 1, -1},
        {"four times the limit", 4 * kMaxInMemoryEntryBytes, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string bytes = zipBombBytes(root / "bomb.zip", head, row.inflated);
        ASSERT_FALSE(bytes.empty());
        ASSERT_LT(bytes.size(), std::size_t(1) << 20);
        std::string out = "before";
        std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
        bool tooLarge = row.result == 0;
        EXPECT_EQ(
            unzipFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), &length, out, &tooLarge),
            row.result);
        EXPECT_EQ(tooLarge, row.result != 0);
        if (row.result == 0) {
            EXPECT_EQ(out.compare(0, 6 + head.size(), "before" + head), 0);
            EXPECT_EQ(out.size(), 6 + row.inflated);
        } else {
            EXPECT_EQ(out, "before");
        }
    }

    const std::string garbage = "PK this is not really a zip archive at all";
    std::string out;
    std::uint32_t length = static_cast<std::uint32_t>(garbage.size());
    bool tooLarge = true;
    EXPECT_EQ(
        unzipFromMemory(reinterpret_cast<const unsigned char*>(garbage.data()), &length, out, &tooLarge), -1);
    EXPECT_FALSE(tooLarge);
}

TEST_F(ZipExtractionTest, MemorySeekPastTheEndDoesNotMove) {
    unsigned char data[16] = {0};
    MemorySource source{data, sizeof data};
    zlib_filefunc_def table;
    fillMemoryFileFunctions(&table, &source);
    void* stream = table.zopen_file(table.opaque, "memory", ZLIB_FILEFUNC_MODE_READ);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(table.zseek_file(table.opaque, stream, 10, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_EQ(table.zseek_file(table.opaque, stream, 7, ZLIB_FILEFUNC_SEEK_CUR), 1);
    EXPECT_EQ(table.ztell_file(table.opaque, stream), 10);
    EXPECT_EQ(table.zseek_file(table.opaque, stream, 0, 5), -1);
    char buffer[32];
    EXPECT_EQ(table.zread_file(table.opaque, stream, buffer, sizeof buffer), 6u);
    EXPECT_EQ(table.zclose_file(table.opaque, stream), 0);
}

} // namespace

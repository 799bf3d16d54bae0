#pragma once
// Extraction of package archives (zip): one named entry of a downloaded package to the device, the first
// entry of the program's own update beside its archive, and the first entry of an archive held in
// memory (the install descriptions of the package commands).

#include "cli/core/ConfinedPaths.h"
#include "cli/core/ProcessEnd.h"
#include "cli/core/StatusXml.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace ZorivanLorix {

class ProgressObserver;
struct InstallRun;

// What an entry must be, besides whole (its checksum) and the size its archive gives it, and how its file
// takes the place of one standing at its destination. The digest its install description gives it is not
// among them: a wrong one alone is no fault of the package's copy, which the validation of the installed
// files tells apart.
struct EntryChecks {
    // The size its install description gives it; negative: none given.
    std::int64_t declaredSize = -1;
    // The file is written beside its destination under its beside name (BesideNames.h) and renamed over
    // what stands there only once whole and checked; whatever fails before leaves what stood there, and
    // no temporary file.
    bool beside = false;
};

// One entry of a package and where it goes: the entry `entry` of the archive at `archive` (either
// separator; names compare without regard to ASCII letter case), to `path` below `folder`.
struct PackageEntryRequest {
    PackageEntryRequest(std::wstring archivePath, std::wstring entryName, std::wstring destinationFolder,
                        std::wstring destinationPath, EntryChecks entryChecks = EntryChecks())
        : archive(std::move(archivePath)), entry(std::move(entryName)), folder(std::move(destinationFolder)),
          path(std::move(destinationPath)), checks(entryChecks) {}

    std::wstring archive;
    std::wstring entry;
    std::wstring folder;
    std::wstring path;
    EntryChecks checks;
};

// What an extraction wrote.
struct ExtractedEntry {
    // folder + "/" + path: the file written (or the folder a folder entry made), or the empty text after a
    // reported failure.
    std::wstring written;
    // The request's entry with "/" separators, and its path in its form (clientPathForm), as written.
    std::wstring entry;
    std::wstring path;
    // `written` names a file the entry was written to, found in place after it was closed.
    bool wroteFile = false;
};

// Writes the requested entry. A destination file that cannot be created, written, flushed or closed means
// the device is gone: the failure is reported and the back end ends with exit code 1. An entry is the
// size its archive gives it and never more than `checks.declaredSize`, nor, in a run, more than what is
// left of the room its space check found below `folder`: one that inflates past either, or ends short of
// its archive's size, is a damaged package (1126) and its partial file is removed. In a run the archive
// stays open for the next entry; outside one the call opens and closes it. Each written block is added to
// `observer` when given.
ExtractedEntry extractPackage(const PackageEntryRequest& request, InstallRun* run = nullptr,
                              ProgressObserver* observer = nullptr);

// Whether the package archive opens as an extraction opens it: false after that extraction's own report
// (the archive or its folder cannot be reached, or it is no archive).
bool packageOpens(const std::wstring& archive, InstallRun* run = nullptr);

// Reads the requested entry whole, as `extractPackage` would extract it, writing nothing: true when it
// would pass every check of the extraction. Otherwise false after the extraction's own report, which names
// the file it was to become.
bool checkPackageEntry(const PackageEntryRequest& request, InstallRun* run = nullptr);

// Reads the requested entry as `extractPackage` would extract it, writing nothing: its bytes go to `take`
// in order as they are inflated. False after the extraction's own report when the texts, the archive or
// the entry fail it (its reports name the file it was to become); false without a report for a folder
// entry, which holds no bytes.
using EntryBytes = std::function<void(const unsigned char* bytes, std::size_t count)>;
bool readPackageEntry(const PackageEntryRequest& request, const EntryBytes& take, InstallRun* run = nullptr);

// The size the directory of the archive at `archive` gives its entry `entry` inflated (0 for a folder
// entry); -1, with nothing reported, when the archive cannot be opened or holds no such entry, which the
// extraction of that entry reports.
std::int64_t packageEntrySize(const std::wstring& archive, const std::wstring& entry,
                              InstallRun* run = nullptr);

// The report of a package whose entry, to become `folder` + "/" + `path`, is not what its description
// says (1126).
void reportDamagedEntry(const std::wstring& folder, const std::wstring& path);

// Writes the first entry of the archive beside the archive; returns its full path when it exists
// afterwards, else the empty text.
std::wstring extractPackageFiles(const std::wstring& archive);

// The most an entry of an archive in memory may inflate to. Its one use is an install description,
// whose archive holds at most kMaxDescriptionArchiveBytes. A description with a digest per file
// compresses six or seven to one; one without (a removal list) ten to sixteen to one (a 1.55 MB archive
// held 23.2 MiB); text compressed further than kMaxDescriptionCompression to one is no description. An
// entry that inflates past the product is refused once that much has been inflated.
constexpr std::size_t kMaxDescriptionArchiveBytes = 2000000;
constexpr std::size_t kMaxDescriptionCompression = 20;
constexpr std::size_t kMaxInMemoryEntryBytes = kMaxDescriptionArchiveBytes * kMaxDescriptionCompression;

// Appends the bytes of the first entry of the archive held at `data` to `out`; 0 on success, -1 on any
// failure (nothing is reported). An entry larger than kMaxInMemoryEntryBytes fails too, with `tooLarge`
// set when given: one whose archive declares it so before anything is inflated, one whose archive
// declares less once that much is inflated (`out` then grew by no more than the limit).
int unzipFromMemory(const unsigned char* data, const std::uint32_t* length, std::string& out,
                    bool* tooLarge = nullptr);

// Makes a folder path (either form) with its missing levels: 1 when every level exists or was made, 0
// when a level cannot be made because its parent is missing.
int makeDirectoryPath(const std::string& path);

// The end of a run whose device did not take a file: status 1234 with the file's path, then the end of
// the process (exit code 1, the pending-action file left on the device).
void endOnDeviceWriteFailure(const std::wstring& file);
// The report of a device path this process cannot change (a file the system keeps as it is, something at
// the installation's own name it cannot take away): `text`, then status 1234 with `path` as a device that did
// not take a file reports it, with `cause` (values that say why, if known). The caller ends the run.
void reportUnchangeable(const std::wstring& text, const std::wstring& path, const StatusValues& cause = {});

// The archive-in-memory stream minizip reads through its table of file functions.
struct MemoryStream {
    unsigned char* base = nullptr;
    std::uint32_t size = 0;
    std::uint32_t limit = 0;
    std::uint32_t position = 0;
};

// What the open function of the table gets through minizip's opaque value: the archive bytes.
struct MemorySource {
    const unsigned char* data = nullptr;
    std::uint32_t length = 0;
};

} // namespace ZorivanLorix

// The table of memory file functions (minizip's zlib_filefunc_def); `source` stays owned by the caller
// and must outlive the archive handle.
struct zlib_filefunc_def_s;
namespace ZorivanLorix {
void fillMemoryFileFunctions(zlib_filefunc_def_s* table, MemorySource* source);
} // namespace ZorivanLorix

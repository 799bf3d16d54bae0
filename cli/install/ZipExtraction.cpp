#include "cli/install/ZipExtraction.h"
#include "cli/core/Constants.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <minizip/unzip.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/ArchiveEntryIndex.h"
#include "cli/install/CheckedRoom.h"
#include "cli/install/ZipFileReader.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

const std::size_t kCopyBufferSize = 0x80000;
const std::size_t kMemoryCopyBufferSize = 65536;
const int kNameBufferSize = 256;

using Values = std::vector<std::pair<std::wstring, std::wstring>>;
using IndexedEntry = ArchiveEntryIndex::Entry;

void toForwardSlashes(std::wstring& text) {
    for (wchar_t& c : text)
        if (c == L'\\')
            c = L'/';
}

std::wstring parentOf(const std::wstring& path) {
    std::size_t last = path.find_last_of(L"/\\");
    if (last == std::wstring::npos)
        return std::wstring();
    return path.substr(0, last);
}

std::wstring nameOf(const std::wstring& path) {
    std::size_t last = path.find_last_of(L"/\\");
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

std::string parentOfNative(const std::string& path) {
    std::size_t last = path.find_last_of('/');
    if (last == std::string::npos)
        return std::string();
    return path.substr(0, last);
}

// The folder part of a path in the caller's form, where either separator may stand.
std::string parentOfDiskPath(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/");
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

// Native path of a relative path below a folder; empty when the platform layer refuses it (a link on
// the way leads out of the folder's root), as it refuses a ".." that climbs out. `fresh` as for
// nativePath: a target whose folders may be made after a failed open was resolved afresh.
std::string joinNative(const std::wstring& folder, const std::wstring& relative, bool fresh) {
    std::wstring rest = relative;
    toForwardSlashes(rest);
    while (!rest.empty() && rest.front() == L'/')
        rest.erase(0, 1);
    const std::wstring joined = rest.empty() ? folder : folder + L"/" + rest;
    return fresh ? nativePath(joined) : nativePathOfExisting(joined);
}

bool isRegularFile(const std::string& native) {
    struct stat info;
    return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& native) {
    struct stat info;
    return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder we could have made the current folder: it exists and may be searched.
bool isUsableFolder(const std::string& native) {
    return isDirectory(native) && ::access(native.c_str(), X_OK) == 0;
}

// Removes what an extraction left at a target that is a regular file (`native`, its place as resolved).
void removeExtractedFile(const std::string& native, const std::string& diskPath) {
    if (isRegularFile(native))
        platform::removeEntry(diskPath);
}

// The caller-form path of a relative path below a folder (its leading separators dropped), which the
// one open of outside files resolves and holds to the folder's root.
std::string joinedDiskPath(const std::wstring& folder, const std::wstring& relative) {
    std::wstring rest = relative;
    toForwardSlashes(rest);
    while (!rest.empty() && rest.front() == L'/')
        rest.erase(0, 1);
    return toDiskName(rest.empty() ? folder : folder + L"/" + rest);
}

// An extracted file, opened (made or emptied) for writing raw bytes the one way files on a device are
// opened: a FIFO or a device under the name is refused at once, never waited on. Null when it cannot be.
std::FILE* openTarget(const std::string& diskPath) {
    const platform::OutsideFile file = platform::openOutsideFile(diskPath, platform::OpenUse::Write);
    if (!file.ok())
        return nullptr;
    std::FILE* stream = ::fdopen(file.fd, "wb");
    if (!stream)
        ::close(file.fd);
    return stream;
}

// Opens the destination, making its missing folders on a second try.
std::FILE* createDestination(const std::string& diskPath) {
    std::FILE* file = openTarget(diskPath);
    if (!file) {
        makeDirectoryPath(parentOfDiskPath(diskPath));
        file = openTarget(diskPath);
    }
    return file;
}

// ---- the archive kept open between extractions ----

// Installing a package extracts its entries one call at a time. Opening the archive and searching its
// central directory from the start for every entry costs time that grows with the square of the entry
// count, so while a caller asks for it the archive read last stays open with an index of its entries,
// built once. It is used again only while the file is the same one (path, inode, size and times
// unchanged). Outside such a run every extraction opens and closes the archive itself.
struct CachedArchive {
    std::string path;
    bool identityKnown = false;
    struct stat identity {};
    unzFile zip = nullptr;
    ArchiveEntryIndex index;
    // The destination folder found usable in this run, with its native path: the entries of a package go
    // to one or two storage roots, which need one check per run, not one per entry. A file that cannot
    // be created there has the folder checked afresh before anything is made.
    std::wstring checkedFolder;
    std::string checkedNativeFolder;
};

CachedArchive g_archive;
bool g_keepArchiveOpen = false;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void dropCachedArchive() {
    if (g_archive.zip)
        unzClose(g_archive.zip);
    g_archive = CachedArchive();
}

// The open archive at `native`: the kept one when it is still the same file, else a newly opened one,
// which is then kept. Null when the archive cannot be opened. `seen` is a look at the file the caller
// has just taken: the kept archive answers only for the very file it was opened on, and a new one is
// opened (and judged) on its own descriptor.
unzFile openCachedArchive(const std::string& native, const struct stat& seen) {
    if (g_archive.zip && g_archive.identityKnown && g_archive.path == native &&
        sameFile(seen, g_archive.identity))
        return g_archive.zip;
    dropCachedArchive();
    struct stat opened {};
    unzFile zip = openZipForReading(native, &opened);
    if (!zip)
        return nullptr;
    g_archive.zip = zip;
    g_archive.path = native;
    g_archive.identityKnown = true;
    g_archive.identity = opened;
    return zip;
}

} // namespace

void keepExtractionArchiveOpen(bool keep) {
    g_keepArchiveOpen = keep;
    if (!keep)
        dropCachedArchive();
}

void endOnDeviceWriteFailure(const std::wstring& file) {
    StatusXml::instance().reportFailure(
        {100, L"Your device seems to be disconnected. Lorix was not able to write file: " + file, file},
        exitCodeExtractDeviceWriteFailed, {{fileKey, file}, {fileNameKey, file}});
    endProcess(1);
}

int makeDirectoryPath(const std::string& path) {
    if (path.empty())
        return 0;
    // Below the device's root every level is made in the folder above it, reached from the root.
    return platform::makeFolderPath(path) || errno != ENOENT ? 1 : 0;
}

namespace {
// The time of a stored date and time, or -1. The entries of a package mostly share a few stamps, and
// each conversion asks the system for the time zone again: the last one is kept.
std::time_t stampOfDosDate(std::uint32_t dosDateTime) {
    static std::uint32_t lastDate = 0;
    static std::time_t lastStamp = static_cast<std::time_t>(-1);
    static bool known = false;
    if (known && lastDate == dosDateTime)
        return lastStamp;
    std::uint32_t date = dosDateTime >> 16;
    std::uint32_t time = dosDateTime & 0xFFFF;
    std::tm local{};
    local.tm_year = static_cast<int>(((date >> 9) & 0x7F) + 1980 - 1900);
    local.tm_mon = static_cast<int>(((date >> 5) & 0x0F)) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>(time >> 11);
    local.tm_min = static_cast<int>((time >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((time & 0x1F) * 2);
    local.tm_isdst = -1;
    lastStamp = std::mktime(&local);
    lastDate = dosDateTime;
    known = true;
    return lastStamp;
}

// Gives the open file the stored date and time; nothing may be written to it afterwards.
void setDescriptorTimeFromDosDate(int fd, std::uint32_t dosDateTime) {
    const std::time_t stamp = stampOfDosDate(dosDateTime);
    if (stamp == static_cast<std::time_t>(-1))
        return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // the last access stays
    times[1].tv_sec = stamp;
    times[1].tv_nsec = 0;
    ::futimens(fd, times);
}
} // namespace

namespace {

// The texts of one extraction are unusable: logged and reported.
void reportInvalidInformation(const std::wstring& archive, const std::wstring& entry,
                              const std::wstring& folder, const std::wstring& path) {
    logLine(L"File path: " + archive + L"; Relative zip file path: " + entry + L"; Destination folder: " +
            folder + L"; Relative destination file path: " + path);
    StatusXml::instance().reportFailure({100, L"Invalid install informations!"},
                                        exitCodeExtractInformationInvalid, {{fileNameKey, path}});
}

bool usableTexts(const std::wstring& archive, const std::wstring& entry, const std::wstring& folder,
                 const std::wstring& path) {
    return !archive.empty() && !entry.empty() && !folder.empty() && !path.empty() &&
           isConfinedRelativePath(path);
}

// The package archive, open (the kept one or a new one); null after the failure's report.
unzFile openPackageArchive(const std::wstring& archive) {
    const std::string nativeArchive = nativePath(archive);
    const std::wstring archiveFolder = parentOf(archive);
    const std::string nativeArchiveFolder = parentOfNative(nativeArchive);
    // One look at the archive answers for its folder too: a file found through the folder means the
    // folder exists and can be searched.
    struct stat archiveInfo {};
    const bool archiveSeen = !nativeArchive.empty() && ::stat(nativeArchive.c_str(), &archiveInfo) == 0;
    if (!archiveSeen || !S_ISREG(archiveInfo.st_mode) || nativeArchiveFolder.empty()) {
        if (!(archiveSeen && S_ISREG(archiveInfo.st_mode)) && !isDirectory(nativeArchiveFolder)) {
            StatusXml::instance().reportFailure({100, L"Could not access path " + archive + L"!"},
                                                exitCodeExtractArchiveNotAccessible,
                                                {{fileNameKey, archive}});
            return nullptr;
        }
        if (!isUsableFolder(nativeArchiveFolder)) {
            StatusXml::instance().reportFailure({100, L"Could not access path " + archiveFolder + L"!"},
                                                exitCodeExtractArchiveFolderNotAccessible,
                                                {{fileNameKey, archiveFolder}});
            return nullptr;
        }
    }

    unzFile zip = openCachedArchive(nativeArchive, archiveInfo);
    if (!zip) {
        logLine(nameOf(archive));
        StatusXml::instance().reportFailure({100, L"Could not open the zip file!"},
                                            exitCodeExtractZipNotOpened, {{fileNameKey, nameOf(archive)}});
    }
    return zip;
}

// The named entry of the open archive made the current one; null after the failure's report, which names
// the file `full` the entry was to become (the archive is dropped then).
const IndexedEntry* findPackageEntry(const std::wstring& entry, const std::wstring& full) {
    const IndexedEntry* indexed = nullptr;
    if (g_archive.index.locate(g_archive.zip, toUtf8(entry), indexed) == UNZ_OK && indexed)
        return indexed;
    // Found in the index but its header could not be read again: the entry is there, unreadable.
    const int exitCode = indexed ? exitCodeExtractEntryInfoUnreadable : exitCodeExtractEntryNotFound;
    StatusXml::instance().reportFailure({100, L"File could not be extracted: " + full}, exitCode,
                                        {{fileKey, full}, {fileNameKey, full}});
    dropCachedArchive();
    return nullptr;
}

// Where one entry goes: its destination folder, checked for this run already or now, and the target's
// forms below it.
struct EntryTarget {
    std::wstring folder;
    std::wstring path;
    std::wstring full;
    // The file written: `path`, or its name beside it (below the same folder), renamed to `path` at the
    // end. The two forms below are those of the file written.
    std::wstring writtenPath;
    std::string diskTarget;
    std::string nativeFolder;
    std::string nativeTarget;
    // The folder was found usable earlier in this run, not now.
    bool checkedBefore = false;

    bool besideDestination() const { return writtenPath != path; }
    // The file written is `written` (below the folder) from now on.
    void writeTo(const std::wstring& written);

    // Checks the folder afresh before anything is made below it on the strength of the earlier check;
    // false after the report (the caller then drops the archive).
    bool confirmFolder();
};

void reportMissingFolder(const std::wstring& folder) {
    StatusXml::instance().reportFailure({100, L"The destination folder does not exist " + folder +
                                                  L"! Please make sure that the device is still connected!"},
                                        exitCodeExtractDestinationMissing, {{fileNameKey, folder}});
}

bool EntryTarget::confirmFolder() {
    if (!checkedBefore)
        return true;
    g_archive.checkedNativeFolder.clear();
    nativeFolder = nativePath(folder);
    nativeTarget = joinNative(folder, writtenPath, true);
    if (!isUsableFolder(nativeFolder) || nativeTarget.empty()) {
        reportMissingFolder(folder);
        return false;
    }
    g_archive.checkedNativeFolder = nativeFolder;
    return true;
}

// The name a file is written under beside `path`, in its folder: its own name with the suffix, or the
// suffix alone where that would pass the longest name a file system keeps (255 bytes, which in UTF-8 is
// never more than the 255 characters of a FAT long name).
std::wstring besideName(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'/');
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::wstring name = path.substr(nameStart) + kBesideSuffix;
    return path.substr(0, nameStart) + (toUtf8(name).size() <= 255 ? name : std::wstring(kBesideSuffix));
}

void EntryTarget::writeTo(const std::wstring& written) {
    writtenPath = written;
    diskTarget = joinedDiskPath(folder, writtenPath);
    nativeTarget = joinNative(folder, writtenPath, !checkedBefore);
}

// The target of `path` below `folder`, the file written there or, with `beside`, beside it; false after
// the report, the archive dropped: the folder is gone, or the target is refused (the texts of the
// extraction are then reported as unusable). What stands at the destination itself is not looked at
// when the file is written beside it: the rename puts the file in its place, whatever it is.
bool locateTarget(const std::wstring& archive, const std::wstring& entry, const std::wstring& folder,
                  const std::wstring& path, bool beside, EntryTarget& target) {
    target.folder = folder;
    target.path = path;
    target.checkedBefore =
        g_keepArchiveOpen && !g_archive.checkedNativeFolder.empty() && g_archive.checkedFolder == folder;
    target.nativeFolder = target.checkedBefore ? g_archive.checkedNativeFolder : nativePath(folder);
    if (!target.checkedBefore) {
        if (!isUsableFolder(target.nativeFolder)) {
            reportMissingFolder(folder);
            dropCachedArchive();
            return false;
        }
        if (g_keepArchiveOpen) {
            g_archive.checkedFolder = folder;
            g_archive.checkedNativeFolder = target.nativeFolder;
        }
    }
    target.full = folder + L"/" + path;
    target.writeTo(beside ? besideName(path) : path);
    if (!target.nativeTarget.empty())
        return true;
    dropCachedArchive();
    if (!isUsableFolder(nativePath(folder)))
        reportMissingFolder(folder);
    else
        reportInvalidInformation(archive, entry, folder, path);
    return false;
}

// What the index tells of an entry: its stored date, whether it is a folder, its archive's size and what
// it may write (that size, no more than its description declares).
struct EntryFigures {
    std::uint32_t storedDate = 0;
    bool folder = false;
    std::uint64_t ownSize = 0;
    std::uint64_t sizeLimit = 0;
};

EntryFigures figuresOf(const IndexedEntry& indexed, const EntryChecks& checks) {
    EntryFigures figures;
    figures.storedDate = indexed.dosDate;
    figures.folder = indexed.folder;
    figures.ownSize = indexed.size;
    figures.sizeLimit = figures.ownSize;
    if (checks.declaredSize >= 0 && static_cast<std::uint64_t>(checks.declaredSize) < figures.sizeLimit)
        figures.sizeLimit = static_cast<std::uint64_t>(checks.declaredSize);
    return figures;
}

// A folder entry asked for by name: the folder stands where the file was asked for. Its full path, or
// the empty text after the report.
std::wstring makeFolderEntry(EntryTarget& target) {
    if (!target.confirmFolder()) {
        dropCachedArchive();
        return std::wstring();
    }
    makeDirectoryPath(target.diskTarget);
    if (!isDirectory(target.nativeTarget)) {
        dropCachedArchive();
        endOnDeviceWriteFailure(target.full);
        return std::wstring();
    }
    if (!g_keepArchiveOpen)
        dropCachedArchive();
    return target.full;
}

// How the writing of a file entry went.
struct EntryOutcome {
    int error = UNZ_OK;
    bool notWritten = false;      // the device did not take the file
    bool entryReadFailed = false; // the archive did not give the entry as its directory says
};

// The target file, made first; its missing folders only when that fails (once per folder of a package).
// `out` is null when the device gives no file there. False after the report when the folder, checked
// afresh, is gone.
bool openEntryFile(EntryTarget& target, std::FILE*& out) {
    out = openTarget(target.diskTarget);
    if (!out) {
        const std::string triedTarget = target.nativeTarget;
        if (!target.confirmFolder())
            return false;
        if (target.nativeTarget != triedTarget) // the storage is mounted elsewhere now
            out = openTarget(target.diskTarget);
        if (!out) {
            makeDirectoryPath(parentOfDiskPath(target.diskTarget));
            out = openTarget(target.diskTarget);
        }
    }
    // The chunks are written as they come: a stream buffer would only split them.
    if (out)
        std::setvbuf(out, nullptr, _IONBF, 0);
    return true;
}

// The extraction's entry loop: the open entry of `zip` inflated chunk by chunk into `out`, each chunk
// counted as progress.
void copyEntry(unzFile zip, std::FILE* out, char* buffer, const EntryFigures& figures,
               const EntryTarget& target, ProgressObserver* observer, EntryOutcome& outcome) {
    const std::wstring& path = target.path;
    std::uint64_t written = 0;
    for (;;) {
        int n = unzReadCurrentFile(zip, buffer, static_cast<unsigned>(kCopyBufferSize));
        if (n < 0) {
            logLine(L"Error " + formatInt(n) + L" with zipfile in unzReadCurrentFile " + path);
            outcome.error = n;
            outcome.entryReadFailed = true;
            break;
        }
        if (n == 0) {
            // An entry shorter than its archive says was cut, and its checksum is then not
            // compared when it is closed.
            if (written != figures.ownSize) {
                logLine(L"Entry ends at " + formatInt64(static_cast<std::int64_t>(written)) +
                        L" bytes of its " + formatInt64(static_cast<std::int64_t>(figures.ownSize)) + L": " +
                        path);
                outcome.error = UNZ_BADZIPFILE;
                outcome.entryReadFailed = true;
            }
            break;
        }
        // Nothing is written past the size the entry was given, nor past the room its storage
        // was found to have: the package is not what its description said.
        if (written + static_cast<std::uint64_t>(n) > figures.sizeLimit) {
            logLine(L"Entry inflates past its size of " +
                    formatInt64(static_cast<std::int64_t>(figures.sizeLimit)) + L" bytes: " + path);
            outcome.error = UNZ_BADZIPFILE;
            outcome.entryReadFailed = true;
            break;
        }
        if (!CheckedRoom::take(target.folder, n)) {
            logLine(L"The installation passes the room found below " + target.folder + L": " + path);
            outcome.error = UNZ_BADZIPFILE;
            outcome.entryReadFailed = true;
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
            logLine(L"ERROR in writing extracted file " + path);
            outcome.notWritten = true;
            outcome.error = -1;
            break;
        }
        written += static_cast<std::uint64_t>(n);
        if (static_cast<std::size_t>(n) == kCopyBufferSize && std::fflush(out) != 0) {
            logLine(L"ERROR in flushing file " + path);
            outcome.notWritten = true;
            outcome.error = -1;
            break;
        }
        if (observer)
            observer->addProgress(n, statInstalllnProgress);
    }
}

// Closes the written file. The stored date goes on through the open file, after its last byte is out.
void closeEntryFile(std::FILE* out, std::uint32_t storedDate, const std::wstring& path,
                    EntryOutcome& outcome) {
    if (!outcome.notWritten && !outcome.entryReadFailed) {
        if (std::fflush(out) != 0) {
            logLine(L"ERROR in closing file: " + path);
            outcome.notWritten = true;
        } else {
            setDescriptorTimeFromDosDate(fileno(out), storedDate);
        }
    }
    if (std::fclose(out) != 0 && !outcome.notWritten && !outcome.entryReadFailed) {
        logLine(L"ERROR in closing file: " + path);
        outcome.notWritten = true;
    }
}

// Closes the entry in the archive; after a whole read that compares its checksum.
void closeArchiveEntry(unzFile zip, const std::wstring& path, EntryOutcome& outcome) {
    if (outcome.error == UNZ_OK && !outcome.notWritten) {
        outcome.error = unzCloseCurrentFile(zip);
        if (outcome.error != UNZ_OK) {
            logLine(L"Error " + formatInt(outcome.error) + L" with zipfile in unzCloseCurrentFile " + path);
            outcome.entryReadFailed = true;
        }
    } else {
        unzCloseCurrentFile(zip);
    }
}

// The file entry written to its target, how it went in `outcome`; false after the report that the
// folder is gone (the entry closed and the archive dropped).
bool writeFileEntry(unzFile zip, EntryTarget& target, char* buffer, const EntryFigures& figures,
                    ProgressObserver* observer, EntryOutcome& outcome) {
    outcome.error = unzOpenCurrentFilePassword(zip, nullptr);
    if (outcome.error != UNZ_OK) {
        unzCloseCurrentFile(zip);
        outcome.entryReadFailed = true;
        return true;
    }
    std::FILE* out = nullptr;
    if (!openEntryFile(target, out)) {
        unzCloseCurrentFile(zip);
        dropCachedArchive();
        return false;
    }
    if (!out) {
        logLine(L"Error opening " + target.path);
        outcome.notWritten = true;
    } else {
        copyEntry(zip, out, buffer, figures, target, observer, outcome);
        closeEntryFile(out, figures.storedDate, target.path, outcome);
    }
    closeArchiveEntry(zip, target.path, outcome);
    return true;
}

// The end of a file entry: the file is found in place, else the device did not take it; a file the
// device did not take or a damaged entry leaves no file behind. The full path, or the empty text after
// the report.
std::wstring settleFileEntry(const EntryTarget& target, EntryOutcome outcome, bool* wroteFile) {
    if (!outcome.notWritten && !outcome.entryReadFailed && !isRegularFile(target.nativeTarget))
        outcome.notWritten = true;

    if (outcome.notWritten) {
        removeExtractedFile(target.nativeTarget, target.diskTarget);
        dropCachedArchive();
        endOnDeviceWriteFailure(target.full);
        return std::wstring();
    }
    if (outcome.entryReadFailed) {
        // A damaged or unreadable entry is the package's fault, not the device's: no half file stays.
        removeExtractedFile(target.nativeTarget, target.diskTarget);
        reportDamagedEntry(target.folder, target.path);
        dropCachedArchive();
        return std::wstring();
    }
    // Whole and checked: the file takes the place of the one it replaces in one step.
    if (target.besideDestination() &&
        !platform::renameEntry(target.diskTarget, joinedDiskPath(target.folder, target.path))) {
        logLine(L"ERROR in putting the file written beside in place: " + target.path);
        removeExtractedFile(target.nativeTarget, target.diskTarget);
        dropCachedArchive();
        endOnDeviceWriteFailure(target.full);
        return std::wstring();
    }
    if (!g_keepArchiveOpen)
        dropCachedArchive();
    if (wroteFile)
        *wroteFile = true;
    return target.full;
}

} // namespace

std::wstring extractPackage(const std::wstring& archive, std::wstring& entry, const std::wstring& folder,
                            std::wstring& path, ProgressObserver* observer, bool* wroteFile,
                            std::int64_t declaredSize) {
    EntryChecks checks;
    checks.declaredSize = declaredSize;
    return extractPackage(archive, entry, folder, path, observer, wroteFile, checks);
}

std::wstring extractPackage(const std::wstring& archive, std::wstring& entry, const std::wstring& folder,
                            std::wstring& path, ProgressObserver* observer, bool* wroteFile,
                            const EntryChecks& checks) {
    if (wroteFile)
        *wroteFile = false;
    toForwardSlashes(entry);
    toForwardSlashes(path);
    if (!usableTexts(archive, entry, folder, path)) {
        reportInvalidInformation(archive, entry, folder, path);
        return std::wstring();
    }
    // Whether the path names a file or a folder is decided on its one form.
    path = clientPathForm(path);
    unzFile zip = openPackageArchive(archive);
    if (!zip)
        return std::wstring();
    EntryTarget target;
    if (!locateTarget(archive, entry, folder, path, checks.beside, target))
        return std::wstring();

    // The index read the entry's header when it was built: its date and whether it is a folder.
    const IndexedEntry* indexed = findPackageEntry(entry, target.full);
    if (!indexed)
        return std::wstring();
    const EntryFigures figures = figuresOf(*indexed, checks);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (!buffer) {
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + target.full},
                                            exitCodeExtractNoBuffer,
                                            {{fileKey, target.full}, {fileNameKey, target.full}});
        dropCachedArchive();
        return std::wstring();
    }
    if (figures.folder) {
        // A folder is made where it was asked for.
        if (target.besideDestination())
            target.writeTo(path);
        if (target.nativeTarget.empty()) {
            dropCachedArchive();
            reportInvalidInformation(archive, entry, folder, path);
            return std::wstring();
        }
        return makeFolderEntry(target);
    }

    EntryOutcome outcome;
    if (!writeFileEntry(zip, target, buffer.get(), figures, observer, outcome))
        return std::wstring();
    buffer.reset();
    return settleFileEntry(target, outcome, wroteFile);
}

void reportDamagedEntry(const std::wstring& folder, const std::wstring& path) {
    const std::wstring full = folder + L"/" + path;
    StatusXml::instance().reportFailure({100, L"File could not be extracted: " + full},
                                        exitCodeExtractEntryUnreadable,
                                        {{fileKey, full}, {fileNameKey, full}});
}

std::int64_t packageEntrySize(const std::wstring& archive, const std::wstring& entry) {
    const std::string native = nativePath(archive);
    struct stat seen {};
    if (native.empty() || ::stat(native.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return -1;
    std::wstring name = entry;
    toForwardSlashes(name);
    const IndexedEntry* indexed = nullptr;
    const unzFile zip = openCachedArchive(native, seen);
    const bool found = zip && g_archive.index.locate(zip, toUtf8(name), indexed) == UNZ_OK && indexed;
    const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::int64_t size = !found            ? -1
                              : indexed->folder ? 0
                                                : static_cast<std::int64_t>(std::min(indexed->size, largest));
    if (!g_keepArchiveOpen)
        dropCachedArchive();
    return size;
}

bool readPackageEntry(const std::wstring& archive, const std::wstring& entry, const std::wstring& folder,
                      const std::wstring& path, const EntryBytes& take) {
    std::wstring name = entry;
    std::wstring shown = path;
    toForwardSlashes(name);
    toForwardSlashes(shown);
    if (!usableTexts(archive, name, folder, shown)) {
        reportInvalidInformation(archive, name, folder, shown);
        return false;
    }
    unzFile zip = openPackageArchive(archive);
    if (!zip)
        return false;
    const std::wstring full = folder + L"/" + shown;
    const IndexedEntry* indexed = findPackageEntry(name, full);
    if (!indexed)
        return false;
    if (indexed->folder) { // it would make a folder, no file to compare
        if (!g_keepArchiveOpen)
            dropCachedArchive();
        return false;
    }
    const Values fileValues = {{fileKey, full}, {fileNameKey, full}};
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kMemoryCopyBufferSize]);
    if (!buffer) {
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + full},
                                            exitCodeExtractNoBuffer, fileValues);
        dropCachedArchive();
        return false;
    }
    const bool opened = unzOpenCurrentFilePassword(zip, nullptr) == UNZ_OK;
    int error = opened ? UNZ_OK : UNZ_ERRNO;
    while (error == UNZ_OK) {
        const int n = unzReadCurrentFile(zip, buffer.get(), static_cast<unsigned>(kMemoryCopyBufferSize));
        if (n < 0) {
            logLine(L"Error " + formatInt(n) + L" with zipfile in unzReadCurrentFile " + shown);
            error = n;
        }
        if (n <= 0)
            break;
        take(buffer.get(), static_cast<std::size_t>(n));
    }
    // Closing the entry compares its checksum: a damaged entry fails here when its reads did not.
    const int closed = unzCloseCurrentFile(zip);
    if (error == UNZ_OK && closed != UNZ_OK) {
        logLine(L"Error " + formatInt(closed) + L" with zipfile in unzCloseCurrentFile " + shown);
        error = closed;
    }
    if (error != UNZ_OK) {
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + full},
                                            exitCodeExtractEntryUnreadable, fileValues);
        dropCachedArchive();
        return false;
    }
    if (!g_keepArchiveOpen)
        dropCachedArchive();
    return true;
}

bool checkPackageEntry(const std::wstring& archive, const std::wstring& entry, const std::wstring& folder,
                       const std::wstring& path, const EntryChecks& checks) {
    std::wstring name = entry;
    std::wstring shown = path;
    toForwardSlashes(name);
    toForwardSlashes(shown);
    if (!usableTexts(archive, name, folder, shown)) {
        reportInvalidInformation(archive, name, folder, shown);
        return false;
    }
    unzFile zip = openPackageArchive(archive);
    if (!zip)
        return false;
    const IndexedEntry* indexed = findPackageEntry(name, folder + L"/" + shown);
    if (!indexed)
        return false;
    const EntryFigures figures = figuresOf(*indexed, checks);
    bool whole = true;
    if (!figures.folder) {
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyBufferSize]);
        std::uint64_t read = 0;
        whole = buffer && unzOpenCurrentFilePassword(zip, nullptr) == UNZ_OK;
        while (whole) {
            const int n = unzReadCurrentFile(zip, buffer.get(), static_cast<unsigned>(kCopyBufferSize));
            if (n <= 0) {
                whole = n == 0 && read == figures.ownSize;
                break;
            }
            read += static_cast<std::uint64_t>(n);
            if (read > figures.sizeLimit) {
                logLine(L"Entry inflates past its size of " +
                        formatInt64(static_cast<std::int64_t>(figures.sizeLimit)) + L" bytes: " + shown);
                whole = false;
                break;
            }
        }
        // Closing the entry after a whole read compares its checksum.
        const int closed = unzCloseCurrentFile(zip);
        whole = whole && closed == UNZ_OK;
    }
    if (!whole) {
        logLine(L"The entry is not whole: " + shown);
        reportDamagedEntry(folder, shown);
        dropCachedArchive();
        return false;
    }
    if (!g_keepArchiveOpen)
        dropCachedArchive();
    return true;
}

std::wstring extractPackageFiles(const std::wstring& archive) {
    if (archive.empty()) {
        StatusXml::instance().reportFailure({100, L"Invalid install informations!"},
                                            exitCodePackageArchiveNameEmpty);
        return std::wstring();
    }
    const std::string nativeArchive = nativePath(archive);
    const std::string nativeArchiveFolder = parentOfNative(nativeArchive);
    const std::wstring archiveFolder = parentOf(archive);
    if (!isRegularFile(nativeArchive) && !isDirectory(nativeArchiveFolder)) {
        StatusXml::instance().reportFailure({105, archive}, exitCodePackageArchiveMissing);
        return std::wstring();
    }
    if (!isUsableFolder(nativeArchiveFolder)) {
        StatusXml::instance().reportFailure({100, L"Could not access path " + archiveFolder + L"!"},
                                            exitCodePackageArchiveFolderNotAccessible);
        return std::wstring();
    }
    unzFile zip = openZipForReading(nativeArchive);
    if (!zip) {
        StatusXml::instance().reportFailure({100, L"Could not open the zip file!"},
                                            exitCodePackageZipNotOpened);
        return std::wstring();
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry == 0) {
        unzClose(zip);
        return std::wstring();
    }
    unz_file_info64 info;
    char storedName[kNameBufferSize + 1] = {0};
    int infoResult = unzGetCurrentFileInfo64(zip, &info, storedName, kNameBufferSize, nullptr, 0, nullptr, 0);
    const std::wstring stored = fromUtf8Chars(storedName);
    const std::wstring target = archiveFolder + L"/" + stored;
    if (infoResult != UNZ_OK) {
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + target},
                                            exitCodePackageEntryInfoUnreadable);
        unzClose(zip);
        return std::wstring();
    }
    // The entry's stored name decides where the file goes: it must stay beside the archive, also where
    // the folders on the way are links.
    const std::string nativeTarget = stored.empty() || !isConfinedRelativePath(stored)
                                         ? std::string()
                                         : joinNative(archiveFolder, stored, true);
    if (nativeTarget.empty()) {
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + target},
                                            exitCodePackageFileNotExtracted);
        unzClose(zip);
        return std::wstring();
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (!buffer) {
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + target},
                                            exitCodePackageExtractNoBuffer);
        unzClose(zip);
        return std::wstring();
    }
    if (unzOpenCurrentFilePassword(zip, nullptr) != UNZ_OK) {
        unzCloseCurrentFile(zip);
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + target},
                                            exitCodePackageFileNotExtracted);
        unzClose(zip);
        return std::wstring();
    }
    int error = UNZ_OK;
    std::FILE* out = createDestination(joinedDiskPath(archiveFolder, stored));
    if (!out) {
        error = unzCloseCurrentFile(zip);
    } else {
        for (;;) {
            int n = unzReadCurrentFile(zip, buffer.get(), static_cast<unsigned>(kCopyBufferSize));
            if (n < 0) {
                error = n;
                break;
            }
            if (n == 0)
                break;
            if (std::fwrite(buffer.get(), 1, static_cast<std::size_t>(n), out) !=
                static_cast<std::size_t>(n)) {
                error = -1;
                break;
            }
        }
        // The stored date goes on through the open file, after its last byte is out.
        if (error == UNZ_OK && std::fflush(out) == 0)
            setDescriptorTimeFromDosDate(fileno(out), static_cast<std::uint32_t>(info.dosDate));
        if (std::fclose(out) != 0 && error == UNZ_OK)
            error = -1;
        if (error == UNZ_OK) {
            error = unzCloseCurrentFile(zip);
        } else {
            unzCloseCurrentFile(zip);
        }
    }
    if (error != UNZ_OK) {
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + target},
                                            exitCodePackageFileNotExtracted);
        unzClose(zip);
        return std::wstring();
    }
    unzClose(zip);
    return isRegularFile(nativeTarget) ? target : std::wstring();
}

} // namespace ZorivanLorix

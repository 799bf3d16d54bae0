#include "cli/install/ZipExtraction.h"
#include "cli/core/BesideNames.h"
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
#include "cli/core/NativePaths.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/install/ArchiveEntryIndex.h"
#include "cli/install/CheckedRoom.h"
#include "cli/install/InstallRun.h"
#include "cli/install/PackageArchive.h"
#include "cli/install/ZipFileReader.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

const std::size_t kCopyBufferSize = 0x80000;
const std::size_t kMemoryCopyBufferSize = 65536;
const int kNameBufferSize = 256;

using Values = std::vector<std::pair<std::wstring, std::wstring>>;
using IndexedEntry = ArchiveEntryIndex::Entry;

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

// A path below a folder in the two forms the extraction works with: the caller's form, which the one open
// of outside files resolves and holds to the folder's root, and its native path, empty when the platform
// layer refuses it (a link on the way leads out of the folder's root, a ".." that climbs out). `fresh` as
// for nativePath: a target whose folders may be made after a failed open is resolved afresh.
struct PlaceBelow {
    std::string disk;
    std::string native;
};
PlaceBelow placeBelow(const std::wstring& folder, const std::wstring& relative, bool fresh) {
    const std::wstring joined = joinDevicePath(folder, relative);
    return {toDiskName(joined), fresh ? nativePath(joined) : nativePathOfExisting(joined)};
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

// An extracted file, opened (made or emptied) for writing raw bytes the one way files on a device are
// opened: a FIFO or a device under the name is refused at once, never waited on. A file written beside
// the one it replaces (`fresh`) is made anew under a name that is the program's own: whatever stands
// there is cleared and the file made again, and nothing under it is followed or written through. Null when
// it cannot be.
std::FILE* openTarget(const std::string& diskPath, bool fresh = false) {
    const platform::OpenUse use = fresh ? platform::OpenUse::CreateNew : platform::OpenUse::Write;
    platform::OutsideFile file = platform::openOutsideFile(diskPath, use);
    if (fresh && !file.ok() && file.error == EEXIST && platform::clearEntry(diskPath))
        file = platform::openOutsideFile(diskPath, use);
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

// What one call reads and writes against: the run's package archive, held open between its extractions,
// and the room its space check found; outside a run an archive of the call's own, closed when the call
// ends, and no room to keep to.
class CallScope {
    // Made before the reference that may name it.
    PackageArchive m_own;

public:
    explicit CallScope(InstallRun* run)
        : archive(run ? run->archive : m_own), room(run ? &run->room : nullptr) {}
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    PackageArchive& archive;
    CheckedRoom* const room;
};

} // namespace

void endOnDeviceWriteFailure(const std::wstring& file) {
    reportUnchangeable(L"Your device seems to be disconnected. Lorix was not able to write file: " + file,
                       file);
    endProcess(1);
}

void reportUnchangeable(const std::wstring& text, const std::wstring& path, const StatusValues& cause) {
    StatusValues values{{fileKey, path}, {fileNameKey, path}};
    values.insert(values.end(), cause.begin(), cause.end());
    StatusXml::instance().reportFailure({100, text, path}, exitCodeExtractDeviceWriteFailed, values);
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

// The texts of a request as the extraction works with them: the entry's name with "/" separators, the
// destination path in its form, and the file it becomes, `full` (folder + "/" + path).
struct EntryTexts {
    std::wstring archive;
    std::wstring entry;
    std::wstring folder;
    std::wstring path;
    std::wstring full;
};

// False after the report when a text is missing or the path would leave the folder.
bool takeTexts(const PackageEntryRequest& request, EntryTexts& texts) {
    texts.archive = request.archive;
    texts.entry = forwardSlashes(request.entry);
    texts.folder = request.folder;
    if (texts.archive.empty() || texts.entry.empty() || texts.folder.empty() || request.path.empty() ||
        !isConfinedRelativePath(request.path)) {
        reportInvalidInformation(texts.archive, texts.entry, texts.folder, forwardSlashes(request.path));
        return false;
    }
    // Whether the path names a file or a folder is decided on its one form.
    texts.path = clientPathForm(request.path);
    texts.full = joinDevicePath(texts.folder, texts.path, PathJoin::slash);
    return true;
}

// Whether a failure to open an entry is reported (an extraction, a check) or only answered (a look at an
// entry's size, whose extraction reports it).
enum class Failures { Reported, Answered };

// The package archive, open (the one held or a new one); null after the failure's report.
unzFile openPackageArchive(const std::wstring& archive, PackageArchive& held,
                           Failures failures = Failures::Reported) {
    const std::string nativeArchive = nativePath(archive);
    const std::wstring archiveFolder = parentOf(archive);
    const std::string nativeArchiveFolder = parentOfNative(nativeArchive);
    // One look at the archive answers for its folder too: a file found through the folder means the
    // folder exists and can be searched.
    struct stat archiveInfo {};
    const bool archiveSeen = !nativeArchive.empty() && ::stat(nativeArchive.c_str(), &archiveInfo) == 0;
    if (failures == Failures::Answered && !(archiveSeen && S_ISREG(archiveInfo.st_mode)))
        return nullptr;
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

    unzFile zip = held.open(nativeArchive, archiveInfo);
    if (!zip && failures == Failures::Reported) {
        logLine(nameOf(archive));
        StatusXml::instance().reportFailure({100, L"Could not open the zip file!"},
                                            exitCodeExtractZipNotOpened, {{fileNameKey, nameOf(archive)}});
    }
    return zip;
}

// The named entry of the open archive made the current one; null after the failure's report, which names
// the file `full` the entry was to become (the archive is let go of then).
const IndexedEntry* findPackageEntry(PackageArchive& held, const std::wstring& entry,
                                     const std::wstring& full, Failures failures = Failures::Reported) {
    const IndexedEntry* indexed = nullptr;
    if (held.index().locate(held.zip(), toUtf8(entry), indexed) == UNZ_OK && indexed)
        return indexed;
    if (failures == Failures::Answered)
        return nullptr;
    // Found in the index but its header could not be read again: the entry is there, unreadable.
    const int exitCode = indexed ? exitCodeExtractEntryInfoUnreadable : exitCodeExtractEntryNotFound;
    StatusXml::instance().reportFailure({100, L"File could not be extracted: " + full}, exitCode,
                                        {{fileKey, full}, {fileNameKey, full}});
    held.close();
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
    // false after the report (the caller then lets go of the archive).
    bool confirmFolder(PackageArchive& held);
};

void reportMissingFolder(const std::wstring& folder) {
    StatusXml::instance().reportFailure({100, L"The destination folder does not exist " + folder +
                                                  L"! Please make sure that the device is still connected!"},
                                        exitCodeExtractDestinationMissing, {{fileNameKey, folder}});
}

bool EntryTarget::confirmFolder(PackageArchive& held) {
    if (!checkedBefore)
        return true;
    held.forgetCheckedFolder();
    nativeFolder = nativePath(folder);
    nativeTarget = placeBelow(folder, writtenPath, true).native;
    if (!isUsableFolder(nativeFolder) || nativeTarget.empty()) {
        reportMissingFolder(folder);
        return false;
    }
    held.noteCheckedFolder(folder, nativeFolder);
    return true;
}

void EntryTarget::writeTo(const std::wstring& written) {
    writtenPath = written;
    const PlaceBelow place = placeBelow(folder, writtenPath, !checkedBefore);
    diskTarget = place.disk;
    nativeTarget = place.native;
}

// The destination folder of the texts, found usable earlier in this run or now; false after the report
// that it is gone.
bool locateFolder(const EntryTexts& texts, PackageArchive& held, EntryTarget& target) {
    target.checkedBefore = held.checkedFolder(texts.folder, target.nativeFolder);
    if (target.checkedBefore)
        return true;
    target.nativeFolder = nativePath(texts.folder);
    if (!isUsableFolder(target.nativeFolder)) {
        reportMissingFolder(texts.folder);
        return false;
    }
    held.noteCheckedFolder(texts.folder, target.nativeFolder);
    return true;
}

// The target of the texts, the file written there or, with `beside`, beside it; false after the report,
// the archive let go of: the folder is gone, or the target is refused (the texts of the extraction are
// then reported as unusable). What stands at the destination itself is not looked at when the file is
// written beside it: the rename puts the file in its place, whatever it is.
bool locateTarget(const EntryTexts& texts, bool beside, PackageArchive& held, EntryTarget& target) {
    target.folder = texts.folder;
    target.path = texts.path;
    target.full = texts.full;
    if (!locateFolder(texts, held, target)) {
        held.close();
        return false;
    }
    target.writeTo(beside ? besideClientPath(texts.path) : texts.path);
    if (!target.nativeTarget.empty())
        return true;
    held.close();
    if (!isUsableFolder(nativePath(texts.folder)))
        reportMissingFolder(texts.folder);
    else
        reportInvalidInformation(texts.archive, texts.entry, texts.folder, texts.path);
    return false;
}

// One requested entry at hand for one call: its texts, the archive it is read from (the run's, held open,
// or the call's own) with the entry made current, and what the index read of it.
struct EntryAtHand {
    explicit EntryAtHand(InstallRun* run) : scope(run) {}

    EntryTexts texts;
    CallScope scope;
    const IndexedEntry* entry = nullptr;
};

// The one way an entry of a package is opened: the request's texts taken, its archive opened
// (openPackageArchive) and the entry found there (findPackageEntry), as the look at an entry's size takes
// them too; for an extraction (`target` given) its target is located in between, so that a destination
// folder that is gone is told before an entry that is missing. False after the failure's report; the
// texts are set once they were taken.
bool openRequestedEntry(const PackageEntryRequest& request, EntryAtHand& opened, EntryTarget* target) {
    if (!takeTexts(request, opened.texts))
        return false;
    const EntryTexts& texts = opened.texts;
    PackageArchive& archive = opened.scope.archive;
    if (!openPackageArchive(texts.archive, archive) ||
        (target && !locateTarget(texts, request.checks.beside, archive, *target)))
        return false;
    // The index read the entry's header when it was built: its date and whether it is a folder.
    opened.entry = findPackageEntry(archive, texts.entry, texts.full);
    return opened.entry != nullptr;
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
std::wstring makeFolderEntry(EntryTarget& target, PackageArchive& held) {
    if (!target.confirmFolder(held)) {
        held.close();
        return std::wstring();
    }
    makeDirectoryPath(target.diskTarget);
    if (!isDirectory(target.nativeTarget)) {
        held.close();
        endOnDeviceWriteFailure(target.full);
        return std::wstring();
    }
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
bool openEntryFile(EntryTarget& target, PackageArchive& held, std::FILE*& out) {
    const bool fresh = target.besideDestination();
    out = openTarget(target.diskTarget, fresh);
    if (!out) {
        const std::string triedTarget = target.nativeTarget;
        if (!target.confirmFolder(held))
            return false;
        if (target.nativeTarget != triedTarget) // the storage is mounted elsewhere now
            out = openTarget(target.diskTarget, fresh);
        if (!out) {
            makeDirectoryPath(parentOfDiskPath(target.diskTarget));
            out = openTarget(target.diskTarget, fresh);
        }
    }
    // The chunks are written as they come: a stream buffer would only split them.
    if (out)
        std::setvbuf(out, nullptr, _IONBF, 0);
    return true;
}

// Whether `n` more bytes may be written after `written`: nothing is written past the size the entry was
// given, nor past the room its storage was found to have (the package is not what its description said).
bool mayWrite(std::uint64_t written, int n, const EntryFigures& figures, const EntryTarget& target,
              CheckedRoom* room) {
    if (written + static_cast<std::uint64_t>(n) > figures.sizeLimit) {
        logLine(L"Entry inflates past its size of " +
                formatInt64(static_cast<std::int64_t>(figures.sizeLimit)) + L" bytes: " + target.path);
        return false;
    }
    if (room && !room->take(target.folder, n)) {
        logLine(L"The installation passes the room found below " + target.folder + L": " + target.path);
        return false;
    }
    return true;
}

// The end of the entry's data after `written` bytes: an entry shorter than its archive says was cut,
// and its checksum is then not compared when it is closed.
void noteEntryEnd(std::uint64_t written, const EntryFigures& figures, const std::wstring& path,
                  EntryOutcome& outcome) {
    if (written == figures.ownSize)
        return;
    logLine(L"Entry ends at " + formatInt64(static_cast<std::int64_t>(written)) + L" bytes of its " +
            formatInt64(static_cast<std::int64_t>(figures.ownSize)) + L": " + path);
    outcome.error = UNZ_BADZIPFILE;
    outcome.entryReadFailed = true;
}

// Writes one chunk; false after the failure is noted (the device did not take it).
bool writeChunk(std::FILE* out, const char* buffer, int n, const std::wstring& path, EntryOutcome& outcome) {
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
        logLine(L"ERROR in writing extracted file " + path);
        outcome.notWritten = true;
        outcome.error = -1;
        return false;
    }
    if (static_cast<std::size_t>(n) == kCopyBufferSize && std::fflush(out) != 0) {
        logLine(L"ERROR in flushing file " + path);
        outcome.notWritten = true;
        outcome.error = -1;
        return false;
    }
    return true;
}

// The extraction's entry loop: the open entry of `zip` inflated chunk by chunk into `out`, each chunk
// counted as progress.
void copyEntry(unzFile zip, std::FILE* out, char* buffer, const EntryFigures& figures,
               const EntryTarget& target, CheckedRoom* room, ProgressObserver* observer,
               EntryOutcome& outcome) {
    std::uint64_t written = 0;
    for (;;) {
        int n = unzReadCurrentFile(zip, buffer, static_cast<unsigned>(kCopyBufferSize));
        if (n < 0) {
            logLine(L"Error " + formatInt(n) + L" with zipfile in unzReadCurrentFile " + target.path);
            outcome.error = n;
            outcome.entryReadFailed = true;
            return;
        }
        if (n == 0)
            return noteEntryEnd(written, figures, target.path, outcome);
        if (!mayWrite(written, n, figures, target, room)) {
            outcome.error = UNZ_BADZIPFILE;
            outcome.entryReadFailed = true;
            return;
        }
        if (!writeChunk(out, buffer, n, target.path, outcome))
            return;
        written += static_cast<std::uint64_t>(n);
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
// folder is gone (the entry closed and the archive let go of).
bool writeFileEntry(CallScope& scope, EntryTarget& target, char* buffer, const EntryFigures& figures,
                    ProgressObserver* observer, EntryOutcome& outcome) {
    unzFile zip = scope.archive.zip();
    outcome.error = unzOpenCurrentFilePassword(zip, nullptr);
    if (outcome.error != UNZ_OK) {
        unzCloseCurrentFile(zip);
        outcome.entryReadFailed = true;
        return true;
    }
    std::FILE* out = nullptr;
    if (!openEntryFile(target, scope.archive, out)) {
        unzCloseCurrentFile(zip);
        scope.archive.close();
        return false;
    }
    if (!out) {
        logLine(L"Error opening " + target.path);
        outcome.notWritten = true;
    } else {
        copyEntry(zip, out, buffer, figures, target, scope.room, observer, outcome);
        closeEntryFile(out, figures.storedDate, target.path, outcome);
    }
    closeArchiveEntry(zip, target.path, outcome);
    return true;
}

// The end of a file entry: the file is found in place, else the device did not take it; a file the
// device did not take or a damaged entry leaves no file behind. True when the file stands in place.
bool settleFileEntry(const EntryTarget& target, EntryOutcome outcome, PackageArchive& held) {
    // A file written beside is found in place by the rename that puts it there.
    if (!outcome.notWritten && !outcome.entryReadFailed && !target.besideDestination() &&
        !isRegularFile(target.nativeTarget))
        outcome.notWritten = true;

    if (outcome.notWritten) {
        removeExtractedFile(target.nativeTarget, target.diskTarget);
        held.close();
        endOnDeviceWriteFailure(target.full);
        return false;
    }
    if (outcome.entryReadFailed) {
        // A damaged or unreadable entry is the package's fault, not the device's: no half file stays.
        removeExtractedFile(target.nativeTarget, target.diskTarget);
        reportDamagedEntry(target.folder, target.path);
        held.close();
        return false;
    }
    // Whole and checked: the file takes the place of the one it replaces in one step.
    if (!target.besideDestination())
        return true;
    platform::EntryKind moved = platform::EntryKind::None;
    if (!platform::renameEntry(target.diskTarget, toDiskName(joinDevicePath(target.folder, target.path)),
                               &moved)) {
        logLine(L"ERROR in putting the file written beside in place: " + target.path);
        removeExtractedFile(target.nativeTarget, target.diskTarget);
        held.close();
        endOnDeviceWriteFailure(target.full);
        return false;
    }
    if (moved != platform::EntryKind::File) {
        logLine(L"No file stands where the file written beside was put: " + target.path);
        held.close();
        endOnDeviceWriteFailure(target.full);
        return false;
    }
    return true;
}

// The entry written (a file) or made (a folder) at its target; the full path, or the empty text after the
// report.
std::wstring writeEntry(CallScope& scope, const EntryTexts& texts, EntryTarget& target,
                        const EntryFigures& figures, ProgressObserver* observer, bool& wroteFile) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (!buffer) {
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + target.full},
                                            exitCodeExtractNoBuffer,
                                            {{fileKey, target.full}, {fileNameKey, target.full}});
        scope.archive.close();
        return std::wstring();
    }
    if (figures.folder) {
        // A folder is made where it was asked for.
        if (target.besideDestination())
            target.writeTo(target.path);
        if (target.nativeTarget.empty()) {
            scope.archive.close();
            reportInvalidInformation(texts.archive, texts.entry, texts.folder, texts.path);
            return std::wstring();
        }
        return makeFolderEntry(target, scope.archive);
    }
    EntryOutcome outcome;
    if (!writeFileEntry(scope, target, buffer.get(), figures, observer, outcome))
        return std::wstring();
    buffer.reset();
    wroteFile = settleFileEntry(target, outcome, scope.archive);
    return wroteFile ? target.full : std::wstring();
}

} // namespace

ExtractedEntry extractPackage(const PackageEntryRequest& request, InstallRun* run,
                              ProgressObserver* observer) {
    ExtractedEntry result;
    EntryAtHand opened(run);
    EntryTarget target;
    const bool found = openRequestedEntry(request, opened, &target);
    result.entry = opened.texts.entry;
    result.path = opened.texts.path;
    if (found)
        result.written = writeEntry(opened.scope, opened.texts, target,
                                    figuresOf(*opened.entry, request.checks), observer, result.wroteFile);
    return result;
}

void reportDamagedEntry(const std::wstring& folder, const std::wstring& path) {
    const std::wstring full = joinDevicePath(folder, path, PathJoin::slash);
    StatusXml::instance().reportFailure({100, L"File could not be extracted: " + full},
                                        exitCodeExtractEntryUnreadable,
                                        {{fileKey, full}, {fileNameKey, full}});
}

std::int64_t packageEntrySize(const std::wstring& archive, const std::wstring& entry, InstallRun* run) {
    CallScope scope(run);
    const std::wstring name = forwardSlashes(entry);
    const IndexedEntry* indexed = openPackageArchive(archive, scope.archive, Failures::Answered)
                                      ? findPackageEntry(scope.archive, name, name, Failures::Answered)
                                      : nullptr;
    const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return !indexed ? -1 : indexed->folder ? 0 : static_cast<std::int64_t>(std::min(indexed->size, largest));
}

bool packageOpens(const std::wstring& archive, InstallRun* run) {
    CallScope scope(run);
    return openPackageArchive(archive, scope.archive) != nullptr;
}

namespace {

// The open entry of the archive read to its end, each chunk handed to `take`; UNZ_OK, or the error that
// ended the read (logged). Closing the entry compares its checksum: a damaged entry fails there when its
// reads did not.
int readOpenEntry(unzFile zip, unsigned char* buffer, const std::wstring& path, const EntryBytes& take) {
    int error = unzOpenCurrentFilePassword(zip, nullptr) == UNZ_OK ? UNZ_OK : UNZ_ERRNO;
    while (error == UNZ_OK) {
        const int n = unzReadCurrentFile(zip, buffer, static_cast<unsigned>(kMemoryCopyBufferSize));
        if (n < 0) {
            logLine(L"Error " + formatInt(n) + L" with zipfile in unzReadCurrentFile " + path);
            error = n;
        }
        if (n <= 0)
            break;
        take(buffer, static_cast<std::size_t>(n));
    }
    const int closed = unzCloseCurrentFile(zip);
    if (error == UNZ_OK && closed != UNZ_OK) {
        logLine(L"Error " + formatInt(closed) + L" with zipfile in unzCloseCurrentFile " + path);
        error = closed;
    }
    return error;
}

// The open entry read whole within the size its figures let it have; false when it is not whole.
bool readWhole(unzFile zip, const EntryFigures& figures, const std::wstring& path) {
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyBufferSize]);
    std::uint64_t read = 0;
    bool whole = buffer && unzOpenCurrentFilePassword(zip, nullptr) == UNZ_OK;
    while (whole) {
        const int n = unzReadCurrentFile(zip, buffer.get(), static_cast<unsigned>(kCopyBufferSize));
        if (n <= 0) {
            whole = n == 0 && read == figures.ownSize;
            break;
        }
        read += static_cast<std::uint64_t>(n);
        if (read > figures.sizeLimit) {
            logLine(L"Entry inflates past its size of " +
                    formatInt64(static_cast<std::int64_t>(figures.sizeLimit)) + L" bytes: " + path);
            whole = false;
        }
    }
    // Closing the entry after a whole read compares its checksum.
    const int closed = unzCloseCurrentFile(zip);
    return whole && closed == UNZ_OK;
}

} // namespace

bool readPackageEntry(const PackageEntryRequest& request, const EntryBytes& take, InstallRun* run) {
    EntryAtHand opened(run);
    // A folder entry would make a folder: no file to compare.
    if (!openRequestedEntry(request, opened, nullptr) || opened.entry->folder)
        return false;
    const EntryTexts& texts = opened.texts;
    CallScope& scope = opened.scope;
    const Values fileValues = {{fileKey, texts.full}, {fileNameKey, texts.full}};
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kMemoryCopyBufferSize]);
    const int exitCode = !buffer ? exitCodeExtractNoBuffer
                         : readOpenEntry(scope.archive.zip(), buffer.get(), texts.path, take) != UNZ_OK
                             ? exitCodeExtractEntryUnreadable
                             : 0;
    if (exitCode != 0) {
        StatusXml::instance().reportFailure({100, L"File could not be extracted: " + texts.full}, exitCode,
                                            fileValues);
        scope.archive.close();
        return false;
    }
    return true;
}

bool checkPackageEntry(const PackageEntryRequest& request, InstallRun* run) {
    EntryAtHand opened(run);
    if (!openRequestedEntry(request, opened, nullptr))
        return false;
    const EntryTexts& texts = opened.texts;
    CallScope& scope = opened.scope;
    const EntryFigures figures = figuresOf(*opened.entry, request.checks);
    if (!figures.folder && !readWhole(scope.archive.zip(), figures, texts.path)) {
        logLine(L"The entry is not whole: " + texts.path);
        reportDamagedEntry(texts.folder, texts.path);
        scope.archive.close();
        return false;
    }
    return true;
}

namespace {

// The archive of the program's own update, opened where it lies; null after the failure's report.
unzFile openArchiveBeside(const std::wstring& archive) {
    const std::string nativeArchive = nativePath(archive);
    const std::string nativeArchiveFolder = parentOfNative(nativeArchive);
    if (!isRegularFile(nativeArchive) && !isDirectory(nativeArchiveFolder)) {
        StatusXml::instance().reportFailure({105, archive}, exitCodePackageArchiveMissing);
        return nullptr;
    }
    if (!isUsableFolder(nativeArchiveFolder)) {
        StatusXml::instance().reportFailure({100, L"Could not access path " + parentOf(archive) + L"!"},
                                            exitCodePackageArchiveFolderNotAccessible);
        return nullptr;
    }
    unzFile zip = openZipForReading(nativeArchive);
    if (!zip)
        StatusXml::instance().reportFailure({100, L"Could not open the zip file!"},
                                            exitCodePackageZipNotOpened);
    return zip;
}

// The first entry of an archive and the file it becomes beside the archive.
struct FirstEntry {
    unz_file_info64 info{};
    std::wstring stored;
    std::wstring target;
    PlaceBelow place;
};

void reportFirstEntry(const FirstEntry& first, int exitCode) {
    StatusXml::instance().reportFailure({100, L"File could not be extracted: " + first.target}, exitCode);
}

// The first entry of the open archive, the current one after opening; false when the archive holds none
// (nothing reported) or after the report that it cannot be read or would leave the archive's folder.
bool readFirstEntry(unzFile zip, const std::wstring& folder, FirstEntry& first) {
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry == 0)
        return false;
    char storedName[kNameBufferSize + 1] = {0};
    const int infoResult =
        unzGetCurrentFileInfo64(zip, &first.info, storedName, kNameBufferSize, nullptr, 0, nullptr, 0);
    first.stored = fromUtf8Chars(storedName);
    first.target = joinDevicePath(folder, first.stored, PathJoin::slash);
    if (infoResult != UNZ_OK) {
        reportFirstEntry(first, exitCodePackageEntryInfoUnreadable);
        return false;
    }
    // The entry's stored name decides where the file goes: it must stay beside the archive, also where
    // the folders on the way are links.
    if (!first.stored.empty() && isConfinedRelativePath(first.stored))
        first.place = placeBelow(folder, first.stored, true);
    if (first.place.native.empty()) {
        reportFirstEntry(first, exitCodePackageFileNotExtracted);
        return false;
    }
    return true;
}

// The open entry copied to its file; UNZ_OK, or the error that ended it (the entry closed either way).
int copyFirstEntry(unzFile zip, const FirstEntry& first, char* buffer) {
    std::FILE* out = createDestination(first.place.disk);
    if (!out)
        return unzCloseCurrentFile(zip);
    int error = UNZ_OK;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer, static_cast<unsigned>(kCopyBufferSize));
        if (n <= 0) {
            error = n;
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
            error = -1;
            break;
        }
    }
    // The stored date goes on through the open file, after its last byte is out.
    if (error == UNZ_OK && std::fflush(out) == 0)
        setDescriptorTimeFromDosDate(fileno(out), static_cast<std::uint32_t>(first.info.dosDate));
    if (std::fclose(out) != 0 && error == UNZ_OK)
        error = -1;
    if (error != UNZ_OK) {
        unzCloseCurrentFile(zip);
        return error;
    }
    return unzCloseCurrentFile(zip);
}

// The first entry of the open archive written to `folder`; its path when it stands there afterwards,
// else the empty text (after the report of a failure that has one).
std::wstring extractFirstEntry(unzFile zip, const std::wstring& folder) {
    FirstEntry first;
    if (!readFirstEntry(zip, folder, first))
        return std::wstring();
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (!buffer) {
        reportFirstEntry(first, exitCodePackageExtractNoBuffer);
        return std::wstring();
    }
    if (unzOpenCurrentFilePassword(zip, nullptr) != UNZ_OK) {
        unzCloseCurrentFile(zip);
        reportFirstEntry(first, exitCodePackageFileNotExtracted);
        return std::wstring();
    }
    if (copyFirstEntry(zip, first, buffer.get()) != UNZ_OK) {
        reportFirstEntry(first, exitCodePackageFileNotExtracted);
        return std::wstring();
    }
    return isRegularFile(first.place.native) ? first.target : std::wstring();
}

} // namespace

std::wstring extractPackageFiles(const std::wstring& archive) {
    if (archive.empty()) {
        StatusXml::instance().reportFailure({100, L"Invalid install informations!"},
                                            exitCodePackageArchiveNameEmpty);
        return std::wstring();
    }
    unzFile zip = openArchiveBeside(archive);
    if (!zip)
        return std::wstring();
    const std::wstring written = extractFirstEntry(zip, parentOf(archive));
    unzClose(zip);
    return written;
}

} // namespace ZorivanLorix

#include "cli/install/DefaultFileUpdateInstaller.h"
#include "cli/core/BesideNames.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "cli/core/BackendLogger.h"
#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/PathText.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/device/DevicePaths.h"
#include "cli/device/PendingActionFile.h"
#include "cli/install/CheckedRoom.h"
#include "cli/install/InstallRun.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

namespace {

// exitCode of an update flag the installer cannot carry out, 0 for a supported one.
int unsupportedFlagCode(std::int32_t flag) {
    if (flag == 5)
        return exitCodeUpdateFlag5Unsupported;
    if (flag == 6)
        return exitCodeUpdateFlag6Unsupported;
    if (flag < updateFlagReplace || flag > updateFlagRemoveFolderTree)
        return exitCodeUpdateFlagUnknown;
    return 0;
}

void removeIfEmptyFolder(const std::wstring& root, const std::wstring& client) {
    if (root.empty())
        return;
    Directory_new folder(joinDevicePath(root, client));
    if (folder.exists() && folder.isEmpty())
        folder.remove();
}

bool clientFileExists(const std::wstring& root, const std::wstring& client) {
    return !root.empty() && File_platformIndependent(joinDevicePath(root, client)).exists();
}

// A removal that fails is logged: it gave no room, which the storage's free room then shows.
void removeFile(const std::wstring& root, const std::wstring& client) {
    if (root.empty())
        return;
    File_platformIndependent file(joinDevicePath(root, client));
    if (file.exists() && !file.remove())
        logLine(L"The file could not be removed: " + file.path());
}

// Whether installing the file takes the place of a copy on the other storage too (0, 2, 3).
bool replacesOtherCopy(std::int32_t flag) {
    return flag == updateFlagReplace || flag == updateFlagReplaceToo || flag == updateFlagReplaceExisting;
}

// Whether installing the file writes it: a replacement (0, 2) always, a creation (1) where it is missing
// below the target root, a replacement of an existing file (3) where it exists below either root, or where
// a run cut off had removed its copy there before the new one stood (its mark stands, BesideNames.h: the
// file is owed, and the same installation must finish what it began).
bool extractsFile(const InstallFile& file, const std::wstring& targetRoot, const std::wstring& otherRoot,
                  OwnNamesSeen& ownNames) {
    const std::wstring& client = file.client();
    switch (file.updateFlag()) {
    case updateFlagReplace:
    case updateFlagReplaceToo:
        return true;
    case updateFlagCreateOnly:
        return !clientFileExists(targetRoot, client);
    case updateFlagReplaceExisting:
        return clientFileExists(targetRoot, client) || clientFileExists(otherRoot, client) ||
               ownNames.marked(targetRoot, client) || ownNames.marked(otherRoot, client);
    default:
        return false;
    }
}

// A file stands at its name only whole (the installation renames nothing but a whole copy onto it): a mark
// beside it (from a run cut off before its copy went) owes nothing, and goes. Else a later entry that
// replaces only an existing file would take the mark for a file owed once the user has removed the file.
void dropMarksOfStandingFiles(const std::wstring& client, const std::wstring& targetRoot,
                              const std::wstring& otherRoot, OwnNamesSeen& ownNames) {
    for (const std::wstring* root : {&targetRoot, &otherRoot})
        if (ownNames.marked(*root, client) && clientFileExists(*root, client))
            ownNames.clearOwedMark(*root, client);
}

// The report of a copy of `client` below `root` that cannot go since the mark that must stand for it while
// it is gone cannot be made: the copy stays as it was.
void reportUnmarkedCopy(const std::wstring& root, const std::wstring& client) {
    const std::wstring path = joinDevicePath(root, owedMarkClientPath(client), PathJoin::slash);
    logLine(L"The installation's own name cannot be made: " + path);
    reportUnchangeable(L"Something that cannot be removed stands at the installation's own name: " + path,
                       path);
}

// Never more than the description declares, which the space check counted. A description that gives no
// size for the file (none, or 0) declares none: the archive's own size and the room the space check found
// still bound it, as they bound every file.
std::int64_t declaredSizeOf(const InstallFile& file) {
    return file.fileSize() > 0 ? file.fileSize() : -1;
}

// The report of the copy of `client` below `root` that the system keeps from being changed (immutable, or
// taking no writes): it stays as it was.
void reportKeptCopy(const std::wstring& root, const std::wstring& client) {
    const std::wstring path = joinDevicePath(root, clientPathForm(client), PathJoin::slash);
    logLine(L"The device's copy cannot be changed: " + path);
    reportUnchangeable(L"The file on the device cannot be changed: " + path, path);
}

// The report of the copy of `client` below `root` that another program writes: it stays as it was.
void reportCopyInUse(const std::wstring& root, const std::wstring& client) {
    const std::wstring path = joinDevicePath(root, clientPathForm(client), PathJoin::slash);
    logLine(L"Another program writes the device's copy: " + path);
    reportUnchangeable(L"The file on the device is in use by another program: " + path, path,
                       {{statusCauseKey::inUse, path}});
}

bool isVersionDescription(const std::wstring& client) {
    const std::size_t slash = client.rfind(L'/');
    return slash != std::wstring::npos &&
           client.compare(slash + 1, std::wstring::npos, versionXmlFileName) == 0;
}

} // namespace

DefaultFileUpdateInstaller::DefaultFileUpdateInstaller(InstallRun& run) : m_run(&run) {}

DefaultFileUpdateInstaller::DefaultFileUpdateInstaller(InstallRun& run, ValidatedFileList& installedFiles)
    : m_run(&run), m_recordInstalled(true), m_installedFiles(&installedFiles) {}

std::unique_ptr<IUpdateInstaller> DefaultFileUpdateInstaller::clone() const {
    return std::make_unique<DefaultFileUpdateInstaller>(*this);
}

bool DefaultFileUpdateInstaller::install(const InstallUpdate& update, const std::wstring& archivePath,
                                         const std::wstring& targetRoot, const std::wstring& /*primaryRoot*/,
                                         const std::wstring& otherRoot, ProgressObserver* observer) {
    const std::vector<InstallFile>& files = update.fileList();

    // Nothing of an update is written before all of it is known to be doable: a refused update must not
    // leave half of its files on the device.
    for (const InstallFile& file : files) {
        const int refused = unsupportedFlagCode(file.updateFlag());
        if (refused != 0) {
            logLine(L"Unsupported update flag " + formatInt(file.updateFlag()) + L" for " + file.client());
            StatusXml::instance().reportError(100, L"Operation not supported!!!", refused);
            endProcess(-1);
            return false;
        }
        if (file.client().empty() || !isConfinedRelativePath(file.client())) {
            logLine(L"Refused device path: " + file.client());
            StatusXml& status = StatusXml::instance();
            status.setStatusValue(fileNameKey, file.client());
            status.reportError(100, L"Invalid install informations!", exitCodeExtractInformationInvalid);
            return false;
        }
    }

    for (const InstallFile& file : files) {
        const std::wstring client = file.client();
        if (file.updateFlag() == updateFlagRemoveEmptyFolder) {
            removeIfEmptyFolder(targetRoot, client);
            removeIfEmptyFolder(otherRoot, client);
            continue;
        }
        // Remove (4) and remove a tree (8) are carried out elsewhere.
        if (!putsFileInPlace(file.updateFlag()))
            continue;
        dropMarksOfStandingFiles(client, targetRoot, otherRoot, m_run->ownNames);
        if (!extractsFile(file, targetRoot, otherRoot, m_run->ownNames))
            continue;
        if (!extract(file, archivePath, targetRoot, otherRoot, observer))
            return false;
    }
    return true;
}

void DefaultFileUpdateInstaller::holdReplacedCopies(const std::vector<CreditedCopy>& credited,
                                                    const std::vector<UpdatePlacement>& placements,
                                                    const std::wstring& primaryRoot,
                                                    const std::wstring& cardRoot) {
    m_placements = placements;
    m_holds.clear();
    std::unordered_map<const InstallUpdate*, std::size_t> placementOf;
    for (std::size_t i = 0; i < m_placements.size(); ++i)
        placementOf.emplace(m_placements[i].update, i);
    for (const CreditedCopy& copy : credited) {
        // Removals (4) and what stood at beside names are gone before any file is written.
        const auto placed = placementOf.find(copy.update);
        if (!copy.file || copy.beside || placed == placementOf.end() ||
            !replacesOtherCopy(copy.file->updateFlag()))
            continue;
        const std::wstring& root = copy.onCard ? cardRoot : primaryRoot;
        if (root.empty())
            continue;
        RootHolds& holds = m_holds[root];
        holds.copies.emplace(deviceFileKeyHash(copy.file->client()),
                             HeldCopy{copy.file, placed->second, copy.fileId});
        HeldFile& held = holds.files[copy.fileId];
        if (held.names++ == 0) {
            held.bytes = copy.bytes;
            holds.bytes += copy.bytes;
        }
    }
}

std::int64_t DefaultFileUpdateInstaller::heldBelow(const std::wstring& root) const {
    const auto holds = m_holds.find(root);
    return holds == m_holds.end() ? 0 : holds->second.bytes;
}

namespace {

template <typename Copies>
auto findHeld(Copies& copies, const InstallFile& file) -> decltype(copies.begin()) {
    const auto range = copies.equal_range(deviceFileKeyHash(file.client()));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.file == &file ||
            deviceFileKey(it->second.file->client()) == deviceFileKey(file.client()))
            return it;
    return copies.end();
}

} // namespace

const DefaultFileUpdateInstaller::HeldCopy*
DefaultFileUpdateInstaller::heldCopy(const std::wstring& root, const InstallFile& file) const {
    const auto holds = m_holds.find(root);
    if (holds == m_holds.end())
        return nullptr;
    const auto held = findHeld(holds->second.copies, file);
    return held == holds->second.copies.end() ? nullptr : &held->second;
}

std::int64_t DefaultFileUpdateInstaller::roomOfOwnCopy(const std::wstring& root,
                                                       const InstallFile& file) const {
    const HeldCopy* own = heldCopy(root, file);
    if (!own)
        return 0;
    const HeldFile& held = m_holds.at(root).files.at(own->fileId);
    return held.names == 1 ? held.bytes : 0;
}

std::int64_t
DefaultFileUpdateInstaller::release(std::map<std::wstring, RootHolds>::iterator holds,
                                    std::unordered_multimap<std::uint64_t, HeldCopy>::iterator held) {
    RootHolds& root = holds->second;
    std::int64_t bytes = 0;
    const auto heldFile = root.files.find(held->second.fileId);
    if (heldFile != root.files.end() && --heldFile->second.names == 0) {
        bytes = heldFile->second.bytes;
        root.bytes -= bytes;
        root.files.erase(heldFile);
    }
    root.copies.erase(held);
    if (root.copies.empty())
        m_holds.erase(holds);
    return bytes;
}

void DefaultFileUpdateInstaller::letGo(const std::wstring& root, const InstallFile& file) {
    const auto holds = m_holds.find(root);
    if (holds == m_holds.end())
        return;
    const auto held = findHeld(holds->second.copies, file);
    if (held != holds->second.copies.end())
        release(holds, held);
}

DefaultFileUpdateInstaller::HeldCopies::iterator
DefaultFileUpdateInstaller::copyToRelease(RootHolds& holds, const InstallFile& file) {
    HeldCopies& copies = holds.copies;
    const auto own = findHeld(copies, file);
    // The last name of a file still held gives its room back when it goes; the other names of the file's
    // own copy bring that one nearer to being its last; any other name brings its file nearer.
    const auto rank = [&](HeldCopies::const_iterator copy) {
        if (holds.files.at(copy->second.fileId).names == 1)
            return 0;
        return own != copies.end() && copy->second.fileId == own->second.fileId ? 1 : 2;
    };
    auto other = copies.end();
    for (auto copy = copies.begin(); copy != copies.end(); ++copy) {
        if (copy == own || (other != copies.end() && rank(copy) >= rank(other)))
            continue;
        other = copy;
        if (rank(other) == 0)
            break;
    }
    return other;
}

bool DefaultFileUpdateInstaller::replacementIsWhole(const HeldCopy& held) {
    const InstallFile& replacement = *held.file;
    const UpdatePlacement& placed = m_placements[held.placement];
    PackageEntryRequest whole{placed.archivePath, replacement.local(), placed.targetRoot,
                              replacement.client(), EntryChecks{declaredSizeOf(replacement), false}};
    return checkPackageEntry(whole, m_run);
}

int DefaultFileUpdateInstaller::removeHeldCopy(const std::wstring& root, const InstallFile& file,
                                               Holds::iterator holds, HeldCopies::iterator held) {
    const std::wstring& client = held->second.file->client();
    logLine(L"Room below " + root + L" for " + file.client() + L": the copy of " + client +
            L" goes before its replacement, whose entry is whole");
    if (!removeBeforeReplacement(root, client))
        return -1;
    release(holds, held);
    return 1;
}

int DefaultFileUpdateInstaller::emptyHeldCopy(const std::wstring& root, const InstallFile& file,
                                              std::int64_t size, Holds::iterator holds,
                                              HeldCopies::iterator held) {
    const std::wstring& client = held->second.file->client();
    // It goes only where the room is then there for the file: with its blocks and those that the copies
    // still held after it may give.
    const std::int64_t takes = m_run->room.roomTakenBy(root, size);
    const std::int64_t more = heldBelow(root) - holds->second.files.at(held->second.fileId).bytes;
    std::int64_t lack = 0;
    switch (emptyForRoom(root, client, takes, more, lack)) {
    case CopyRoom::Emptied:
        logLine(L"Room below " + root + L" for " + file.client() + L": the copy of " + client +
                L" went before its replacement, whose entry is whole");
        [[fallthrough]];
    case CopyRoom::Missing:
        release(holds, held);
        return 1;
    case CopyRoom::Lacks:
        logLine(L"The storage's free room below " + root + L" does not hold " + file.client() +
                L" with the room the copy of " + client + L" would give: that copy stays");
        reportLack(root, lack);
        return -1;
    case CopyRoom::Unrecorded:
        return -1;
    case CopyRoom::NotItsOwn:
    case CopyRoom::InUse:
    case CopyRoom::Kept:
        break;
    }
    logLine(L"The copy of " + client + L" below " + root + L" cannot give its room: it stays");
    m_run->room.lower(root, release(holds, held));
    return 1;
}

int DefaultFileUpdateInstaller::releaseAnother(const std::wstring& root, const InstallFile& file,
                                               std::int64_t size) {
    const auto holds = m_holds.find(root);
    if (holds == m_holds.end())
        return 0;
    const auto other = copyToRelease(holds->second, file);
    if (other == holds->second.copies.end())
        return 0;
    if (!replacementIsWhole(other->second))
        return -1;
    // The last name of a file gives its room on a measured storage only as its descriptor is emptied: a
    // name that goes while another program holds the file gives none.
    if (holds->second.files.at(other->second.fileId).names != 1 || !m_run->room.isMeasured(root))
        return removeHeldCopy(root, file, holds, other);
    return emptyHeldCopy(root, file, size, holds, other);
}

bool DefaultFileUpdateInstaller::markOwed(const std::wstring& root, const std::wstring& client) {
    // The mark comes first, before the run's record takes the place of the one it found: a mark that
    // cannot be made refuses the run with the device as it was, the record it found with it. The mark
    // alone changes nothing: it stands beside the whole file, whose next installation removes it.
    if (!m_run->ownNames.markOwedFile(root, client)) {
        reportUnmarkedCopy(root, client);
        return false;
    }
    if (beginDeviceChange())
        return true;
    m_run->ownNames.clearOwedMark(root, client);
    return false;
}

void DefaultFileUpdateInstaller::settleMark(const std::wstring& root, const std::wstring& client) {
    m_run->ownNames.clearOwedMark(root, client);
}

bool DefaultFileUpdateInstaller::removeBeforeReplacement(const std::wstring& root,
                                                         const std::wstring& client) {
    if (!markOwed(root, client))
        return false;
    removeFile(root, client);
    return true;
}

bool DefaultFileUpdateInstaller::givesItsRoom(const std::wstring& root,
                                              const platform::EntryLook& look) const {
    return look.kind == platform::EntryKind::File && look.names == 1 &&
           look.device == m_run->room.deviceOf(root);
}

DefaultFileUpdateInstaller::CopyRoom
DefaultFileUpdateInstaller::emptyForRoom(const std::wstring& root, const std::wstring& client,
                                         std::int64_t takes, std::int64_t more, std::int64_t& lack) {
    lack = 0;
    platform::EntryLook look;
    const platform::OutsideFile copy =
        platform::openFileInPlace(toDiskName(joinDevicePath(root, client)), look);
    if (copy.refusal == platform::OpenRefusal::Missing)
        return CopyRoom::Missing;
    if (!copy.ok())
        return copy.refusal == platform::OpenRefusal::Failed ? CopyRoom::Kept : CopyRoom::NotItsOwn;
    CopyRoom result = CopyRoom::Emptied;
    if (!givesItsRoom(root, look)) {
        result = CopyRoom::NotItsOwn;
    } else if (platform::writtenByAnotherProcess(copy.fd)) {
        // Emptied, it would take that program's next writes: what it writes is its own to lose, not ours.
        result = CopyRoom::InUse;
    } else {
        const std::int64_t room = m_run->room.roomThereNow(root, look.allocated + more);
        if (room >= 0 && room < takes) {
            lack = takes - room;
            result = CopyRoom::Lacks;
        } else {
            result = takeAwayOpenCopy(root, client, copy.fd);
        }
    }
    ::close(copy.fd);
    return result;
}

DefaultFileUpdateInstaller::CopyRoom
DefaultFileUpdateInstaller::takeAwayOpenCopy(const std::wstring& root, const std::wstring& client, int fd) {
    // The name goes before the blocks: a run cut off between the two leaves no file at the name rather
    // than an empty one, which a later installation would take for the file (one that writes a file only
    // where it is missing keeps it for good). The mark made first tells the next installation that the file
    // is owed there.
    const std::string path = toDiskName(joinDevicePath(root, client));
    platform::FileIdentity opened;
    platform::EntryLook standing;
    if (!platform::openFileIdentity(fd, opened) || !platform::lookAtEntry(path, standing) ||
        standing.device != opened.device || standing.inode != opened.inode)
        return CopyRoom::NotItsOwn; // another file took the name since it was opened
    if (!markOwed(root, client))
        return CopyRoom::Unrecorded;
    if (!platform::removeEntry(path)) {
        settleMark(root, client);
        return CopyRoom::Kept;
    }
    // Its blocks come back as its last holder lets go of it where the system refuses to empty it.
    if (!platform::emptyOpenFile(fd))
        logLine(L"The removed copy could not be emptied: " + joinDevicePath(root, client));
    m_run->room.forgetMeasurement(root);
    return CopyRoom::Emptied;
}

bool DefaultFileUpdateInstaller::emptyOwnCopy(const std::wstring& root, const InstallFile& file,
                                              std::int64_t size) {
    const std::wstring& client = file.client();
    const std::int64_t takes = m_run->room.roomTakenBy(root, size);
    std::int64_t lack = 0;
    CopyRoom copy = emptyForRoom(root, client, takes, 0, lack);
    if (copy == CopyRoom::NotItsOwn || copy == CopyRoom::Missing) {
        // Whatever stands there is no copy whose blocks this storage gets back by emptying it (a link, a
        // name of a file with others, or nothing): the room must be there without it.
        const std::int64_t room = m_run->room.roomThereNow(root);
        if (room >= 0 && room < takes) {
            lack = takes - room;
            copy = CopyRoom::Lacks;
        }
    }
    switch (copy) {
    case CopyRoom::Emptied:
    case CopyRoom::Missing:
    case CopyRoom::NotItsOwn:
        m_run->room.forgetMeasurement(root);
        return true;
    case CopyRoom::Lacks:
        logLine(L"The storage's free room below " + root + L" does not hold " + client +
                L" in place of its copy, which stays");
        reportLack(root, lack);
        return false;
    case CopyRoom::InUse:
        reportCopyInUse(root, client);
        return false;
    case CopyRoom::Unrecorded:
        return false;
    case CopyRoom::Kept:
        break;
    }
    reportKeptCopy(root, client);
    return false;
}

void DefaultFileUpdateInstaller::reportLack(const std::wstring& root, std::int64_t missing) const {
    if (m_run->reportLackOfSpace)
        m_run->reportLackOfSpace(root, missing);
}

bool DefaultFileUpdateInstaller::measureRoomLeft(const std::wstring& primaryRoot,
                                                 const std::wstring& cardRoot) {
    CheckedRoom& room = m_run->room;
    for (const std::wstring* root : {&primaryRoot, &cardRoot}) {
        const std::int64_t there = room.roomThereNow(*root);
        if (there < 0)
            continue;
        const std::int64_t counted = room.left(*root) - heldBelow(*root);
        if (there < counted) {
            logLine(L"What was removed below " + *root + L" gave " + formatInt64(counted - there) +
                    L" bytes less room than counted");
            room.lower(*root, counted - there);
        }
        const std::int64_t lack = room.expectedWrites(*root) - room.left(*root);
        if (lack > 0) {
            logLine(L"The files lack " + formatInt64(lack) + L" bytes of the room below " + *root);
            reportLack(*root, lack);
            return false;
        }
    }
    return true;
}

bool DefaultFileUpdateInstaller::makeRoom(const InstallFile& file, const std::wstring& archivePath,
                                          const std::wstring& targetRoot, bool replaces,
                                          std::int64_t declaredSize, std::int64_t& size, Road& road) {
    road = replaces ? Road::beside : Road::direct;
    size = declaredSize;
    if (m_run->room.left(targetRoot) < 0)
        return true;
    const auto free = [&] { return m_run->room.left(targetRoot) - heldBelow(targetRoot); };
    // The extraction never writes more than the description declares; its archive may give less.
    if (size < 0 || free() < size) {
        const std::int64_t entrySize = packageEntrySize(archivePath, file.local(), m_run);
        if (entrySize < 0) // not in the package: its extraction reports that
            return true;
        size = size < 0 ? entrySize : std::min(size, entrySize);
    }
    while (free() < size) {
        if (replaces && free() + roomOfOwnCopy(targetRoot, file) >= size) {
            road = Road::checkedFirst;
            return true;
        }
        const int released = releaseAnother(targetRoot, file, size);
        if (released < 0)
            return false;
        if (released == 0) {
            logLine(L"The installation passes the room found below " + targetRoot + L": " + file.client());
            // Room that removals were counted to give and did not is the device's lack, not the package's.
            if (m_run->room.lowered(targetRoot))
                reportLack(targetRoot, size - free());
            else
                reportDamagedEntry(targetRoot, forwardSlashes(file.client()));
            return false;
        }
    }
    // The plan has the room: the storage's free room must have it too. Where only the file's own copy would
    // give it, that copy's descriptor tells.
    const std::int64_t lack = m_run->room.claimMeasuredRoom(targetRoot, size);
    if (lack == 0)
        return true;
    if (replaces) {
        road = Road::checkedFirst;
        return true;
    }
    logLine(L"The free room below " + targetRoot + L" lacks " + formatInt64(lack) + L" bytes for " +
            file.client());
    reportLack(targetRoot, lack);
    return false;
}

bool entriesFitTheirRoom(const std::vector<UpdatePlacement>& placements, InstallRun& run) {
    std::map<std::wstring, std::int64_t> written; // by storage root
    std::set<std::wstring> opened;
    for (const UpdatePlacement& placed : placements) {
        if (!placed.update || placed.targetRoot.empty())
            continue;
        for (const InstallFile& file : placed.update->fileList()) {
            if (!isConfinedRelativePath(file.client()) ||
                !extractsFile(file, placed.targetRoot, placed.otherRoot, run.ownNames))
                continue;
            if (opened.insert(placed.archivePath).second && !packageOpens(placed.archivePath, &run))
                return false;
            const std::int64_t size = packageEntrySize(placed.archivePath, file.local(), &run);
            if (size < 0)
                continue;
            const std::int64_t declared = declaredSizeOf(file);
            std::int64_t& total = written[placed.targetRoot];
            total += size;
            const std::int64_t room = run.room.left(placed.targetRoot);
            if ((declared >= 0 && size > declared) || (room >= 0 && total > room)) {
                logLine(L"The package's directory gives " + file.local() + L" " + formatInt64(size) +
                        L" bytes, past its declared size or the room found below " + placed.targetRoot);
                reportDamagedEntry(placed.targetRoot, forwardSlashes(file.client()));
                return false;
            }
        }
    }
    for (const auto& [root, total] : written)
        run.room.expectWrites(root, total);
    return true;
}

namespace {

// The progress shows the package and the file being written.
void showFileInProgress(ProgressObserver* observer, const std::wstring& archivePath,
                        const std::wstring& file) {
    if (observer && observer->position() < observer->phases().size()) {
        ProgressPhase& phase = observer->phases()[observer->position()];
        phase.primaryText = archivePath;
        phase.secondaryText = file;
    }
}

} // namespace

bool DefaultFileUpdateInstaller::extract(const InstallFile& file, const std::wstring& archivePath,
                                         const std::wstring& targetRoot, const std::wstring& otherRoot,
                                         ProgressObserver* observer) {
    const std::wstring client = file.client();
    showFileInProgress(observer, archivePath, joinDevicePath(targetRoot, client));
    // The beside name is the program's own, whichever way the file goes in: what a run cut off left there,
    // or anything else, goes first (the installation's space check counted its room).
    if (!m_run->ownNames.clearBesideName(targetRoot, client))
        logLine(L"The installation's own name could not be cleared: " + besideClientPath(client));
    const bool replaces = clientFileExists(targetRoot, client);
    // The copy on the other storage that the file takes the place of: where it replaces only an existing
    // file (3), whatever stands there; otherwise the one the installation found there (a copy this
    // installation wrote is no copy it replaces).
    const bool movesCopy = (file.updateFlag() == updateFlagReplaceExisting || heldCopy(otherRoot, file)) &&
                           replacesOtherCopy(file.updateFlag()) && clientFileExists(otherRoot, client);
    PackageEntryRequest request{archivePath, file.local(), targetRoot, client,
                                EntryChecks{declaredSizeOf(file), false}};
    Road road = Road::direct;
    std::int64_t size = 0;
    if (!makeRoom(file, archivePath, targetRoot, replaces, request.checks.declaredSize, size, road))
        return false;
    if (road == Road::checkedFirst) {
        // No room for both copies at once: the copy goes once the entry has been read whole, and on a
        // measured storage only on the room that is there.
        if (!checkPackageEntry(request, m_run))
            return false;
        if (!m_run->room.isMeasured(targetRoot)) {
            if (!removeBeforeReplacement(targetRoot, client))
                return false;
        } else if (!emptyOwnCopy(targetRoot, file, size)) {
            return false;
        }
        letGo(targetRoot, file);
    }
    // Every file is written under its beside name and takes its own name only once whole: a program that
    // still holds the copy it replaces reaches none of it, and a run cut off while it writes a file that
    // was not there leaves no part of it at the name, which a later run would take for the file (an entry
    // extracted only where the file is missing would keep it for good).
    request.checks.beside = true;
    if (!beginDeviceChange())
        return false;
    // The extraction itself finds the written file in place after closing it.
    const ExtractedEntry extracted = extractPackage(request, m_run, observer);
    if (extracted.written.empty() || !extracted.wroteFile) {
        logLine(L"File not extracted!!!" + file.local());
        logLine(L"Path return by extractor: " + extracted.written);
        return false;
    }
    letGo(targetRoot, file);
    // The file stands in place: it is owed no more, where its copy went before it (a run cut off, or this
    // one), and on the other storage where it takes the place of the copy there.
    settleMark(targetRoot, client);
    if (replacesOtherCopy(file.updateFlag()))
        settleMark(otherRoot, client);
    if (movesCopy) {
        removeFile(otherRoot, client);
        letGo(otherRoot, file);
    }
    if (m_recordInstalled && m_installedFiles && !isVersionDescription(extracted.path))
        m_installedFiles->add(archivePath, targetRoot, file);
    return true;
}

} // namespace ZorivanLorix

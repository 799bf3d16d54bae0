#include "cli/install/UpdateDistributor.h"
#include "cli/core/BesideNames.h"
#include "cli/core/ResultCodes.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/core/ConfinedPaths.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/NativePaths.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/device/DevicePaths.h"
#include "cli/device/RoomGivenBack.h"
#include "cli/install/InstallXml.h"
#include "cli/install/OwnNamesSeen.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// What one look at a listed name on one storage found.
struct Presence {
    bool exists = false;         // a file stands there (reached through a link too)
    bool checkFailed = false;    // the look itself failed (not merely "no such file")
    bool besideTaken = false;    // something the installation will clear stands at the beside name there
    RoomGivenBack::Entry entry;  // the entry the name is
    RoomGivenBack::Entry beside; // the entry the beside name is, where something stands there
};

// One look at the name itself (a last link is the link), and through a link at what it leads to: the file
// "exists" as the installation finds it, while what its going gives back is the entry's own. A drive
// whose volume is gone does not resolve at all; that is the failed check of a removed storage, not a
// missing file. A package names thousands of files on the same drive or two: the drive seen a moment ago
// counts as there, and a drive gone since fails the installation's first write.
Presence lookAt(const std::wstring& path, platform::EntryLook& entry) {
    Presence presence;
    if (!platform::lookAtEntry(toDiskName(path), entry)) {
        presence.checkFailed = true;
        return presence;
    }
    presence.entry = RoomGivenBack::entryOf(path, entry);
    presence.exists = entry.kind == platform::EntryKind::File ||
                      (entry.kind == platform::EntryKind::Link && File_platformIndependent(path).size() >= 0);
    return presence;
}

bool rootGone(const std::wstring& root) {
    return !Directory_new(root).exists();
}

bool writesFile(std::int32_t code) {
    return code == updateFlagReplace || code == updateFlagReplaceToo;
}

// The codes of a file whose copies on the storages go (removed, or replaced by the new one) where they
// stand.
bool takesCopiesAway(std::int32_t code) {
    return writesFile(code) || code == updateFlagReplaceExisting || code == updateFlagRemove;
}

// The room the pending-action record takes on the primary storage while the installation runs and that
// the storage's free space does not show yet: the installation's command reader writes the record before
// the check measures the storage, the space check's reader writes none. One allocation unit holds a
// record (a few hundred bytes); a record that stands already takes what it takes. Both count the record
// so, and agree to the byte on what fits.
std::int64_t pendingRecordRoom(const std::wstring& primaryRoot) {
    const std::int64_t unit = platform::allocationUnit(toDiskName(primaryRoot));
    platform::EntryLook record;
    platform::lookAtEntry(toDiskName(joinDevicePath(primaryRoot, indicatorFileName)), record);
    const std::int64_t standing = record.kind == platform::EntryKind::File ? record.allocated : 0;
    return std::max<std::int64_t>(0, unit - standing);
}

// The listing gives the folder's own path text followed by the relative components; the removal entries
// name them relative to the storage root, as the install descriptions do.
std::wstring relativeToRoot(const std::wstring& root, const std::wstring& full) {
    const std::wstring prefix = Directory_new(joinDevicePath(root, std::wstring())).path();
    if (full.compare(0, prefix.size(), prefix) == 0)
        return full.substr(prefix.size());
    return full;
}

InstallFile removalEntry(std::int32_t code, const std::wstring& client) {
    InstallFile file;
    file.setUpdateFlag(code);
    file.setClient(client);
    return file;
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool lessIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(upperAscii(x)) < static_cast<unsigned char>(upperAscii(y));
    });
}

// The client paths of the files the updates write (or replace where they exist), looked up as the
// registry compares paths: ASCII letters in either case, and a removal written with the other
// separator throughout still names the same file. Views into the lists, sorted: no copy of the paths.
class WrittenPaths {
public:
    explicit WrittenPaths(const std::vector<InstallUpdate*>& updates) {
        for (const InstallUpdate* update : updates) {
            if (!update)
                continue;
            for (const InstallFile& file : update->fileList())
                if (writesFile(file.updateFlag()) || file.updateFlag() == updateFlagReplaceExisting)
                    m_paths.push_back(file.clientUtf8());
        }
        std::sort(m_paths.begin(), m_paths.end(), lessIgnoringAsciiCase);
    }

    bool contains(std::string_view removal) const {
        std::string forward(removal), backward(removal);
        std::replace(forward.begin(), forward.end(), '\\', '/');
        std::replace(backward.begin(), backward.end(), '/', '\\');
        return holds(forward) || holds(backward);
    }

private:
    bool holds(std::string_view path) const {
        const auto at = std::lower_bound(m_paths.begin(), m_paths.end(), path, lessIgnoringAsciiCase);
        return at != m_paths.end() && !lessIgnoringAsciiCase(path, *at);
    }

    std::vector<std::string_view> m_paths;
};

void setOnlyFlag(InstallUpdate& update, bool software) {
    update.setToSoftwareStorage(software);
    update.setToContentStorage(!software);
    update.setToAnyStorage(false);
}

// What the check keeps free on one storage: the margin, as a temporary update lowers it, and the extra room
// the descriptions ask for. A temporary update gives its room back after the installation: it may use up
// the margin, no more.
std::int64_t keptFree(std::int64_t extra, std::int64_t temporary) {
    const std::int64_t M = spaceSafetyMargin;
    return M + extra - std::min(temporary, M);
}

// What the files of one storage may take: its free bytes and what the updates give back there, less what
// the check keeps free there.
std::int64_t roomForFiles(std::int64_t free, std::int64_t freed, std::int64_t extra, std::int64_t temporary) {
    return free + freed - keptFree(extra, temporary);
}

} // namespace

std::int64_t clusterSlackOf(std::int64_t size) {
    return distributionAllocationUnit - (size % distributionAllocationUnit);
}

UpdateDistributor::UpdateDistributor() = default;

int UpdateDistributor::setPaths(const std::wstring& primary, const std::wstring& card) {
    if (primary.empty()) {
        pathsSet = false;
        StatusXml::instance().reportError(100,
                                          L"The primary path provided to the update distributor is empty!",
                                          exitCodeDistributorPrimaryPathEmpty);
        return -1;
    }
    primaryPath = primary;
    cardPath = card;
    pathsSet = true;
    return 0;
}

int UpdateDistributor::freeSpace(std::int64_t& bytes, const std::wstring& folder) {
    bytes = 0;
    if (!pathsSet || folder.empty())
        return -1;
    Directory_new directory(folder);
    if (!directory.exists())
        return -1;
    const std::int64_t free = directory.freeSpace();
    if (free < 0)
        return -1;
    bytes = free;
    return 0;
}

int UpdateDistributor::downloadsFit(const std::vector<InstallPackageEntry>& packages, bool& fits) {
    std::int64_t sum = 0;
    for (const InstallPackageEntry& package : packages)
        sum += package.content.fileSize;
    Directory_new folder(tempFolder());
    const std::int64_t room = pathsSet && folder.exists() ? folder.availableSpace() : -1;
    if (room < 0) {
        fits = false;
        return -1;
    }
    fits = sum <= room;
    return 0;
}

void UpdateDistributor::expandOnStorage(const std::wstring& root, const std::wstring& client,
                                        std::vector<InstallFile>& created) {
    Directory_new folder(joinDevicePath(root, client));
    std::vector<std::wstring> files;
    folder.listFilePaths(true, files);
    bool versionBackupAdded = false;
    for (const std::wstring& path : files) {
        const std::wstring relative = relativeToRoot(root, path);
        created.push_back(removalEntry(updateFlagRemove, relative));
        // Removing the device's version description also removes its backup copy, so that the device
        // cannot restore a description of software that is gone.
        if (!versionBackupAdded && relative.find(versionXmlFileName) != std::wstring::npos) {
            versionBackupAdded = true;
            created.push_back(removalEntry(updateFlagRemove, std::wstring(versionBackupFolderName) +
                                                                 backslash + versionBackupFileName));
        }
    }
    std::vector<std::wstring> folders;
    folder.listDirectoryPaths(true, folders);
    // Deepest first as listed backwards, so every folder is empty by the time its removal runs.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        created.push_back(removalEntry(updateFlagRemoveEmptyFolder, relativeToRoot(root, *it)));
}

void UpdateDistributor::expandFolderRemovals(const std::vector<InstallUpdate*>& updates) {
    for (InstallUpdate* update : updates) {
        if (!update)
            continue;
        std::vector<InstallFile> created;
        for (const InstallFile& file : update->fileList()) {
            if (file.updateFlag() != updateFlagRemoveFolderTree)
                continue;
            if (!primaryPath.empty() && Directory_new(joinDevicePath(primaryPath, file.client())).exists())
                expandOnStorage(primaryPath, file.client(), created);
            if (!cardPath.empty() && Directory_new(joinDevicePath(cardPath, file.client())).exists())
                expandOnStorage(cardPath, file.client(), created);
            created.push_back(removalEntry(updateFlagRemoveEmptyFolder, file.client()));
        }
        std::vector<InstallFile>& list = update->fileList();
        list.insert(list.end(), created.begin(), created.end());
    }
}

void UpdateDistributor::dropRemovalsOfWrittenFiles(const std::vector<InstallUpdate*>& updates) {
    // Most packages remove nothing; those that write tens of thousands of files must not pay for a
    // list of their paths.
    const auto removes = [](const InstallFile& file) { return file.updateFlag() == updateFlagRemove; };
    const bool anyRemoval =
        std::any_of(updates.begin(), updates.end(), [&removes](const InstallUpdate* update) {
            return update && std::any_of(update->fileList().begin(), update->fileList().end(), removes);
        });
    if (!anyRemoval)
        return;
    const WrittenPaths written(updates);
    std::vector<std::vector<bool>> dropped;
    for (const InstallUpdate* update : updates) {
        dropped.emplace_back();
        if (!update)
            continue;
        for (const InstallFile& file : update->fileList())
            dropped.back().push_back(removes(file) && written.contains(file.clientUtf8()));
    }
    // Taken out only once every look-up is done: the paths looked up lie in the lists.
    for (std::size_t i = 0; i < updates.size(); ++i) {
        if (!updates[i])
            continue;
        std::vector<InstallFile>& list = updates[i]->fileList();
        std::size_t kept = 0;
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (dropped[i][j])
                continue;
            if (kept != j)
                list[kept] = std::move(list[j]);
            ++kept;
        }
        list.resize(kept);
    }
}

bool UpdateDistributor::expandNames(const std::vector<InstallUpdate*>& updates) {
    expandFolderRemovals(updates);
    dropRemovalsOfWrittenFiles(updates);
    // Every name is known now, a folder's files too: none may reach the run's record.
    const std::wstring reaching = pathReachingPendingActionFile(updates, primaryPath);
    if (reaching.empty())
        return true;
    reportRefusedDevicePath(reaching);
    return false;
}

// What one update needs on one storage, and what the copies its replacements take the place of hold there
// (taken off its need rather than counted as given back).
struct UpdateDistributor::StorageNeed {
    std::int64_t bytes = 0;
    std::int64_t replaced = 0;
    // Those copies themselves; they count on the storage the update goes to.
    std::vector<CreditedCopy> replacedCopies;
};

// What one update needs on either storage (0 the primary storage, 1 the card), whichever it goes to, with
// the rounding allowance of its files.
struct UpdateDistributor::UpdateNeed {
    StorageNeed on[2];
    std::int64_t slack = 0;
};

// What the updates placed on one storage need there, and what the existing copies their replacements
// take the place of hold there (the check takes these off the need; the installation removes them before
// it writes the replacements).
struct UpdateDistributor::PlacedSums {
    std::int64_t sum = 0;
    std::int64_t replaced = 0;

    void place(InstallUpdate& update, const UpdateNeed& need, int storage,
               std::vector<CreditedCopy>& credited) {
        const StorageNeed& there = need.on[storage];
        sum += there.bytes + need.slack;
        replaced += there.replaced;
        credited.insert(credited.end(), there.replacedCopies.begin(), there.replacedCopies.end());
        setOnlyFlag(update, storage == 0);
    }
    // What the files written there may take, given what the check lets their need take.
    std::int64_t filesRoom(std::int64_t forFiles) const {
        return std::max<std::int64_t>(0, forFiles + replaced);
    }
};

// What stands under one listed name on the primary storage and the card.
struct UpdateDistributor::FileLooks {
    Presence on[2];
    // A file that replaces only an existing one (3), missing on both storages, whose copy a run cut off
    // removed before the new one stood (its mark stands): the installation writes it all the same.
    bool owed = false;
};

// The looks at every listed name, by update (in the placement's order) and file, and what the names that
// go give back; the program's own names of each folder, read once.
struct UpdateDistributor::Survey {
    std::vector<std::vector<FileLooks>> looks;
    RoomGivenBack givenBack;
    OwnNamesSeen ownNames;
};

void UpdateDistributor::noteBesideName(const std::wstring& client, int storage, FileLooks& looks,
                                       Survey& survey) {
    if (!survey.ownNames.besideNameStands(rootOf(storage), client))
        return;
    const std::wstring path = joinDevicePath(rootOf(storage), besideClientPath(client));
    platform::EntryLook entry;
    if (!platform::lookAtEntry(toDiskName(path), entry) || entry.kind == platform::EntryKind::None)
        return;
    RoomGivenBack::Below below;
    // What stands there is cleared before anything of the installation's: all of it, or the installation
    // does not begin. What cannot be listed whole below a folder there cannot be known to go either.
    const bool listed =
        entry.kind != platform::EntryKind::Folder || platform::lookAtEntriesBelow(toDiskName(path), below);
    if (!listed || !RoomGivenBack::clearable(entry, below)) {
        unclearableNames.push_back(
            joinDevicePath(rootOf(storage), besideClientPath(client), PathJoin::slash));
        return;
    }
    Presence& found = looks.on[storage];
    found.beside = RoomGivenBack::entryOf(path, entry);
    survey.givenBack.noteGoingTree(storage, found.beside, entry, below);
    found.besideTaken = true;
}

void UpdateDistributor::surveyNames(const std::vector<InstallUpdate*>& updates, Survey& survey) {
    survey.looks.resize(updates.size());
    for (std::size_t i = 0; i < updates.size(); ++i) {
        if (!updates[i])
            continue;
        const std::vector<InstallFile>& files = updates[i]->fileList();
        std::vector<FileLooks>& looks = survey.looks[i];
        looks.resize(files.size());
        for (std::size_t j = 0; j < files.size(); ++j) {
            const std::int32_t c = files[j].updateFlag();
            const std::wstring client = files[j].client();
            for (int storage = 0; storage < storageCount(); ++storage) {
                platform::EntryLook entry;
                const Presence& found = looks[j].on[storage] =
                    lookAt(joinDevicePath(rootOf(storage), client), entry);
                if (found.exists && takesCopiesAway(c))
                    survey.givenBack.noteGoing(storage, found.entry, entry);
                if (clearsOwnNames(c))
                    noteBesideName(client, storage, looks[j], survey);
            }
            if (c == updateFlagReplaceExisting && !looks[j].on[0].exists && !looks[j].on[1].exists)
                for (int storage = 0; storage < storageCount() && !looks[j].owed; ++storage)
                    looks[j].owed = survey.ownNames.marked(rootOf(storage), client);
        }
    }
}

// The room of one update, file by file: what it needs on each storage it may go to and what its files give
// back there. One rule for every storage, whether the device has one or two.
class UpdateDistributor::UpdateRoom {
public:
    UpdateRoom(UpdateDistributor& distributor, Survey& survey, const InstallUpdate& update)
        : m_distributor(distributor), m_survey(survey), m_update(update) {
        need.on[0].bytes = update.updateSize();
        need.on[1].bytes = update.updateSize();
    }

    // The file's need and what it gives back on every storage; false when a storage it was looked for on
    // is gone.
    bool add(const InstallFile& file, const FileLooks& looks) {
        const std::int32_t c = file.updateFlag();
        const std::int64_t s = file.fileSize();
        if (writesFile(c))
            need.slack += clusterSlackOf(s);
        // The rounding allowance of a file written where it is found, or where it is missing, counts once.
        bool slackCounted = false;
        const auto countSlack = [&] {
            if (!slackCounted)
                need.slack += clusterSlackOf(s);
            slackCounted = true;
        };
        for (int storage = 0; storage < m_distributor.storageCount(); ++storage) {
            const Presence& here = looks.on[storage];
            const Presence& there = looks.on[1 - storage];
            StorageNeed& on = need.on[storage];
            if (here.exists) {
                if (c == updateFlagReplaceExisting)
                    countSlack();
                if (writesFile(c) || c == updateFlagRemove) {
                    freed[storage] += give(file, storage, here.entry, false, m_distributor.creditedCopies);
                } else if (c == updateFlagCreateOnly) {
                    on.bytes -= s;
                } else if (c == updateFlagReplaceExisting) {
                    const std::int64_t copy = give(file, storage, here.entry, false, on.replacedCopies);
                    on.bytes -= copy;
                    on.replaced += copy;
                }
                continue;
            }
            if (here.checkFailed && rootGone(m_distributor.rootOf(storage)))
                return false;
            if (c == updateFlagCreateOnly || looks.owed)
                countSlack();
            else if (c == updateFlagReplaceExisting && !there.exists)
                on.bytes -= s;
        }
        addBesideNames(file, looks);
        return true;
    }

    // Only what the file gives back where it stands: its copies that go (removed, or replaced by a file
    // written anew), and its beside names. What a placement of everything on one storage counts.
    void addGivenBack(const InstallFile& file, const FileLooks& looks) {
        if (writesFile(file.updateFlag()) || file.updateFlag() == updateFlagRemove)
            for (int storage = 0; storage < m_distributor.storageCount(); ++storage)
                if (looks.on[storage].exists)
                    freed[storage] +=
                        give(file, storage, looks.on[storage].entry, false, m_distributor.creditedCopies);
        addBesideNames(file, looks);
    }

    UpdateNeed need;
    std::int64_t freed[2] = {0, 0};

private:
    // What the name `entry` of `file` on `storage` gives back; where the installation must hold its room
    // until the name is gone, the name is noted among `copies`.
    std::int64_t give(const InstallFile& file, int storage, const RoomGivenBack::Entry& entry, bool beside,
                      std::vector<CreditedCopy>& copies) {
        const RoomGivenBack::Share share = m_survey.givenBack.take(storage, entry);
        if (share.counts)
            copies.push_back(
                CreditedCopy{&m_update, &file, storage == 1, beside, share.file, share.fileRoom});
        return share.bytes;
    }

    // What stands at the beside names of a file it puts in place, or removes, goes with the removals.
    void addBesideNames(const InstallFile& file, const FileLooks& looks) {
        if (!clearsOwnNames(file.updateFlag()))
            return;
        for (int storage = 0; storage < 2; ++storage) {
            if (!looks.on[storage].besideTaken)
                continue;
            // The file the beside name is one of may have another name the updates take away: that one
            // holds its room.
            const RoomGivenBack::Entry& beside = looks.on[storage].beside;
            freed[storage] += give(file, storage, beside, true, m_distributor.creditedCopies) +
                              m_survey.givenBack.takeBelow(storage, beside);
        }
    }

    UpdateDistributor& m_distributor;
    Survey& m_survey;
    const InstallUpdate& m_update;
};

// The sums of a placement by install location: what the updates give back on either storage, what those
// placed on each need there, and the updates that may go to either, with their needs, in list order.
struct UpdateDistributor::Placement {
    std::int64_t freed[2] = {0, 0};
    PlacedSums placed[2];
    std::vector<std::pair<InstallUpdate*, UpdateNeed>> waiting;

    // The updates that may go to either storage, in list order: to the primary storage while they fit
    // there beside what it holds already, else to the card.
    void placeWaiting(std::int64_t forFilesPrimary, std::vector<CreditedCopy>& credited) {
        for (const auto& [update, need] : waiting) {
            const int storage = need.slack + need.on[0].bytes + placed[0].sum < forFilesPrimary ? 0 : 1;
            placed[storage].place(*update, need, storage, credited);
        }
    }
};

int UpdateDistributor::measureStorages(std::int64_t& freePrimary, std::int64_t& freeCard, bool& cardMeasured,
                                       std::int64_t& missingPrimary, std::int64_t& missingCard) {
    const int primaryResult = freeSpace(freePrimary, primaryPath);
    if (primaryResult != 0) {
        missingPrimary = -1;
        missingCard = -1;
        return primaryResult;
    }
    m_recordRoom = pendingRecordRoom(primaryPath);
    cardMeasured = !cardPath.empty();
    if (freeSpace(freeCard, cardPath) != 0 && !cardPath.empty()) {
        missingCard = -1;
        cardMeasured = false;
    }
    return 0;
}

int UpdateDistributor::placeByLocation(const std::vector<InstallUpdate*>& updates, Survey& survey,
                                       Placement& placement) {
    for (std::size_t i = 0; i < updates.size(); ++i) {
        InstallUpdate* update = updates[i];
        if (!update)
            continue;
        UpdateRoom room(*this, survey, *update);
        const std::vector<InstallFile>& files = update->fileList();
        for (std::size_t j = 0; j < files.size(); ++j) {
            if (!room.add(files[j], survey.looks[i][j])) {
                StatusXml::instance().reportError(100, L"Device disconnected error!!!",
                                                  exitCodeDistributorDeviceDisconnected);
                return -1;
            }
        }
        for (int storage = 0; storage < 2; ++storage)
            placement.freed[storage] += room.freed[storage];
        const UpdateNeed& need = room.need;
        InstallUpdateInfo info = update->info();
        info.setClusterSlack(need.slack);
        info.setNeededOnPrimary(need.on[0].bytes);
        info.setNeededOnCard(need.on[1].bytes);
        update->setInfo(info);
        if (!update->toContentStorage() && !update->toSoftwareStorage() && !update->toAnyStorage()) {
            StatusXml::instance().reportError(100, L"!!!UNDEFINED BEHAVIOR!!!",
                                              exitCodeDistributorUndefinedCase);
            return -1;
        }
        if (storageCount() == 2 && update->toContentStorage())
            placement.placed[1].place(*update, need, 1, creditedCopies);
        else if (storageCount() == 1 || update->toSoftwareStorage())
            placement.placed[0].place(*update, need, 0, creditedCopies);
        else
            placement.waiting.emplace_back(update, need);
    }
    return 0;
}

int UpdateDistributor::distribute(const std::vector<InstallUpdate*>& updates, bool& fits,
                                  std::int64_t& missingPrimary, std::int64_t& missingCard,
                                  std::int64_t& netPrimary, std::int64_t& netCard) {
    if (!pathsSet)
        return 1;
    if (!expandNames(updates))
        return -1;

    netPrimary = 0;
    netCard = 0;
    fits = false;
    filesRoomPrimary = -1;
    filesRoomCard = -1;
    keptFreePrimary = -1;
    keptFreeCard = -1;
    creditedCopies.clear();
    unclearableNames.clear();
    std::int64_t freePrimary = 0, freeCard = 0;
    bool cardMeasured = false;
    if (measureStorages(freePrimary, freeCard, cardMeasured, missingPrimary, missingCard) != 0)
        return -1;
    Survey survey;
    surveyNames(updates, survey);
    Placement placement;
    if (placeByLocation(updates, survey, placement) != 0)
        return -1;

    const std::int64_t forFilesPrimary =
        roomForFiles(freePrimary - m_recordRoom, placement.freed[0], extraSpacePrimary, temporaryPrimary);
    const std::int64_t forFilesCard =
        roomForFiles(freeCard, placement.freed[1], extraSpaceCard, temporaryCard);
    placement.placeWaiting(forFilesPrimary, creditedCopies);

    const PlacedSums& primary = placement.placed[0];
    const PlacedSums& card = placement.placed[1];
    filesRoomPrimary = primary.filesRoom(forFilesPrimary);
    filesRoomCard = cardMeasured ? card.filesRoom(forFilesCard) : -1;
    keptFreePrimary = keptFree(extraSpacePrimary, temporaryPrimary) + m_recordRoom;
    keptFreeCard = cardMeasured ? keptFree(extraSpaceCard, temporaryCard) : -1;
    netPrimary = primary.sum - placement.freed[0];
    if (cardPath.empty()) {
        fits = primary.sum <= forFilesPrimary;
        if (!fits) {
            missingPrimary = primary.sum - forFilesPrimary;
            missingCard = 0;
        }
        return 0;
    }
    netCard = card.sum - placement.freed[1];
    const bool primaryFine = primary.sum <= forFilesPrimary || primary.sum == 0;
    const bool cardFine = card.sum <= forFilesCard || card.sum == 0;
    fits = primaryFine && cardFine;
    if (!fits) {
        missingPrimary = primary.sum - forFilesPrimary;
        missingCard = card.sum - forFilesCard;
    }
    return 0;
}

int UpdateDistributor::distributeAsOne(const std::vector<InstallUpdate*>& updates, int& placement,
                                       std::int64_t& missingPrimary, std::int64_t& missingCard,
                                       std::int64_t& netPrimary, std::int64_t& netCard,
                                       std::int64_t& freePrimary, std::int64_t& freeCard,
                                       std::int64_t total) {
    if (!pathsSet)
        return 1;
    if (!expandNames(updates))
        return -1;
    placement = -1;
    filesRoomPrimary = -1;
    filesRoomCard = -1;
    keptFreePrimary = -1;
    keptFreeCard = -1;
    creditedCopies.clear();
    unclearableNames.clear();

    bool cardMeasured = false;
    const int measured = measureStorages(freePrimary, freeCard, cardMeasured, missingPrimary, missingCard);
    if (measured != 0)
        return measured;

    // No storage test here: a look that fails counts as nothing there.
    Survey survey;
    surveyNames(updates, survey);
    std::int64_t freedPrimary = 0, freedCard = 0;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        if (!updates[i])
            continue;
        UpdateRoom room(*this, survey, *updates[i]);
        const std::vector<InstallFile>& files = updates[i]->fileList();
        for (std::size_t j = 0; j < files.size(); ++j)
            room.addGivenBack(files[j], survey.looks[i][j]);
        freedPrimary += room.freed[0];
        freedCard += room.freed[1];
    }

    // What the files may take on either storage: its room, less the margin alone (and on the primary
    // storage the room of the pending-action record).
    const std::int64_t forFilesPrimary = roomForFiles(freePrimary - m_recordRoom, freedPrimary, 0, 0);
    const std::int64_t forFilesCard = roomForFiles(freeCard, freedCard, 0, 0);
    filesRoomPrimary = std::max<std::int64_t>(0, forFilesPrimary);
    filesRoomCard = cardMeasured ? std::max<std::int64_t>(0, forFilesCard) : -1;
    keptFreePrimary = keptFree(0, 0) + m_recordRoom;
    keptFreeCard = cardMeasured ? keptFree(0, 0) : -1;
    if (total <= forFilesPrimary) {
        placement = 0;
        netPrimary = total - freedPrimary;
    } else if (total <= forFilesCard) {
        placement = 1;
        netCard = total - freedCard;
    } else {
        placement = -1;
        missingPrimary = total - forFilesPrimary;
        if (freeCard != 0)
            missingCard = total - forFilesCard;
    }
    return 0;
}

} // namespace ZorivanLorix

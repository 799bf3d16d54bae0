#pragma once
// Decides, before anything is downloaded, on which storage of the device every update of a set of
// packages goes (the primary storage or the storage card) and whether everything fits there. It counts
// the room that replaced and removed files give back, a rounding allowance per file for the file
// system's allocation unit, the extra room the install descriptions ask for and a safety margin per
// storage. On the way it completes the updates' file lists: a removal of a folder tree becomes one
// removal per file and folder, and the removal of a file that another update writes anew is dropped.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/core/PackageEntries.h"
#include "cli/install/InstallXml.h"

namespace ZorivanLorix {

// The allocation unit the rounding allowance is computed for.
inline constexpr std::int64_t distributionAllocationUnit = 32768;

// Rounding allowance of one file: the unit minus the remainder; an exact multiple (also 0) gains a whole
// unit.
std::int64_t clusterSlackOf(std::int64_t size);

// A name on a storage whose going the room of a placement counts: a file that an update removes or
// replaces, or what stood at the beside name of a file it writes or removes, counted with every other name of
// the same file (RoomGivenBack.h). It names the update and the listing that counted it; they stay valid while
// the updates' lists stay as the placement left them.
struct CreditedCopy {
    const InstallUpdate* update = nullptr;
    const InstallFile* file = nullptr;
    bool onCard = false;
    // The name is the beside name of `file` (besideClientPath), which goes with the removals.
    bool beside = false;
    // The file the name is one of (the names of one file share it) and the room that file gives back
    // once every one of its counted names is gone.
    std::size_t fileId = 0;
    std::int64_t bytes = 0;
};

// The figures of a placement: what lacks on either storage (where it does not fit), what the updates
// take there net of what they give back, and the free bytes found there.
struct SpaceFigures {
    std::int64_t missingPrimary = 0;
    std::int64_t missingCard = 0;
    std::int64_t netPrimary = 0;
    std::int64_t netCard = 0;
    std::int64_t freePrimary = 0;
    std::int64_t freeCard = 0;
};

class UpdateDistributor {
public:
    UpdateDistributor();

    // 0; -1 with a report when the primary path is empty.
    int setPaths(const std::wstring& primary, const std::wstring& card);
    // Free bytes of the volume holding the folder; -1 (and 0 bytes) when the paths are not set, the path
    // is empty, the folder does not exist or its volume cannot be measured.
    int freeSpace(std::int64_t& bytes, const std::wstring& folder);
    // Whether the packages' downloads fit into the room a write may take of the working temp folder (no
    // margin). 0; -1 with fits false when the paths are not set or the folder cannot be measured.
    int downloadsFit(const std::vector<InstallPackageEntry>& packages, bool& fits);
    // Places every update by its install location. 0; 1 when the paths are not set (nothing touched);
    // -1 when the primary storage cannot be measured (both missing values -1, no report) or after a
    // reported failure.
    int distribute(const std::vector<InstallUpdate*>& updates, bool& fits, std::int64_t& missingPrimary,
                   std::int64_t& missingCard, std::int64_t& netPrimary, std::int64_t& netCard);
    // Chooses one storage for everything, `total` bytes: placement 0 primary, 1 card, -1 neither. 0; 1
    // when the paths are not set; the error of `freeSpace` when the primary storage cannot be measured;
    // -1 after a reported failure.
    // The updates' storage flags are left to the caller.
    int distributeAsOne(const std::vector<InstallUpdate*>& updates, int& placement,
                        std::int64_t& missingPrimary, std::int64_t& missingCard, std::int64_t& netPrimary,
                        std::int64_t& netCard, std::int64_t& freePrimary, std::int64_t& freeCard,
                        std::int64_t total);

    // Completing the file lists; public for the callers that need the lists without a placement.
    void expandFolderRemovals(const std::vector<InstallUpdate*>& updates);
    void dropRemovalsOfWrittenFiles(const std::vector<InstallUpdate*>& updates);

    std::wstring primaryPath;
    std::wstring cardPath;
    bool pathsSet = false;
    // Written by the callers after setPaths, as sums over the packages' install descriptions.
    std::int64_t extraSpacePrimary = 0;
    std::int64_t extraSpaceCard = 0;
    std::int64_t temporaryPrimary = 0;
    std::int64_t temporaryCard = 0;
    // What the files of the updates placed on each storage may take, from the figures of the last
    // placement: the room the check compared the updates' need with (the free bytes and what the updates
    // give back there, less the margin as lowered for temporary updates and the extra room the
    // descriptions ask for), and the existing copies that a replacement takes the place of, which the
    // check took off the need instead. 0 at least; -1 where the storage was not measured. The
    // installation counts what it writes against it.
    std::int64_t filesRoomPrimary = -1;
    std::int64_t filesRoomCard = -1;
    // What the last placement keeps free of each storage's free room: the margin as lowered for temporary
    // updates, the extra room the descriptions ask for, and on the primary storage the room the
    // pending-action record does not take yet. -1 where the storage was not measured. The installation
    // measures the storage's free room against it.
    std::int64_t keptFreePrimary = -1;
    std::int64_t keptFreeCard = -1;
    // The names whose going the last placement counts as room given back on the storages, in the order
    // the updates list them: the installation removes none of them before it may.
    std::vector<CreditedCopy> creditedCopies;
    // The beside names of files the updates put in place or remove where something stands that this process
    // cannot clear, as a report names a device path (its root, "/" and the name in its one form): the last
    // placement counted none of it as room, and an installation must not begin while any is left.
    std::vector<std::wstring> unclearableNames;

private:
    struct StorageNeed;
    struct UpdateNeed;
    class UpdateRoom;
    struct PlacedSums;
    struct Placement;
    struct FileLooks;
    struct Survey;
    // The free bytes of both storages, once the paths are set. 0; the error of `freeSpace` when the
    // primary storage cannot be measured (both missing amounts -1); a card that cannot be measured has 0
    // bytes, a missing amount of -1 and `cardMeasured` false.
    int measureStorages(std::int64_t& freePrimary, std::int64_t& freeCard, bool& cardMeasured,
                        std::int64_t& missingPrimary, std::int64_t& missingCard);
    // The updates' file lists completed (a folder tree's files listed, a removal of a file they write
    // dropped) and looked at: false, reported as a refused description, when a name reaches the
    // pending-action file.
    bool expandNames(const std::vector<InstallUpdate*>& updates);
    // What stands under every name the updates list, and at the beside name of every file they put in
    // place or remove, on each storage, with what each name that goes gives back.
    void surveyNames(const std::vector<InstallUpdate*>& updates, Survey& survey);
    void noteBesideName(const std::wstring& client, int storage, FileLooks& looks, Survey& survey);
    // Every update's need recorded in its info and the update placed by its install location; one that
    // may go to either storage waits (beside a card). 0; -1 after the report of a storage gone or of an
    // update with no install location.
    int placeByLocation(const std::vector<InstallUpdate*>& updates, Survey& survey, Placement& placement);
    // The storages the paths name: 1 without a card, else 2; and the root of each.
    int storageCount() const { return cardPath.empty() ? 1 : 2; }
    const std::wstring& rootOf(int storage) const { return storage == 0 ? primaryPath : cardPath; }
    void expandOnStorage(const std::wstring& root, const std::wstring& client,
                         std::vector<InstallFile>& created);

    // What the pending-action record will take on the primary storage while the installation runs, and
    // does not take yet.
    std::int64_t m_recordRoom = 0;
};

} // namespace ZorivanLorix

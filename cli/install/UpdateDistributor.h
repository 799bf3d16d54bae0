#pragma once
// Decides, before anything is downloaded, on which storage of the device every update of a set of
// packages goes (the primary storage or the storage card) and whether everything fits there. It counts
// the room that replaced and removed files give back, a rounding allowance per file for the file
// system's allocation unit, the extra room the install descriptions ask for and a safety margin per
// storage. On the way it completes the updates' file lists: a removal of a folder tree becomes one
// removal per file and folder, and the removal of a file that another update writes anew is dropped.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/core/PackageEntries.h"
#include "cli/install/InstallXml.h"

namespace ZorivanLorix {

// The allocation unit the rounding allowance is computed for.
inline constexpr std::int64_t distributionAllocationUnit = 32768;

// Rounding allowance of one file: the unit minus the remainder; an exact multiple (also 0) gains a whole
// unit.
std::int64_t clusterSlackOf(std::int64_t size);

// The one text of a device path under which every spelling of it names the same file on the device's FAT
// file system: its one form (either separator, no trailing dots and blanks of a step, no empty or "."
// steps) with ASCII letters in upper case, as that file system compares names.
std::wstring deviceFileKey(const std::wstring& client);
// A digest of that text. Two paths whose digests agree count as one file: where they are not, that only
// ever counts less room given back.
std::uint64_t deviceFileKeyHash(const std::wstring& client);

// A copy on a storage that the room of a placement counts as given back: a file that an update removes or
// replaces, counted once however often and however spelt the updates list it, by what its blocks take.
// It names the update and the listing of it that counted the copy; they stay valid while the updates'
// lists stay as the placement left them.
struct CreditedCopy {
    const InstallUpdate* update = nullptr;
    const InstallFile* file = nullptr;
    bool onCard = false;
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
    // Whether the packages' downloads fit into the working temp folder (no margin). 0, or the error of
    // `freeSpace` with fits false.
    int downloadsFit(const std::vector<InstallPackageEntry>& packages, bool& fits);
    // Places every update by its install location. 0; 1 when the paths are not set (nothing touched);
    // -1 when the primary storage cannot be measured (both missing values -1, no report) or after a
    // reported failure.
    int distribute(const std::vector<InstallUpdate*>& updates, bool& fits, std::int64_t& missingPrimary,
                   std::int64_t& missingCard, std::int64_t& netPrimary, std::int64_t& netCard);
    // Chooses one storage for everything, `total` bytes: placement 0 primary, 1 card, -1 neither. 0; 1
    // when the paths are not set; the error of `freeSpace` when the primary storage cannot be measured.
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
    // The copies the last placement counts as given back on the storages, in the order the updates list
    // them: the installation removes none of them before it may.
    std::vector<CreditedCopy> creditedCopies;

private:
    struct UpdateNeed;
    struct PlacedSums;
    struct Placement;
    // The free bytes of both storages, once the paths are set. 0; the error of `freeSpace` when the
    // primary storage cannot be measured (both missing amounts -1); a card that cannot be measured has 0
    // bytes, a missing amount of -1 and `cardMeasured` false.
    int measureStorages(std::int64_t& freePrimary, std::int64_t& freeCard, bool& cardMeasured,
                        std::int64_t& missingPrimary, std::int64_t& missingCard);
    // Every update's need recorded in its info and the update placed by its install location; one that
    // may go to either storage waits (beside a card). 0; -1 after the report of a storage gone or of an
    // update with no install location.
    int placeByLocation(const std::vector<InstallUpdate*>& updates, Placement& placement);
    int fileSpace(InstallUpdate& update, std::int64_t& freedPrimary, std::int64_t& freedCard,
                  UpdateNeed& need);
    void freedSpace(InstallUpdate& update, std::int64_t& freedPrimary, std::int64_t& freedCard);
    // Whether the copy of `file` found on the storage (the card when `onCard`) is still to be counted
    // there: false when the updates listed it before, in any spelling. `copy` gets it when it is.
    bool firstCount(const InstallUpdate& update, const InstallFile& file, bool onCard, std::int64_t bytes,
                    CreditedCopy& copy);
    void forgetCounts();
    void expandOnStorage(const std::wstring& root, const std::wstring& client,
                         std::vector<InstallFile>& created);

    // The keys (deviceFileKeyHash) of the copies counted so far on either storage (0 primary, 1 card).
    std::unordered_set<std::uint64_t> m_countedKeys[2];
};

} // namespace ZorivanLorix

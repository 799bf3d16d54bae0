#pragma once
// Puts the files of one update in place: for every file of the update, by its update flag, extracts it
// from the package archive to its storage, keeps or removes what is there, or refuses the update.
// Extracted files are recorded for the validation that follows the installation when the caller gave a
// list.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/install/IUpdateInstaller.h"
#include "cli/install/InstallRun.h"
#include "cli/install/UpdateDistributor.h"
#include "cli/install/ValidatedFile.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

// What the packages' own directories show of the files the file installer would write for the updates,
// looked at before any of them is written or any copy they replace is removed: false after the report of
// a package whose archive does not open as its extraction would open it, or of a damaged package (1126)
// for the first entry larger than its description declares, or with which the entries going below one
// storage root would pass the room the run has left there. An entry the archive does not hold is left to
// its extraction's report.
bool entriesFitTheirRoom(const std::vector<UpdatePlacement>& placements, InstallRun& run);

// A file that takes the place of a copy on the device (on its storage, or on the other one) is put in place
// only once whole and checked: its size and its checksum (a digest its description gives it that differs
// is left to the validation of the installed files, which compares the copy with the package's). Where the
// room its storage has left holds both copies at once, it is written beside the copy under a temporary
// name and renamed over it; where it does not, its entry is read whole first and the copy goes only then.
// Either way a damaged entry leaves the copy as it was, and the copy on the other storage goes only once
// the file stands in place.
//
// Where the storage's free room is measured (CheckedRoom), the last copy of a file goes only on room that is
// there: a copy checked through the one descriptor it is opened on (a regular file with no other name, on
// the storage's own file system) loses its name and is then emptied through that descriptor, so that its
// blocks come back whoever else holds it open for reading, once the storage's free room measured then,
// with those blocks, holds the file that needs them; the new copy is written beside the name as every other
// and takes it, so that a program that held the old one reaches nothing of it. Otherwise the installation
// stops with the lack of space, the copy as it was. A copy that another program holds open for writing is
// never emptied: emptied, it would take that program's writes, or that program its room. The user's own
// copy is then refused as in use (named in the report); a copy of another file keeps its room. The run's
// change of the device (beginDeviceChange) begins with the first copy emptied or removed, or the first
// file written.
//
// A copy that goes before its replacement stands leaves no file at its name until the replacement takes
// it, never an empty or partial one, and the mark of an owed file (BesideNames.h) from before it goes until
// then: the same installation run again after a run cut off in between (killed, or a write of the new copy
// that failed) writes the file whatever its update flag asks of a missing one. Each file has a mark of its
// own, and only its own goes with it. The mark is made before the run's change begins: one that cannot be
// made refuses the run with nothing changed. A file found standing at its name is whole (nothing but a
// whole copy is ever renamed onto it): the mark of a run cut off before the copy went goes then, so that a
// file the user removes later is owed nowhere.
class DefaultFileUpdateInstaller : public IFileUpdateInstaller {
public:
    // Installs within `run` (its room and its package archive), which must outlive the installer; records
    // nothing.
    explicit DefaultFileUpdateInstaller(InstallRun& run);
    // Appends one record per extracted file to the caller's list too, which must outlive the installer.
    DefaultFileUpdateInstaller(InstallRun& run, ValidatedFileList& installedFiles);

    std::unique_ptr<IUpdateInstaller> clone() const override;
    // All update flags and device paths of the update are checked before anything is written. An
    // unsupported flag is reported ("Operation not supported!!!") and ends the back end with -1; a
    // device path that would leave its storage is reported and gives false. An extraction that fails
    // has reported itself; the later files are not handled and false is returned.
    bool install(const InstallUpdate& update, const std::wstring& archivePath, const std::wstring& targetRoot,
                 const std::wstring& primaryRoot, const std::wstring& otherRoot,
                 ProgressObserver* observer) override;

    // The copies that the space check counted as given back (`credited`, of the placement of the updates
    // below `primaryRoot` and `cardRoot`) and that the updates of `placements` replace: the room a file
    // takes is not there to write into until every one of its names counted is gone. One is removed early
    // only where a file needs its room before its own replacement comes, only as the last name of its
    // file, and only once that replacement's entry has been read whole. The updates and their files must
    // be the ones the installer is then given.
    void holdReplacedCopies(const std::vector<CreditedCopy>& credited,
                            const std::vector<UpdatePlacement>& placements, const std::wstring& primaryRoot,
                            const std::wstring& cardRoot);
    // The room below each of the roots measured, where it is, once the removals and clearings that were to
    // give it are done and before anything is written: where they gave less than the space check counted
    // (a file held open, one the system keeps, a name on another file system), the room is lowered by what
    // they did not give. False after the report of the lack of space where the files no longer fit.
    bool measureRoomLeft(const std::wstring& primaryRoot, const std::wstring& cardRoot);

private:
    enum class Road { direct, beside, checkedFirst };
    struct HeldCopy {
        const InstallFile* file = nullptr; // the listing that replaces it
        std::size_t placement = 0;         // of that listing's update in m_placements
        std::size_t fileId = 0;            // the file it is a name of (CreditedCopy::fileId)
    };
    // A file whose room is held: what it gives back once its names still standing are gone.
    struct HeldFile {
        std::int64_t bytes = 0;
        std::size_t names = 0;
    };
    // The copies by deviceFileKeyHash of the path, the files they are names of by their id.
    struct RootHolds {
        std::int64_t bytes = 0;
        std::unordered_multimap<std::uint64_t, HeldCopy> copies;
        std::unordered_map<std::size_t, HeldFile> files;
    };

    bool extract(const InstallFile& file, const std::wstring& archivePath, const std::wstring& targetRoot,
                 const std::wstring& otherRoot, ProgressObserver* observer);
    // How the file goes below `targetRoot`, once the room it takes (`size` bytes) is there to write into:
    // false after the report of an entry not whole, of files that pass the room the space check found, or
    // of a storage whose free room lacks.
    bool makeRoom(const InstallFile& file, const std::wstring& archivePath, const std::wstring& targetRoot,
                  bool replaces, std::int64_t declaredSize, std::int64_t& size, Road& road);
    // The file's own copy below the measured `root`, for a file of `size` bytes to be written in its place:
    // taken away (its name, then its blocks) where its blocks are the room that lacks; left to the file's
    // rename where something else stands there (or nothing) and the room is there without it. False, the
    // copy as it was, after the report of the lack of room, of a copy another program writes or of one the
    // system keeps from changing.
    bool emptyOwnCopy(const std::wstring& root, const InstallFile& file, std::int64_t size);
    using Holds = std::map<std::wstring, RootHolds>;
    using HeldCopies = std::unordered_multimap<std::uint64_t, HeldCopy>;
    // Removes one held copy below `root` other than that of `file` (a file of `size` bytes that needs the
    // room), once its replacement's entry is read whole: 1 when one went (or stays, its room no longer
    // counted, where it cannot give it), 0 when there is none, -1 after the report of an entry not whole, of
    // room that the storage lacks for `file` even with every copy still held gone, or of a copy that cannot
    // be marked as gone.
    int releaseAnother(const std::wstring& root, const InstallFile& file, std::int64_t size);
    // The held copy of `holds` whose going brings the room nearest for `file` (never its own copy): the
    // last name of a file first, then another name of the file's own copy, then any; the end when none.
    HeldCopies::iterator copyToRelease(RootHolds& holds, const InstallFile& file);
    // Whether the entry of the file that replaces the held copy is whole (else reported).
    bool replacementIsWhole(const HeldCopy& held);
    // The held copy `held` of `holds` below `root` removed by its name (a name of a file with others, or on
    // a storage not measured), for `file`: as releaseAnother answers.
    int removeHeldCopy(const std::wstring& root, const InstallFile& file, Holds::iterator holds,
                       HeldCopies::iterator held);
    // The held copy `held` of `holds` below the measured `root` taken away through its descriptor for
    // `file` of `size` bytes, where the room is then there (emptyForRoom): as releaseAnother answers.
    int emptyHeldCopy(const std::wstring& root, const InstallFile& file, std::int64_t size,
                      Holds::iterator holds, HeldCopies::iterator held);
    // What became of a copy asked to give its room (emptyForRoom).
    enum class CopyRoom {
        Emptied,    // its name is gone (its mark made) and its blocks are free
        Missing,    // nothing stands there
        NotItsOwn,  // no regular file whose blocks emptying gives this storage (a link, a file of more names)
        InUse,      // another program writes it
        Lacks,      // the room would not be there for the file even with it emptied
        Kept,       // the system keeps it from changing
        Unrecorded, // the run's record, or the copy's mark, could not be made before the change (reported):
                    // it stays
    };
    // Takes the copy of `client` below the measured `root` away through the one descriptor it is checked
    // on, for a file that takes `takes` bytes of the storage's free room: only where that free room measured
    // then, with the copy's blocks and `more` bytes that other copies may still give, holds the file
    // (else Lacks, with the bytes that lack in `lack`).
    CopyRoom emptyForRoom(const std::wstring& root, const std::wstring& client, std::int64_t takes,
                          std::int64_t more, std::int64_t& lack);
    // The copy of `client` below `root`, open on `fd`, taken away: its mark made, its name removed (while
    // it is still the file open there), then its blocks freed through the descriptor.
    CopyRoom takeAwayOpenCopy(const std::wstring& root, const std::wstring& client, int fd);
    // Makes the mark of `client` below `root` before its copy goes (markOwedFile), then begins the run's
    // change of the device (beginDeviceChange); false, nothing changed, after the report that the mark or
    // the run's record cannot be made.
    bool markOwed(const std::wstring& root, const std::wstring& client);
    // Removes the copy of `client` below `root` (whatever stands there) before its replacement stands, its
    // mark made first; false, the copy as it was, after the report that the mark cannot be made.
    bool removeBeforeReplacement(const std::wstring& root, const std::wstring& client);
    // The file `client` stands in place, or its copy below `root` did not go after all: its mark there goes,
    // whichever run made it.
    void settleMark(const std::wstring& root, const std::wstring& client);
    // Whether emptying the file `look` found gives its blocks to the storage below `root`.
    bool givesItsRoom(const std::wstring& root, const platform::EntryLook& look) const;
    // The run's report of `missing` bytes lacking below `root`.
    void reportLack(const std::wstring& root, std::int64_t missing) const;
    std::int64_t heldBelow(const std::wstring& root) const;
    // The held copy of `file`'s path below `root`, or null.
    const HeldCopy* heldCopy(const std::wstring& root, const InstallFile& file) const;
    // What removing that copy gives back: its file's room when it is the last name of it still held.
    std::int64_t roomOfOwnCopy(const std::wstring& root, const InstallFile& file) const;
    // Lets go of the held copy at `held` below the root of `holds` (erasing it, and `holds` from m_holds
    // when it was the last); its file's room is there to write into once no name of it is held: what it
    // lets go of.
    std::int64_t release(Holds::iterator holds, HeldCopies::iterator held);
    // The copy of `file` below `root` is gone: its room is there to write into.
    void letGo(const std::wstring& root, const InstallFile& file);

    InstallRun* m_run;
    bool m_recordInstalled = false;
    ValidatedFileList* m_installedFiles = nullptr;
    std::vector<UpdatePlacement> m_placements;
    Holds m_holds; // by storage root
};

} // namespace ZorivanLorix

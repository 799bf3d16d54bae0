#pragma once
// The platform layer: every system facility the two programs need that Windows provided (drive
// letters, volumes, processes, installer values, power and error modes, message boxes). Each call has
// a real Linux implementation and a simulated one, chosen once per process: when the environment
// variable LORIX_PLATFORM names a simulation file, every call answers from that file (see Simulation.h).
// Nothing outside this folder calls a system facility for these things.
//
// All texts here are narrow UTF-8. Drive paths keep the Windows form ("E:\Maps\x.map"); native paths
// are Linux paths.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct stat;

namespace ZorivanLorix {
namespace platform {

// Forgets everything read so far (simulation choice, drive table cache, environment overrides), so the
// next call reads LORIX_PLATFORM and the other LORIX_* variables again. For tests only.
void reloadForTests();

// ---- Paths ---------------------------------------------------------------------------------------

// Turns a path of either form into a native path: "X:..." (letter case-insensitive) maps the letter to
// its mount folder ("X:name" is name at the root), every "\" becomes "/". Returns false, leaving
// `native` empty, when the letter is not mapped, the drive's root folder is missing, its volume has no
// medium, a ".." would climb above the drive's root, or the path starts with a lone separator left by a
// join with an empty root ("\x", but not a native absolute "/x" or "\x" whose first component names an
// existing top-level folder of this machine, such as "/tmp/a\b"). Other paths are relative to the
// current folder and pass with "\" turned into "/"; the empty path never resolves. A path below a
// drive's root, or below a folder given to confinePathsBelow, does not resolve when a symbolic link
// would lead it out of that root. (Rules: Paths.cpp.)
bool toNativePath(const std::string& path, std::string& native);
// The same, returning the empty text when the path does not resolve.
std::string nativePath(const std::string& path);
// The same for an operation on what already exists (look at, open, read, delete): a drive found present
// less than a second ago is taken as still present without looking again. Should its root folder have
// gone meanwhile, such an operation fails on its own, as after a fresh look. Whatever could create
// folders must resolve with toNativePath, so that a removed drive root is never made again.
bool toNativePathOfExisting(const std::string& path, std::string& native);
// The same for an operation on the entry itself (look at it without following, remove or rename it): a
// final symbolic link is taken as the link, wherever it leads; the folders above it are still held to
// their root.
bool toNativeEntryPath(const std::string& path, std::string& native);
// Holds native paths below this folder (the backup folder, the work folders) to it as drive paths are
// held to their drive's root: a link below it that leads out is never followed. A folder that does not
// resolve is ignored.
void confinePathsBelow(const std::string& folder);
// Forgets the folders given to confinePathsBelow (for tests that run several back ends in one process).
void clearConfinementRoots();
// True when the text begins with a drive letter and a colon.
bool isDrivePath(const std::string& path);

// Letters of the drives that exist now, in alphabetical order ("E", "F", ...): a drive exists while its
// root folder does, or while it has no medium (an empty card reader keeps its letter).
std::vector<char> driveLetters();
// Mount folder of a letter (case-insensitive); empty when the letter is unknown.
std::string driveRoot(char letter);
// The drive letter whose mount folder holds the native path, or 0.
char driveLetterOf(const std::string& native);
// The mount point that holds a native path ("/" in doubt).
std::string mountPointOf(const std::string& native);

// ---- Files -----------------------------------------------------------------------------------------
// Paths of either form, as toNativePathOfExisting resolves them.

// Brings everything written to the file system that holds the path onto its disk, in one call for the
// whole file system rather than one per file. False when the path does not resolve or the flush fails.
bool flushFileSystem(const std::string& path);
// Brings one file's data onto its disk. False when the path does not resolve or the flush fails.
bool flushFile(const std::string& path);
// What stands under a name, looked at without following a last link (lstat): what removing that name
// gives back. A simulated drive is a folder of this machine: its entries take what they take there.
enum class EntryKind { None, File, Folder, Link, Other };
struct EntryLook {
    EntryKind kind = EntryKind::None; // None: nothing stands there
    std::int64_t size = 0;            // its size (a link's: the length of the path it holds)
    std::int64_t allocated = 0;       // what its blocks take on the volume (st_blocks x 512)
    // The file itself, one however many names it has, and how many names it has (its hard links).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t names = 0;
    // The folder that holds the name, as its file system knows it (reached through the links on the way,
    // as a change of the name reaches it): one entry however its path is spelt.
    std::uint64_t folderDevice = 0;
    std::uint64_t folderInode = 0;
    // Whether this process may take the name away (clearEntry): the folder that holds it lets it remove
    // the name (writable and searchable; in a sticky folder, the entry or the folder its own), and a folder
    // under the name can be opened, listed and emptied (read and search; write, or its own, whose write
    // permission the clearing gives back), and it is no mount, which a clearing never takes. A prediction
    // made on the permissions, for a count made before anything changes; what lies below a folder is judged
    // entry by entry (lookAtEntriesBelow).
    bool removable = false;
    // Whether the system keeps the name where it is whoever asks: the entry, or the folder that holds it,
    // is immutable or append-only. A removal of it fails; what it would give back is no room.
    bool kept = false;
};
// Looks at the entry under `path` as toNativeEntryPath resolves it: a last link is the link itself. False
// when the path does not resolve or the look fails otherwise than on a name under which nothing stands.
bool lookAtEntry(const std::string& path, EntryLook& look);
// The same at what a name leads to, a last link followed as opening the name follows it; a dangling link
// is nothing there.
bool lookThroughEntry(const std::string& path, EntryLook& look);
// Everything below the folder at `path`, at any depth, looked at the same way (a link is never followed
// nor descended into, nor is a mount), each with its path relative to that folder, "/" separated, a folder
// before what it holds, and the folder that holds it. False when the folder, or one below it, cannot be
// opened or read whole.
bool lookAtEntriesBelow(const std::string& path, std::vector<std::pair<std::string, EntryLook>>& entries);
// One name of a folder as the folder's listing gives it: its kind where the file system tells it with the
// name (`told`), without a look at the name itself.
struct ListedName {
    std::string name;
    EntryKind kind = EntryKind::None;
    bool told = false;
};
// The names in the folder at `path` (as toNativeEntryPath resolves it) that `wanted` takes, from one
// reading of the folder: a folder of thousands of names costs a few calls, where a look at each name it is
// asked about costs one each. True with no names where no folder stands there; false where the folder
// cannot be opened (a link in its place, one this process may not read) or read whole.
bool listNamesIn(const std::string& path, const std::function<bool(const char* name)>& wanted,
                 std::vector<ListedName>& names);

// ---- Emptying a folder -----------------------------------------------------------------------------
// An emptying takes every entry below a folder, each with all it holds, as every removal below a root
// takes it (never into another mount), and leaves the folder itself; it spares only a regular file at the
// folder's top named `spared` (a run's record of itself), which stays where it stands. What it cannot take
// stays, and so does every folder above it. lookAtEmptying foretells it by the same rules, before
// anything is taken: what a full restore counts as room once the device is emptied, and what keeps a
// simulated format from taking a volume.

// What the emptying does with an entry.
enum class Emptied {
    Goes,        // its name goes, and its room with the last of its names
    Spared,      // the spared file stays
    Unremovable, // a name this process may not take away, one the system keeps (immutable, append-only), or
                 // another mount: it stays with all it holds
    Above,       // a folder that stays for what stays inside it
    Held,        // another process holds it: a file open or mapped by a process of any user, or a file or
                 // folder that /proc shows open (by a bare path too), mapped, or as a working or root folder
                 // of a process this one may look into. Its name goes; the file, and its room, stay with
                 // that process
    Unchecked,   // another user's file that cannot be leased (one that does not open, or on a file system
                 // without leases), whose holders this process cannot see: its name goes, and whether its
                 // room comes with it nobody here can tell. A file of the user's own that cannot be leased
                 // is judged by /proc alone, which shows every process of the user
};
struct EmptiedEntry {
    std::string relative; // below the folder, "/" separated
    EntryLook look;
    Emptied fate = Emptied::Goes;
};
// Everything below the folder at `path`, at any depth, as lookAtEntriesBelow finds it, each with what an
// emptying of the folder sparing `spared` does with it. False when the folder, or one below it, cannot be
// opened or read whole (such a folder cannot be taken either: it is no removable one).
bool lookAtEmptying(const std::string& path, const std::string& spared, std::vector<EmptiedEntry>& entries);
// Empties the folder at `path`, sparing `spared`. `left` gets the names at the folder's top that stayed,
// whole or in part. True when nothing but the spared file stands there any more; false, with nothing
// taken, on a write-protected volume.
bool emptyFolder(const std::string& path, const std::string& spared, std::vector<std::string>& left);

// "The file a check saw": the file itself as its file system knows it (device and inode, one however many
// names it has), its size, and the times of its last write and its last change, to the nanosecond. Every
// write, truncation, rename, link or change of permissions moves the change time to the system's clock, and
// no user can set it back (a write time anyone who may write the file can): a file rewritten in place at
// its size, or a file made later under the same inode, is not the file seen before. Taken from a look
// (fileIdentity) or a descriptor (openFileIdentity), and held against another by sameFile alone.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
};
// The identity of the file a look saw (stat, lstat, fstat, fstatat).
FileIdentity fileIdentity(const struct stat& look);
// The identity of the file open on `fd`, as it is now; false when it cannot be looked at.
bool openFileIdentity(int fd, FileIdentity& identity);
// Whether two identities are the one file unchanged between them: the same on all they hold.
bool sameFile(const FileIdentity& first, const FileIdentity& second);

// Writes all `size` bytes at `offset` (a write cut short by a signal goes on); false when one fails.
bool writeWholeAt(int fd, std::int64_t offset, const char* bytes, std::size_t size);
// A document kept whole after every write, its closing tail last: writes `size` bytes (new entries then
// the tail, `tailSize` of them) at `end`, where the tail stood. False after a failed or short write, and
// then the tail is put back at `end` and whatever went out after it cut off, so the file is as it was.
bool writeBeforeTail(int fd, std::int64_t end, const char* bytes, std::size_t size, std::size_t tailSize);

// An advisory lock on a folder (on the folder itself, so nothing is written): held while the object
// lives, and released by the system when the process ends, however it ends.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // False when the folder cannot be opened (a link is not followed) or someone else holds it.
    bool lock(const std::string& folder);
    void unlock();

private:
    int m_fd = -1;
    std::string m_native;
};
// True when a FolderLock (of any process, this one included) holds the folder now.
bool isFolderLocked(const std::string& folder);
// Lets go of this process's FolderLocks on folders of the file system mounted at `mountPoint`: an
// open folder would keep the system from unmounting it (before a format, a disk check, an ejection).
void releaseFolderLocksOn(const std::string& mountPoint);

// ---- Files from outside ----------------------------------------------------------------------------
// Every file the back end reads or writes on a device, in a backup, a package or a work folder that
// another user could reach is opened by openOutsideFile (or, below a folder opened with
// openOutsideFolder, by openOutsideFileAt): one open that never follows a link in the last part of the
// path and never waits (a FIFO or a device under the name is refused at once), then the checks on the
// descriptor in hand: a regular file, no larger than the cap of its kind, really inside the root the
// path belongs to. Every read and write after that goes through the descriptor. A last part that is a
// link whose target stays inside the root is opened at its target, as the path rules allow; outside every
// root a link is only read through (a file the user named on the PC), never written through.
// openUserFile is the one exception: it writes a file the user named on the PC through a link too.

enum class OpenUse {
    Read,      // an existing file, read only
    Update,    // an existing file, read and written in place
    Write,     // read and written; made when missing, emptied once it has passed the checks
    CreateNew, // read and written; made now, never one that exists
};

enum class OpenRefusal {
    None,
    Unresolved,  // the path does not resolve (see toNativePath)
    Missing,     // nothing (or no folder on the way) under the name
    Link,        // below a folder descriptor: a link in the file's place
    NotAFile,    // a FIFO, a device, a socket, a folder
    TooLarge,    // larger than the cap of its kind
    OutsideRoot, // the descriptor leads out of the path's root
    Kept,        // for writing: the file kept from every write (keepFromWriting)
    Failed,      // any other failure of the open (errno in `error`)
};

// The one file of the process's that no open for writing (Write or Update) may empty or change, however it
// is reached (a name of its own, a link to it, another name of the file): the file as its FileIdentity
// had it when it was kept, so that a file made later under the same inode, or the file once another
// program has changed it, is no match. An open that finds it is refused with Kept before anything is
// written. keepFromWriting replaces the file kept before; a file whose look fails, or
// stopKeepingFromWriting, keeps none.
void keepFromWriting(const std::string& path);
void stopKeepingFromWriting();

// The descriptor is the caller's to close.
struct OutsideFile {
    int fd = -1;
    std::int64_t size = 0; // at the open (0 after a Write emptied it)
    OpenRefusal refusal = OpenRefusal::Failed;
    int error = 0; // errno of a failed open
    bool ok() const { return fd >= 0; }
};

// `path` in either form; `sizeCap` in bytes, negative for none; `mode` for a file made.
OutsideFile openOutsideFile(const std::string& path, OpenUse use, std::int64_t sizeCap = -1,
                            unsigned mode = 0666);
// A folder to open files below, as an O_PATH descriptor (the caller closes it), itself no link and
// checked inside its root on the descriptor; -1 (errno set) when it cannot be opened or leads out.
int openOutsideFolder(const std::string& path, bool recentWillDo);
// A file below such a folder; a link in its place is refused as Link (the caller may take the path).
OutsideFile openOutsideFileAt(int folder, const std::string& name, OpenUse use, std::int64_t sizeCap = -1,
                              unsigned mode = 0666);
// A new file below such a folder under a fresh name: a file the program writes whole before it renames
// it over its real name (a work file on a device, a record of its own). Each name `freshName` gives is
// made with O_CREAT|O_EXCL|O_NOFOLLOW, so nothing that stands there (a file, a link, a folder someone
// planted) is ever opened, followed or written through; a name already taken is passed over for the next
// one. `made` gets the name of the file made. Refused as Unresolved for a name that is no single entry of
// the folder; Failed, with EEXIST, when kFreshNameTries names in a row were taken; any other failure of
// the open as openOutsideFileAt answers it.
inline constexpr int kFreshNameTries = 16;
OutsideFile createFreshFileAt(int folder, const std::function<std::string()>& freshName, std::string& made,
                              unsigned mode = 0666);
// The same in the folder at `folderPath` (either form), made with its missing parents when it is not there
// and opened as openOutsideFolder opens it; each name drawn there is a file made below its root as any
// other (setEntryCheckedHook).
OutsideFile createFreshFile(const std::string& folderPath, const std::function<std::string()>& freshName,
                            std::string& made, unsigned mode = 0666);
// A PC file the user named (the back end's log): opened as openOutsideFile opens it, checked the same way
// on the descriptor (a regular file within the cap; a FIFO or a device refused without waiting), but
// through a link in its last part whatever the use. These are the user's own files in the user's own
// folders, where a link protects nothing that those checks do not. A path below a drive or a folder given
// to confinePathsBelow keeps openOutsideFile's rules.
OutsideFile openUserFile(const std::string& path, OpenUse use, std::int64_t sizeCap = -1,
                         unsigned mode = 0666);
// The named shared-memory object (as shm_open names it), opened the same way.
OutsideFile openSharedObject(const std::string& objectName, OpenUse use, unsigned mode = 0600);

// A file written anew in its own place, where its volume holds no room for a second copy beside it: the
// file under `path` (either form) is opened for reading and writing as it stands, reached as
// openOutsideFile reaches a file it makes (the folders on the way by descriptor, inside the root), a last
// link never followed; a read-only file of this user is given its owner's write permission back first, as
// a removal gives it. Refused as openOutsideFile refuses (Missing, Link, NotAFile, OutsideRoot; Failed with
// the errno of a file the system keeps from being written, such as an immutable one). Nothing is emptied
// here: `look` is what the descriptor holds as far as its emptying goes (its kind, blocks, device and
// names), for the caller to decide on before it empties the file (emptyOpenFile).
OutsideFile openFileInPlace(const std::string& path, EntryLook& look);
// Empties the open file: the blocks it took are free on its volume at once, whoever else holds it open.
// False when the system refuses.
bool emptyOpenFile(int fd);

// ---- Entries below a root --------------------------------------------------------------------------
// What the back end makes, renames or removes below a root (a drive's root folder, or a folder given to
// confinePathsBelow) is changed in the folder that holds it. Outside every root (the user's own folders
// on the PC) a path is changed by its name. Paths of either form; errno tells why a change failed.

// Makes the folder and its missing parents (never a drive's root); true when a folder stands there.
bool makeFolderPath(const std::string& path);
// None of these removals goes into another mount: a mount (a file system, or a folder or file of elsewhere
// bound there) at the name or anywhere below it stays with all it holds, and the removal fails (EBUSY).

// Removes a file or a link (the entry itself, never what a link leads to); a file's read-only is
// cleared first. False (nothing removed) for a folder or a missing entry.
bool removeEntry(const std::string& path);
// Removes a folder with all it holds, read-only entries too; links inside go as links, and a link in the
// folder's place goes itself. False when anything is left.
bool removeFolderTree(const std::string& path);
// Removes whatever stands under the name, never following a last link: a file, a link (itself), a FIFO, a
// folder with all it holds. True when nothing stands there afterwards, also when nothing stood there.
bool clearEntry(const std::string& path);
// Gives the entry `from` the name `to` in one step, in place of whatever had it (a link there goes, never
// what it leads to). Both on one volume. `moved` (when given) gets what stands at `to` once renamed, as the
// rename's own look finds it.
bool renameEntry(const std::string& from, const std::string& to, EntryKind* moved = nullptr);

enum class ExchangeResult { Exchanged, Unsupported, Failed };
// Swaps what two existing paths on one file system name, in one step: at no instant does either name
// stand empty. Unsupported where the file system cannot do it; the caller then renames on its own.
ExchangeResult exchangePaths(const std::string& first, const std::string& second);

// What a change below a root is about to do.
enum class EntryChange {
    File,    // make or empty a file (openOutsideFile for Write or CreateNew)
    Folder,  // make a folder
    Rename,  // rename or exchange (for each of the two paths)
    Removal, // remove a file, a link or a folder
};
// For tests: runs once a path below a root has been resolved and held to its root and before anything
// is made, emptied, renamed or removed there, with the native path, so that a test can swap a folder on
// the way for a link exactly between the check and the use. An empty function removes it.
void setEntryCheckedHook(std::function<void(EntryChange change, const std::string& native)> hook);

// ---- Volumes -------------------------------------------------------------------------------------

// Values of GetDriveType, in its numbering.
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6
};

struct VolumeInformation {
    std::string label;
    std::uint32_t serial = 0;
    std::string fileSystem; // empty: no recognisable file system
};

DriveType driveType(char letter);
// False when the letter is unknown or its volume cannot be read (no medium).
bool volumeInformation(char letter, VolumeInformation& info);
// Space of the volume that holds a path (drive or native form); a path not created yet is measured at
// its nearest existing folder. False when it does not resolve or cannot be measured.
struct DiskSpace {
    std::int64_t total = 0;
    std::int64_t free = 0;      // free bytes of the volume
    std::int64_t available = 0; // free bytes available to this user
    // The files and folders that may still be made there by this user (f_favail); -1 where the volume
    // counts none (FAT, and others that make them as they go) or the simulation gives the space.
    std::int64_t freeInodes = -1;
};
bool diskSpace(const std::string& path, DiskSpace& space);
// What a file of one byte takes out of the free space diskSpace reports for the volume that holds a path:
// the volume's allocation unit (its cluster or block size); 0 when it cannot be measured. A simulated drive
// or folder is a folder of this machine: its unit is that of the folder's own volume, and 0 where the
// simulation gives its free space, which what is written there does not move.
std::int64_t allocationUnit(const std::string& path);
// How a volume keeps its names: in entries of 32 bytes in clusters (the FAT family), in directory blocks
// (ext2/3/4, xfs, tmpfs, btrfs), or in a way the program does not know.
enum class NameRecords { fat, blocks, unknown };
// What writing files takes of the free space diskSpace reports for the volume that holds a path, counted
// from above so that a restore found to fit really does.
struct FileRoom {
    // The least a file of one byte takes as the volume tells it: the larger of its fragment and block
    // sizes. A volume that allocates clusters of blocks tells them only in what its entries take
    // (rootAllocated, and the blocks of the files on it). 0 where the simulation gives the free space, which
    // what is written there does not move.
    std::int64_t unit = 0;
    // What the folder at the path itself takes: one unit or more.
    std::int64_t rootAllocated = 0;
    // The block a folder's names fill: the directory block, or the cluster.
    std::int64_t folderBlock = 0;
    // What each file and folder takes of the free space for itself beyond its blocks (xfs's inodes); 0
    // where the volume keeps its files' records apart from the free space.
    std::int64_t inodeRoom = 0;
    NameRecords names = NameRecords::unknown;
};
// The room writes take on the volume of `path` (a storage's root), measured once per volume and process,
// without a write: a look changes nothing on a device. False when the volume cannot be measured.
bool fileRoom(const std::string& path, FileRoom& room);
// True when a write below this path must fail (a write-protected volume or folder, a read-only mount,
// or a path that does not resolve).
bool isWriteProtected(const std::string& path);

// ---- Processes -----------------------------------------------------------------------------------

// Program file names of the running processes (the simulation adds its own).
std::vector<std::string> processNames();
// A running process whose executable could be read: processes of other users and kernel threads, whose
// executable cannot, are left out (unlike processNames, which falls back to their short names). The
// simulation's processes come last, with id and parent id -1.
struct ProcessEntry {
    long id = -1;
    long parentId = -1;
    std::string name; // program file name
};
// False when the list cannot be read at all. `procRoot` is "/proc" but for tests of the reading itself.
bool readableProcesses(std::vector<ProcessEntry>& processes, const std::string& procRoot = "/proc");
// This process's id.
long processId();
// Ends the process at once (SIGKILL); false when there is no such process or it is not ours to end.
bool killProcess(long id);
// True when a process with this program file name runs, compared without regard to ASCII case.
bool isProcessRunning(const std::string& programFileName);
// Whether a process other than this one holds the file open on `fd` for writing, or has it mapped shared and
// writable, as /proc shows the processes this one may look into (the user's own; every one for root). A
// process of another user that this one may not look into is not seen.
bool writtenByAnotherProcess(int fd);

// ---- Program, installer values, environment -------------------------------------------------------

std::string programPath(); // full path of the running program
// The program's folder: LORIX_PROGRAM_DIR when set (tests give in-process programs a program tree),
// else the running program's folder. Everything found beside the program or in its parent folder is
// found from here.
std::string programFolder();
std::string etcFolder(); // <program folder>/../etc/Lorix; LORIX_ETC_DIR replaces it for tests
// "Company", "Product" or "Version" from etc/registry.xml; empty when the file or element is missing.
std::string installerValue(const std::string& name);
// Empty when unset.
std::string environmentVariable(const std::string& name);
// The temp folder rule both programs share: $TMP, else $TMPDIR, else $XDG_RUNTIME_DIR, else the user's
// own folder under /tmp (userTempFolder). Empty when none is usable: callers report their work-folder
// error then, and never fall back to a folder at the root.
std::string tempFolder();
// "<parent>/lorix-<uid>", made with mode 0700 when missing; empty when it cannot be made or when what is
// there is a symbolic link, no folder, or another user's.
std::string userTempFolder(const std::string& parent);

// Makes a folder only this user can use (mode 0700) or checks the one there: false when it cannot be
// made, or when what is there is a symbolic link, no folder, or another user's. Never follows a link.
bool makePrivateFolder(const std::string& native);

// ---- Per-user names --------------------------------------------------------------------------------

// The effective user id.
unsigned userId();
// The system object that holds the shared segment of this logical name for this user, "/<name>-<uid>":
// two users' programs never meet in one segment. A scope in LORIX_SEGMENT_SCOPE (letters, digits and
// "_", at most 32) is added as "-<scope>": programs started under different scopes (test runs side by
// side) never meet either; a program and the back end it starts share their environment, so their scope.
std::string segmentObjectName(const std::string& name);

// ---- Power, error mode, message box, time ----------------------------------------------------------

// Keep-awake request in SetThreadExecutionState's flags; answers the previous state, never 0 here.
std::uint32_t setExecutionState(std::uint32_t flags);
// Error mode in SetErrorMode's flags; answers the previous mode.
unsigned setErrorMode(unsigned mode);
// A modal error box; on Linux the caption and text go to standard error.
void showErrorBox(const std::string& caption, const std::string& text);
// Milliseconds from a monotonic clock, wrapping at 2^32 like GetTickCount.
std::uint32_t tickCount();
// The same clock's milliseconds, unwrapped: for deadlines.
std::int64_t monotonicMilliseconds();
void sleepMilliseconds(unsigned ms);
// A number from the system's random source (getrandom), which no other process can foretell.
std::uint64_t randomNumber();
// For tests: randomNumber answers these numbers first, in turn, then the system's again.
void setRandomNumbersForTests(std::vector<std::uint64_t> numbers);

// ---- Programs ----------------------------------------------------------------------------------------

// Runs argv[0] (looked up on PATH) with these arguments, never through a command interpreter, standard
// input empty, and collects what it writes on standard output (and on standard error when `withErrors`
// is set). Answers its exit status, or -1 when it could not be started or ended by a signal.
int runProgram(const std::vector<std::string>& argv, std::string& output, bool withErrors);

} // namespace platform
} // namespace ZorivanLorix

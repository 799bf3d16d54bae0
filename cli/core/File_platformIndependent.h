#pragma once
// The back end's file object and folder object. Every file-system action of the back end goes through
// them (and so through the platform layer's native paths). A failure never escapes as an exception: it
// is logged with the operation and the path, and the failure value is returned.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace ZorivanLorix {

// A folder whose files a copy opens one after the other: its path is resolved and held to its root
// once (again after a moment), and each file is then opened by name below the folder's descriptor,
// without following a final link and without walking the whole path again. Whatever cannot be opened
// that way (a final link, a folder still to be made, a place where nothing may be written) is opened
// by path as before, which decides on it as on any path. Shared by the file objects given to it.
class FolderHandle {
public:
    enum class Use { Read, Write };
    explicit FolderHandle(Use use) : m_use(use) {}
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // The descriptor of `folder` (caller form), or -1 when its files are to be opened by path.
    int descriptorFor(std::wstring_view folder);
    // The folder's native path while descriptorFor answers a descriptor.
    const std::string& nativePath() const { return m_native; }
    // The user this process acts as, taken with the folder's look.
    std::uint32_t user() const { return m_user; }

private:
    void forget();

    Use m_use;
    bool m_seen = false;
    bool m_openFailed = false;
    std::wstring m_folder;
    std::string m_native;
    int m_fd = -1;
    std::uint32_t m_seenAt = 0;
    std::uint32_t m_user = 0;
};

// What a first look at a file saw, for a later opening to be held against (platform::sameFile).
using FileIdentity = platform::FileIdentity;

class File_platformIndependent {
public:
    // With `toBackslashes` set, every "/" of the path becomes "\" first.
    explicit File_platformIndependent(const std::wstring& path, bool toBackslashes = true);
    virtual ~File_platformIndependent();

    // openForRead(), create() and prefetch() open below `folder` from now on (see FolderHandle); null
    // opens by path again. The folder must outlive the file's opens.
    void openBelow(FolderHandle* folder) { m_folder = folder; }
    bool exists();
    std::int64_t size();
    bool create(); // makes missing parents; opens read/write, created or emptied
    // Whether the last create() was refused because the file under the name is the one kept from every
    // write (platform::keepFromWriting): nothing of it was changed.
    bool createFoundKeptFile() const { return m_createFoundKept; }
    // The work file of a copy in progress beside `target` (createWorkFile), open for reading and writing;
    // null when none can be made.
    static std::unique_ptr<File_platformIndependent> createWorkFileBeside(const std::wstring& target);
    bool openForRead();
    // Lets the system start reading the file's beginning now, for a read that comes soon (the next file
    // of a copy, while this one is copied). Nothing happens for a file that cannot be opened. The file
    // stays open for the next openForRead() of the same path in this thread, which takes it over.
    void prefetch() const;
    // The size of the file openForRead() opened, as its descriptor had it then (-1 when none is open):
    // what a reader checks after the open, never a look at the name again.
    std::int64_t openedSize() const { return isOpen() ? m_openedSize : -1; }
    // Whether openForRead() would open the file, answered without opening it where it can: below its
    // folder (openBelow) one look at the entry, and for a file that is not this user's own with its
    // owner's read right, one at this run's right to read it; a link in the file's place, or a file with
    // no folder to look below, is opened and closed again as openForRead() opens it. `identity` gets the
    // file looked at; false for one missing, not a regular file or not readable.
    bool lookForRead(FileIdentity& identity);
    // The file openForRead() opened, from its descriptor as it is now; false when none is open.
    bool openedIdentity(FileIdentity& identity) const;
    int read(void* buffer, std::int32_t maximum, std::int32_t& count);
    int write(const void* buffer, std::int32_t count);
    // Moves up to `maximum` bytes from this file (opened for reading) to `target` (created), inside the
    // kernel where the two file systems allow it, else through `buffer` (resized as needed). Answers as
    // read(): the bytes moved in `count`, 1 at the end of this file, 0 on a failure.
    int copyChunkTo(File_platformIndependent& target, std::int32_t maximum, std::int32_t& count,
                    std::vector<char>& buffer);
    bool close();
    // Closes without asking whether the file is still there (close() does), for callers that do not
    // need the answer.
    void release();
    // Closes a file that was written; false when what it still held for the disk could not be written
    // there (a full disk shows only then for buffered writes).
    bool closeWritten();
    bool remove(); // clears read-only first
    std::wstring parentPath() const;
    // The length of parentPath(), a start of the path.
    std::size_t parentPathSize() const;
    std::wstring rootDirectory() const;
    std::wstring fileName() const; // the text after the last separator
    void getErrorCode(std::int32_t& code) const { code = m_errorCode; }
    const std::wstring& path() const { return m_path; }

private:
    // The native path; `fresh` for operations that could create folders.
    std::string resolvedPath(bool fresh) const;
    bool openForReadByPath();
    bool createByPath();
    // Takes over the opened file for reading; `handed` when a look-ahead opened it.
    bool takeForRead(const platform::OutsideFile& file, bool handed);
    // The descriptor of the file's folder in m_folder and the file's name there; -1 when none.
    int folderDescriptor(std::string& name) const;
    // An opened file keeps its bare descriptor until a buffered read or write needs its stream (made
    // here, null when it cannot be): a copy inside the kernel needs none.
    std::FILE* stream();
    int descriptor() const;
    bool isOpen() const { return m_stream || m_descriptor >= 0; }
    void takeDescriptor(int fd, const char* mode);

    std::wstring m_path;
    std::FILE* m_stream = nullptr;
    int m_descriptor = -1;
    const char* m_streamMode = "rb";
    std::int32_t m_errorCode = 0;
    std::int64_t m_openedSize = 0;
    bool m_createFoundKept = false;
    FolderHandle* m_folder = nullptr;
    // Whether copyChunkTo() moves the bytes of this opening inside the kernel (unknown until it has tried).
    enum class KernelChunks { Unknown, Yes, No } m_kernelChunks = KernelChunks::Unknown;
};

class Directory_new {
public:
    explicit Directory_new(const std::wstring& path, bool toBackslashes = true);
    virtual ~Directory_new();

    bool exists();
    // The room questions, each -1 when the folder cannot be measured. Every road that checks a write of
    // ours asks availableSpace(), the room a write of this process may take: the volume's free bytes less
    // the reserves the file system keeps from this user (and from every user), whoever runs the back end.
    // freeSpace() (the free bytes the volume reports, its reserves among them) and usedSpace() are what
    // CHECK_SIZE's answer and GET_INFO's description report, never a check of a write.
    std::int64_t usedSpace();
    std::int64_t freeSpace();
    std::int64_t availableSpace();
    // availableSpace() of the volume made anew (formatted): its capacity less those reserves.
    std::int64_t capacityForWrites();
    // The volume's figures in one look, with the count of files and folders that may still be made there;
    // false after the log when the folder is missing or cannot be measured.
    bool measureSpace(platform::DiskSpace& space);
    bool create();
    bool isWriteProtected();
    // Paths are the folder's own path text + "\" + the relative components.
    void listFilePaths(bool recursive, std::vector<std::wstring>& paths);
    // The same files, each with its size in bytes (sizes[i] is that of paths[i]), from one walk.
    void listFilesWithSizes(bool recursive, std::vector<std::wstring>& paths,
                            std::vector<std::int64_t>& sizes);
    void listDirectoryPaths(bool recursive, std::vector<std::wstring>& paths);
    void listSubdirectories(bool recursive, std::vector<std::shared_ptr<Directory_new>>& folders);
    bool isEmpty();
    void remove();
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
};

using FilePtr = std::shared_ptr<File_platformIndependent>;
using DirectoryPtr = std::shared_ptr<Directory_new>;

// The write-test file name.
extern const wchar_t* const kWriteTestFileName; // "Lorix_131284_tmp"

// Copies inside the kernel where it can (else through one 256 KiB buffer); an overwritten target is
// replaced only once the copy is complete.
int copyFileBuffered(const std::wstring& source, const std::wstring& destination);
// Whether two paths name one and the same file (on a file system that ignores letter case, "x.png" and
// "x.PNG" do); false when either is missing.
bool namesSameFile(const std::wstring& first, const std::wstring& second);
std::wstring fileNameFromPath(const std::wstring& path, const std::wstring& separator);
std::wstring fileNameFromUrl(const std::wstring& url, const std::wstring& separator);
std::wstring driveOfPath(const std::wstring& path);
// Creation date (local time) as "YYYY-MM-DD".
std::wstring fileDateString(const std::wstring& path);
// A decimal number from the system's random source, for a name no one can take beforehand.
std::wstring makeUniqueName();
// The longest name the device's and the PC's file systems take for one folder entry, in bytes.
constexpr std::size_t kLongestNameBytes = 255;
// The work name of a copy in progress beside `target`: "<target>.<number>.lorixpart", or, where that
// would pass the 255 bytes the file systems allow for one name, "<number>.lorixpart" beside it. Every
// file the back end writes under a work name before it takes its real one is named here.
std::wstring workNameBeside(const std::wstring& target);
// A work file made beside a target: its path (a work name) and the descriptor it is open on for reading
// and writing, the caller's to close; -1 when none could be made.
struct WorkFile {
    std::wstring path;
    int fd = -1;
};
// Makes the work file of a copy in progress beside `target` as every name the program makes on a device is
// made: anew (O_CREAT|O_EXCL|O_NOFOLLOW) under a work name no one can foresee (workNameBeside), the next
// one while a name is taken, so that nothing that stands there is opened, followed or written through. The
// target's missing folders are made first; nothing is made where a write must fail (isWriteProtected).
WorkFile createWorkFile(const std::wstring& target);
// Whether a file name is such a work name, of either form: what a run that was ended part way leaves.
bool isWorkName(const std::wstring& name);
// The text after the last "\" or "/", the whole text when it holds neither.
std::wstring lastPathComponent(const std::wstring& path);
// What becomes of the old target when the rename fails.
enum class OldTarget {
    // Kept: the name holds the old file or the complete new one, also after a power cut.
    KeptOnFailure,
    // Deleted before the rename (a finished download, whose old copy is stale whatever happens).
    RemovedFirst,
    // Kept on failure, but the new file is not flushed first: a private work copy that no run reads
    // again after a crash (the device's registry is only ever replaced through KeptOnFailure).
    KeptWorkCopy,
};

// Puts `from` in place of `to` in one step (rename over an existing target, after `from` was flushed to
// the disk), so `to` is either the old file or the complete new one, also after a power cut. Both must
// lie on the same volume. False on failure or when `to` lies on a write-protected location; `to` is then
// untouched unless `old` says it goes first. The files written by their path and then renamed go through
// here. A file made and written through a descriptor of its own under a name of the program's (the
// pending-action record, flushed first; an extracted file written beside its old copy, checked whole first)
// is renamed by the platform's renameEntry in the folder that holds it, and so is a backup's folder.
bool replaceFileByRename(const std::wstring& from, const std::wstring& to,
                         OldTarget old = OldTarget::KeptOnFailure);

} // namespace ZorivanLorix

#include "cli/core/File_platformIndependent.h"
#include "cli/core/Constants.h"

#include "cli/core/PathText.h"

#include "cli/core/BackendLogger.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Utf8Text.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ZorivanLorix {

const wchar_t* const kWriteTestFileName = L"Lorix_131284_tmp";

namespace {

// Length of a leading "X:" drive name, the only root name our paths carry.
std::size_t rootNameLength(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':' &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')))
        return 2;
    return 0;
}

// A missing entry is an answer, not a failure: only other errors are worth a log line.
bool isMissingError(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// One look at a file for exists(), size(), openForRead() and remove(): true when the native path (empty
// when the path did not resolve) is a regular file, whose size `bytes` then receives. A failure other
// than a missing entry is logged and leaves -1 in `errorCode`.
bool lookAtFile(const std::wstring& path, const std::string& native, std::int64_t& bytes,
                std::int32_t& errorCode) {
    if (native.empty())
        return false;
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            logLine(L"FILE: Exception when try to check if file exists " + path);
            errorCode = -1;
        }
        return false;
    }
    bytes = static_cast<std::int64_t>(info.st_size);
    return S_ISREG(info.st_mode);
}

// A path that does not resolve only because it ends in a link that leads out of its root: the link is
// there (and may be removed), although nothing may be read or written through it.
bool isLinkLeadingOut(const std::wstring& path) {
    const std::string entry = nativeEntryPath(path);
    struct stat own {};
    return !entry.empty() && ::lstat(entry.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
}

enum class EntryKind { Files, Folders };

// Walks the open folder `folder` (closed here) and appends, for each entry of the wanted kind, the
// caller-form path `prefix` + its relative components, and for files its size when `sizes` is given.
// Entries are taken in the order the folder gives them, a folder before its contents; symbolic links
// count as what they point to but are never descended into. Returns false when the walk was cut short
// by an error.
bool walkFolder(int folder, const std::wstring& prefix, bool recursive, EntryKind kind,
                std::vector<std::wstring>& paths, std::vector<std::int64_t>* sizes) {
    DIR* stream = ::fdopendir(folder);
    if (!stream) {
        ::close(folder);
        return false;
    }
    bool complete = true;
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        const bool needLook = entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK ||
                              (isFile && kind == EntryKind::Files && sizes);
        bool realFolder = isFolder;
        bool isLink = entry->d_type == DT_LNK;
        struct stat info {};
        if (needLook) {
            if (entry->d_type == DT_UNKNOWN) {
                struct stat own {};
                const bool ownSeen = ::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) == 0;
                realFolder = ownSeen && S_ISDIR(own.st_mode);
                isLink = ownSeen && S_ISLNK(own.st_mode);
            }
            // A link whose target lies outside the listed folder's root is left out, as if absent: no
            // job reads, copies or lists what lies beyond it.
            if (isLink && nativePathOfExisting(prefix + fromDiskName(name)).empty()) {
                logLine(L"Symbolic link leading out of its folder skipped: " + prefix + fromDiskName(name));
                errno = 0;
                continue;
            }
            // What a link points to; an entry gone meanwhile, or a dangling link, is neither kind.
            const bool seen = ::fstatat(folder, name, &info, 0) == 0;
            isFolder = seen && S_ISDIR(info.st_mode);
            isFile = seen && S_ISREG(info.st_mode);
        }
        if (kind == EntryKind::Files ? isFile : isFolder) {
            paths.push_back(prefix + fromDiskName(name));
            if (sizes)
                sizes->push_back(static_cast<std::int64_t>(info.st_size));
        }
        if (recursive && realFolder) {
            const int child = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 ||
                !walkFolder(child, prefix + fromDiskName(name) + L"\\", recursive, kind, paths, sizes)) {
                complete = false;
                break;
            }
        }
        errno = 0;
    }
    if (complete && errno != 0)
        complete = false;
    ::closedir(stream);
    return complete;
}

// Walks a folder and appends the caller-form path of each entry of the wanted kind (with each file's
// size when `sizes` is given). Returns false when the walk was cut short by an error.
bool listEntries(const std::wstring& callerPath, const std::string& native, bool recursive, EntryKind kind,
                 std::vector<std::wstring>& paths, std::vector<std::int64_t>* sizes = nullptr) {
    const int folder = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    return walkFolder(folder, joinDevicePath(callerPath, std::wstring()), recursive, kind, paths, sizes);
}

// The files opened for a look-ahead, kept open for the read that follows: that read then neither walks
// the path again in the kernel nor opens and closes the file a second time. A copy looks ahead at the
// next file before it opens the current one, so two are kept: a third look-ahead closes the oldest
// (one that no read took, as when a copy stopped early).
class Prefetched {
public:
    ~Prefetched() {
        for (Kept& kept : m_kept)
            kept.drop();
    }
    void keep(const std::string& native, const platform::OutsideFile& file) {
        m_kept[m_next].drop();
        m_kept[m_next].native = native;
        m_kept[m_next].fd = file.fd;
        m_kept[m_next].size = file.size;
        m_next = (m_next + 1) % 2;
    }
    // The file kept for `native`, handed over (not ok() when none was kept for it).
    platform::OutsideFile take(const std::string& native) {
        platform::OutsideFile handed;
        for (Kept& kept : m_kept) {
            if (kept.fd >= 0 && kept.native == native) {
                handed.fd = kept.fd;
                handed.size = kept.size;
                handed.refusal = platform::OpenRefusal::None;
                kept.fd = -1;
                kept.native.clear();
                return handed;
            }
        }
        return handed;
    }

private:
    struct Kept {
        std::string native;
        int fd = -1;
        std::int64_t size = 0;
        void drop() {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
            native.clear();
        }
    };
    Kept m_kept[2];
    std::size_t m_next = 0;
};

Prefetched& prefetched() {
    thread_local Prefetched slot;
    return slot;
}

// Enough for most files at once; a larger file's rest follows by read-ahead as it is copied.
constexpr off_t kPrefetchBytes = 4 * 1024 * 1024;

} // namespace

// ---------------------------------------------------------------------------------------------------
// FolderHandle

FolderHandle::~FolderHandle() {
    forget();
}

void FolderHandle::forget() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_seen = false;
    m_openFailed = false;
    m_native.clear();
}

int FolderHandle::descriptorFor(std::wstring_view folder) {
    // As long as the platform layer keeps its own looks at a folder.
    constexpr std::uint32_t kReuseMilliseconds = 1000;
    const std::uint32_t now = platform::tickCount();
    if (!m_seen || folder != m_folder || now - m_seenAt >= kReuseMilliseconds) {
        forget();
        m_seen = true;
        m_folder.assign(folder);
        m_seenAt = now;
        m_user = ::geteuid();
        m_native = m_use == Use::Write ? ZorivanLorix::nativePath(m_folder) : nativePathOfExisting(m_folder);
        // A place where nothing may be written is left to the path-based create, which refuses it.
        if (m_use == Use::Write && !m_native.empty() && platform::isWriteProtected(m_native))
            m_native.clear();
    }
    if (m_fd < 0 && !m_openFailed && !m_native.empty()) {
        // The folder itself is no link either. One still missing is made by the first create in it,
        // and the next file finds it.
        m_fd = platform::openOutsideFolder(toDiskName(m_folder), m_use == Use::Read);
        m_openFailed = m_fd < 0 && errno != ENOENT;
    }
    return m_fd;
}

// ---------------------------------------------------------------------------------------------------
// File_platformIndependent

File_platformIndependent::File_platformIndependent(const std::wstring& path, bool toBackslashesFlag)
    : m_path(path) {
    if (toBackslashesFlag)
        toBackslashes(m_path);
}

// A stream left open by its user is closed here: on Linux an unclosed stream keeps its descriptor and
// its unwritten buffer until the process ends.
// A copy asks for the same file's path several times within a moment (exists, size, open, close):
// operations that act on the file itself may take the drive as present from a recent look. Whatever
// could create folders resolves afresh, so a removed drive root is never made again.
std::string File_platformIndependent::resolvedPath(bool fresh) const {
    return fresh ? nativePath(m_path) : nativePathOfExisting(m_path);
}

File_platformIndependent::~File_platformIndependent() {
    release();
}

std::FILE* File_platformIndependent::stream() {
    if (!m_stream && m_descriptor >= 0) {
        m_stream = ::fdopen(m_descriptor, m_streamMode);
        if (m_stream)
            m_descriptor = -1;
    }
    return m_stream;
}

int File_platformIndependent::descriptor() const {
    return m_stream ? ::fileno(m_stream) : m_descriptor;
}

void File_platformIndependent::takeDescriptor(int fd, const char* mode) {
    release();
    m_descriptor = fd;
    m_streamMode = mode;
}

bool File_platformIndependent::exists() {
    std::int64_t bytes = 0;
    const std::string native = resolvedPath(false);
    if (native.empty())
        return isLinkLeadingOut(m_path);
    return lookAtFile(m_path, native, bytes, m_errorCode);
}

std::int64_t File_platformIndependent::size() {
    std::int64_t bytes = 0;
    return lookAtFile(m_path, resolvedPath(false), bytes, m_errorCode) ? bytes : -1;
}

int File_platformIndependent::folderDescriptor(std::string& name) const {
    if (!m_folder)
        return -1;
    // Several files of one folder ask in turn: the folder's path is compared where it stands.
    const int folder = m_folder->descriptorFor(std::wstring_view(m_path).substr(0, parentPathSize()));
    if (folder >= 0)
        name = toDiskName(fileName());
    return folder;
}

bool File_platformIndependent::create() {
    m_createFoundKept = false;
    std::string name;
    const int folder = folderDescriptor(name);
    if (folder >= 0) {
        // A link in the file's place fails here and is judged by the path-based create.
        const platform::OutsideFile file =
            platform::openOutsideFileAt(folder, name, platform::OpenUse::Write);
        if (file.ok()) {
            takeDescriptor(file.fd, "w+b");
            return true;
        }
        if (file.refusal == platform::OpenRefusal::Kept) {
            m_createFoundKept = true;
            return false;
        }
    }
    return createByPath();
}

std::unique_ptr<File_platformIndependent>
File_platformIndependent::createWorkFileBeside(const std::wstring& target) {
    const WorkFile work = createWorkFile(target);
    if (work.fd < 0)
        return nullptr;
    auto file = std::make_unique<File_platformIndependent>(work.path, false);
    file->takeDescriptor(work.fd, "w+b");
    return file;
}

bool File_platformIndependent::createByPath() {
    const std::string native = resolvedPath(true);
    if (native.empty()) {
        // An unplugged drive: making its folders would have failed the same way.
        logLine(L"FILE: exception when try to create " + m_path);
        return false;
    }
    const fs::path parent = fs::path(native).parent_path();
    if (platform::isWriteProtected(native)) {
        // Nothing is made there; a missing folder is what a real write would have failed on first.
        std::error_code ec;
        if (!parent.empty() && !fs::exists(parent, ec))
            logLine(L"FILE: exception when try to create " + m_path);
        return false;
    }
    release();
    // The parent folder mostly exists already (a copy of many files into few folders): open first and
    // make the missing folders only when the open says they are missing.
    const std::string disk = toDiskName(m_path);
    platform::OutsideFile file = platform::openOutsideFile(disk, platform::OpenUse::Write);
    if (file.refusal == platform::OpenRefusal::Missing && !parent.empty()) {
        if (!platform::makeFolderPath(toDiskName(parentPath()))) {
            logLine(L"FILE: exception when try to create " + m_path);
            return false;
        }
        file = platform::openOutsideFile(disk, platform::OpenUse::Write);
    }
    m_createFoundKept = file.refusal == platform::OpenRefusal::Kept;
    if (!file.ok())
        return false;
    takeDescriptor(file.fd, "w+b");
    return true;
}

bool File_platformIndependent::openForRead() {
    m_kernelChunks = KernelChunks::Unknown;
    std::string name;
    const int folder = folderDescriptor(name);
    if (folder >= 0) {
        // A link in the file's place fails here and is judged by the path-based open.
        platform::OutsideFile handed = prefetched().take(m_folder->nativePath() + "/" + name);
        const platform::OutsideFile file =
            handed.ok() ? handed : platform::openOutsideFileAt(folder, name, platform::OpenUse::Read);
        if (file.ok() || file.refusal != platform::OpenRefusal::Link)
            return takeForRead(file, handed.ok());
    }
    return openForReadByPath();
}

bool File_platformIndependent::openForReadByPath() {
    const std::string native = resolvedPath(false);
    if (native.empty())
        return false;
    // A look-ahead at the same path may have opened (and checked) the file already.
    const platform::OutsideFile handed = prefetched().take(native);
    return takeForRead(handed.ok() ? handed
                                   : platform::openOutsideFile(toDiskName(m_path), platform::OpenUse::Read),
                       handed.ok());
}

bool File_platformIndependent::takeForRead(const platform::OutsideFile& file, bool handed) {
    if (!file.ok()) {
        if (file.refusal == platform::OpenRefusal::Failed ||
            file.refusal == platform::OpenRefusal::OutsideRoot) {
            logLine(L"FILE: Exception when try to check if file exists " + m_path);
            m_errorCode = -1;
        }
        return false;
    }
    takeDescriptor(file.fd, "rb");
    m_openedSize = file.size;
    // Files are read from start to end: a larger read-ahead takes most of a file in one disk request. A
    // file the look-ahead asked for whole needs no more.
    if (!handed || file.size > kPrefetchBytes)
        ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool File_platformIndependent::lookForRead(FileIdentity& identity) {
    identity = FileIdentity();
    std::string name;
    const int folder = folderDescriptor(name);
    if (folder >= 0) {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISREG(info.st_mode)) {
            identity = platform::fileIdentity(info);
            // Judged as the open would judge it. The owner's read bit decides for the owner (no entry of
            // an access list applies to the owner): a file of this user's with that bit set needs no
            // second look. For any other the system judges the effective user, its groups, the list.
            if (info.st_uid == m_folder->user() && (info.st_mode & S_IRUSR) != 0)
                return true;
            return ::faccessat(folder, name.c_str(), R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
        }
        if (!S_ISLNK(info.st_mode))
            return false;
    }
    // A link in the file's place is judged where it leads, as openForRead() judges it by its path.
    if (!openForReadByPath())
        return false;
    const bool seen = openedIdentity(identity);
    release();
    return seen;
}

bool File_platformIndependent::openedIdentity(FileIdentity& identity) const {
    return isOpen() && platform::openFileIdentity(descriptor(), identity);
}

void File_platformIndependent::prefetch() const {
    std::string name;
    const int folder = folderDescriptor(name);
    if (folder >= 0) {
        const platform::OutsideFile file = platform::openOutsideFileAt(folder, name, platform::OpenUse::Read);
        if (file.ok()) {
            ::posix_fadvise(file.fd, 0, kPrefetchBytes, POSIX_FADV_WILLNEED);
            prefetched().keep(m_folder->nativePath() + "/" + name, file);
            return;
        }
    }
    const std::string native = resolvedPath(false);
    if (native.empty())
        return;
    const platform::OutsideFile file = platform::openOutsideFile(toDiskName(m_path), platform::OpenUse::Read);
    if (!file.ok())
        return;
    ::posix_fadvise(file.fd, 0, kPrefetchBytes, POSIX_FADV_WILLNEED);
    prefetched().keep(native, file);
}

int File_platformIndependent::read(void* buffer, std::int32_t maximum, std::int32_t& count) {
    if (!stream()) {
        count = -1;
        return -1;
    }
    // The end is final for a stream (as for every read of stdio): no need to ask the file again.
    if (maximum <= 0 || std::feof(m_stream)) {
        count = 0;
        return std::feof(m_stream) ? 1 : 0;
    }
    std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(maximum), m_stream);
    count = static_cast<std::int32_t>(got);
    if (got > 0)
        return count;
    return std::feof(m_stream) ? 1 : 0;
}

int File_platformIndependent::write(const void* buffer, std::int32_t count) {
    if (!stream())
        return -1;
    if (count <= 0)
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), m_stream));
}

int File_platformIndependent::copyChunkTo(File_platformIndependent& target, std::int32_t maximum,
                                          std::int32_t& count, std::vector<char>& buffer) {
    count = 0;
    if (!isOpen() || !target.isOpen())
        return isOpen() ? 0 : -1;
    if (maximum <= 0)
        return 0;
    // Neither stream has buffered anything while the kernel moves the bytes: the stdio buffers take
    // over only when the kernel declines before a byte has moved.
    if (m_kernelChunks != KernelChunks::No) {
        for (;;) {
            const ssize_t moved = ::copy_file_range(descriptor(), nullptr, target.descriptor(), nullptr,
                                                    static_cast<std::size_t>(maximum), 0);
            if (moved > 0) {
                m_kernelChunks = KernelChunks::Yes;
                count = static_cast<std::int32_t>(moved);
                return count;
            }
            if (moved == 0 && m_kernelChunks == KernelChunks::Yes)
                return 1;
            if (moved < 0 && errno == EINTR)
                continue;
            const bool unsupported = moved == 0 || errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                                     errno == EOPNOTSUPP || errno == ENOTSUP || errno == EBADF;
            if (m_kernelChunks == KernelChunks::Yes || !unsupported)
                return 0;
            // Files of /proc and /sys (and empty files) say "nothing" here although a read gives
            // their text: the buffer decides.
            m_kernelChunks = KernelChunks::No;
            break;
        }
    }
    if (buffer.size() < static_cast<std::size_t>(maximum))
        buffer.resize(static_cast<std::size_t>(maximum));
    const int result = read(buffer.data(), maximum, count);
    if (count <= 0)
        return result;
    if (target.write(buffer.data(), count) != count) {
        count = 0;
        return 0;
    }
    return count;
}

bool File_platformIndependent::close() {
    if (!isOpen())
        return false;
    // The file is closed even when it has gone meanwhile (possible on Linux while it is open); the
    // answer still tells the caller that the file is no longer there.
    const bool present = exists();
    release();
    return present;
}

void File_platformIndependent::release() {
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

bool File_platformIndependent::closeWritten() {
    bool written = true;
    if (m_stream) {
        written = std::fclose(m_stream) == 0;
        m_stream = nullptr;
    }
    // The descriptor is gone even when close() was interrupted: only a failure of the write counts.
    if (m_descriptor >= 0 && ::close(m_descriptor) != 0 && errno != EINTR)
        written = false;
    m_descriptor = -1;
    return written;
}

bool File_platformIndependent::remove() {
    // The entry itself goes, never what a link leads to. A link that leads out of its root is not looked
    // through at all: it is removed as it stands.
    const std::string native = nativeEntryPath(m_path);
    std::int64_t bytes = 0;
    const bool linkLeadingOut = resolvedPath(false).empty() && isLinkLeadingOut(m_path);
    if (!linkLeadingOut && !lookAtFile(m_path, native, bytes, m_errorCode))
        return false;
    // Read-only is cleared first (hidden needs nothing here: a dot-name is what hides an entry).
    if (platform::isWriteProtected(native) || !platform::removeEntry(toDiskName(m_path))) {
        logLine(L"FILE: exception when try to delete " + m_path);
        return false;
    }
    return true;
}

std::wstring File_platformIndependent::parentPath() const {
    return m_path.substr(0, parentPathSize());
}

std::size_t File_platformIndependent::parentPathSize() const {
    const std::size_t rootName = rootNameLength(m_path);
    std::size_t last = std::wstring::npos;
    for (std::size_t i = m_path.size(); i > rootName; --i) {
        if (isPathSeparator(m_path[i - 1])) {
            last = i - 1;
            break;
        }
    }
    if (last == std::wstring::npos) // "E:name" -> "E:", "name" and "E:" -> ""
        return m_path.size() > rootName ? rootName : 0;
    // Only the root is left ("E:\" or "\"): its parent is the root name.
    if (m_path.find_first_not_of(L"\\/", rootName) == std::wstring::npos)
        return rootName;
    // Drop the separators before the last element, but keep the root directory itself.
    std::size_t end = last;
    while (end > rootName && isPathSeparator(m_path[end - 1]))
        --end;
    return end == rootName ? rootName + 1 : end;
}

std::wstring File_platformIndependent::rootDirectory() const {
    const std::size_t rootName = rootNameLength(m_path);
    if (m_path.size() > rootName && isPathSeparator(m_path[rootName]))
        return std::wstring(1, m_path[rootName]);
    return std::wstring();
}

std::wstring File_platformIndependent::fileName() const {
    const std::size_t rootName = rootNameLength(m_path);
    std::size_t start = rootName;
    for (std::size_t i = m_path.size(); i > rootName; --i) {
        if (isPathSeparator(m_path[i - 1])) {
            start = i;
            break;
        }
    }
    return m_path.substr(start);
}

// ---------------------------------------------------------------------------------------------------
// Directory_new

Directory_new::Directory_new(const std::wstring& path, bool toBackslashesFlag) : m_path(path) {
    if (toBackslashesFlag)
        toBackslashes(m_path);
}

Directory_new::~Directory_new() = default;

bool Directory_new::exists() {
    const std::string native = nativePath(m_path);
    if (native.empty())
        return false;
    std::error_code ec;
    fs::file_status st = fs::status(native, ec);
    if (ec && !isMissingError(ec)) {
        logLine(L"DIRECTORY: exception when check if directory exists " + m_path);
        return false;
    }
    return fs::is_directory(st);
}

std::int64_t Directory_new::usedSpace() {
    if (!exists())
        return -1;
    platform::DiskSpace space;
    if (!platform::diskSpace(nativePath(m_path), space)) {
        logLine(L"DIRECTORY: exception when get directory size " + m_path);
        return -1;
    }
    return space.total - space.free;
}

std::int64_t Directory_new::freeSpace() {
    platform::DiskSpace space;
    return measureSpace(space) ? space.free : -1;
}

std::int64_t Directory_new::availableSpace() {
    platform::DiskSpace space;
    return measureSpace(space) ? space.available : -1;
}

std::int64_t Directory_new::capacityForWrites() {
    platform::DiskSpace space;
    return measureSpace(space) ? space.total - space.free + space.available : -1;
}

bool Directory_new::measureSpace(platform::DiskSpace& space) {
    if (!exists())
        return false;
    if (!platform::diskSpace(nativePath(m_path), space)) {
        logLine(L"DIRECTORY: exception when get directory free space " + m_path);
        return false;
    }
    return true;
}

bool Directory_new::create() {
    if (exists())
        return true;
    const std::string native = nativePath(m_path);
    if (native.empty() || platform::isWriteProtected(native)) {
        logLine(L"DIRECTORY: exception when create directory " + m_path);
        return false;
    }
    if (!platform::makeFolderPath(toDiskName(m_path))) {
        logLine(L"DIRECTORY: exception when create directory " + m_path);
        return false;
    }
    return true;
}

bool Directory_new::isWriteProtected() {
    if (!exists())
        return false;
    File_platformIndependent probe(joinDevicePath(m_path, kWriteTestFileName));
    if (!probe.create())
        return true;
    probe.close();
    probe.remove();
    return false;
}

void Directory_new::listFilePaths(bool recursive, std::vector<std::wstring>& paths) {
    if (!exists())
        return;
    if (!listEntries(m_path, nativePath(m_path), recursive, EntryKind::Files, paths))
        logLine(L"DIRECTORY: exception when get files path " + m_path);
}

void Directory_new::listFilesWithSizes(bool recursive, std::vector<std::wstring>& paths,
                                       std::vector<std::int64_t>& sizes) {
    if (!exists())
        return;
    if (!listEntries(m_path, nativePath(m_path), recursive, EntryKind::Files, paths, &sizes))
        logLine(L"DIRECTORY: exception when get files path " + m_path);
}

void Directory_new::listDirectoryPaths(bool recursive, std::vector<std::wstring>& paths) {
    if (!exists())
        return;
    if (!listEntries(m_path, nativePath(m_path), recursive, EntryKind::Folders, paths))
        logLine(L"DIRECTORY: exception when get directories path " + m_path);
}

void Directory_new::listSubdirectories(bool recursive, std::vector<std::shared_ptr<Directory_new>>& folders) {
    std::vector<std::wstring> paths;
    listDirectoryPaths(recursive, paths);
    for (const auto& p : paths)
        folders.push_back(std::make_shared<Directory_new>(p, true));
}

bool Directory_new::isEmpty() {
    if (!exists())
        return false;
    std::vector<std::wstring> files;
    listFilePaths(true, files);
    return files.empty();
}

void Directory_new::remove() {
    // A link in place of the folder goes itself; what it leads to (perhaps outside its root) stays.
    const std::string entry = nativeEntryPath(m_path);
    struct stat own {};
    const bool link = !entry.empty() && ::lstat(entry.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    if (!link && !exists())
        return;
    // Read-only entries do not stop the removal.
    if (platform::isWriteProtected(entry) || !platform::removeFolderTree(toDiskName(m_path)))
        logLine(L"DIRECTORY: exception when remove directory " + m_path);
}

// ---------------------------------------------------------------------------------------------------
// Free functions

int copyFileBuffered(const std::wstring& source, const std::wstring& destination) {
    File_platformIndependent in(source, true);
    if (!in.openForRead())
        return -1;

    // The bytes go to a temporary file beside the target, which replaces the target only once it is
    // complete: a copy that fails never destroys the file it was meant to replace, nor the source when
    // both name the same file.
    const std::wstring target = File_platformIndependent(destination, true).path();
    const std::unique_ptr<File_platformIndependent> made =
        File_platformIndependent::createWorkFileBeside(target);
    if (!made) {
        in.close();
        return -1;
    }
    File_platformIndependent& out = *made;
    const std::wstring partial = out.path();

    // Through the two descriptors just opened and checked, never by name again: inside the kernel where
    // the file systems allow it, else through one buffer.
    constexpr std::int32_t kChunk = 1 << 20;
    std::vector<char> buffer;
    std::int64_t copied = 0;
    bool ok = false;
    for (;;) {
        std::int32_t count = 0;
        const int result = in.copyChunkTo(out, kChunk, count, buffer);
        if (count <= 0) {
            ok = result == 1;
            break;
        }
        copied += count;
    }
    in.close();
    out.close();
    // Buffered bytes are written at close: a full disk shows only in the size of what was stored.
    if (ok && out.size() != copied)
        ok = false;
    if (ok)
        ok = replaceFileByRename(partial, target);
    if (!ok) {
        out.remove();
        return -1;
    }
    return 0;
}

bool namesSameFile(const std::wstring& first, const std::wstring& second) {
    const std::string a = nativeEntryPath(first);
    const std::string b = nativeEntryPath(second);
    struct stat one {};
    struct stat other {};
    return !a.empty() && !b.empty() && ::lstat(a.c_str(), &one) == 0 && ::lstat(b.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

std::wstring fileNameFromPath(const std::wstring& path, const std::wstring& separator) {
    std::size_t pos;
    std::size_t length = separator.size();
    if (separator == L"\\" || separator == L"/")
        pos = path.find_last_of(L"\\/");
    else
        pos = separator.empty() ? std::wstring::npos : path.rfind(separator);
    if (pos == std::wstring::npos)
        return path;
    return path.substr(pos + length);
}

std::wstring fileNameFromUrl(const std::wstring& url, const std::wstring& separator) {
    if (separator.empty())
        return std::wstring();
    const std::size_t sep = url.rfind(separator);
    const std::size_t query = url.rfind(L'?');
    if (sep == std::wstring::npos || query == std::wstring::npos || sep == 0 || query == 0 || query < sep)
        return std::wstring();
    const std::size_t start = sep + separator.size();
    if (query < start)
        return std::wstring();
    return url.substr(start, query - start);
}

std::wstring driveOfPath(const std::wstring& path) {
    std::wstring converted = path;
    for (auto& c : converted)
        if (c == L'\\')
            c = L'/';
    // A native absolute path lies on the mount point that holds it.
    if (!converted.empty() && converted[0] == L'/') {
        const std::string native = nativePath(path);
        return fromDiskName(platform::mountPointOf(native.empty() ? toDiskName(converted) : native));
    }
    const std::size_t slash = converted.find(L'/');
    if (slash == std::wstring::npos)
        return converted;
    return converted.substr(0, slash);
}

std::wstring fileDateString(const std::wstring& path) {
    const std::string native = nativePath(path);
    if (native.empty())
        return std::wstring();
    std::time_t when = 0;
    bool haveTime = false;
#ifdef STATX_BTIME
    struct statx sx;
    if (statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        if (sx.stx_mask & STATX_BTIME)
            when = static_cast<std::time_t>(sx.stx_btime.tv_sec);
        else
            when = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
        haveTime = true;
    }
#endif
    if (!haveTime) {
        struct stat st;
        if (::stat(native.c_str(), &st) != 0)
            return std::wstring();
        when = st.st_mtime;
    }
    std::tm local{};
    if (!localtime_r(&when, &local))
        return std::wstring();
    wchar_t buffer[260];
    std::swprintf(buffer, 260, L"%.2i-%.2i-%.2i", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return buffer;
}

std::wstring workNameBeside(const std::wstring& target) {
    const std::wstring suffix = L"." + makeUniqueName() + partFileSuffix;
    const std::wstring name = lastPathComponent(target);
    if (toDiskName(name + suffix).size() <= kLongestNameBytes)
        return target + suffix;
    // A name that the file system takes must not fail for the length of its work name: beside it, the
    // work file goes without the name.
    return target.substr(0, target.size() - name.size()) + suffix.substr(1);
}

WorkFile createWorkFile(const std::wstring& target) {
    WorkFile work;
    const std::wstring parent = File_platformIndependent(target, false).parentPath();
    if (parent.empty() || platform::isWriteProtected(toDiskName(target)))
        return work;
    std::wstring attempt;
    std::string made;
    const platform::OutsideFile file = platform::createFreshFile(
        toDiskName(parent),
        [&] {
            attempt = workNameBeside(target);
            return toDiskName(lastPathComponent(attempt));
        },
        made);
    if (!file.ok()) {
        logLine(L"FILE: exception when try to create a work file beside " + target);
        return work;
    }
    work.path = attempt;
    work.fd = file.fd;
    return work;
}

bool isWorkName(const std::wstring& name) {
    static const std::wstring suffix = partFileSuffix;
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // The number the copy got (makeUniqueName); an earlier version's may start with a minus sign.
    const std::wstring rest = name.substr(0, name.size() - suffix.size());
    const std::size_t dot = rest.rfind(L'.');
    const std::wstring number = dot == std::wstring::npos ? rest : rest.substr(dot + 1);
    const std::size_t first = !number.empty() && number[0] == L'-' ? 1 : 0;
    if (number.size() <= first)
        return false;
    for (std::size_t i = first; i < number.size(); ++i) {
        if (number[i] < L'0' || number[i] > L'9')
            return false;
    }
    return true;
}

std::wstring makeUniqueName() {
    // Unforeseeable, so that no one can put anything in place beforehand under a name the program is
    // about to make.
    return std::to_wstring(platform::randomNumber());
}

std::wstring lastPathComponent(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

bool replaceFileByRename(const std::wstring& from, const std::wstring& to, OldTarget old) {
    const std::string nativeFrom = nativePath(from);
    const std::string nativeTo = nativePath(to);
    if (nativeFrom.empty() || nativeTo.empty() || platform::isWriteProtected(nativeTo))
        return false;
    std::error_code error;
    if (old == OldTarget::RemovedFirst)
        platform::removeEntry(toDiskName(to));
    // A file that is replaced is replaced only by data already on the disk: after a power cut or a
    // crash its name holds the old file or the whole new one, never an empty or short one.
    if (old != OldTarget::KeptWorkCopy && std::filesystem::exists(nativeTo, error) &&
        !platform::flushFile(nativeFrom))
        return false;
    return platform::renameEntry(toDiskName(from), toDiskName(to));
}

} // namespace ZorivanLorix

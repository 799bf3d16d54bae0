#include "cli/install/ZipFileReader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

constexpr std::size_t kWindowSize = 0x20000; // 128 KiB
constexpr int kWindowCount = 2;

struct Window {
    std::uint64_t start = 0;
    std::size_t length = 0;
    std::uint64_t lastUse = 0; // 0: never filled
    std::unique_ptr<unsigned char[]> bytes;
};

struct ArchiveStream {
    int fd = -1;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    std::uint64_t uses = 0;
    bool failed = false;
    Window windows[kWindowCount];
    Window* lastRead = nullptr; // the window the last read was served from
};

// Reads up to `count` bytes at `offset`; fewer only at the end of the file. -1 on a read error.
long long readAt(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, static_cast<unsigned char*>(buffer) + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

// The window that holds the byte at `offset`, filled from there when none does (the least recently
// used one is taken). Null on a read error, or at the end of the file.
Window* windowAt(ArchiveStream& stream, std::uint64_t offset) {
    Window* oldest = &stream.windows[0];
    for (Window& window : stream.windows) {
        if (window.lastUse != 0 && offset >= window.start && offset < window.start + window.length) {
            window.lastUse = ++stream.uses;
            return &window;
        }
        if (window.lastUse < oldest->lastUse)
            oldest = &window;
    }
    if (!oldest->bytes) {
        oldest->bytes.reset(new (std::nothrow) unsigned char[kWindowSize]);
        if (!oldest->bytes)
            return nullptr;
    }
    const long long got = readAt(stream.fd, oldest->bytes.get(), kWindowSize, offset);
    if (got <= 0) {
        oldest->lastUse = 0;
        if (got < 0)
            stream.failed = true;
        return nullptr;
    }
    oldest->start = offset;
    oldest->length = static_cast<std::size_t>(got);
    oldest->lastUse = ++stream.uses;
    return oldest;
}

// How the reader's open function comes by the file: the path minizip hands it, opened afresh, or a copy
// of a descriptor the caller keeps open; the look at the opened file goes to `opened` when given.
struct OpenRequest {
    int descriptor = -1;
    struct stat* opened = nullptr;
};

// The descriptor the request names: a copy of the caller's, or the path opened as every file from outside
// is opened; -1 when there is none.
int descriptorFor(const OpenRequest& request, const char* path) {
    if (request.descriptor >= 0)
        return ::fcntl(request.descriptor, F_DUPFD_CLOEXEC, 0);
    const platform::OutsideFile file = platform::openOutsideFile(path, platform::OpenUse::Read);
    return file.ok() ? file.fd : -1;
}

voidpf ZCALLBACK openArchive(voidpf opaque, const void* path, int mode) {
    if (!opaque || !path || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const OpenRequest& request = *static_cast<const OpenRequest*>(opaque);
    const int fd = descriptorFor(request, static_cast<const char*>(path));
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (request.opened)
        *request.opened = info;
    auto* stream = new (std::nothrow) ArchiveStream;
    if (!stream) {
        ::close(fd);
        return nullptr;
    }
    stream->fd = fd;
    stream->size = static_cast<std::uint64_t>(info.st_size);
    return stream;
}

uLong ZCALLBACK readArchive(voidpf /*opaque*/, voidpf opaqueStream, void* buffer, uLong count) {
    auto* stream = static_cast<ArchiveStream*>(opaqueStream);
    auto* out = static_cast<unsigned char*>(buffer);
    // minizip reads the header fields one byte at a time: those reads take the shortest way.
    if (Window* last = stream->lastRead) {
        if (stream->position >= last->start && stream->position + count <= last->start + last->length) {
            std::memcpy(out, last->bytes.get() + (stream->position - last->start), count);
            stream->position += count;
            last->lastUse = ++stream->uses;
            return count;
        }
    }
    uLong done = 0;
    while (done < count) {
        const std::size_t wanted = static_cast<std::size_t>(count - done);
        // A piece larger than a window goes straight to the caller's buffer.
        if (wanted >= kWindowSize) {
            const long long got = readAt(stream->fd, out + done, wanted, stream->position);
            if (got < 0) {
                stream->failed = true;
                break;
            }
            done += static_cast<uLong>(got);
            stream->position += static_cast<std::uint64_t>(got);
            break;
        }
        Window* window = windowAt(*stream, stream->position);
        stream->lastRead = window;
        if (!window)
            break;
        const std::size_t from = static_cast<std::size_t>(stream->position - window->start);
        std::size_t piece = window->length - from;
        if (piece > wanted)
            piece = wanted;
        std::memcpy(out + done, window->bytes.get() + from, piece);
        done += static_cast<uLong>(piece);
        stream->position += piece;
    }
    return done;
}

uLong ZCALLBACK writeArchive(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/, uLong /*count*/) {
    return 0; // opened for reading only
}

ZPOS64_T ZCALLBACK tellArchive(voidpf /*opaque*/, voidpf opaqueStream) {
    return static_cast<ArchiveStream*>(opaqueStream)->position;
}

long ZCALLBACK seekArchive(voidpf /*opaque*/, voidpf opaqueStream, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<ArchiveStream*>(opaqueStream);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        stream->position = offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
        stream->position += offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_END:
        stream->position = stream->size + offset;
        return 0;
    default:
        return -1;
    }
}

int ZCALLBACK closeArchive(voidpf /*opaque*/, voidpf opaqueStream) {
    auto* stream = static_cast<ArchiveStream*>(opaqueStream);
    const int result = ::close(stream->fd);
    delete stream;
    return result;
}

int ZCALLBACK archiveError(voidpf /*opaque*/, voidpf opaqueStream) {
    return static_cast<ArchiveStream*>(opaqueStream)->failed ? 1 : 0;
}

const zlib_filefunc64_def* g_readerStandIn = nullptr;

} // namespace

void setZipReaderStandIn(const zlib_filefunc64_def* standIn) {
    g_readerStandIn = standIn;
}

namespace {

// The archive opened with this reader as the request says; null when it cannot be opened or is no archive.
unzFile openWithReader(const std::string& nativePath, OpenRequest request) {
    zlib_filefunc64_def table;
    table.zopen64_file = openArchive;
    table.zread_file = readArchive;
    table.zwrite_file = writeArchive;
    table.ztell64_file = tellArchive;
    table.zseek64_file = seekArchive;
    table.zclose_file = closeArchive;
    table.zerror_file = archiveError;
    // Only the open function reads the request, while unzOpen2_64 runs.
    table.opaque = &request;
    return unzOpen2_64(nativePath.c_str(), &table);
}

} // namespace

unzFile openZipForReading(const std::string& nativePath, struct stat* opened) {
    if (g_readerStandIn) {
        if (opened && ::stat(nativePath.c_str(), opened) != 0)
            *opened = {};
        zlib_filefunc64_def standIn = *g_readerStandIn;
        return unzOpen2_64(nativePath.c_str(), &standIn);
    }
    return openWithReader(nativePath, {-1, opened});
}

unzFile openZipThrough(int descriptor, const std::string& nativePath) {
    return descriptor < 0 ? nullptr : openWithReader(nativePath, {descriptor, nullptr});
}

} // namespace ZorivanLorix

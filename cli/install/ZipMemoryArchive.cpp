// Archives held in memory (the install descriptions the package commands carry): minizip's file functions
// over a block of bytes, and the inflation of such an archive's first entry.
#include "cli/install/ZipExtraction.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <minizip/unzip.h>

namespace ZorivanLorix {

namespace {

const std::size_t kMemoryInflateChunk = 65536;
const int kMemoryEntryNameSize = 256;

voidpf ZCALLBACK memoryOpen(voidpf opaque, const char* /*filename*/, int /*mode*/) {
    auto* source = static_cast<MemorySource*>(opaque);
    if (!source)
        return nullptr;
    auto* stream = new (std::nothrow) MemoryStream;
    if (!stream)
        return nullptr;
    // minizip only writes through this table when asked to; reading never touches the bytes.
    stream->base = const_cast<unsigned char*>(source->data);
    stream->size = source->length;
    stream->limit = source->length;
    stream->position = 0;
    return stream;
}

uLong ZCALLBACK memoryRead(voidpf /*opaque*/, voidpf opaqueStream, void* buffer, uLong count) {
    auto* stream = static_cast<MemoryStream*>(opaqueStream);
    uLong available = stream->size - stream->position;
    uLong n = count < available ? count : available;
    if (n > 0)
        std::memcpy(buffer, stream->base + stream->position, n);
    stream->position += static_cast<std::uint32_t>(n);
    return n;
}

uLong ZCALLBACK memoryWrite(voidpf /*opaque*/, voidpf opaqueStream, const void* buffer, uLong count) {
    auto* stream = static_cast<MemoryStream*>(opaqueStream);
    uLong available = stream->size - stream->position;
    uLong n = count < available ? count : available;
    if (n > 0)
        std::memcpy(stream->base + stream->position, buffer, n);
    stream->position += static_cast<std::uint32_t>(n);
    if (stream->position > stream->limit)
        stream->limit = stream->position;
    return n;
}

long ZCALLBACK memoryTell(voidpf /*opaque*/, voidpf opaqueStream) {
    return static_cast<long>(static_cast<MemoryStream*>(opaqueStream)->position);
}

long ZCALLBACK memorySeek(voidpf /*opaque*/, voidpf opaqueStream, uLong offset, int origin) {
    auto* stream = static_cast<MemoryStream*>(opaqueStream);
    std::uint64_t newPosition;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        newPosition = offset;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        newPosition = static_cast<std::uint64_t>(stream->position) + offset;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        newPosition = static_cast<std::uint64_t>(stream->limit) + offset;
        break;
    default:
        return -1;
    }
    if (newPosition > stream->size)
        return 1;
    if (newPosition > stream->limit) {
        std::memset(stream->base + stream->limit, 0, static_cast<std::size_t>(newPosition - stream->limit));
    }
    stream->position = static_cast<std::uint32_t>(newPosition);
    return 0;
}

int ZCALLBACK memoryClose(voidpf /*opaque*/, voidpf opaqueStream) {
    delete static_cast<MemoryStream*>(opaqueStream);
    return 0;
}

int ZCALLBACK memoryError(voidpf /*opaque*/, voidpf /*stream*/) {
    return 0;
}

} // namespace

void fillMemoryFileFunctions(zlib_filefunc_def_s* table, MemorySource* source) {
    table->zopen_file = memoryOpen;
    table->zread_file = memoryRead;
    table->zwrite_file = memoryWrite;
    table->ztell_file = memoryTell;
    table->zseek_file = memorySeek;
    table->zclose_file = memoryClose;
    table->zerror_file = memoryError;
    table->opaque = source;
}

int unzipFromMemory(const unsigned char* data, const std::uint32_t* length, std::string& out,
                    bool* tooLarge) {
    if (tooLarge)
        *tooLarge = false;
    if (!data || !length || *length == 0)
        return -1;
    MemorySource source;
    source.data = data;
    source.length = *length;
    zlib_filefunc_def table;
    fillMemoryFileFunctions(&table, &source);
    unzFile zip = unzOpen2("memory", &table);
    if (!zip)
        return -1;
    int result = -1;
    if (unzGoToFirstFile(zip) == UNZ_OK) {
        unz_file_info64 info;
        char storedName[kMemoryEntryNameSize + 1] = {0};
        std::vector<char> buffer;
        const bool known = unzGetCurrentFileInfo64(zip, &info, storedName, kMemoryEntryNameSize, nullptr, 0,
                                                   nullptr, 0) == UNZ_OK;
        // The size the archive declares refuses an entry above the limit before anything is inflated.
        const bool declaredTooLarge = known && info.uncompressed_size > kMaxInMemoryEntryBytes;
        if (declaredTooLarge && tooLarge)
            *tooLarge = true;
        if (known && !declaredTooLarge && unzOpenCurrentFilePassword(zip, nullptr) == UNZ_OK) {
            buffer.resize(kMemoryInflateChunk);
            bool failed = false;
            std::size_t inflated = 0;
            // The text grows at most to the limit: room for the size the archive declares (never more
            // than the limit) is taken at once, and more only as the bytes come, never past the limit, so
            // that an archive which lies about its size costs no more than the limit and one copy.
            const std::size_t start = out.size();
            const std::size_t ceiling = start + kMaxInMemoryEntryBytes;
            out.reserve(start + static_cast<std::size_t>(
                                    std::min<ZPOS64_T>(info.uncompressed_size, kMaxInMemoryEntryBytes)));
            for (;;) {
                int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
                if (n < 0) {
                    failed = true;
                    break;
                }
                if (n == 0)
                    break;
                inflated += static_cast<std::size_t>(n);
                if (inflated > kMaxInMemoryEntryBytes) {
                    if (tooLarge)
                        *tooLarge = true;
                    failed = true;
                    break;
                }
                const std::size_t needed = out.size() + static_cast<std::size_t>(n);
                if (needed > out.capacity())
                    out.reserve(std::min(std::max(needed, out.capacity() * 2), ceiling));
                out.append(buffer.data(), static_cast<std::size_t>(n));
            }
            if (unzCloseCurrentFile(zip) != UNZ_OK)
                failed = true;
            result = failed ? -1 : 0;
        }
    }
    unzClose(zip);
    return result;
}

} // namespace ZorivanLorix

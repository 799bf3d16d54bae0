// The chunked copy with progress and abort that the backup jobs share, and its checked form for a restore.

#include "cli/core/ProgressCopy.h"

#include <vector>

#include "cli/core/Numbers.h"
#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"
#include "platform/Platform.h"

namespace ZorivanLorix {

namespace {

// Moves the source's bytes chunk by chunk, each counted as progress and followed by a look for an abort
// request, to the source's end or, for a `limit` of 0 or more, until that many bytes have moved (the end
// is then not asked for). `copied` gets the bytes moved. Copied, Aborted or Failed; nothing is closed.
ProgressCopyResult moveChunks(File_platformIndependent& source, File_platformIndependent& destination,
                              std::int32_t chunkSize, int progressStatus, std::int64_t limit,
                              std::int64_t& copied) {
    // Used only where the kernel cannot move the bytes itself.
    std::vector<char> buffer;
    StatusXml& status = StatusXml::instance();
    ProgressObserver* observer = ProgressObserver::instance();
    copied = 0;
    while (!status.abortRequested()) {
        std::int32_t maximum = chunkSize;
        if (limit >= 0) {
            if (copied >= limit)
                return ProgressCopyResult::Copied;
            if (limit - copied < maximum)
                maximum = static_cast<std::int32_t>(limit - copied);
        }
        std::int32_t count = 0;
        const int result = source.copyChunkTo(destination, maximum, count, buffer);
        if (count <= 0)
            return result == 1 ? ProgressCopyResult::Copied : ProgressCopyResult::Failed;
        copied += count;
        observer->addProgress(count, progressStatus);
        status.checkAbortRequest();
    }
    return ProgressCopyResult::Aborted;
}

// Closes both files after the chunks have moved: a destination the disk did not take whole fails the
// copy, and one that did not end as a copy goes.
ProgressCopyResult finish(File_platformIndependent& source, File_platformIndependent& destination,
                          ProgressCopyResult result) {
    source.release();
    if (!destination.closeWritten() && result == ProgressCopyResult::Copied)
        result = ProgressCopyResult::Failed;
    if (result == ProgressCopyResult::Copied)
        return result;
    destination.remove();
    if (result == ProgressCopyResult::Aborted)
        ProgressObserver::instance()->reportAbort(std::wstring());
    return result;
}

// How the file open as `now` moved from the one checked; empty when it is that file, unchanged.
std::wstring howItMoved(const FileIdentity& now, const FileIdentity& checked) {
    if (now.device != checked.device || now.inode != checked.inode)
        return L"is another file than the one checked";
    if (now.size != checked.size)
        return L"holds " + formatInt64(now.size) + L" bytes now";
    if (!platform::sameFile(now, checked))
        return L"was written or changed since its check";
    return std::wstring();
}

} // namespace

ProgressCopyResult copyWithProgress(File_platformIndependent& source, File_platformIndependent& destination,
                                    std::int32_t chunkSize, int progressStatus, std::int64_t* copied) {
    std::int64_t moved = 0;
    const ProgressCopyResult result = finish(
        source, destination, moveChunks(source, destination, chunkSize, progressStatus, -1, moved));
    if (copied)
        *copied = moved;
    return result;
}

ProgressCopyResult copyCheckedWithProgress(File_platformIndependent& source,
                                           File_platformIndependent& destination, std::int32_t chunkSize,
                                           int progressStatus, const FileIdentity& checked,
                                           std::wstring& change) {
    change.clear();
    std::int64_t moved = 0;
    ProgressCopyResult result =
        moveChunks(source, destination, chunkSize, progressStatus, checked.size, moved);
    if (result == ProgressCopyResult::Copied) {
        // One look at the descriptor once the bytes are across: the file read was the one checked, and
        // nothing has written or changed it since, so the bytes copied are the ones checked, all of them.
        FileIdentity now;
        const bool seen = source.openedIdentity(now);
        if (seen) {
            change = howItMoved(now, checked);
            if (change.empty() && moved < checked.size)
                change = L"ended after " + formatInt64(moved) + L" bytes";
        }
        if (!seen || !change.empty())
            result = ProgressCopyResult::Failed;
    }
    return finish(source, destination, result);
}

} // namespace ZorivanLorix

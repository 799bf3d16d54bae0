#include "cli/core/ProgressCopy.h"

#include <string>
#include <vector>

#include "cli/core/ProgressObserver.h"
#include "cli/core/StatusXml.h"

namespace ZorivanLorix {

ProgressCopyResult copyWithProgress(File_platformIndependent& source, File_platformIndependent& destination,
                                    std::int32_t chunkSize, int progressStatus) {
    // Used only where the kernel cannot move the bytes itself.
    std::vector<char> buffer;
    StatusXml& status = StatusXml::instance();
    ProgressObserver* observer = ProgressObserver::instance();
    bool error = false;
    while (!status.abortRequested() && !error) {
        std::int32_t count = 0;
        const int result = source.copyChunkTo(destination, chunkSize, count, buffer);
        if (count <= 0) {
            if (result == 1) {
                source.release();
                destination.release();
                return ProgressCopyResult::Copied;
            }
            error = true;
            break;
        }
        observer->addProgress(count, progressStatus);
        status.checkAbortRequest();
    }
    source.release();
    destination.release();
    destination.remove();
    if (error)
        return ProgressCopyResult::Failed;
    observer->reportAbort(std::wstring());
    return ProgressCopyResult::Aborted;
}

} // namespace ZorivanLorix

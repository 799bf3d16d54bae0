#pragma once
// Makes the segment at start-up and removes it at an orderly exit. The one channel and the segment's
// name are process-wide: the command object, the progress monitor and the answer readers use them.

#include <QByteArray>
#include <QString>

namespace ZorivanLorix {

class SharedMemoryChannel;

class SharedMemoryChannelOwner {
public:
    explicit SharedMemoryChannelOwner(const QString& name);
    ~SharedMemoryChannelOwner();
    SharedMemoryChannelOwner(const SharedMemoryChannelOwner&) = delete;
    SharedMemoryChannelOwner& operator=(const SharedMemoryChannelOwner&) = delete;
};

// The channel made by the owner; null before it and after its end.
SharedMemoryChannel* sharedMemoryChannel();
// At most `most` bytes of the segment's text from byte `from` on, shorter when the text ends there,
// through the one channel, opened anew (the back end may have made it anew). False, with an empty part,
// when there is no channel or the segment cannot be opened or read. The answer readers read through
// readBackendAnswerPart (BackendAnswer.h), which logs the failure.
bool readSharedMemoryPart(qsizetype from, qsizetype most, QByteArray& part);
// The segment's logical name, as the back end's first argument field carries it.
QString sharedMemorySegmentName();

} // namespace ZorivanLorix

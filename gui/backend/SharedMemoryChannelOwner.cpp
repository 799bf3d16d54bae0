/*
 * Keeps the process's one channel and its name in file-level state, which the owner's constructor
 * fills and its destructor takes down. Segment failures end here as log entries or a false result,
 * not as exceptions.
 */
#include "gui/backend/SharedMemoryChannelOwner.h"

#include "gui/backend/SharedMemoryChannel.h"
#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

namespace {
SharedMemoryChannel* theChannel = nullptr;
// Outlives the owner: the name stays readable after the channel is gone.
QString& theName() {
    static QString name;
    return name;
}
} // namespace

SharedMemoryChannelOwner::SharedMemoryChannelOwner(const QString& name) {
    theName() = name;
    delete theChannel;
    theChannel = new SharedMemoryChannel(name.toStdString());
    try {
        // A failed creation keeps the channel object, so later users get a non-null pointer and
        // meet the failure in their own open().
        theChannel->create();
    } catch (const ForeignSegmentError&) {
        // The start goes on; every command then refuses to run over this segment.
        GuiLogger::instance()->addEntry(QStringLiteral("INTERPROCESS EXCEPTION 6!"));
        GuiLogger::instance()->addEntry(QStringLiteral(
            "The shared memory segment belongs to another user or is open to others: not used"));
    } catch (const boost::interprocess::interprocess_exception&) {
        GuiLogger::instance()->addEntry(QStringLiteral("INTERPROCESS EXCEPTION 6!"));
    }
}

SharedMemoryChannelOwner::~SharedMemoryChannelOwner() {
    // Removal goes by the name the channel holds, so it must precede the delete.
    if (theChannel)
        theChannel->remove();
    delete theChannel;
    theChannel = nullptr;
}

SharedMemoryChannel* sharedMemoryChannel() {
    return theChannel;
}

bool readSharedMemoryPart(qsizetype from, qsizetype most, QByteArray& part) {
    part.clear();
    if (!theChannel)
        return false;
    try {
        std::string read;
        theChannel->open();
        // A `from` past the text area, or negative and so huge after the cast, is clamped to its
        // end: the part is empty, the result still true.
        theChannel->read(read, std::size_t(from), std::size_t(most));
        part = QByteArray(read.data(), qsizetype(read.size()));
        return true;
    } catch (const boost::interprocess::interprocess_exception&) {
        return false;
    }
}

QString sharedMemorySegmentName() {
    return theName();
}

} // namespace ZorivanLorix

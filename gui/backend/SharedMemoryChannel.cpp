#include "gui/backend/SharedMemoryChannel.h"

#include <algorithm>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/permissions.hpp>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "gui/core/Constants.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ProgramEnvironment.h"
#include "platform/Platform.h"
#include "platform/SharedSegmentLayout.h"

namespace ipc = boost::interprocess;

namespace ZorivanLorix {

namespace {

const int kLockTimeoutMilliseconds = 2000;

bool backendChildRuns() {
    std::vector<platform::ProcessEntry> processes;
    platform::readableProcesses(processes);
    const long self = platform::processId();
    const QString backend = kBackendProgramFileName;
    for (const platform::ProcessEntry& process : processes) {
        if (process.parentId == self &&
            QString::fromStdString(process.name).compare(backend, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

SharedMemoryChannel::BackendCheck& backendCheck() {
    static SharedMemoryChannel::BackendCheck check = backendChildRuns;
    return check;
}

// Holds the lock for one copy. Only this GUI's own back end can hold the lock for long; when none runs,
// the holder died during a copy and nothing else would ever free the word.
class SegmentLock {
public:
    explicit SegmentLock(segment::LockWord* lock) : m_lock(lock) {
        while (!segment::acquireWithin(
            m_lock, static_cast<unsigned>(timeoutMilliseconds(kLockTimeoutMilliseconds)))) {
            if (backendCheck() && backendCheck()())
                continue;
            GuiLogger::instance()->addEntry(
                QStringLiteral("Shared memory lock held without a running back end: freed"));
            segment::release(m_lock);
        }
    }
    ~SegmentLock() { segment::release(m_lock); }
    SegmentLock(const SegmentLock&) = delete;
    SegmentLock& operator=(const SegmentLock&) = delete;

private:
    segment::LockWord* m_lock;
};

// The whole segment mapped; a segment of another size is not ours to touch.
class MappedSegment {
public:
    explicit MappedSegment(const ipc::shared_memory_object& segment) : m_region(segment, ipc::read_write) {
        if (m_region.get_size() < segment::kSegmentSize)
            throw ipc::interprocess_exception("the shared segment has the wrong size");
    }
    segment::LockWord* lock() { return reinterpret_cast<segment::LockWord*>(m_region.get_address()); }
    char* text() { return static_cast<char*>(m_region.get_address()) + segment::kLockSize; }

private:
    ipc::mapped_region m_region;
};

// Only this user's own segment, closed to group and others, may carry the documents; and only a segment
// at all (a FIFO or device planted under the name opens too). Judged on the opened descriptor, so a
// segment swapped under the name between a check and the use cannot slip by.
void requirePrivate(const ipc::shared_memory_object& segment) {
    struct stat status {};
    if (::fstat(segment.get_mapping_handle().handle, &status) != 0)
        throw ipc::interprocess_exception("the shared segment cannot be examined");
    if (!S_ISREG(status.st_mode) || status.st_uid != platform::userId() || (status.st_mode & 077) != 0)
        throw ForeignSegmentError();
}

// Whether an open failed because something else holds the name: a segment this user may not open, or an
// object no segment is (a symbolic link, which is never followed, or a folder, which the C library
// reports as an invalid argument, as it does a name that no segment can have). Any other failure, above
// all a name nothing holds, is not that.
bool nameHeldByAnother(const ipc::interprocess_exception& error, const std::string& object) {
    switch (error.get_native_error()) {
    case EACCES:
    case EPERM:
    case ELOOP:
    case EISDIR:
        return true;
    case EINVAL:
        return object.size() > 1 && object[0] == '/' && object.find('/', 1) == std::string::npos &&
               object != "/." && object != "/..";
    default:
        return error.get_error_code() == ipc::security_error;
    }
}

// The object of the name opened for reading and writing (a FIFO opened so never waits for a partner);
// ForeignSegmentError when another holds the name, any other failure as it came.
ipc::shared_memory_object openNamed(const std::string& object) {
    try {
        return ipc::shared_memory_object(ipc::open_only, object.c_str(), ipc::read_write);
    } catch (const ipc::interprocess_exception& error) {
        if (nameHeldByAnother(error, object))
            throw ForeignSegmentError();
        throw;
    }
}

enum class Occupant { None, Own, Foreign };

// Who holds the name now. Only a segment of this user's counts as its own: it may be removed.
Occupant occupantOf(const std::string& object) {
    try {
        ipc::shared_memory_object existing = openNamed(object);
        struct stat status {};
        const bool own = ::fstat(existing.get_mapping_handle().handle, &status) == 0 &&
                         S_ISREG(status.st_mode) && status.st_uid == platform::userId();
        return own ? Occupant::Own : Occupant::Foreign;
    } catch (const ForeignSegmentError&) {
        return Occupant::Foreign;
    } catch (const ipc::interprocess_exception&) {
        // Other failures (no such segment, a name no segment can have) leave the creation to fail or not.
        return Occupant::None;
    }
}

} // namespace

SharedMemoryChannel::SharedMemoryChannel(const std::string& name) : m_name(name) {}

SharedMemoryChannel::~SharedMemoryChannel() {
    m_name.clear();
}

void SharedMemoryChannel::create() {
    const std::string object = platform::segmentObjectName(m_name);
    const Occupant occupant = occupantOf(object);
    if (occupant == Occupant::Foreign)
        throw ForeignSegmentError();
    if (occupant == Occupant::Own)
        ipc::shared_memory_object::remove(object.c_str());
    // Exclusive: a segment someone made between the removal and here makes this fail, never ours.
    ipc::shared_memory_object created(ipc::create_only, object.c_str(), ipc::read_write,
                                      ipc::permissions(0600));
    requirePrivate(created);
    m_segment.swap(created);
    m_segment.truncate(static_cast<ipc::offset_t>(segment::kSegmentSize));
}

void SharedMemoryChannel::open() {
    // Ours would open: what this user may not open, or what is no segment, belongs to someone else.
    ipc::shared_memory_object opened = openNamed(platform::segmentObjectName(m_name));
    requirePrivate(opened);
    m_segment.swap(opened);
}

bool SharedMemoryChannel::remove() {
    const std::string object = platform::segmentObjectName(m_name);
    try {
        // Another user's segment under the name stays where it is: it was never ours to remove.
        return occupantOf(object) == Occupant::Own && ipc::shared_memory_object::remove(object.c_str());
    } catch (const ipc::interprocess_exception&) {
        return false;
    }
}

void SharedMemoryChannel::write(const std::string& text) {
    MappedSegment mapped(m_segment);
    if (text.size() + 1 > segment::kTextAreaSize)
        return;
    SegmentLock lock(mapped.lock());
    std::memcpy(mapped.text(), text.c_str(), text.size() + 1);
}

bool SharedMemoryChannel::read(std::string& text) {
    return read(text, segment::kTextAreaSize);
}

bool SharedMemoryChannel::read(std::string& text, std::size_t most) {
    return read(text, 0, most);
}

bool SharedMemoryChannel::read(std::string& text, std::size_t from, std::size_t most) {
    MappedSegment mapped(m_segment);
    SegmentLock lock(mapped.lock());
    const std::size_t start = std::min<std::size_t>(from, segment::kTextAreaSize);
    const char* area = mapped.text() + start;
    const std::size_t length = std::min<std::size_t>(most, segment::kTextAreaSize - start);
    const void* nul = std::memchr(area, '\0', length);
    text.assign(area, nul ? static_cast<const char*>(nul) - area : length);
    return true;
}

void SharedMemoryChannel::setBackendRunningCheck(const BackendCheck& check) {
    backendCheck() = check;
}

} // namespace ZorivanLorix

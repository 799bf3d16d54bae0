#include "cli/core/SharedMemoryChannel.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/permissions.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include "cli/core/BackendLogger.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"
#include "platform/SharedSegmentLayout.h"

namespace ipc = boost::interprocess;

namespace ZorivanLorix {

struct SharedMemoryChannel::Impl {
    ipc::shared_memory_object segment;
    std::string objectName; // the user's own system object for the segment's name
    // Mapped at the first read or write and kept while the channel lives: on a virtual machine a map
    // and unmap of the 8 MiB cost more than the copy of a status document.
    ipc::mapped_region region;

    ipc::mapped_region& mapped() {
        if (!region.get_address()) {
            ipc::mapped_region fresh(segment, ipc::read_write);
            region.swap(fresh);
        }
        return region;
    }
};

namespace {
// Holds the segment's lock for the copy of one document and releases it on every way out.
class LockGuard {
public:
    explicit LockGuard(segment::LockWord* lock) : m_lock(lock) { segment::acquire(m_lock); }
    ~LockGuard() { segment::release(m_lock); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    segment::LockWord* m_lock;
};

segment::LockWord* lockWordOf(const ipc::mapped_region& region) {
    return reinterpret_cast<segment::LockWord*>(region.get_address());
}

char* textAreaOf(const ipc::mapped_region& region) {
    return static_cast<char*>(region.get_address()) + segment::kLockSize;
}

// Only the user's own segment, closed to group and others, carries its documents: one made by another
// user could be read by that user and hold commands of its own. Judged on the descriptor in hand.
bool isPrivate(const ipc::shared_memory_object& segment) {
    struct stat status {};
    return ::fstat(segment.get_mapping_handle().handle, &status) == 0 &&
           status.st_uid == platform::userId() && (status.st_mode & 077) == 0;
}

// A segment under the name that is not the user's private one (or that the user cannot even open).
bool heldByAnother(const std::string& objectName) {
    try {
        ipc::shared_memory_object existing(ipc::open_only, objectName.c_str(), ipc::read_only);
        return !isPrivate(existing);
    } catch (const ipc::interprocess_exception& error) {
        return error.get_error_code() == ipc::security_error;
    }
}
} // namespace

SharedMemoryChannel::SharedMemoryChannel(const std::string& name)
    : m_name(name), m_named(!name.empty()), m_impl(new Impl) {
    m_impl->objectName = platform::segmentObjectName(name);
}

SharedMemoryChannel::~SharedMemoryChannel() {
    m_named = false;
    m_open = false;
    m_name.clear();
    m_impl.reset(); // closes the handle; the segment itself stays
}

int SharedMemoryChannel::create() {
    if (!m_named)
        return -1;
    const char* objectName = m_impl->objectName.c_str();
    bool made = false;
    try {
        // A stale segment of the name goes only when it is the user's private one; any other is left
        // alone, and the run ends with its channel error.
        if (heldByAnother(m_impl->objectName))
            return -1;
        ipc::shared_memory_object::remove(objectName);
        ipc::permissions ownerOnly(0600);
        // Exclusive: should someone make the name in between, this fails rather than using theirs.
        ipc::shared_memory_object created(ipc::create_only, objectName, ipc::read_write, ownerOnly);
        made = true;
        if (!isPrivate(created))
            throw std::runtime_error("the new segment is not private");
        created.truncate(static_cast<ipc::offset_t>(segment::kSegmentSize));
        m_impl->segment.swap(created);
        m_impl->region = ipc::mapped_region();
        m_open = true;
        return 0;
    } catch (const std::exception&) {
        if (made) {
            try {
                ipc::shared_memory_object::remove(objectName);
            } catch (const std::exception&) {
            }
        }
        m_open = false;
        return -1;
    }
}

int SharedMemoryChannel::open() {
    if (!m_named)
        return -1;
    try {
        ipc::shared_memory_object opened(ipc::open_only, m_impl->objectName.c_str(), ipc::read_write);
        if (!isPrivate(opened)) {
            logLine(L"Shared memory not private, not used!!! " + fromUtf8(m_name));
            return -1;
        }
        m_impl->segment.swap(opened);
        m_impl->region = ipc::mapped_region();
        m_open = true;
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

int SharedMemoryChannel::write(const char* text) {
    if (!m_named || !m_open || !text)
        return -1;
    try {
        const ipc::mapped_region& region = m_impl->mapped();
        // A segment of another size is not ours to write: never copy past its end.
        if (region.get_size() < segment::kSegmentSize)
            return -1;
        const std::size_t length = std::strlen(text);
        if (length + 1 > segment::kTextAreaSize)
            return -1;
        LockGuard lock(lockWordOf(region));
        std::memcpy(textAreaOf(region), text, length + 1);
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

int SharedMemoryChannel::read(std::string& text) {
    if (!m_named || !m_open)
        return -1;
    try {
        const ipc::mapped_region& region = m_impl->mapped();
        if (region.get_size() < segment::kSegmentSize)
            return -1;
        LockGuard lock(lockWordOf(region));
        const char* area = textAreaOf(region);
        const void* nul = std::memchr(area, '\0', segment::kTextAreaSize);
        const std::size_t length =
            nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - area) : segment::kTextAreaSize;
        text.assign(area, length);
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

bool SharedMemoryChannel::isStillNamed() const {
    if (!m_named || !m_open)
        return false;
    try {
        ipc::shared_memory_object named(ipc::open_only, m_impl->objectName.c_str(), ipc::read_only);
        struct stat now {};
        struct stat held {};
        return ::fstat(named.get_mapping_handle().handle, &now) == 0 &&
               ::fstat(m_impl->segment.get_mapping_handle().handle, &held) == 0 &&
               now.st_dev == held.st_dev && now.st_ino == held.st_ino;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
// The channel the reports of this run go through, kept from one report to the next (a validation
// reports once per installed file). It is used again only while the name still leads to its segment:
// a segment the GUI removed or replaced is looked up afresh, as on the first report.
std::unique_ptr<SharedMemoryChannel> g_reportChannel;
std::string g_reportChannelName;
} // namespace

bool writeXmlToSharedMemory(const tinyxml2::XMLDocument& document) {
    const std::string text = printXml(document);
    // Every stored document also goes to standard output, followed by its NUL, with one write.
    std::string echo = text;
    echo.push_back('\0');
    std::fwrite(echo.data(), 1, echo.size(), stdout);
    std::fflush(stdout);

    const std::wstring name = fromUtf8(workFolderName);
    if (text.size() + 1 > segment::kTextAreaSize) {
        logLine(L"Fail to write into shared memory!!! " + name);
        return false;
    }
    if (!g_reportChannel || g_reportChannelName != workFolderName || !g_reportChannel->isStillNamed()) {
        g_reportChannel.reset();
        auto channel = std::make_unique<SharedMemoryChannel>(workFolderName);
        if (channel->open() != 0) {
            channel->create();
            if (channel->open() != 0) {
                logLine(L"Fail to open shared memory!!! " + name);
                return false;
            }
        }
        g_reportChannel = std::move(channel);
        g_reportChannelName = workFolderName;
    }
    if (g_reportChannel->write(text.c_str()) != 0) {
        logLine(L"Fail to write into shared memory!!! " + name);
        return false;
    }
    return true;
}

bool writeAnswerDocument(const tinyxml2::XMLDocument& document) {
    if (useSharedMemory)
        return writeXmlToSharedMemory(document);
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || !root->Name())
        return false;
    const std::wstring path = workFolderPath() + L"/ud_" + fromUtf8(root->Name()) + L".xml";
    const std::string native = nativePath(path);
    if (native.empty() || !isTrustedWorkPath(nativePath(workFolderPath())) || !isTrustedWorkPath(native))
        return false;
    return saveXmlFile(document, path);
}

} // namespace ZorivanLorix

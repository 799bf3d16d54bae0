#include "cli/core/SharedMemoryChannel.h"

#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "cli/core/BackendLogger.h"
#include "cli/core/NativePaths.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"
#include "platform/SharedSegmentLayout.h"

namespace ZorivanLorix {

namespace {
// An open segment: its descriptor and, from the first read or write on, its mapping.
class Segment {
public:
    Segment() = default;
    explicit Segment(int fd) : m_fd(fd) {}
    ~Segment() { reset(); }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;
    void swap(Segment& other) {
        std::swap(m_fd, other.m_fd);
        std::swap(m_address, other.m_address);
        std::swap(m_size, other.m_size);
    }
    void reset() {
        if (m_address)
            ::munmap(m_address, m_size);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_address = nullptr;
        m_size = 0;
    }
    int fd() const { return m_fd; }
    // The whole segment mapped for reading and writing; null when it cannot be (one smaller than the
    // layout is never mapped: nothing is copied past its end).
    char* mapped() {
        if (m_address)
            return static_cast<char*>(m_address);
        struct stat status {};
        if (m_fd < 0 || ::fstat(m_fd, &status) != 0 ||
            static_cast<std::size_t>(status.st_size) < segment::kSegmentSize)
            return nullptr;
        void* address = ::mmap(nullptr, segment::kSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (address == MAP_FAILED)
            return nullptr;
        m_address = address;
        m_size = segment::kSegmentSize;
        return static_cast<char*>(m_address);
    }

private:
    int m_fd = -1;
    void* m_address = nullptr;
    std::size_t m_size = 0;
};
} // namespace

struct SharedMemoryChannel::Impl {
    // Mapped at the first read or write and kept while the channel lives: on a virtual machine a map
    // and unmap of the 8 MiB cost more than the copy of a status document.
    Segment segment;
    std::string objectName; // the user's own system object for the segment's name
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

segment::LockWord* lockWordOf(char* area) {
    return reinterpret_cast<segment::LockWord*>(area);
}

char* textAreaOf(char* area) {
    return area + segment::kLockSize;
}

// Only the user's own segment, closed to group and others, carries its documents: one made by another
// user could be read by that user and hold commands of its own. Judged on the descriptor in hand.
bool isPrivate(int fd) {
    struct stat status {};
    return fd >= 0 && ::fstat(fd, &status) == 0 && status.st_uid == platform::userId() &&
           (status.st_mode & 077) == 0;
}

// Whatever holds the name that is not the user's private segment: another user's segment, one the
// user cannot even open, and a link, a FIFO or a folder, which the open refuses at once.
bool heldByAnother(const std::string& objectName) {
    const platform::OutsideFile existing = platform::openSharedObject(objectName, platform::OpenUse::Read);
    if (!existing.ok())
        return existing.refusal != platform::OpenRefusal::Missing;
    const bool own = isPrivate(existing.fd);
    ::close(existing.fd);
    return !own;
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
    m_impl.reset(); // closes the descriptor; the segment itself stays
}

int SharedMemoryChannel::create() {
    if (!m_named)
        return -1;
    const char* objectName = m_impl->objectName.c_str();
    // A stale segment of the name goes only when it is the user's private one; anything else is left
    // alone, and the run ends with its channel error.
    if (heldByAnother(m_impl->objectName))
        return -1;
    ::shm_unlink(objectName);
    // Exclusive: should someone make the name in between, this fails rather than using theirs.
    const platform::OutsideFile created =
        platform::openSharedObject(m_impl->objectName, platform::OpenUse::CreateNew, 0600);
    if (!created.ok()) {
        m_open = false;
        return -1;
    }
    Segment made(created.fd);
    if (!isPrivate(made.fd()) || ::ftruncate(made.fd(), static_cast<off_t>(segment::kSegmentSize)) != 0) {
        ::shm_unlink(objectName);
        m_open = false;
        return -1;
    }
    m_impl->segment.swap(made);
    m_open = true;
    return 0;
}

int SharedMemoryChannel::open() {
    if (!m_named)
        return -1;
    const platform::OutsideFile opened =
        platform::openSharedObject(m_impl->objectName, platform::OpenUse::Update);
    if (!opened.ok())
        return -1;
    Segment segment(opened.fd);
    if (!isPrivate(segment.fd())) {
        logLine(L"Shared memory not private, not used!!! " + fromUtf8(m_name));
        return -1;
    }
    m_impl->segment.swap(segment);
    m_open = true;
    return 0;
}

int SharedMemoryChannel::write(const char* text) {
    if (!m_named || !m_open || !text)
        return -1;
    // A segment of another size is not ours to write: never copy past its end.
    char* area = m_impl->segment.mapped();
    if (!area)
        return -1;
    const std::size_t length = std::strlen(text);
    if (length + 1 > segment::kTextAreaSize)
        return -1;
    LockGuard lock(lockWordOf(area));
    std::memcpy(textAreaOf(area), text, length + 1);
    return 0;
}

int SharedMemoryChannel::read(std::string& text) {
    if (!m_named || !m_open)
        return -1;
    char* mapped = m_impl->segment.mapped();
    if (!mapped)
        return -1;
    LockGuard lock(lockWordOf(mapped));
    const char* area = textAreaOf(mapped);
    const void* nul = std::memchr(area, '\0', segment::kTextAreaSize);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - area) : segment::kTextAreaSize;
    text.assign(area, length);
    return 0;
}

bool SharedMemoryChannel::isStillNamed() const {
    if (!m_named || !m_open)
        return false;
    const platform::OutsideFile named =
        platform::openSharedObject(m_impl->objectName, platform::OpenUse::Read);
    if (!named.ok())
        return false;
    struct stat now {};
    struct stat held {};
    const bool same = ::fstat(named.fd, &now) == 0 && ::fstat(m_impl->segment.fd(), &held) == 0 &&
                      now.st_dev == held.st_dev && now.st_ino == held.st_ino;
    ::close(named.fd);
    return same;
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

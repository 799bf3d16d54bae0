#pragma once
// A segment someone else made under the channel's name before the programs came: another user's (the
// tests run as root and hand it over), or one open to everybody. It keeps a document of its own, and
// tells whether anybody wrote into it or took it away.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/Platform.h"
#include "platform/SharedSegmentLayout.h"
#include "tests/support/TestUsers.h"

namespace ZorivanLorix {

struct PlantedKind {
    const char* what;
    unsigned owner; // a user id; the test's own when it is the effective user
    unsigned mode;
};

inline unsigned anotherUser() {
    return testUsers::kAnotherUser;
}

// The kinds of segment no program may use: another user's closed one, another user's open one, and the
// test user's own open to group and others.
inline const PlantedKind kForeignSegments[] = {
    {"another user's, mode 0600", anotherUser(), 0600},
    {"another user's, mode 0666", anotherUser(), 0666},
    {"own, mode 0666", static_cast<unsigned>(::geteuid()), 0666},
    {"own, mode 0640", static_cast<unsigned>(::geteuid()), 0640},
};

class PlantedSegment {
public:
    static constexpr const char* kText =
        "<CommandSequence><Command CommandName=\"GET_INFO\"/></CommandSequence>";

    // The segment behind the channel `name`, of full size with kText in its text area. ok() is false
    // when it could not be made (another user's needs root).
    PlantedSegment(const std::string& name, const PlantedKind& kind)
        : m_object(platform::segmentObjectName(name)) {
        ::shm_unlink(m_object.c_str());
        const int fd = ::shm_open(m_object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return;
        bool made = ::ftruncate(fd, static_cast<off_t>(segment::kSegmentSize)) == 0;
        if (made) {
            void* area = ::mmap(nullptr, segment::kSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            made = area != MAP_FAILED;
            if (made) {
                std::memcpy(static_cast<char*>(area) + segment::kLockSize, kText, std::strlen(kText) + 1);
                ::munmap(area, segment::kSegmentSize);
            }
        }
        made = made && ::fchmod(fd, kind.mode) == 0;
        if (made && kind.owner != ::geteuid())
            made = ::fchown(fd, kind.owner, static_cast<gid_t>(-1)) == 0;
        ::close(fd);
        m_ok = made && intact();
        if (!made)
            ::shm_unlink(m_object.c_str());
    }
    ~PlantedSegment() { ::shm_unlink(m_object.c_str()); }
    PlantedSegment(const PlantedSegment&) = delete;
    PlantedSegment& operator=(const PlantedSegment&) = delete;

    bool ok() const { return m_ok; }

    // Still there, of the same size, with only the planted document in it and the lock word free.
    bool intact() const {
        const int fd = ::shm_open(m_object.c_str(), O_RDONLY, 0);
        if (fd < 0)
            return false;
        struct stat status {};
        bool same =
            ::fstat(fd, &status) == 0 && static_cast<std::size_t>(status.st_size) == segment::kSegmentSize;
        if (same) {
            void* area = ::mmap(nullptr, segment::kSegmentSize, PROT_READ, MAP_SHARED, fd, 0);
            same = area != MAP_FAILED;
            if (same) {
                const char* bytes = static_cast<const char*>(area);
                const std::size_t length = std::strlen(kText) + 1;
                same = std::memcmp(bytes + segment::kLockSize, kText, length) == 0;
                // Zero everywhere else: the lock word and the rest of the text area.
                for (std::size_t i = 0; same && i < segment::kSegmentSize; ++i) {
                    if (i >= segment::kLockSize && i < segment::kLockSize + length)
                        continue;
                    same = bytes[i] == 0;
                }
                ::munmap(area, segment::kSegmentSize);
            }
        }
        ::close(fd);
        return same;
    }

    // Owner and mode as planted: nobody made the name anew.
    bool sameAs(const PlantedKind& kind) const {
        struct stat status {};
        return ::stat(("/dev/shm" + m_object).c_str(), &status) == 0 && status.st_uid == kind.owner &&
               (status.st_mode & 0777) == kind.mode;
    }

private:
    std::string m_object;
    bool m_ok = false;
};

// Something that is no segment put under the channel's name by another user: a symbolic link to a
// private segment of the test user's own (whoever followed it would find a segment to use), a FIFO or a
// folder. It tells whether it is still there as planted, and whether the segment behind the link was
// touched.
class PlantedObject {
public:
    enum Kind { Link, Fifo, Folder };

    PlantedObject(const std::string& name, Kind kind)
        : m_path("/dev/shm" + platform::segmentObjectName(name)), m_kind(kind),
          m_target(name + "-target",
                   PlantedKind{"own, mode 0600", static_cast<unsigned>(::geteuid()), 0600}) {
        remove();
        bool made = false;
        switch (kind) {
        case Link:
            made = m_target.ok() && ::symlink(targetPath(name).c_str(), m_path.c_str()) == 0;
            break;
        case Fifo:
            made = ::mkfifo(m_path.c_str(), 0666) == 0 && ::chmod(m_path.c_str(), 0666) == 0;
            break;
        case Folder:
            made = ::mkdir(m_path.c_str(), 0777) == 0 && ::chmod(m_path.c_str(), 0777) == 0;
            break;
        }
        m_ok = made && ::lchown(m_path.c_str(), anotherUser(), static_cast<gid_t>(-1)) == 0 && intact();
        if (m_ok && kind == Link)
            m_link = linkText();
    }
    ~PlantedObject() { remove(); }
    PlantedObject(const PlantedObject&) = delete;
    PlantedObject& operator=(const PlantedObject&) = delete;

    bool ok() const { return m_ok; }

    // Still there, of its kind and owner, and the segment behind a link as it was.
    bool intact() const {
        struct stat status {};
        if (::lstat(m_path.c_str(), &status) != 0 || status.st_uid != anotherUser())
            return false;
        switch (m_kind) {
        case Link:
            return S_ISLNK(status.st_mode) && (m_link.empty() || linkText() == m_link) && m_target.intact();
        case Fifo:
            return S_ISFIFO(status.st_mode);
        case Folder:
            return S_ISDIR(status.st_mode);
        }
        return false;
    }

private:
    static std::string targetPath(const std::string& name) {
        return "/dev/shm" + platform::segmentObjectName(name + "-target");
    }
    std::string linkText() const {
        char text[4096];
        const ssize_t length = ::readlink(m_path.c_str(), text, sizeof text);
        return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
    }
    void remove() {
        if (::unlink(m_path.c_str()) != 0)
            ::rmdir(m_path.c_str());
    }

    std::string m_path;
    Kind m_kind;
    PlantedSegment m_target;
    std::string m_link;
    bool m_ok = false;
};

inline const struct PlantedObjectKind {
    const char* what;
    PlantedObject::Kind kind;
} kPlantedObjects[] = {
    {"another user's link to a private segment", PlantedObject::Link},
    {"another user's FIFO", PlantedObject::Fifo},
    {"another user's folder", PlantedObject::Folder},
};

} // namespace ZorivanLorix

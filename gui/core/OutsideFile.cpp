#include "gui/core/OutsideFile.h"

#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/core/DevicePath.h"
#include "gui/core/DiskName.h"
#include "gui/core/GuardedXml.h"

namespace ZorivanLorix {

namespace {
std::function<void(const QByteArray&)>& checkedHook() {
    static std::function<void(const QByteArray&)> hook;
    return hook;
}

// Opens what a handle of O_PATH names: the very file that was looked up and checked, wherever its name
// has gone since, and never by that name. The kernel's own link to the handle's file is the one way to
// open it again without a name.
int openThroughHandle(int handle, int flags) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(handle);
    return ::open(self.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

OutsideFile::State stateOf(const struct stat& status, qint64 limit) {
    if (!S_ISREG(status.st_mode))
        return OutsideFile::NotRegular;
    return status.st_size > limit ? OutsideFile::TooLarge : OutsideFile::Open;
}

// A part of a device path that names an entry of its folder: never its parent or itself.
bool isPlainPart(const QString& part) {
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..") &&
           !part.contains(QLatin1Char('/'));
}

// The name a new file is written under beside `target` before it takes its own, of the form the back
// end gives its copies in progress, so that one left behind by a program that died meanwhile is removed
// by the back end's next copy into that folder and shown by no list: "<target>.<number>.lorixpart", or
// "<number>.lorixpart" where that would pass the longest name the file systems allow, so that every
// name they take can be written.
QByteArray passingName(const QByteArray& target) {
    constexpr qsizetype kLongestName = 255;
    const QByteArray number = QByteArray::number(QRandomGenerator::global()->generate()) + ".lorixpart";
    const QByteArray beside = target + '.' + number;
    return beside.size() <= kLongestName ? beside : number;
}

class Descriptor {
public:
    explicit Descriptor(int value = -1) : m_value(value) {}
    ~Descriptor() {
        if (m_value >= 0)
            ::close(m_value);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_value; }
    void reset(int value) {
        if (m_value >= 0)
            ::close(m_value);
        m_value = value;
    }
    int release() {
        const int value = m_value;
        m_value = -1;
        return value;
    }

private:
    int m_value;
};
} // namespace

qint64 outsideFileLimit(OutsideKind kind) {
    switch (kind) {
    case OutsideKind::StartDocument:
        return xmlLimits(XmlKind::StartDocument).maxBytes;
    case OutsideKind::PendingActionRecord:
        return xmlLimits(XmlKind::DeviceFile).maxBytes;
    case OutsideKind::RouteFile:
        // A route of some thousand points takes a few hundred kilobytes.
        return qint64(16) * 1024 * 1024;
    case OutsideKind::ContactFile:
        // Ten thousand contact lines take about 1.5 MB.
        return qint64(8) * 1024 * 1024;
    case OutsideKind::DeviceContactsFile:
        // A contact file at its own limit (8 MiB) added to the file that an import of ten thousand contacts
        // made (about 1.5 MB), with room.
        return qint64(16) * 1024 * 1024;
    case OutsideKind::Picture:
        break;
    }
    return std::numeric_limits<qint64>::max();
}

OutsideFile::OutsideFile() : m_file(new QFile) {}
OutsideFile::~OutsideFile() = default;
OutsideFile::OutsideFile(OutsideFile&& other) noexcept = default;
OutsideFile& OutsideFile::operator=(OutsideFile&& other) noexcept = default;

void OutsideFile::setCheckedHook(std::function<void(const QByteArray& name)> hook) {
    checkedHook() = std::move(hook);
}

OutsideFile OutsideFile::failed(State state, OutsideKind kind) {
    OutsideFile result;
    result.m_kind = kind;
    result.m_state = state;
    return result;
}

OutsideFile OutsideFile::openAt(int folder, const QByteArray& name, OutsideKind kind, Access access,
                                Lookup lookup) {
    if (name.isEmpty())
        return failed(Missing, kind);
    const qint64 limit = outsideFileLimit(kind);
    const int lookupFlags = O_PATH | O_CLOEXEC | (lookup == FollowLink ? 0 : O_NOFOLLOW);
    const Descriptor handle(::openat(folder, name.constData(), lookupFlags));
    if (handle.get() < 0)
        return failed(errno == ENOENT || errno == ENOTDIR ? Missing : Unopened, kind);
    struct stat checked {};
    if (::fstat(handle.get(), &checked) != 0)
        return failed(Unopened, kind);
    const State state = stateOf(checked, limit);
    if (state != Open)
        return failed(state, kind);
    if (checkedHook())
        checkedHook()(name);
    Descriptor opened(openThroughHandle(handle.get(), access == ReadWrite ? O_RDWR : O_RDONLY));
    struct stat status {};
    if (opened.get() < 0 || ::fstat(opened.get(), &status) != 0)
        return failed(Unopened, kind);
    // The handle's own file, as it is now.
    if (status.st_dev != checked.st_dev || status.st_ino != checked.st_ino)
        return failed(NotRegular, kind);
    if (stateOf(status, limit) != Open)
        return failed(stateOf(status, limit), kind);
    // Reads wait for data like those of any regular file.
    const int flags = ::fcntl(opened.get(), F_GETFL);
    if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failed(Unopened, kind);
    OutsideFile result;
    result.m_kind = kind;
    const QIODevice::OpenMode mode = access == ReadWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly;
    if (!result.m_file->open(opened.get(), mode, QFileDevice::AutoCloseHandle))
        return failed(Unopened, kind);
    opened.release();
    result.m_state = Open;
    return result;
}

OutsideFile OutsideFile::openPcFile(const QString& path, OutsideKind kind) {
    // The user's own file in the user's own folders: a link there is the user's way of naming it, and
    // what it leads to gets every check a file named directly gets.
    return openAt(AT_FDCWD, diskNameBytes(path), kind, ReadOnly, FollowLink);
}

OutsideFile OutsideFile::openDeviceFile(const QString& drivePath, OutsideKind kind, Access access) {
    QString text = drivePath;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    // "E:name" is a name at the drive's root.
    const QString folder = slash < 0 ? text.left(2) : text.left(slash + 1);
    const QString name = slash < 0 ? text.mid(2) : text.mid(slash + 1);
    const OutsideFolder found = OutsideFolder::openDeviceFolder(folder);
    if (!found.isOpen())
        return failed(Missing, kind);
    return found.openFile(name, kind, access);
}

bool OutsideFile::readAll(QByteArray& bytes) {
    bytes.clear();
    if (!isOpen())
        return false;
    const qint64 limit = outsideFileLimit(m_kind);
    // A file that grew after it was opened is still read no further than one byte past the limit.
    bytes = limit == std::numeric_limits<qint64>::max() ? m_file->readAll() : m_file->read(limit + 1);
    if (m_file->error() != QFileDevice::NoError || bytes.size() > limit) {
        bytes.clear();
        return false;
    }
    return true;
}

OutsideFolder::OutsideFolder() = default;

OutsideFolder::~OutsideFolder() {
    if (m_handle >= 0)
        ::close(m_handle);
}

OutsideFolder::OutsideFolder(OutsideFolder&& other) noexcept : m_handle(other.m_handle) {
    other.m_handle = -1;
}

OutsideFolder& OutsideFolder::operator=(OutsideFolder&& other) noexcept {
    if (this != &other) {
        if (m_handle >= 0)
            ::close(m_handle);
        m_handle = other.m_handle;
        other.m_handle = -1;
    }
    return *this;
}

OutsideFolder OutsideFolder::openDeviceFolder(const QString& drivePath, bool createLast) {
    OutsideFolder result;
    // The drive's folder is the platform's to name; from there on nothing is followed.
    const QString root = deviceFilePath(drivePath.left(2));
    if (root.isEmpty())
        return result;
    Descriptor current(::open(diskNameBytes(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (current.get() < 0)
        return result;
    QString below = drivePath.mid(2);
    below.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype at = 0; at < parts.size(); ++at) {
        if (!isPlainPart(parts.at(at)))
            return result;
        const QByteArray part = diskNameBytes(parts.at(at));
        const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(current.get(), part.constData(), flags);
        if (next < 0 && errno == ENOENT && createLast && at == parts.size() - 1 &&
            (::mkdirat(current.get(), part.constData(), 0777) == 0 || errno == EEXIST))
            next = ::openat(current.get(), part.constData(), flags);
        if (next < 0)
            return result;
        current.reset(next);
    }
    result.m_handle = current.release();
    return result;
}

OutsideFile OutsideFolder::openFile(const QString& name, OutsideKind kind, OutsideFile::Access access) const {
    if (!isOpen() || !isPlainPart(name))
        return OutsideFile::failed(OutsideFile::Missing, kind);
    return OutsideFile::openAt(m_handle, diskNameBytes(name), kind, access, OutsideFile::RefuseLink);
}

OutsideFile OutsideFolder::createFile(const QString& name, OutsideKind kind) const {
    if (!isOpen() || !isPlainPart(name))
        return OutsideFile::failed(OutsideFile::Missing, kind);
    Descriptor created(::openat(m_handle, diskNameBytes(name).constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    if (created.get() < 0)
        return OutsideFile::failed(errno == EEXIST ? OutsideFile::NotRegular : OutsideFile::Unopened, kind);
    OutsideFile result;
    result.m_kind = kind;
    if (!result.m_file->open(created.get(), QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
        return OutsideFile::failed(OutsideFile::Unopened, kind);
    created.release();
    result.m_state = OutsideFile::Open;
    return result;
}

bool OutsideFolder::writeFile(const QString& name, const std::function<bool(QFile& file)>& fill) const {
    if (!isOpen() || !isPlainPart(name))
        return false;
    const QByteArray target = diskNameBytes(name);
    QByteArray passing;
    Descriptor created;
    for (int attempt = 0; attempt < 100 && created.get() < 0; ++attempt) {
        passing = passingName(target);
        created.reset(::openat(m_handle, passing.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
        if (created.get() < 0 && errno != EEXIST)
            return false;
    }
    if (created.get() < 0)
        return false;
    const int descriptor = created.get();
    bool written = false;
    {
        QFile file;
        written = file.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) && fill(file) &&
                  file.flush();
    }
    // Complete on the disk before it takes the name, as a saved file is (where the file system can say).
    written = written && (::fsync(descriptor) == 0 || errno == EINVAL);
    written = ::close(created.release()) == 0 && written;
    if (!written || ::renameat(m_handle, passing.constData(), m_handle, target.constData()) != 0) {
        ::unlinkat(m_handle, passing.constData(), 0);
        return false;
    }
    return true;
}

bool OutsideFolder::removeFile(const QString& name) const {
    return isOpen() && isPlainPart(name) && ::unlinkat(m_handle, diskNameBytes(name).constData(), 0) == 0;
}

bool OutsideFolder::removeEmptyFolder(const QString& name) const {
    return isOpen() && isPlainPart(name) &&
           ::unlinkat(m_handle, diskNameBytes(name).constData(), AT_REMOVEDIR) == 0;
}

} // namespace ZorivanLorix

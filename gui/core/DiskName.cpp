#include "gui/core/DiskName.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8.h>

namespace ZorivanLorix {

namespace {
constexpr char32_t kByteEscapeBase = 0xF700;

bool isByteEscape(char32_t value) {
    return value >= kByteEscapeBase + 0x80 && value <= kByteEscapeBase + 0xFF;
}

void appendEscapedBytes(std::string::const_iterator from, std::string::const_iterator to,
                        std::u32string& result) {
    for (; from != to; ++from)
        result.push_back(kByteEscapeBase + static_cast<unsigned char>(*from));
}
} // namespace

QString diskNameText(const QByteArray& bytes) {
    const std::string text = bytes.toStdString();
    std::u32string result;
    auto at = text.begin();
    while (at != text.end()) {
        const auto invalid = utf8::find_invalid(at, text.end());
        while (at != invalid) {
            const auto start = at;
            const char32_t value = utf8::next(at, invalid);
            if (isByteEscape(value))
                appendEscapedBytes(start, at, result);
            else
                result.push_back(value);
        }
        if (at == text.end())
            break;
        appendEscapedBytes(at, at + 1, result);
        ++at;
    }
    return QString::fromStdU32String(result);
}

QByteArray diskNameBytes(const QString& text) {
    QByteArray result;
    const std::u32string characters = text.toStdU32String();
    for (char32_t value : characters) {
        if (isByteEscape(value)) {
            result.append(static_cast<char>(value - kByteEscapeBase));
            continue;
        }
        std::string encoded;
        utf8::append(static_cast<std::uint32_t>(value), std::back_inserter(encoded));
        result.append(encoded.data(), static_cast<qsizetype>(encoded.size()));
    }
    return result;
}

QString readableDiskName(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (isByteEscape(c.unicode()))
            c = QChar(static_cast<char16_t>(c.unicode() - kByteEscapeBase));
    }
    return result;
}

bool diskPathExists(const QString& path) {
    struct stat status {};
    return !path.isEmpty() && ::stat(diskNameBytes(path).constData(), &status) == 0;
}

bool openDiskFile(QFile& file, const QString& path, qint64 maxBytes) {
    const QByteArray name = diskNameBytes(path);
    // Looked at before it is opened: opening a FIFO waits for a writer, a device may act on the open.
    struct stat named {};
    if (path.isEmpty() || ::stat(name.constData(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_size > maxBytes)
        return false;
    // The name may lead elsewhere by the time it is opened: the open does not wait either, and what it
    // opened is judged again.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return false;
    struct stat status {};
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes ||
        flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

bool readDiskFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    bytes.clear();
    QFile file;
    if (!openDiskFile(file, path, maxBytes))
        return false;
    // A file that grew after it was opened is still read no further than one byte past the limit.
    bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes) {
        bytes.clear();
        return false;
    }
    return true;
}

QString diskPathOfShown(const QString& path) {
    if (path.isEmpty() || diskPathExists(path))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return path;
    const QString folder = slash == 0 ? QStringLiteral("/") : diskPathOfShown(path.left(slash));
    const QString shown = path.mid(slash + 1);
    DIR* entries = ::opendir(diskNameBytes(folder).constData());
    if (!entries)
        return path;
    QString found;
    int matches = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (QFile::decodeName(name) == shown) {
            found = diskNameText(name);
            ++matches;
        }
    }
    ::closedir(entries);
    if (matches != 1)
        return path;
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + found;
}

} // namespace ZorivanLorix

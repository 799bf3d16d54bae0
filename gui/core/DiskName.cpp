/*
 * Carries file names between raw bytes and text without loss, and finds the real path behind one
 * that was shown with unreadable bytes replaced. diskNameText and diskNameBytes are inverses, and
 * the path functions turn text back into bytes before each system call, so names that are not
 * UTF-8 still reach the right file.
 */
#include "gui/core/DiskName.h"

#include <QFile>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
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
            // A genuine character of the escape range must be escaped too, or diskNameBytes would
            // turn it into a single byte. U+F780, stored as EF 9E 80, becomes U+F7EF U+F79E
            // U+F780.
            if (isByteEscape(value))
                appendEscapedBytes(start, at, result);
            else
                result.push_back(value);
        }
        if (at == text.end())
            break;
        // Only one byte is escaped before the search resumes, so valid text right after a bad byte
        // is still read as text.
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
    // Walking UTF-16 units is enough here, as the whole escape range fits in single units.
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

QString diskPathOfShown(const QString& path) {
    if (path.isEmpty() || diskPathExists(path))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return path;
    // The parent folder is resolved first, by recursion that ends at the root, at a part without a
    // slash or at a path that exists; its real bytes are needed to open it.
    const QString folder = slash == 0 ? QStringLiteral("/") : diskPathOfShown(path.left(slash));
    const QString shown = path.mid(slash + 1);
    DIR* entries = ::opendir(diskNameBytes(folder).constData());
    if (!entries)
        return path;
    QString found;
    int matches = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        // Entries are compared in their decoded form but kept in the escaped form, which alone
        // leads back to the bytes on disk.
        if (QFile::decodeName(name) == shown) {
            found = diskNameText(name);
            ++matches;
        }
    }
    ::closedir(entries);
    // Two different names can look the same once decoded, so anything but a single match gives the
    // path back unchanged.
    if (matches != 1)
        return path;
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + found;
}

} // namespace ZorivanLorix

#include "gui/core/GuardedXml.h"

#include <QIODevice>
#include <QXmlStreamReader>

namespace ZorivanLorix {

namespace {
constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
// The deepest real document (a GET_INFO answer, a geocoding answer) nests fewer than ten levels.
constexpr int kMaxDepth = 64;

template <typename Text> bool withinLimits(const Text& text, qint64 length, XmlKind kind, QString* error) {
    const XmlLimits limits = xmlLimits(kind);
    if (length > limits.maxBytes) {
        if (error)
            *error = QStringLiteral("The document is larger than %1 bytes").arg(limits.maxBytes);
        return false;
    }
    QXmlStreamReader reader(text);
    // As the tree's parser reads it: prefixes are plain parts of the names.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > limits.maxDepth) {
            if (error)
                *error = QStringLiteral("The document nests more than %1 elements").arg(limits.maxDepth);
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

template <typename Text>
bool readWithinLimits(const Text& text, qint64 length, XmlKind kind, QDomDocument& document, QString* error) {
    if (!withinLimits(text, length, kind, error)) {
        document = QDomDocument();
        return false;
    }
    return static_cast<bool>(document.setContent(text, false, error));
}
} // namespace

XmlLimits xmlLimits(XmlKind kind) {
    switch (kind) {
    case XmlKind::DeviceFile: // a pending-action record is a few hundred bytes
        return {64 * kKiB, kMaxDepth};
    case XmlKind::StartDocument: // a few hundred bytes
        return {64 * kKiB, kMaxDepth};
    case XmlKind::ServerAnswer: // the longest, a content list with its release notes, is well under 1 MiB
        return {32 * kMiB, kMaxDepth};
    case XmlKind::BackendAnswer: // the channel carries at most 8 MiB
        return {16 * kMiB, kMaxDepth};
    case XmlKind::Contacts: // an import stops at 10,000 contacts, a feed entry is a few KiB
        return {64 * kMiB, kMaxDepth};
    case XmlKind::ProgramFile: // the largest, the error catalogue, is under 100 KiB
        return {16 * kMiB, kMaxDepth};
    }
    return {0, 0};
}

bool xmlWithinLimits(const QByteArray& text, XmlKind kind, QString* error) {
    return withinLimits(text, text.size(), kind, error);
}

bool readGuardedXml(const QByteArray& text, XmlKind kind, QDomDocument& document, QString* error) {
    return readWithinLimits(text, text.size(), kind, document, error);
}

bool readGuardedXml(const QString& text, XmlKind kind, QDomDocument& document, QString* error) {
    return readWithinLimits(text, text.size(), kind, document, error);
}

bool readGuardedXml(QIODevice* device, XmlKind kind, QDomDocument& document, QString* error) {
    QByteArray text;
    if (device) {
        // One byte past the limit is enough to know the document is too large.
        const qint64 wanted = xmlLimits(kind).maxBytes + 1;
        while (text.size() < wanted) {
            const QByteArray chunk = device->read(wanted - text.size());
            if (chunk.isEmpty())
                break;
            text += chunk;
        }
    }
    return readGuardedXml(text, kind, document, error);
}

} // namespace ZorivanLorix

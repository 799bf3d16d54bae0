#include "gui/core/GuardedXml.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringView>
#include <QXmlStreamReader>
#include <optional>

namespace ZorivanLorix {

namespace {
constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;
// The deepest real document (a GET_INFO answer, a geocoding answer) nests fewer than ten levels.
constexpr int kMaxDepth = 64;
// No real element carries more than ten attributes.
constexpr int kMaxAttributes = 64;

// The limits of a kind whose size limit is `bytes`: a real document of any kind holds fewer than one
// element (and fewer than one attribute) per 32 bytes.
constexpr XmlLimits limitsFor(qint64 bytes) {
    return {bytes, kMaxDepth, kMaxAttributes, bytes / 32, bytes / 32};
}

QString tooManyAttributes(int limit) {
    return QStringLiteral("An element of the document has more than %1 attributes").arg(limit);
}

// The reader expands one reference to an entity of the document's own to at most this many characters
// (its default entity expansion limit, nested references included).
constexpr qint64 kEntityExpansion = 4096;

// What the count before the XML reader finds.
struct ScanResult {
    bool attributesWithin = true; // no start tag has more attributes than the limit
    qint64 entityReferences = 0;  // references to entities other than the five predefined ones
};

// The attributes of the document's start tags, counted without the XML reader: the reader compares each
// attribute of an element with every earlier one before it reports the element, so an element of a
// hundred thousand attributes holds it for minutes. The count is the number of '=' outside quoted values
// between a tag's '<' and its '>'. '<' may not stand inside an attribute value (the reader stops there),
// so every start tag the reader takes in is counted exactly; comments, CDATA sections and processing
// instructions are skipped as the reader skips them, and what else is counted (end tags, declarations)
// can only count too many. Elements that come out of entities are counted as the reader reports them.
// The same pass counts the references to the document's own entities in text and quoted values: the
// reader expands each one, so a short document of many references would grow to gigabytes.
template <typename Unit> class TagScanner {
public:
    explicit TagScanner(int limit) : m_limit(limit) {}

    ScanResult scan(const Unit* text, qsizetype length) {
        enum State { Content, InTag, InQuote, Skip } state = Content;
        ScanResult result;
        Unit quote = 0;
        const char* skipEnd = nullptr; // what ends a skipped part
        int count = 0;
        for (qsizetype i = 0; i < length; ++i) {
            const Unit c = text[i];
            if (c == Unit('&') && (state == Content || state == InQuote) && isEntityReference(text + i, length - i))
                ++result.entityReferences;
            switch (state) {
            case Skip:
                if (c == Unit(skipEnd[0]) && startsWith(text + i, length - i, skipEnd)) {
                    i += qsizetype(qstrlen(skipEnd)) - 1;
                    state = Content;
                }
                break;
            case InQuote:
                if (c == quote)
                    state = InTag;
                break;
            case Content:
            case InTag:
                if (c == Unit('<')) {
                    const Unit* rest = text + i;
                    const qsizetype left = length - i;
                    if (startsWith(rest, left, "<!--")) {
                        state = Skip, skipEnd = "-->", i += 3;
                    } else if (startsWith(rest, left, "<![CDATA[")) {
                        state = Skip, skipEnd = "]]>", i += 8;
                    } else if (startsWith(rest, left, "<?")) {
                        state = Skip, skipEnd = "?>", i += 1;
                    } else {
                        state = InTag;
                        count = 0;
                    }
                } else if (state == InTag) {
                    if (c == Unit('>')) {
                        state = Content;
                    } else if (c == Unit('"') || c == Unit('\'')) {
                        quote = c;
                        state = InQuote;
                    } else if (c == Unit('=') && ++count > m_limit) {
                        result.attributesWithin = false;
                        return result;
                    }
                }
                break;
            }
        }
        return result;
    }

private:
    static bool startsWith(const Unit* text, qsizetype length, const char* prefix) {
        qsizetype i = 0;
        for (; prefix[i]; ++i)
            if (i >= length || text[i] != Unit(prefix[i]))
                return false;
        return true;
    }

    // `text` starts with '&': anything but a character reference or a predefined entity may name one of
    // the document's own (what does not parse is the reader's to refuse).
    static bool isEntityReference(const Unit* text, qsizetype length) {
        if (length > 1 && text[1] == Unit('#'))
            return false;
        for (const char* predefined : {"&lt;", "&gt;", "&amp;", "&apos;", "&quot;"})
            if (startsWith(text, length, predefined))
                return false;
        return true;
    }

    int m_limit;
};

ScanResult scanText(QStringView text, int limit) {
    return TagScanner<char16_t>(limit).scan(text.utf16(), text.size());
}

// Encodings in which '<', '>', '=', '&' and the quotes are the bytes they are in ASCII and no byte of
// another character looks like one of them.
bool isAsciiSafe(QByteArrayView name) {
    const QByteArray lower = name.toByteArray().toLower();
    return lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii" ||
           lower.startsWith("iso-8859-") || lower == "latin1" || lower == "latin-1" ||
           lower.startsWith("windows-125");
}

// The encoding the XML declaration at the start of `text` names; empty without one.
QByteArray declaredEncoding(const QByteArray& text) {
    if (!text.startsWith("<?xml"))
        return QByteArray();
    const qsizetype end = text.indexOf("?>");
    const QByteArray declaration = text.left(end < 0 ? qMin<qsizetype>(text.size(), 256) : end);
    const qsizetype key = declaration.indexOf("encoding");
    if (key < 0)
        return QByteArray();
    qsizetype at = declaration.indexOf('=', key);
    while (at >= 0 && ++at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '\t'))
        ;
    if (at < 0 || at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return QByteArray();
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    return close < 0 ? QByteArray() : declaration.mid(at + 1, close - at - 1);
}

// The byte form is scanned as the reader will decode it: bytes that start in UTF-16 or UTF-32, or that
// name an encoding in which the markup's characters are not single ASCII bytes, are decoded first.
ScanResult scanText(const QByteArray& text, int limit) {
    const std::optional<QStringConverter::Encoding> detected = QStringConverter::encodingForData(text, u'<');
    if (detected && *detected != QStringConverter::Utf8)
        return scanText(QString(QStringDecoder(*detected).decode(text)), limit);
    const QByteArray declared = declaredEncoding(text);
    if (!declared.isEmpty() && !isAsciiSafe(declared)) {
        QStringDecoder decoder(declared.constData());
        if (decoder.isValid())
            return scanText(QString(decoder.decode(text)), limit);
    }
    return TagScanner<char>(limit).scan(text.constData(), text.size());
}

template <typename Text> bool withinLimits(const Text& text, qint64 length, XmlKind kind, QString* error) {
    const XmlLimits limits = xmlLimits(kind);
    if (length > limits.maxBytes) {
        if (error)
            *error = QStringLiteral("The document is larger than %1 bytes").arg(limits.maxBytes);
        return false;
    }
    const ScanResult scan = scanText(text, limits.maxAttributes);
    if (!scan.attributesWithin) {
        if (error)
            *error = tooManyAttributes(limits.maxAttributes);
        return false;
    }
    // Without entities of its own the document's text is never longer than the document.
    if (scan.entityReferences > (limits.maxBytes - length) / kEntityExpansion) {
        if (error)
            *error = QStringLiteral("The document's entities may expand it past %1 characters").arg(limits.maxBytes);
        return false;
    }
    QXmlStreamReader reader(text);
    // As the tree's parser reads it: prefixes are plain parts of the names.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    qint64 elements = 0;
    qint64 attributes = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > limits.maxDepth) {
            if (error)
                *error = QStringLiteral("The document nests more than %1 elements").arg(limits.maxDepth);
            return false;
        }
        if (++elements > limits.maxElements) {
            if (error)
                *error = QStringLiteral("The document has more than %1 elements").arg(limits.maxElements);
            return false;
        }
        // Only an element that came out of an entity can pass the scan with more: its entity's text is
        // short, so the reader's comparisons stayed few.
        const qsizetype own = reader.attributes().size();
        if (own > limits.maxAttributes) {
            if (error)
                *error = tooManyAttributes(limits.maxAttributes);
            return false;
        }
        attributes += own;
        if (attributes > limits.maxTotalAttributes) {
            if (error)
                *error = QStringLiteral("The document has more than %1 attributes")
                             .arg(limits.maxTotalAttributes);
            return false;
        }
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
        return limitsFor(64 * kKiB);
    case XmlKind::StartDocument: // a few hundred bytes
        return limitsFor(64 * kKiB);
    case XmlKind::ServerAnswer: // the longest, a content list with its release notes, stays below 2 MiB
        return limitsFor(8 * kMiB);
    case XmlKind::BackendAnswer: // the channel carries at most 8 MiB
        return limitsFor(8 * kMiB);
    case XmlKind::Contacts: // a feed of 100,000 contacts is about 14 MB
        return limitsFor(32 * kMiB);
    case XmlKind::ProgramFile: // the largest, the error catalogue, is under 100 KiB
        return limitsFor(1 * kMiB);
    }
    return {0, 0, 0, 0, 0};
}

bool startTagsWithinLimit(const QByteArray& text, int maxAttributes) {
    return scanText(text, maxAttributes).attributesWithin;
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

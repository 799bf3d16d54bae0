#include "gui/core/GuardedXml.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringConverter>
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

// What the pass before the XML reader refuses a document for.
enum class Refusal {
    None,
    Attributes,       // a start tag of more attributes than the limit
    DocumentType,     // a document type declaration
    Declaration,      // an XML declaration that does not follow XML's grammar, or one after the start
    Encoding,         // bytes that start as another encoding than UTF-8 (a byte-order mark, or "<" in UTF-16)
    DeclaredEncoding, // a declaration that names another encoding than UTF-8
};

QString refusalText(Refusal refusal, int maxAttributes) {
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::Attributes:
        return QStringLiteral("An element of the document has more than %1 attributes").arg(maxAttributes);
    case Refusal::DocumentType:
        return QStringLiteral("The document has a document type declaration");
    case Refusal::Declaration:
        return QStringLiteral("The document's XML declaration is malformed");
    case Refusal::Encoding:
        return QStringLiteral("The document is not in UTF-8");
    case Refusal::DeclaredEncoding:
        return QStringLiteral("The document declares another encoding than UTF-8");
    }
    return QString();
}

// The pass over the text made before the XML reader sees it, in the text's own units: the bytes of a
// UTF-8 document (no byte of another character looks like markup there) or the characters of a text
// already decoded. It refuses at the first place where the reader could take long:
// - a document type declaration: the reader compares each attribute definition of its internal subset
//   with every earlier one (80,000 definitions held it for 56 s), and the entities it declares grow the
//   text; no real document of any kind has one, and without one no entity can be declared;
// - an XML declaration read otherwise than XML reads it, or one that names another encoding than UTF-8:
//   the reader decodes the text as the declaration says, and markup written in another encoding (UTF-7
//   writes '<' as "+ADw-") would pass this pass unseen;
// - a start tag of more attributes than the limit: the reader compares each attribute of an element with
//   every earlier one before it reports the element. The count is the number of '=' outside quoted
//   values between a tag's '<' and its '>'. '<' may not stand inside an attribute value (the reader stops
//   there), so every start tag the reader takes in is counted exactly; comments, CDATA sections and
//   processing instructions are skipped as the reader skips them, and what else is counted (end tags)
//   can only count too many.
template <typename Unit> class MarkupScanner {
public:
    MarkupScanner(const Unit* text, qsizetype length, int maxAttributes)
        : m_text(text), m_length(length), m_limit(maxAttributes) {}

    Refusal scan() {
        qsizetype i = 0;
        const Refusal declaration = readDeclaration(i);
        return declaration != Refusal::None ? declaration : scanFrom(i);
    }

private:
    static bool isSpace(Unit c) {
        return c == Unit(' ') || c == Unit('\t') || c == Unit('\r') || c == Unit('\n');
    }

    bool startsWith(qsizetype at, const char* prefix) const {
        for (qsizetype i = 0; prefix[i]; ++i)
            if (at + i >= m_length || m_text[at + i] != Unit(prefix[i]))
                return false;
        return true;
    }

    // At `at`, the name "xml" as a processing instruction's whole target, in any case: the reader takes
    // it for an XML declaration.
    bool isDeclarationTarget(qsizetype at) const {
        for (qsizetype i = 0; i < 3; ++i) {
            if (at + i >= m_length)
                return false;
            const Unit c = m_text[at + i];
            if (c != Unit("xml"[i]) && c != Unit("XML"[i]))
                return false;
        }
        return at + 3 < m_length && (isSpace(m_text[at + 3]) || m_text[at + 3] == Unit('?'));
    }

    qsizetype skipSpace(qsizetype at) const {
        while (at < m_length && isSpace(m_text[at]))
            ++at;
        return at;
    }

    // `name` Eq quoted value at `at` (XML's Eq: white space may stand on either side of '='): the value's
    // bounds in `from` and `to`, and `at` moved past it; `at` stays where it was when there is none.
    bool readPseudoAttribute(qsizetype& at, const char* name, qsizetype& from, qsizetype& to) const {
        if (!startsWith(at, name))
            return false;
        qsizetype i = skipSpace(at + qsizetype(qstrlen(name)));
        if (i >= m_length || m_text[i] != Unit('='))
            return false;
        i = skipSpace(i + 1);
        if (i >= m_length || (m_text[i] != Unit('"') && m_text[i] != Unit('\'')))
            return false;
        const Unit quote = m_text[i];
        const qsizetype valueFrom = ++i;
        // The values of a declaration are short names: what markup may close is no part of them.
        while (i < m_length && m_text[i] != quote) {
            if (m_text[i] == Unit('<') || m_text[i] == Unit('>') || m_text[i] == Unit('?'))
                return false;
            ++i;
        }
        if (i >= m_length)
            return false;
        from = valueFrom;
        to = i;
        at = i + 1;
        return true;
    }

    bool valueIs(qsizetype from, qsizetype to, const char* expected) const {
        if (to - from != qsizetype(qstrlen(expected)))
            return false;
        for (qsizetype i = 0; i < to - from; ++i) {
            const Unit c = m_text[from + i];
            const Unit lower = c >= Unit('A') && c <= Unit('Z') ? Unit(c - Unit('A') + Unit('a')) : c;
            if (lower != Unit(expected[i]))
                return false;
        }
        return true;
    }

    // The XML declaration at the start, read by XML's grammar: '<?xml' VersionInfo EncodingDecl? SDDecl?
    // S? '?>', each pseudo-attribute after white space. `at` ends after it.
    Refusal readDeclaration(qsizetype& at) const {
        if (!startsWith(0, "<?xml") || m_length <= 5 || (!isSpace(m_text[5]) && m_text[5] != Unit('?')))
            return Refusal::None;
        qsizetype from = 0;
        qsizetype to = 0;
        qsizetype i = skipSpace(5);
        if (i == 5 || !readPseudoAttribute(i, "version", from, to))
            return Refusal::Declaration;
        qsizetype next = skipSpace(i);
        if (next > i && readPseudoAttribute(next, "encoding", from, to)) {
            if (!valueIs(from, to, "utf-8"))
                return Refusal::DeclaredEncoding;
            i = next;
            next = skipSpace(i);
        }
        if (next > i && readPseudoAttribute(next, "standalone", from, to))
            next = skipSpace(next);
        if (!startsWith(next, "?>"))
            return Refusal::Declaration;
        at = next + 2;
        return Refusal::None;
    }

    Refusal scanFrom(qsizetype from) const {
        enum State { Content, InTag, InQuote, Skip } state = Content;
        Unit quote = 0;
        const char* skipEnd = nullptr; // what ends a skipped part
        int count = 0;
        for (qsizetype i = from; i < m_length; ++i) {
            const Unit c = m_text[i];
            switch (state) {
            case Skip:
                if (c == Unit(skipEnd[0]) && startsWith(i, skipEnd)) {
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
                    if (startsWith(i, "<!--")) {
                        state = Skip, skipEnd = "-->", i += 3;
                    } else if (startsWith(i, "<![CDATA[")) {
                        state = Skip, skipEnd = "]]>", i += 8;
                    } else if (startsWith(i, "<!DOCTYPE")) {
                        return Refusal::DocumentType;
                    } else if (startsWith(i, "<?")) {
                        if (isDeclarationTarget(i + 2))
                            return Refusal::Declaration;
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
                        return Refusal::Attributes;
                    }
                }
                break;
            }
        }
        return Refusal::None;
    }

    const Unit* m_text;
    qsizetype m_length;
    int m_limit;
};

Refusal scanBeforeReader(QStringView text, int maxAttributes) {
    const qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    return MarkupScanner<char16_t>(text.utf16() + start, text.size() - start, maxAttributes).scan();
}

// The reader decodes bytes by their byte-order mark, else by the form of their first '<' (UTF-16 or
// UTF-32 without a mark), else by their XML declaration, else as UTF-8. Real documents of every kind
// are UTF-8 (some with the UTF-8 mark): anything else is refused here, so the bytes scanned are the
// characters the reader will see.
Refusal scanBeforeReader(const QByteArray& text, int maxAttributes) {
    const std::optional<QStringConverter::Encoding> detected = QStringConverter::encodingForData(text, u'<');
    if (detected && *detected != QStringConverter::Utf8)
        return Refusal::Encoding;
    const qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return MarkupScanner<char>(text.constData() + start, text.size() - start, maxAttributes).scan();
}

// The reader decodes what it is given at once: bytes are given a piece at a time, so the pass holds
// one piece decoded rather than the whole document (a server answer of 15 MB is 30 MB decoded), which
// takes it about a third less time. A text already decoded is given whole.
class Pieces {
public:
    explicit Pieces(const QByteArray& text) : m_bytes(text) {}
    explicit Pieces(const QString& text) : m_text(text), m_isText(true) {}

    bool giveNext(QXmlStreamReader& reader) {
        if (m_isText) {
            if (m_given > 0)
                return false;
            reader.addData(m_text);
            m_given = m_text.size();
            return true;
        }
        if (m_given >= m_bytes.size())
            return false;
        const qsizetype piece = qMin<qsizetype>(kPieceBytes, m_bytes.size() - m_given);
        reader.addData(m_bytes.mid(m_given, piece));
        m_given += piece;
        return true;
    }

private:
    static constexpr qsizetype kPieceBytes = 64 * 1024;
    QByteArray m_bytes;
    QString m_text;
    bool m_isText = false;
    qsizetype m_given = 0;
};

// The document's size and the pass before the reader.
template <typename Text>
bool admitsText(const Text& text, qint64 length, const XmlLimits& limits, QString* error) {
    if (length > limits.maxBytes) {
        if (error)
            *error = QStringLiteral("The document is larger than %1 bytes").arg(limits.maxBytes);
        return false;
    }
    const Refusal refusal = scanBeforeReader(text, limits.maxAttributes);
    if (refusal != Refusal::None) {
        if (error)
            *error = refusalText(refusal, limits.maxAttributes);
        return false;
    }
    return true;
}

template <typename Text> bool withinLimits(const Text& text, qint64 length, XmlKind kind, QString* error) {
    XmlLimitCheck check(kind);
    if (!admitsText(text, length, xmlLimits(kind), error))
        return false;
    QXmlStreamReader reader;
    // As the tree's parser reads it: prefixes are plain parts of the names.
    reader.setNamespaceProcessing(false);
    Pieces pieces(text);
    int depth = 0;
    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid &&
            reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && pieces.giveNext(reader))
            continue;
        if (reader.atEnd())
            break;
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token == QXmlStreamReader::StartElement && !check.startElement(reader, ++depth, error))
            return false;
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

XmlLimitCheck::XmlLimitCheck(XmlKind kind) : m_limits(xmlLimits(kind)) {}

bool XmlLimitCheck::admits(const QByteArray& text, QString* error) const {
    return admitsText(text, text.size(), m_limits, error);
}

bool XmlLimitCheck::startElement(const QXmlStreamReader& reader, int depth, QString* error) {
    if (depth > m_limits.maxDepth) {
        if (error)
            *error = QStringLiteral("The document nests more than %1 elements").arg(m_limits.maxDepth);
        return false;
    }
    if (++m_elements > m_limits.maxElements) {
        if (error)
            *error = QStringLiteral("The document has more than %1 elements").arg(m_limits.maxElements);
        return false;
    }
    m_attributes += reader.attributes().size();
    if (m_attributes > m_limits.maxTotalAttributes) {
        if (error)
            *error =
                QStringLiteral("The document has more than %1 attributes").arg(m_limits.maxTotalAttributes);
        return false;
    }
    return true;
}

XmlLimits xmlLimits(XmlKind kind) {
    switch (kind) {
    case XmlKind::DeviceFile: // a pending-action record is a few hundred bytes
        return limitsFor(64 * kKiB);
    case XmlKind::StartDocument: // a few hundred bytes
        return limitsFor(64 * kKiB);
    case XmlKind::ServerAnswer: // the longest, a content list of 5,000 items of three packages, is 15.3 MB
        return limitsFor(32 * kMiB);
    case XmlKind::BackendAnswer: // the channel carries at most 8 MiB
        return limitsFor(8 * kMiB);
    case XmlKind::Contacts: // a feed of 100,000 contacts is about 14 MB
        return limitsFor(32 * kMiB);
    case XmlKind::ProgramFile: // the largest, the error catalogue, is under 100 KiB
        return limitsFor(1 * kMiB);
    }
    return {0, 0, 0, 0, 0};
}

bool passesScanBeforeReader(const QByteArray& text, int maxAttributes, QString* error) {
    const Refusal refusal = scanBeforeReader(text, maxAttributes);
    if (refusal != Refusal::None && error)
        *error = refusalText(refusal, maxAttributes);
    return refusal == Refusal::None;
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

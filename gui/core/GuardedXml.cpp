#include "gui/core/GuardedXml.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QStringConverter>
#include <QStringView>
#include <QXmlStreamReader>
#include <optional>

#include "gui/core/OneByteEncoding.h"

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
    DeclaredEncoding, // a declaration that names an encoding that is not taken
    Undecodable,      // a byte that stands for no character in the one-byte encoding the text declares
};

// Documents that writers outside this system write, who may write them in an encoding of one byte per
// character; the device's pending-action record and the back end's answers are this system's own, in
// UTF-8.
bool takesOneByteEncodings(XmlKind kind) {
    return kind == XmlKind::StartDocument || kind == XmlKind::ServerAnswer || kind == XmlKind::Contacts ||
           kind == XmlKind::ProgramFile;
}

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
    case Refusal::Undecodable:
        return QStringLiteral("The document has a byte that is no character of the encoding it declares");
    }
    return QString();
}

// The pass over the text made before the XML reader sees it, in the text's own units: the bytes of a
// UTF-8 document (no byte of another character looks like markup there) or the characters of a text
// already decoded. It refuses at the first place where the reader could take long:
// - a document type declaration: the reader compares each attribute definition of its internal subset
//   with every earlier one (80,000 definitions held it for 56 s), and the entities it declares grow the
//   text; no real document of any kind has one, and without one no entity can be declared;
// - an XML declaration read otherwise than XML reads it, or one that names another encoding than UTF-8
//   (or, where one is taken, an encoding of one byte per character): the reader decodes the text as the
//   declaration says, and markup written in another encoding (UTF-7 writes '<' as "+ADw-") would pass
//   this pass unseen. A text in a one-byte encoding is scanned only once decoded;
// - a start tag of more attributes than the limit: the reader compares each attribute of an element with
//   every earlier one before it reports the element. The count is the number of '=' outside quoted
//   values between a tag's '<' and its '>'. '<' may not stand inside an attribute value (the reader stops
//   there), so every start tag the reader takes in is counted exactly; comments, CDATA sections and
//   processing instructions are skipped as the reader skips them, and what else is counted (end tags)
//   can only count too many.
template <typename Unit> class MarkupScanner {
public:
    MarkupScanner(const Unit* text, qsizetype length, int maxAttributes, bool oneByteEncodings = false)
        : m_text(text), m_length(length), m_limit(maxAttributes), m_oneByteEncodings(oneByteEncodings) {}

    Refusal scan() {
        qsizetype i = 0;
        const Refusal declaration = readDeclaration(i);
        if (declaration != Refusal::None || !m_encoding.isEmpty())
            return declaration;
        return scanFrom(i);
    }

    // The one-byte encoding the declaration names (the converter's name), empty for UTF-8; where its
    // name stands in the text.
    const QByteArray& oneByteEncoding() const { return m_encoding; }
    qsizetype encodingFrom() const { return m_encodingFrom; }
    qsizetype encodingTo() const { return m_encodingTo; }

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

    // Takes the encoding named from `from` to `to` when it is one of one byte per character and such an
    // encoding is taken.
    bool takeOneByteEncoding(qsizetype from, qsizetype to) {
        if (!m_oneByteEncodings)
            return false;
        QByteArray name;
        for (qsizetype i = from; i < to; ++i) {
            if (m_text[i] < Unit(1) || m_text[i] > Unit(0x7e))
                return false;
            name += char(m_text[i]);
        }
        m_encoding = ZorivanLorix::oneByteEncoding(name);
        m_encodingFrom = from;
        m_encodingTo = to;
        return !m_encoding.isEmpty();
    }

    // The XML declaration at the start, read by XML's grammar: '<?xml' VersionInfo EncodingDecl? SDDecl?
    // S? '?>', each pseudo-attribute after white space. `at` ends after it.
    Refusal readDeclaration(qsizetype& at) {
        if (!startsWith(0, "<?xml") || m_length <= 5 || (!isSpace(m_text[5]) && m_text[5] != Unit('?')))
            return Refusal::None;
        qsizetype from = 0;
        qsizetype to = 0;
        qsizetype i = skipSpace(5);
        if (i == 5 || !readPseudoAttribute(i, "version", from, to))
            return Refusal::Declaration;
        qsizetype next = skipSpace(i);
        if (next > i && readPseudoAttribute(next, "encoding", from, to)) {
            if (!valueIs(from, to, "utf-8") && !takeOneByteEncoding(from, to))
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
    bool m_oneByteEncodings;
    QByteArray m_encoding;
    qsizetype m_encodingFrom = 0;
    qsizetype m_encodingTo = 0;
};

Refusal scanBeforeReader(QStringView text, int maxAttributes) {
    const qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    return MarkupScanner<char16_t>(text.utf16() + start, text.size() - start, maxAttributes).scan();
}

// `text`, which `scanner` found declared in a one-byte encoding, in UTF-8 with a declaration that says so.
bool toUtf8Document(const QByteArray& text, const MarkupScanner<char>& scanner, QByteArray& utf8) {
    const QByteArrayView bytes(text);
    QByteArray rest;
    if (!decodeToUtf8(scanner.oneByteEncoding(), bytes.first(scanner.encodingFrom()), utf8) ||
        !decodeToUtf8(scanner.oneByteEncoding(), bytes.sliced(scanner.encodingTo()), rest))
        return false;
    utf8 += "UTF-8";
    utf8 += rest;
    return true;
}

// The reader decodes bytes by their byte-order mark, else by the form of their first '<' (UTF-16 or
// UTF-32 without a mark), else by their XML declaration, else as UTF-8. Real documents are UTF-8 (some
// with the UTF-8 mark), and those that outside writers write may be in an encoding of one byte per
// character (`oneByteEncodings`): such a text is decoded here, and the reader is given UTF-8 that
// declares UTF-8. Anything else is refused, so the bytes scanned are the characters the reader will see.
// `readerText`, when given, gets the text the reader is to read.
Refusal scanBeforeReader(const QByteArray& text, int maxAttributes, bool oneByteEncodings = false,
                         QByteArray* readerText = nullptr) {
    const std::optional<QStringConverter::Encoding> detected = QStringConverter::encodingForData(text, u'<');
    if (detected && *detected != QStringConverter::Utf8)
        return Refusal::Encoding;
    const qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // Behind the UTF-8 mark the text is UTF-8, whatever it declares.
    MarkupScanner<char> scanner(text.constData() + start, text.size() - start, maxAttributes,
                                oneByteEncodings && start == 0);
    const Refusal refusal = scanner.scan();
    if (refusal != Refusal::None || scanner.oneByteEncoding().isEmpty()) {
        if (readerText)
            *readerText = text;
        return refusal;
    }
    QByteArray utf8;
    if (!toUtf8Document(text, scanner, utf8))
        return Refusal::Undecodable;
    const Refusal decoded = scanBeforeReader(utf8, maxAttributes);
    if (readerText)
        *readerText = std::move(utf8);
    return decoded;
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

XmlOutcome refusedFor(Refusal refusal, int maxAttributes, QString* error) {
    if (error)
        *error = refusalText(refusal, maxAttributes);
    // Such bytes are no text, as bytes that are no UTF-8 are none for the reader.
    return refusal == Refusal::Undecodable ? XmlOutcome::Malformed : XmlOutcome::Refused;
}

bool sizeWithin(qint64 length, const XmlLimits& limits, QString* error) {
    if (length <= limits.maxBytes)
        return true;
    if (error)
        *error = QStringLiteral("The document is larger than %1 bytes").arg(limits.maxBytes);
    return false;
}

// The document's size (as it came) and the pass before the reader; `readerText` gets what the reader is
// to read.
XmlOutcome admitsText(const QByteArray& text, XmlKind kind, QByteArray& readerText, QString* error) {
    const XmlLimits limits = xmlLimits(kind);
    if (!sizeWithin(text.size(), limits, error))
        return XmlOutcome::Refused;
    const Refusal refusal =
        scanBeforeReader(text, limits.maxAttributes, takesOneByteEncodings(kind), &readerText);
    return refusal == Refusal::None ? XmlOutcome::Read : refusedFor(refusal, limits.maxAttributes, error);
}

XmlOutcome admitsText(const QString& text, XmlKind kind, QString& readerText, QString* error) {
    const XmlLimits limits = xmlLimits(kind);
    if (!sizeWithin(text.size(), limits, error))
        return XmlOutcome::Refused;
    readerText = text;
    const Refusal refusal = scanBeforeReader(text, limits.maxAttributes);
    return refusal == Refusal::None ? XmlOutcome::Read : refusedFor(refusal, limits.maxAttributes, error);
}

// The streaming pass over the text the reader is to read: nesting and counts.
template <typename Text> bool streamsWithinLimits(const Text& readerText, XmlKind kind, QString* error) {
    XmlLimitCheck check(kind);
    QXmlStreamReader reader;
    // As the tree's parser reads it: prefixes are plain parts of the names.
    reader.setNamespaceProcessing(false);
    Pieces pieces(readerText);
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

// Read: within every limit and rule of the kind, `readerText` holding the text the reader is to read.
template <typename Text>
XmlOutcome withinLimits(const Text& text, XmlKind kind, Text& readerText, QString* error) {
    const XmlOutcome admitted = admitsText(text, kind, readerText, error);
    if (admitted != XmlOutcome::Read)
        return admitted;
    return streamsWithinLimits(readerText, kind, error) ? XmlOutcome::Read : XmlOutcome::Refused;
}

template <typename Text>
XmlOutcome readWithinLimits(const Text& text, XmlKind kind, QDomDocument& document, QString* error) {
    Text readerText;
    const XmlOutcome within = withinLimits(text, kind, readerText, error);
    if (within != XmlOutcome::Read) {
        document = QDomDocument();
        return within;
    }
    return document.setContent(readerText, false, error) ? XmlOutcome::Read : XmlOutcome::Malformed;
}
} // namespace

XmlLimitCheck::XmlLimitCheck(XmlKind kind) : m_kind(kind), m_limits(xmlLimits(kind)) {}

XmlOutcome XmlLimitCheck::admits(const QByteArray& text, QByteArray& readerText, QString* error) const {
    return admitsText(text, m_kind, readerText, error);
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

bool xmlWithinLimits(const QByteArray& text, XmlKind kind, QString* error, QByteArray* readerText) {
    QByteArray read;
    const bool within = withinLimits(text, kind, read, error) == XmlOutcome::Read;
    if (readerText)
        *readerText = within ? std::move(read) : QByteArray();
    return within;
}

XmlOutcome readGuardedXmlOutcome(const QByteArray& text, XmlKind kind, QDomDocument& document,
                                 QString* error) {
    return readWithinLimits(text, kind, document, error);
}

bool readGuardedXml(const QByteArray& text, XmlKind kind, QDomDocument& document, QString* error) {
    return readWithinLimits(text, kind, document, error) == XmlOutcome::Read;
}

bool readGuardedXml(const QString& text, XmlKind kind, QDomDocument& document, QString* error) {
    return readWithinLimits(text, kind, document, error) == XmlOutcome::Read;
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

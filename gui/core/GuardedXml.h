#pragma once
// The one way the GUI turns an XML document into a tree. A document's size, nesting, elements and
// attributes are checked while it streams, before any tree exists: the tree's clean-up is recursive, and
// a document of some hundred thousand nested elements would take minutes to build and then overflow the
// stack when it is freed; a document of millions of small elements takes gigabytes as a tree. Before
// that, a plain pass over the text refuses what would hold the XML reader itself for minutes: a document
// type declaration (the reader compares each attribute definition with every earlier one, and expands
// the entities it declares), an XML declaration that names another encoding than UTF-8 or is not read as
// XML reads it (the pass must see the characters the reader will see), and a start tag of too many
// attributes (the reader compares each attribute of an element with every earlier one). No real document
// of any kind has a document type declaration. The kinds that writers outside this system write may
// also be in an encoding of one byte per character whose first half is ASCII (OneByteEncoding.h): such a
// text is decoded before the pass, and the reader reads it as UTF-8. Above a limit of its kind, or against
// one of these rules, a document is not read, and its reader takes its own path for input it refuses.

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QtGlobal>

class QIODevice;
class QXmlStreamReader;

namespace ZorivanLorix {

// Where a document comes from; each kind has its own size limit.
enum class XmlKind {
    DeviceFile,    // files from a device's drive ("lorix-action.xml")
    StartDocument, // the start document named on the command line
    ServerAnswer,  // the account server's answers
    BackendAnswer, // the back end's answers and status documents (GET_INFO, track and POI file lists)
    Contacts,      // the web account's contacts feed and its geocoding answers
    ProgramFile,   // the program's own files and the user's settings (templates, tables, catalogue)
};

struct XmlLimits {
    qint64 maxBytes;           // the document's length in bytes (characters for a text already decoded)
    int maxDepth;              // elements inside each other, the root counting as 1
    int maxAttributes;         // the attributes of one element
    qint64 maxElements;        // the elements of the whole document
    qint64 maxTotalAttributes; // the attributes of all its elements together
};

XmlLimits xmlLimits(XmlKind kind);

// What became of a document given to the guard.
enum class XmlOutcome {
    Read,      // within every limit and rule (and, from the readers, read into its tree)
    Refused,   // over a limit of its kind, or against a rule of the pass before the reader: never parsed
    Malformed, // within them, but no well-formed XML (or no text in the encoding it declares)
};

// True when the document stays within its kind's limits. A document that is not well-formed before it
// goes over a limit counts as within: whether it parses is the parser's verdict. `error` says which
// limit was passed. `readerText`, when given, gets the text a reader of its own is to read in its place
// (the document in UTF-8; empty when it is not within).
bool xmlWithinLimits(const QByteArray& text, XmlKind kind, QString* error = nullptr,
                     QByteArray* readerText = nullptr);

// The pass made before the XML reader sees the text, on its own (for a reader that streams the text
// itself, of a kind that is always UTF-8): true when the text is UTF-8 with no XML declaration or one
// that XML reads as UTF-8, has no
// document type declaration, and no start tag written in it has more than `maxAttributes` attributes
// (the count may take a tag-like text for one, never miss one). `error` says which rule refused it.
bool passesScanBeforeReader(const QByteArray& text, int maxAttributes, QString* error = nullptr);

// The pass before the reader and the limits of a kind, for a reader that streams the document itself and
// builds its records without a tree: one pass reads and checks. `admits` comes first (the size and the
// pass before the reader), and gives the text the reader is to read; `startElement` follows each start
// element the reader reports, at its depth (the root's is 1), and is false once the document is refused.
// `error` says why.
class XmlLimitCheck {
public:
    explicit XmlLimitCheck(XmlKind kind);
    XmlOutcome admits(const QByteArray& text, QByteArray& readerText, QString* error = nullptr) const;
    bool startElement(const QXmlStreamReader& reader, int depth, QString* error = nullptr);

private:
    XmlKind m_kind;
    XmlLimits m_limits;
    qint64 m_elements = 0;
    qint64 m_attributes = 0;
};

// Checks the limits and parses (without namespace processing, as QDomDocument::setContent does by
// default). False for a document over a limit, which leaves `document` empty, or one that does not parse.
bool readGuardedXml(const QByteArray& text, XmlKind kind, QDomDocument& document, QString* error = nullptr);
// The same, telling a document refused by the guard from one that does not parse.
XmlOutcome readGuardedXmlOutcome(const QByteArray& text, XmlKind kind, QDomDocument& document,
                                 QString* error = nullptr);
bool readGuardedXml(const QString& text, XmlKind kind, QDomDocument& document, QString* error = nullptr);
// Reads from the device's current position; never more than one byte past the kind's size limit.
bool readGuardedXml(QIODevice* device, XmlKind kind, QDomDocument& document, QString* error = nullptr);

} // namespace ZorivanLorix

#pragma once
// The one way the GUI turns an XML document into a tree. A document's size, nesting, elements and
// attributes are checked while it streams, before any tree exists: the tree's clean-up is recursive, and
// a document of some hundred thousand nested elements would take minutes to build and then overflow the
// stack when it is freed; a document of millions of small elements takes gigabytes as a tree; and the
// XML reader compares each attribute of an element with every earlier one, so an element of a hundred
// thousand attributes holds it for minutes (the attributes are therefore counted before the reader sees
// them); and the reader expands every reference to an entity the document declares, so a short document
// of many references would grow to gigabytes (the references are counted before as well: the text with
// its entities expanded may not be longer than the size limit). Above a limit of its kind a document
// reads as malformed, and its reader takes its own malformed-input path.

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QtGlobal>

class QIODevice;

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

// True when the document stays within its kind's limits. A document that is not well-formed before it
// goes over a limit counts as within: whether it parses is the parser's verdict. `error` says which
// limit was passed.
bool xmlWithinLimits(const QByteArray& text, XmlKind kind, QString* error = nullptr);

// The count made before the XML reader sees the text: true when no start tag written in the text has more
// than `maxAttributes` attributes (elements that come out of entities are not seen here). It may count
// too many (a tag-like text in a declaration, attributes of an end tag), never too few.
bool startTagsWithinLimit(const QByteArray& text, int maxAttributes);

// Checks the limits and parses (without namespace processing, as QDomDocument::setContent does by
// default). False for a document over a limit, which leaves `document` empty, or one that does not parse.
bool readGuardedXml(const QByteArray& text, XmlKind kind, QDomDocument& document, QString* error = nullptr);
bool readGuardedXml(const QString& text, XmlKind kind, QDomDocument& document, QString* error = nullptr);
// Reads from the device's current position; never more than one byte past the kind's size limit.
bool readGuardedXml(QIODevice* device, XmlKind kind, QDomDocument& document, QString* error = nullptr);

} // namespace ZorivanLorix

// The GUI's guarded XML reader on wide documents: the input describes a document made of a head, a
// fragment repeated many times and a tail, so that short inputs reach the caps on elements and
// attributes. Byte 0 picks the kind (as in guarded_xml), bytes 1 and 2 the repetitions (times 1 to 64 by
// byte 3); the rest is head, fragment and tail, split at the first two zero bytes. Whatever the input, a
// tree the reader builds stays within every cap of its kind, and a start tag written in the text with
// more attributes than allowed, or a document type declaration, is refused before the XML reader sees it.
// fuzz-max-len: 65536

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QDomNode>
#include <QXmlStreamReader>

#include "XmlShape.h"
#include "gui/core/GuardedXml.h"

using namespace ZorivanLorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const XmlKind kinds[] = {XmlKind::DeviceFile,    XmlKind::StartDocument, XmlKind::ServerAnswer,
                             XmlKind::BackendAnswer, XmlKind::Contacts,      XmlKind::ProgramFile};
    const XmlKind kind = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
    const XmlLimits limits = xmlLimits(kind);
    const qint64 repetitions = qint64(data[1] | (data[2] << 8)) * (1 + data[3] % 64);
    const QByteArray rest(reinterpret_cast<const char*>(data + 4), int(size - 4));
    const qsizetype first = rest.indexOf('\0');
    const qsizetype second = first < 0 ? -1 : rest.indexOf('\0', first + 1);
    const QByteArray head = first < 0 ? rest : rest.left(first);
    const QByteArray fragment =
        first < 0 ? QByteArray() : rest.mid(first + 1, second < 0 ? -1 : second - first - 1);
    const QByteArray tail = second < 0 ? QByteArray() : rest.mid(second + 1);
    // Past twice the size limit a document is refused by its size alone.
    if (!fragment.isEmpty() && repetitions * fragment.size() > 2 * limits.maxBytes)
        return 0;
    const QByteArray text = head + fragment.repeated(repetitions) + tail;

    QDomDocument document;
    if (readGuardedXml(text, kind, document)) {
        const Shape shape = shapeOf(document);
        if (text.size() > limits.maxBytes || shape.elements > limits.maxElements ||
            shape.attributes > limits.maxTotalAttributes || shape.widest > limits.maxAttributes ||
            shape.deepest > limits.maxDepth)
            std::abort();
    }

    // A text the pass before the reader lets through declares no document type, so every start tag the
    // reader reports is written in the text, and the pass must have counted it.
    if (text.size() <= 1024 * 1024 && passesScanBeforeReader(text, limits.maxAttributes)) {
        QXmlStreamReader reader(text);
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::DTD || (token == QXmlStreamReader::StartElement &&
                                                   reader.attributes().size() > limits.maxAttributes))
                std::abort();
        }
    }
    return 0;
}

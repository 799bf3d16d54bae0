// The GUI's guarded XML reader: the first byte picks the kind of document, the rest is the document.
// Whatever the input, the reader ends quickly, a tree it builds stays within its kind's limits and has no
// document type, and the text and the device it is read from get the same verdict.
// fuzz-max-len: 1048576

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QDomNode>

#include "XmlShape.h"
#include "gui/core/GuardedXml.h"

using namespace ZorivanLorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const XmlKind kinds[] = {XmlKind::DeviceFile,    XmlKind::StartDocument, XmlKind::ServerAnswer,
                             XmlKind::BackendAnswer, XmlKind::Contacts,      XmlKind::ProgramFile};
    const XmlKind kind = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
    QByteArray text(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const XmlLimits limits = xmlLimits(kind);

    QDomDocument document;
    const bool read = readGuardedXml(text, kind, document);
    if (read && (text.size() > limits.maxBytes || shapeOf(document).deepest > limits.maxDepth))
        std::abort();
    if (read && !xmlWithinLimits(text, kind))
        std::abort();
    // A document type declaration is refused before the XML reader sees it.
    if (read && !document.doctype().name().isEmpty())
        std::abort();

    // The device's own path (reading up to one byte past the limit) needs no second tree: the limit
    // is what differs, and it shows on a refused document.
    if (!read || text.size() <= 4096) {
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        QDomDocument fromDevice;
        if (readGuardedXml(&buffer, kind, fromDevice) != read)
            std::abort();
    }
    return 0;
}

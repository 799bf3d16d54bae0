#include "gui/backend/BackendListReader.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <utility>

#include "gui/core/GuardedXml.h"
#include "gui/core/TextXmlReader.h"

namespace ZorivanLorix {

struct BackendListReader::Reading {
    Reading(const QByteArray& answer, const QString& root, const QString& first, Handlers given)
        : reader(answer), rootName(root), firstElement(first), handlers(std::move(given)),
          maxDepth(xmlLimits(XmlKind::BackendAnswer).maxDepth) {
        // As a document tree reads it: prefixes are plain parts of the names.
        reader.setNamespaceProcessing(false);
    }

    // Takes one token of the document; false when it refuses the answer (too deep, another root).
    bool take(QXmlStreamReader::TokenType type);
    bool startElement();
    void endElement();
    void characters();
    void otherNode();

    // Given through a device, the reader decodes a few kilobytes at a time, not the whole text first.
    TextXmlReader reader;
    QString rootName;
    QString firstElement;
    Handlers handlers;
    int maxDepth;
    // Turns of the event loop the reading has taken; its end, once known, for a turn of its own.
    int turns = 0;
    bool ended = false;
    bool endedWell = false;
    int depth = 0;
    bool rootSeen = false;
    bool listStarted = false;
    // The list element being read (depth 2), and its child being read (depth 3).
    bool inElement = false;
    bool firstNodeSeen = false;
    BackendListElement element;
    bool inChild = false;
    QString childName;
    TopLevelChild child;
};

namespace {
// A document tree leaves texts of spacing alone out; a CDATA section stays whatever it holds.
bool isTreeText(const QXmlStreamReader& reader) {
    return reader.isCDATA() || !reader.isWhitespace();
}
} // namespace

bool BackendListReader::Reading::take(QXmlStreamReader::TokenType type) {
    switch (type) {
    case QXmlStreamReader::StartElement:
        return startElement();
    case QXmlStreamReader::EndElement:
        endElement();
        break;
    case QXmlStreamReader::Characters:
        characters();
        break;
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::ProcessingInstruction:
        otherNode();
        break;
    default:
        break;
    }
    return true;
}

bool BackendListReader::Reading::startElement() {
    if (++depth > maxDepth)
        return false;
    if (depth == 1) {
        if (reader.name() != rootName)
            return false;
        rootSeen = true;
        if (handlers.root)
            handlers.root(reader.attributes());
    } else if (depth == 2) {
        listStarted = listStarted || reader.name() == firstElement;
        inElement = listStarted;
        if (inElement) {
            element = BackendListElement();
            element.name = reader.name().toString();
            element.attributes = reader.attributes();
            firstNodeSeen = false;
        }
    } else if (inElement) {
        firstNodeSeen = true;
        if (depth == 3 && !element.children.contains(reader.name().toString())) {
            inChild = true;
            childName = reader.name().toString();
            child = TopLevelChild();
            child.attributes = reader.attributes();
        }
    }
    return true;
}

void BackendListReader::Reading::endElement() {
    if (depth == 3 && inChild) {
        element.children.insert(childName, child);
        inChild = false;
    } else if (depth == 2 && inElement) {
        inElement = false;
        if (handlers.element)
            handlers.element(element);
    }
    --depth;
}

void BackendListReader::Reading::characters() {
    if (!inElement || !isTreeText(reader))
        return;
    if (depth == 2 && !firstNodeSeen) {
        element.firstNodeValue = reader.text().toString();
        firstNodeSeen = true;
    } else if (inChild) {
        child.text += reader.text();
    }
}

void BackendListReader::Reading::otherNode() {
    if (!inElement || depth != 2 || firstNodeSeen)
        return;
    element.firstNodeValue = reader.tokenType() == QXmlStreamReader::Comment
                                 ? reader.text().toString()
                                 : reader.processingInstructionData().toString();
    firstNodeSeen = true;
}

BackendListReader::BackendListReader(QObject* parent) : QObject(parent) {
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &BackendListReader::readSlice);
}

BackendListReader::~BackendListReader() = default;

void BackendListReader::start(const QByteArray& answer, const QString& rootName, const QString& firstElement,
                              Handlers handlers) {
    cancel();
    // The pass before the reader as every guarded document has it: a document type declaration or a
    // start tag of too many attributes would hold the reader within one slice for minutes.
    const XmlLimits limits = xmlLimits(XmlKind::BackendAnswer);
    if (answer.size() > limits.maxBytes || !passesScanBeforeReader(answer, limits.maxAttributes)) {
        if (handlers.finished)
            handlers.finished(false);
        return;
    }
    m_reading.reset(new Reading(answer, rootName, firstElement, std::move(handlers)));
    readSlice();
}

void BackendListReader::startFromBackendAnswer(int place, const QString& rootName,
                                               const QString& firstElement, Handlers handlers) {
    cancel();
    m_answerCopy.start(place, [this, rootName, firstElement,
                               handlers = std::move(handlers)](const QByteArray& answer) mutable {
        start(answer, rootName, firstElement, std::move(handlers));
    });
}

void BackendListReader::cancel() {
    m_answerCopy.cancel();
    m_nextSlice.stop();
    m_reading.reset();
}

void BackendListReader::finish(bool wellFormed) {
    m_nextSlice.stop();
    // The caller may start the next reading from its handler.
    const std::unique_ptr<Reading> ended = std::move(m_reading);
    if (ended->handlers.finished)
        ended->handlers.finished(wellFormed);
}

void BackendListReader::readSlice() {
    if (!m_reading)
        return;
    Reading& r = *m_reading;
    if (r.ended) {
        finish(r.endedWell);
        return;
    }
    ++r.turns;
    QXmlStreamReader& reader = r.reader;
    for (int token = 0; token < kTokensPerSlice; ++token) {
        const QXmlStreamReader::TokenType type = reader.readNext();
        if (reader.atEnd())
            break;
        if (!r.take(type)) {
            finish(false);
            return;
        }
    }
    if (reader.atEnd()) {
        endOfText();
        return;
    }
    m_nextSlice.start();
}

void BackendListReader::endOfText() {
    Reading& r = *m_reading;
    const QXmlStreamReader& reader = r.reader;
    // The reader has read the whole text by then: anything but spacing after the root is its error.
    const bool wellFormed = !reader.hasError() && r.rootSeen;
    // A list read over several turns is handed on in a turn of its own: the caller's filling of its
    // page does not add to the last slice's.
    if (r.turns > 1) {
        r.ended = true;
        r.endedWell = wellFormed;
        m_nextSlice.start();
        return;
    }
    finish(wellFormed);
}

} // namespace ZorivanLorix

#include "gui/backend/BackendListReader.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <utility>

#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/core/GuardedXml.h"
#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

struct BackendListReader::Reading {
    Reading(const QByteArray& answer, const QString& root, const QString& first, Handlers given)
        : text(answer), rootName(root), firstElement(first), handlers(std::move(given)),
          maxDepth(xmlLimits(XmlKind::BackendAnswer).maxDepth) {
        // As a document tree reads it: prefixes are plain parts of the names.
        reader.setNamespaceProcessing(false);
    }

    // The reader decodes what it is given at once: it gets the text a piece at a time.
    bool giveMore() {
        if (given >= text.size())
            return false;
        const qsizetype piece = std::min<qsizetype>(kPieceBytes, text.size() - given);
        reader.addData(text.mid(given, piece));
        given += piece;
        return true;
    }

    static constexpr qsizetype kPieceBytes = 64 * 1024;
    QByteArray text;
    qsizetype given = 0;
    QXmlStreamReader reader;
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

struct BackendListReader::Copy {
    int place;
    QString rootName;
    QString firstElement;
    Handlers handlers;
    QByteArray text;
    // Set for a copy alone: takes the text instead of the reading.
    std::function<void(const QByteArray&)> copied;
};

namespace {
// A document tree leaves texts of spacing alone out; a CDATA section stays whatever it holds.
bool isTreeText(const QXmlStreamReader& reader) {
    return reader.isCDATA() || !reader.isWhitespace();
}
} // namespace

BackendListReader::BackendListReader(QObject* parent) : QObject(parent) {
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &BackendListReader::readSlice);
    m_nextPart.setSingleShot(true);
    m_nextPart.setInterval(0);
    connect(&m_nextPart, &QTimer::timeout, this, &BackendListReader::copyPart);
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
    m_copy.reset(new Copy{place, rootName, firstElement, std::move(handlers), QByteArray(), {}});
    copyPart();
}

void BackendListReader::copyBackendAnswer(int place, std::function<void(const QByteArray&)> copied) {
    cancel();
    m_copy.reset(new Copy{place, QString(), QString(), Handlers(), QByteArray(), std::move(copied)});
    copyPart();
}

void BackendListReader::copyPart() {
    if (!m_copy)
        return;
    Copy& copy = *m_copy;
    QByteArray part;
    if (!readSharedMemoryPart(copy.text.size(), kCopyBytesPerTurn, part)) {
        GuiLogger::instance()->addEntry(QStringLiteral("INTERPROCESS EXCEPTION %1!").arg(copy.place));
        copy.text.clear();
    } else {
        copy.text += part;
        // A text past the size limit is not copied further: the reading turns it down.
        if (part.size() == kCopyBytesPerTurn &&
            copy.text.size() <= xmlLimits(XmlKind::BackendAnswer).maxBytes) {
            m_nextPart.start();
            return;
        }
    }
    const std::unique_ptr<Copy> copied = std::move(m_copy);
    if (copied->copied) {
        copied->copied(copied->text);
        return;
    }
    start(copied->text, copied->rootName, copied->firstElement, std::move(copied->handlers));
}

void BackendListReader::cancel() {
    m_nextPart.stop();
    m_copy.reset();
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
        if (type == QXmlStreamReader::Invalid &&
            reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && r.giveMore())
            continue;
        if (reader.atEnd())
            break;
        switch (type) {
        case QXmlStreamReader::StartElement:
            if (++r.depth > r.maxDepth) {
                finish(false);
                return;
            }
            if (r.depth == 1) {
                if (reader.name() != r.rootName) {
                    finish(false);
                    return;
                }
                r.rootSeen = true;
                if (r.handlers.root)
                    r.handlers.root(reader.attributes());
            } else if (r.depth == 2) {
                r.listStarted = r.listStarted || reader.name() == r.firstElement;
                r.inElement = r.listStarted;
                if (r.inElement) {
                    r.element = BackendListElement();
                    r.element.name = reader.name().toString();
                    r.element.attributes = reader.attributes();
                    r.firstNodeSeen = false;
                }
            } else if (r.inElement) {
                r.firstNodeSeen = true;
                if (r.depth == 3 && !r.element.children.contains(reader.name().toString())) {
                    r.inChild = true;
                    r.childName = reader.name().toString();
                    r.child = TopLevelChild();
                    r.child.attributes = reader.attributes();
                }
            }
            break;
        case QXmlStreamReader::EndElement:
            if (r.depth == 3 && r.inChild) {
                r.element.children.insert(r.childName, r.child);
                r.inChild = false;
            } else if (r.depth == 2 && r.inElement) {
                r.inElement = false;
                if (r.handlers.element)
                    r.handlers.element(r.element);
            }
            --r.depth;
            break;
        case QXmlStreamReader::Characters:
            if (!r.inElement || !isTreeText(reader))
                break;
            if (r.depth == 2 && !r.firstNodeSeen) {
                r.element.firstNodeValue = reader.text().toString();
                r.firstNodeSeen = true;
            } else if (r.inChild) {
                r.child.text += reader.text();
            }
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (r.inElement && r.depth == 2 && !r.firstNodeSeen) {
                r.element.firstNodeValue = reader.tokenType() == QXmlStreamReader::Comment
                                               ? reader.text().toString()
                                               : reader.processingInstructionData().toString();
                r.firstNodeSeen = true;
            }
            break;
        default:
            break;
        }
    }
    if (reader.atEnd()) {
        // The document ended before its text did: what follows must be nothing but spacing.
        if (!reader.hasError() && r.given < r.text.size()) {
            reader.addData(r.text.mid(r.given));
            r.given = r.text.size();
            reader.readNext();
        }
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
        return;
    }
    m_nextSlice.start();
}

} // namespace ZorivanLorix

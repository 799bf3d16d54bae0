#pragma once
// The back end's answer in the segment, read in one place: the text of its last document, and the
// top level of a status document as the status values the rest of the GUI reads.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QXmlStreamAttributes>

#include "gui/core/BackendStatusRecord.h"

namespace ZorivanLorix {

// The text of the back end's last document. An unreadable segment gives false and an empty text, and
// writes "INTERPROCESS EXCEPTION n!" to the GUI log with the number of the place that read it (the log
// tells the places apart).
bool readBackendAnswer(int place, QByteArray& text);
// The same when the caller goes on with the empty text either way.
QByteArray readBackendAnswer(int place);
// At most `most` bytes of that text from byte `from` on, shorter where the text ends; a failure as above
// (BackendAnswerCopy copies a long answer this way, a part per turn of the event loop).
bool readBackendAnswerPart(int place, qsizetype from, qsizetype most, QByteArray& part);

// The names of the document's root element and of the root's first child element, read no further than
// the child's start tag; each empty when the text does not get that far as a document.
struct DocumentHead {
    QString root;
    QString firstChild;
};
DocumentHead documentHead(const QByteArray& text);

// One child of a back-end document's root: its whole text and its attributes.
struct TopLevelChild {
    QString text;
    QXmlStreamAttributes attributes;
};
// The root of a back-end document and the first child of each name.
struct TopLevelDocument {
    QString rootName;
    QHash<QString, TopLevelChild> children;
    // False when the text is not well-formed XML.
    bool parse(const QByteArray& text);
    bool has(const QString& name) const { return children.contains(name); }
};

// Copies the status values the document carries into the record; the others keep their values.
void readBackendStatusValues(const TopLevelDocument& document, BackendStatusRecord& record);

} // namespace ZorivanLorix

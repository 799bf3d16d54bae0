#pragma once
// The back end's list answers (the device's tracks, its POI files) read a slice at a time. Such an
// answer may list tens of thousands of files, and read in one go it would keep the GUI thread from its
// event loop for longer than a click may wait: each turn of the loop reads a fixed number of the
// answer's tokens, and an answer that fits in one slice is read within start() itself; the end of one
// read over several turns is told in a turn of its own. The answer is
// held to the size and nesting limits of a back-end answer and passes the guard's pass before the reader
// (GuardedXml.h), and it counts only when the whole of it is well-formed: the caller keeps what it reads
// until the end says so.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QXmlStreamAttributes>
#include <functional>
#include <memory>

#include "gui/backend/BackendAnswer.h"
#include "gui/backend/BackendAnswerCopy.h"

class QXmlStreamReader;

namespace ZorivanLorix {

// One element of the list, read as a document tree would show it (spacing-only texts left out).
struct BackendListElement {
    QString name;
    QXmlStreamAttributes attributes;
    // The value of its first child node: a text's, a comment's; empty when that node is an element.
    QString firstNodeValue;
    // Its first child element of each name: everything written within it, and its attributes.
    QHash<QString, TopLevelChild> children;
};

class BackendListReader : public QObject {
    Q_OBJECT
public:
    // Tokens read in one turn of the event loop: some hundred files of a list.
    static constexpr int kTokensPerSlice = 2000;

    struct Handlers {
        std::function<void(const QXmlStreamAttributes&)> root;  // the root's attributes, first
        std::function<void(const BackendListElement&)> element; // each list element, in order
        std::function<void(bool wellFormed)> finished;          // last; false also for another root
    };

    explicit BackendListReader(QObject* parent = nullptr);
    ~BackendListReader() override;

    // Reads the answer, whose root must be `rootName`; its list is the root's first child element named
    // `firstElement` and every element that follows it, whatever its name. A reading under way is dropped.
    void start(const QByteArray& answer, const QString& rootName, const QString& firstElement,
               Handlers handlers);
    // The same for the back end's answer in the segment, copied out of it a part per turn of the event
    // loop first (BackendAnswerCopy); an unreadable segment reads as an empty answer.
    void startFromBackendAnswer(int place, const QString& rootName, const QString& firstElement,
                                Handlers handlers);
    // Drops the reading under way: none of its handlers is called any more.
    void cancel();
    bool isReading() const { return m_reading || m_answerCopy.isCopying(); }

private:
    struct Reading;
    void readSlice();
    // The end of the document's text: told now, or in a turn of its own after a reading of several.
    void endOfText();
    // Ends the reading and tells its caller.
    void finish(bool wellFormed);

    std::unique_ptr<Reading> m_reading;
    QTimer m_nextSlice;
    BackendAnswerCopy m_answerCopy;
};

} // namespace ZorivanLorix

#pragma once
// The back end's answer copied out of the segment a part per turn of the event loop. A part of a long
// list fits in one turn; the whole of it, megabytes of memory touched for the first time, may not, and
// it would add to the turn that reads it.

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace ZorivanLorix {

class BackendAnswerCopy : public QObject {
    Q_OBJECT
public:
    // Bytes copied out of the segment in one turn.
    static constexpr qsizetype kBytesPerTurn = 256 * 1024;

    explicit BackendAnswerCopy(QObject* parent = nullptr);
    ~BackendAnswerCopy() override;

    // Copies the answer and hands it whole to `copied`, within this call when it fits in one part. An
    // unreadable segment gives an empty text, logged as readBackendAnswer logs it with the number of
    // its place; a text past a back-end answer's size limit is not copied further (its reader turns it
    // down). A copy under way is dropped.
    void start(int place, std::function<void(const QByteArray&)> copied);
    // Drops the copy under way: `copied` is not called.
    void cancel();
    bool isCopying() const { return bool(m_copy); }

private:
    struct Copy;
    void copyPart();

    std::unique_ptr<Copy> m_copy;
    QTimer m_nextPart;
};

} // namespace ZorivanLorix

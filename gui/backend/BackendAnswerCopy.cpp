/*
 * Copies a long answer in parts, letting the event loop run between them. start reads the first
 * part at once, and a full part arms the zero-interval timer that reads the next. m_copy is set
 * only while a copy is under way.
 */
#include "gui/backend/BackendAnswerCopy.h"

#include <utility>

#include "gui/backend/BackendAnswer.h"
#include "gui/core/GuardedXml.h"

namespace ZorivanLorix {

struct BackendAnswerCopy::Copy {
    int place;
    std::function<void(const QByteArray&)> copied;
    QByteArray text;
};

BackendAnswerCopy::BackendAnswerCopy(QObject* parent) : QObject(parent) {
    m_nextPart.setSingleShot(true);
    m_nextPart.setInterval(0);
    connect(&m_nextPart, &QTimer::timeout, this, &BackendAnswerCopy::copyPart);
}

BackendAnswerCopy::~BackendAnswerCopy() = default;

void BackendAnswerCopy::start(int place, std::function<void(const QByteArray&)> copied) {
    cancel();
    m_copy.reset(new Copy{place, std::move(copied), QByteArray()});
    copyPart();
}

void BackendAnswerCopy::cancel() {
    m_nextPart.stop();
    m_copy.reset();
}

void BackendAnswerCopy::copyPart() {
    if (!m_copy)
        return;
    Copy& copy = *m_copy;
    QByteArray part;
    if (!readBackendAnswerPart(copy.place, copy.text.size(), kBytesPerTurn, part)) {
        // A failure midway also drops the parts already copied.
        copy.text.clear();
    } else {
        copy.text += part;
        // Only a full part can have more behind it: an answer of exactly 262144 bytes takes a
        // second, empty read to end.
        if (part.size() == kBytesPerTurn && copy.text.size() <= xmlLimits(XmlKind::BackendAnswer).maxBytes) {
            m_nextPart.start();
            return;
        }
    }
    // The caller may start the next copy from `copied`.
    const std::unique_ptr<Copy> ended = std::move(m_copy);
    ended->copied(ended->text);
}

} // namespace ZorivanLorix

#include "gui/server/ReplyLimits.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include "gui/core/ProgramEnvironment.h"

namespace ZorivanLorix {

AnswerDeadline::AnswerDeadline(QObject* owner, std::function<void()> passed) : m_timer(new QTimer(owner)) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer, &QTimer::timeout, owner, [this, passed] {
        if (m_running)
            passed();
    });
}

void AnswerDeadline::start() {
    start(kWholeAnswerMilliseconds);
}

void AnswerDeadline::start(int designedMilliseconds) {
    const int milliseconds = timeoutMilliseconds(designedMilliseconds);
    m_deadline = QDeadlineTimer(milliseconds, Qt::PreciseTimer);
    m_running = true;
    m_timer->start(milliseconds);
}

void AnswerDeadline::stop() {
    m_running = false;
    m_timer->stop();
}

bool AnswerDeadline::hasPassed() const {
    return m_running && m_deadline.hasExpired();
}

int AnswerDeadline::milliseconds() const {
    return m_timer->interval();
}

void limitReply(QNetworkReply& reply, qint64 cap) {
    reply.setReadBufferSize(cap + 1);
    // The network thread learns the bound only once the transfer is set up there. A reply with a body to
    // send (every post) sets it up in a queued call, after this one: a bound given before then never
    // reaches the network thread, which then takes in the whole answer as fast as it comes, however
    // slowly the reader follows. Given again once that queued call has run, it holds from the start.
    QTimer::singleShot(0, &reply, [&reply, cap] { reply.setReadBufferSize(cap + 1); });
}

bool appendWithinCap(QNetworkReply& reply, QByteArray& buffer, qint64 cap) {
    if (!reply.isOpen())
        return true;
    if (reply.bytesAvailable() > cap - buffer.size()) {
        // Emptied first: a receiver of the abort's own signals finds no part of the answer.
        buffer.clear();
        reply.abort();
        return false;
    }
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return true;
    // Read straight into the buffer, which grows ahead to the announced length (within the cap): a
    // large answer is then copied once, in the chunks it arrives in, and never moved as it grows.
    const qint64 needed = buffer.size() + available;
    if (buffer.capacity() < needed) {
        const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
        buffer.reserve(qMin(cap, qMax(needed, qMax(announced, 2 * qint64(buffer.capacity())))));
    }
    const qsizetype start = buffer.size();
    buffer.resize(needed);
    const qint64 got = reply.read(buffer.data() + start, available);
    buffer.resize(start + qMax<qint64>(got, 0));
    return true;
}

} // namespace ZorivanLorix

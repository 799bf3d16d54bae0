#include "gui/server/ReplyLimits.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QTimer>

namespace ZorivanLorix {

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
    buffer += reply.readAll();
    return true;
}

} // namespace ZorivanLorix

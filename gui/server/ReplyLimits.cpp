#include "gui/server/ReplyLimits.h"

#include <QByteArray>
#include <QNetworkReply>

namespace ZorivanLorix {

void limitReply(QNetworkReply& reply, qint64 cap) {
    reply.setReadBufferSize(cap + 1);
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

/*
 * Ties the manager's shared finish signal to one started query, either by blocking in a local
 * event loop or through a callback. Both ways connect before starting, because the finish may
 * arrive during the start itself, and disconnect after a refusal, which no finish follows.
 */
#include "gui/core/IQueryManager.h"

#include <QEventLoop>
#include <memory>

namespace ZorivanLorix {

bool startQueryAndWait(IQueryManager& manager, const std::function<bool()>& start) {
    QEventLoop loop;
    bool done = false;
    const QMetaObject::Connection finished =
        QObject::connect(&manager, &IQueryManager::ServerReplyFinish_signal, &loop, [&done, &loop]() {
            done = true;
            loop.quit();
        });
    const bool sent = start();
    // A quit() called before exec() has no effect, so after a finish inside start() the loop would
    // wait for a signal already spent.
    if (sent && !done)
        loop.exec();
    QObject::disconnect(finished);
    return sent;
}

QMetaObject::Connection queryOnce(IQueryManager& manager, ServerQueryType type,
                                  const QMap<QString, QString>& parameters, QObject* receiver,
                                  const std::function<void()>& onAnswer,
                                  const std::function<void()>& onRefusal, Qt::ConnectionType connection) {
    return queryOnce(
        manager, receiver, [&manager, type, &parameters]() { return manager.startQuery(type, parameters); },
        onAnswer, onRefusal, connection);
}

QMetaObject::Connection queryOnce(IQueryManager& manager, QObject* receiver,
                                  const std::function<bool()>& start, const std::function<void()>& onAnswer,
                                  const std::function<void()>& onRefusal, Qt::ConnectionType connection) {
    // A queued call may still be delivered after a later finish has queued another: the flag keeps the
    // answer to one call.
    auto pending = std::make_shared<QMetaObject::Connection>();
    auto answered = std::make_shared<bool>(false);
    *pending = QObject::connect(
        &manager, &IQueryManager::ServerReplyFinish_signal, receiver,
        [pending, answered, onAnswer]() {
            if (*answered)
                return;
            *answered = true;
            // Shared because the handle exists only after connect returns, later than the lambda's
            // capture.
            QObject::disconnect(*pending);
            if (onAnswer)
                onAnswer();
        },
        connection);
    if (start())
        return *pending;
    // Cut before onRefusal runs, so that a query started there does not trigger this onAnswer.
    QObject::disconnect(*pending);
    if (onRefusal)
        onRefusal();
    return QMetaObject::Connection();
}

} // namespace ZorivanLorix

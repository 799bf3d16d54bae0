#include "gui/core/IQueryManager.h"

#include <QEventLoop>

namespace ZorivanLorix {

namespace {
IQueryManager* theManager = nullptr;
} // namespace

IQueryManager* IQueryManager::registered() {
    return theManager;
}

void IQueryManager::registerInstance(IQueryManager* manager) {
    theManager = manager;
}

bool startQueryAndWait(IQueryManager& manager, const std::function<bool()>& start) {
    QEventLoop loop;
    bool done = false;
    const QMetaObject::Connection finished =
        QObject::connect(&manager, &IQueryManager::ServerReplyFinish_signal, &loop, [&done, &loop]() {
            done = true;
            loop.quit();
        });
    const bool sent = start();
    if (sent && !done)
        loop.exec();
    QObject::disconnect(finished);
    return sent;
}

} // namespace ZorivanLorix

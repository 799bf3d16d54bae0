#include "gui/contacts/models/SyncThread.h"

namespace ZorivanLorix {

SyncThread::SyncThread(QObject* parent) : QThread(parent) {
    // The thread object lives in the GUI thread, so the slot runs there, queued, inside the loop.
    connect(this, &QThread::finished, this, &SyncThread::StopEventLoop);
}

void SyncThread::startAndWait() {
    start(QThread::InheritPriority);
    m_loop.exec();
}

void SyncThread::StopEventLoop() {
    m_loop.exit(0);
}

} // namespace ZorivanLorix

#pragma once
// A worker thread the GUI thread waits for in a local event loop, so that the window keeps repainting
// meanwhile. The derived class does its work in run().

#include <QEventLoop>
#include <QThread>

namespace ZorivanLorix {

class SyncThread : public QThread {
    Q_OBJECT
public:
    explicit SyncThread(QObject* parent = nullptr);

    // Starts the thread and returns when it has finished.
    void startAndWait();

public Q_SLOTS:
    void StopEventLoop();

private:
    QEventLoop m_loop;
};

} // namespace ZorivanLorix

#include "gui/server/PictureWorker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <atomic>
#include <utility>

namespace ZorivanLorix {

namespace {
// The end of one job, on the asker's thread. Whether the asker is still there is the one thing the
// worker's thread reads of it.
class Delivery : public QObject {
public:
    Delivery(QObject* asker, std::function<void()> done, QObject* parent)
        : QObject(parent), m_done(std::move(done)) {
        connect(asker, &QObject::destroyed, this, [this] { m_wanted = false; });
    }
    bool wanted() const { return m_wanted; }
    void deliver() {
        // Whatever the end holds is let go here, on the asker's thread, whether it ran or not.
        const std::function<void()> done = std::exchange(m_done, nullptr);
        if (m_wanted)
            done();
    }

private:
    std::function<void()> m_done;
    std::atomic<bool> m_wanted{true};
};

class ProgramWorker : public QObject, public IPictureWorker {
public:
    explicit ProgramWorker(QObject* parent) : QObject(parent) {
        m_picks.setMaxThreadCount(1);
        m_others.setMaxThreadCount(1);
    }
    // At the program's end only the jobs under way are waited for; the rest are dropped.
    ~ProgramWorker() override {
        for (QThreadPool* pool : {&m_picks, &m_others}) {
            pool->clear();
            pool->waitForDone();
        }
    }
    void run(PictureKind kind, std::function<void()> job, QObject* asker,
             std::function<void()> done) override {
        auto* delivery = new Delivery(asker, std::move(done), this);
        QThreadPool& pool = kind == PictureKind::PickedPicture ? m_picks : m_others;
        pool.start([job = std::move(job), delivery] {
            if (delivery->wanted())
                job();
            QMetaObject::invokeMethod(
                delivery,
                [delivery] {
                    delivery->deliver();
                    delivery->deleteLater();
                },
                Qt::QueuedConnection);
        });
    }
    void wait() {
        m_picks.waitForDone();
        m_others.waitForDone();
    }

private:
    QThreadPool m_picks;
    QThreadPool m_others;
};

std::shared_ptr<IPictureWorker>& registeredWorker() {
    static std::shared_ptr<IPictureWorker> worker;
    return worker;
}

// Made with the first job and ended with the application.
QPointer<ProgramWorker>& programWorker() {
    static QPointer<ProgramWorker> worker;
    return worker;
}
} // namespace

IPictureWorker& PictureWorker::current() {
    if (registeredWorker())
        return *registeredWorker();
    if (!programWorker())
        programWorker() = new ProgramWorker(QCoreApplication::instance());
    return *programWorker();
}

void PictureWorker::setWorker(const std::shared_ptr<IPictureWorker>& worker) {
    registeredWorker() = worker;
}

void PictureWorker::waitForProgramWorker() {
    if (programWorker())
        programWorker()->wait();
}

} // namespace ZorivanLorix

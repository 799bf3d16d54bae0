#include "gui/server/PictureWorker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "gui/server/PictureDecoder.h"
#include "gui/server/PictureVisit.h"

namespace ZorivanLorix {

namespace {
// The end of one job, on the asker's thread. Whether the asker is still there is the one thing the
// worker's thread reads of it.
class Delivery : public QObject {
public:
    Delivery(QObject* asker, std::shared_ptr<PictureVisit> visit, std::function<void()> done, QObject* parent)
        : QObject(parent), m_visit(std::move(visit)), m_done(std::move(done)) {
        connect(asker, &QObject::destroyed, this, [this] { m_askerHere = false; });
    }
    bool wanted() const { return m_askerHere && !(m_visit && m_visit->ended()); }
    void deliver() {
        // Whatever the end holds is let go here, on the asker's thread, whether it ran or not.
        const std::function<void()> done = std::exchange(m_done, nullptr);
        if (wanted())
            done();
    }

private:
    const std::shared_ptr<PictureVisit> m_visit;
    std::function<void()> m_done;
    std::atomic<bool> m_askerHere{true};
};

// One thread and the jobs waiting for it, in the order they came. A job whose asker is gone leaves the
// queue when the next one comes, so the queue holds no more jobs than there are askers waiting.
class Lane {
public:
    Lane() : m_thread([this] { work(); }) {}
    // Drops what waits and lets the job under way end (its decoder is killed first).
    ~Lane() {
        std::deque<Job> dropped;
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_closed = true;
            dropped.swap(m_jobs);
        }
        m_wake.notify_all();
        m_thread.join();
        for (Job& job : dropped)
            job.delivery->deleteLater();
    }
    void add(std::function<void()> job, Delivery* delivery) {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            for (auto at = m_jobs.begin(); at != m_jobs.end();) {
                if (at->delivery->wanted()) {
                    ++at;
                } else {
                    hand(at->delivery);
                    at = m_jobs.erase(at);
                    --m_pending;
                }
            }
            m_jobs.push_back({std::move(job), delivery});
            ++m_pending;
        }
        m_wake.notify_all();
    }
    int waiting() {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return int(m_jobs.size());
    }
    // Until every job given so far has ended.
    void wait() {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_idle.wait(hold, [this] { return m_pending == 0; });
    }

private:
    struct Job {
        std::function<void()> run;
        Delivery* delivery;
    };
    // The end goes to the asker's thread, whether the job ran or not.
    static void hand(Delivery* delivery) {
        QMetaObject::invokeMethod(
            delivery,
            [delivery] {
                delivery->deliver();
                delivery->deleteLater();
            },
            Qt::QueuedConnection);
    }
    void work() {
        std::unique_lock<std::mutex> hold(m_mutex);
        for (;;) {
            m_wake.wait(hold, [this] { return m_closed || !m_jobs.empty(); });
            if (m_closed)
                return;
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            hold.unlock();
            if (job.delivery->wanted())
                job.run();
            hand(job.delivery);
            job.run = nullptr;
            hold.lock();
            if (--m_pending == 0)
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    int m_pending = 0; // given and not yet ended, dropped ones included
    bool m_closed = false;
    std::thread m_thread;
};

class ProgramWorker : public QObject, public IPictureWorker {
public:
    explicit ProgramWorker(QObject* parent) : QObject(parent) {}
    // At the program's end the decoders are killed, never waited for: a job under way ends at once as a
    // picture that cannot be loaded, and the jobs waiting are dropped.
    ~ProgramWorker() override { endPictureDecoders(); }
    void run(PictureJob job, QObject* asker, std::function<void()> done) override {
        auto* delivery = new Delivery(asker, job.visit, std::move(done), this);
        m_lanes[int(decoderLaneOf(job.kind, !job.setAside))].add(std::move(job.work), delivery);
    }
    void prepare() {
        PictureJob start;
        start.work = [] { startPictureDecoder(DecoderLane::ServerPictures); };
        run(std::move(start), this, [] {});
    }
    void wait() {
        for (Lane& lane : m_lanes)
            lane.wait();
    }
    int waiting() {
        int count = 0;
        for (Lane& lane : m_lanes)
            count += lane.waiting();
        return count;
    }

private:
    Lane m_lanes[int(DecoderLane::IconsSetAside) + 1];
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

void PictureWorker::prepare() {
    if (registeredWorker())
        return;
    current();
    programWorker()->prepare();
}

void PictureWorker::setWorker(const std::shared_ptr<IPictureWorker>& worker) {
    registeredWorker() = worker;
}

void PictureWorker::waitForProgramWorker() {
    if (programWorker())
        programWorker()->wait();
}

int PictureWorker::waitingInProgramWorker() {
    return programWorker() ? programWorker()->waiting() : 0;
}

} // namespace ZorivanLorix

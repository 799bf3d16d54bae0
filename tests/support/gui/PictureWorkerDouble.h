#pragma once
// A picture worker for tests: keeps the jobs it is given and runs them on the test's own thread only when
// the test says, one at a time in the order they came whatever their kind, as the program's worker would
// run those of one thread: a job whose asker is gone is not run, and an end whose asker is gone is
// dropped. Registered while it lives.

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gui/server/PictureWorker.h"

namespace ZorivanLorix {

class PictureWorkerDouble : public IPictureWorker {
public:
    void run(PictureKind kind, std::function<void()> job, QObject* asker,
             std::function<void()> done) override {
        m_jobs.push_back({kind, std::move(job), QPointer<QObject>(asker), std::move(done)});
    }
    int waiting() const { return int(m_jobs.size()); }
    // The kind of each job still waiting, in order.
    std::vector<PictureKind> waitingKinds() const {
        std::vector<PictureKind> kinds;
        for (const Job& job : m_jobs)
            kinds.push_back(job.kind);
        return kinds;
    }
    // The first job and its end; false when none was waiting.
    bool runOne() {
        if (m_jobs.empty())
            return false;
        Job next = std::move(m_jobs.front());
        m_jobs.pop_front();
        if (!next.asker)
            return true;
        ++m_ran;
        next.job();
        if (next.asker)
            next.done();
        return true;
    }
    // Every job, also those that the ends of others give, until none is left; the number run.
    int runAll() {
        const int before = m_ran;
        while (runOne()) {
        }
        return m_ran - before;
    }
    // How many jobs ran (not those whose askers were gone).
    int ran() const { return m_ran; }

private:
    struct Job {
        PictureKind kind;
        std::function<void()> job;
        QPointer<QObject> asker;
        std::function<void()> done;
    };
    std::deque<Job> m_jobs;
    int m_ran = 0;
};

class RegisteredPictureWorker {
public:
    RegisteredPictureWorker() : m_worker(std::make_shared<PictureWorkerDouble>()) {
        PictureWorker::setWorker(m_worker);
    }
    ~RegisteredPictureWorker() { PictureWorker::setWorker(nullptr); }
    PictureWorkerDouble* operator->() const { return m_worker.get(); }

private:
    std::shared_ptr<PictureWorkerDouble> m_worker;
};

} // namespace ZorivanLorix

#pragma once
// A picture worker for tests: keeps the jobs it is given and runs them on the test's own thread only when
// the test says, one at a time in the order they came whatever their kind, as the program's worker would
// run those of one thread: a job whose asker is gone or whose visit has ended is not run, and such a
// job's end is dropped. Registered while it lives.

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gui/server/PictureVisit.h"
#include "gui/server/PictureWorker.h"

namespace ZorivanLorix {

class PictureWorkerDouble : public IPictureWorker {
public:
    void run(PictureJob job, QObject* asker, std::function<void()> done) override {
        m_jobs.push_back({std::move(job), QPointer<QObject>(asker), std::move(done)});
    }
    int waiting() const { return int(m_jobs.size()); }
    // The kind of each job still waiting, in order.
    std::vector<PictureKind> waitingKinds() const {
        std::vector<PictureKind> kinds;
        for (const Job& job : m_jobs)
            kinds.push_back(job.job.kind);
        return kinds;
    }
    // Whether each job still waiting was set aside, in order.
    std::vector<bool> waitingSetAside() const {
        std::vector<bool> setAside;
        for (const Job& job : m_jobs)
            setAside.push_back(job.job.setAside);
        return setAside;
    }
    // The first job and its end; false when none was waiting.
    bool runOne() {
        if (m_jobs.empty())
            return false;
        Job next = std::move(m_jobs.front());
        m_jobs.pop_front();
        if (!next.wanted())
            return true;
        ++m_ran;
        next.job.work();
        if (next.wanted())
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
        PictureJob job;
        QPointer<QObject> asker;
        std::function<void()> done;
        bool wanted() const { return asker && !(job.visit && job.visit->ended()); }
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

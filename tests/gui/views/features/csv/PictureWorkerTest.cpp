// The program's picture worker: jobs run away from the window's thread, one at a time and in order, and
// each end comes back on the asker's thread with its events; a job whose asker is gone before it starts
// does not run, and the end of one whose asker went while it ran is dropped. The worker's jobs are held
// on semaphores that the test releases, and the test waits for the worker itself, never for a time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

#include "gui/views/features/csv/PictureWorker.h"

namespace ZorivanLorix {
namespace {

class PictureWorkerTest : public ::testing::Test {
protected:
    // Runs a job that records itself and whether it ran beside another, and an end that records itself.
    void give(const QString& name, QObject* asker, QSemaphore* started = nullptr,
              QSemaphore* hold = nullptr) {
        PictureWorker::current().run(
            [this, name, started, hold] {
                if (++running > 1)
                    overlapped = true;
                {
                    const std::lock_guard<std::mutex> guard(mutex);
                    jobs << name;
                    if (QThread::currentThread() == QCoreApplication::instance()->thread())
                        onWindowThread << name;
                }
                if (started)
                    started->release();
                if (hold)
                    hold->acquire();
                --running;
            },
            asker,
            [this, name] {
                ends << name;
                if (QThread::currentThread() != QCoreApplication::instance()->thread())
                    endsElsewhere << name;
            });
    }
    void allEnded() {
        PictureWorker::waitForProgramWorker();
        QCoreApplication::sendPostedEvents();
    }

    std::mutex mutex;
    QStringList jobs;
    QStringList onWindowThread;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    QStringList ends;
    QStringList endsElsewhere;
};

TEST_F(PictureWorkerTest, JobsRunAwayFromTheWindowOneAtATimeInOrderAndEndOnTheAskersThread) {
    QObject asker;
    QSemaphore started;
    QSemaphore hold;
    give(QStringLiteral("first"), &asker, &started, &hold);
    give(QStringLiteral("second"), &asker);
    give(QStringLiteral("third"), &asker);
    // The first job runs while the window's thread goes on; no end comes before its events.
    started.acquire();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ends, QStringList());
    hold.release();
    allEnded();
    EXPECT_EQ(jobs,
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(ends, jobs);
    EXPECT_EQ(onWindowThread, QStringList());
    EXPECT_EQ(endsElsewhere, QStringList());
    EXPECT_FALSE(overlapped);
}

TEST_F(PictureWorkerTest, AnAskerGoneBeforeItsJobStartsOrWhileItRunsGetsNothing) {
    QObject stays;
    auto goneWhileRunning = std::make_unique<QObject>();
    auto goneBefore = std::make_unique<QObject>();
    QSemaphore started;
    QSemaphore hold;
    give(QStringLiteral("running"), goneWhileRunning.get(), &started, &hold);
    give(QStringLiteral("waiting"), goneBefore.get());
    give(QStringLiteral("stays"), &stays);
    started.acquire();
    goneWhileRunning.reset();
    goneBefore.reset();
    hold.release();
    allEnded();
    EXPECT_EQ(jobs, (QStringList{QStringLiteral("running"), QStringLiteral("stays")}));
    EXPECT_EQ(ends, QStringList{QStringLiteral("stays")});
}

} // namespace
} // namespace ZorivanLorix

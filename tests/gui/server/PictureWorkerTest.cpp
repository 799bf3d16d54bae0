// The program's picture worker: jobs run away from the window's thread, one at a time and in order, and
// each end comes back on the asker's thread with its events; the user's pick and the server's pictures
// run beside the device's icons, never behind them, and an icon's first look beside the icons set aside;
// a job whose asker is gone, or whose visit ended, before it starts does not run, and the end of one whose
// asker went while it ran is dropped. The worker's jobs are held on semaphores that the test
// releases, and the test waits for the worker itself, never for a time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

#include "gui/server/PictureVisit.h"
#include "gui/server/PictureWorker.h"

namespace ZorivanLorix {
namespace {

// Where a job goes: its kind, and for a device's icon whether it was set aside.
struct Place {
    PictureKind kind = PictureKind::DeviceIcon;
    bool setAside = false;
};

class PictureWorkerTest : public ::testing::Test {
protected:
    // Runs a job that records itself and whether it ran beside another, and an end that records itself.
    void give(const QString& name, QObject* asker, QSemaphore* started = nullptr, QSemaphore* hold = nullptr,
              Place place = Place(), std::shared_ptr<PictureVisit> visit = nullptr) {
        PictureJob job;
        job.kind = place.kind;
        job.setAside = place.setAside;
        job.visit = std::move(visit);
        job.work = [this, name, started, hold] {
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
        };
        PictureWorker::current().run(std::move(job), asker, [this, name] {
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

// A job held on one lane holds no job of another: the user's pick and the server's pictures (the banner,
// the device's picture) never wait behind a device's icon, nor the first look at an icon behind an icon
// set aside.
TEST_F(PictureWorkerTest, APictureOfOneLaneNeverWaitsBehindAnother) {
    const Place pick{PictureKind::PickedPicture, false};
    const Place server{PictureKind::ServerPicture, false};
    const Place firstLook{PictureKind::DeviceIcon, false};
    const Place setAside{PictureKind::DeviceIcon, true};
    const struct {
        const char* what;
        Place held;
        Place next;
    } rows[] = {
        {"a pick behind an icon", firstLook, pick},
        {"a server's picture behind an icon", firstLook, server},
        {"a server's picture behind an icon set aside", setAside, server},
        {"an icon's first look behind an icon set aside", setAside, firstLook},
        {"a pick behind a server's picture", server, pick},
    };
    QObject asker;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QSemaphore heldStarted;
        QSemaphore held;
        QSemaphore nextStarted;
        // However the row ends, no job is left held or running.
        struct LetGo {
            QSemaphore& held;
            ~LetGo() {
                held.release();
                PictureWorker::waitForProgramWorker();
            }
        } letGo{held};
        give(QStringLiteral("held"), &asker, &heldStarted, &held, row.held);
        heldStarted.acquire();
        give(QStringLiteral("next"), &asker, &nextStarted, nullptr, row.next);
        // Within the time a test may wait for anything: a job that waited for the one held would not start.
        ASSERT_TRUE(nextStarted.tryAcquire(1, 30000)) << "it waits behind the job held";
        ASSERT_TRUE(QTest::qWaitFor([&] { return ends.contains(QStringLiteral("next")); }, 30000));
        EXPECT_FALSE(ends.contains(QStringLiteral("held")));
        held.release();
        allEnded();
        ends.clear();
    }
}

// A page left: its visit's jobs that wait are not run and their ends never come; a job of no visit, or of
// the next visit, is run as before.
TEST_F(PictureWorkerTest, TheJobsOfAVisitThatEndedAreNotRun) {
    QObject asker;
    QSemaphore started;
    QSemaphore hold;
    const auto left = std::make_shared<PictureVisit>();
    const auto next = std::make_shared<PictureVisit>();
    const Place icon{PictureKind::DeviceIcon, false};
    const Place setAside{PictureKind::DeviceIcon, true};
    // Both lanes of the device's icons busy.
    give(QStringLiteral("under way"), &asker, &started, &hold, icon);
    give(QStringLiteral("under way, set aside"), &asker, &started, &hold, setAside);
    started.acquire(2);
    give(QStringLiteral("left"), &asker, nullptr, nullptr, icon, left);
    give(QStringLiteral("left, set aside"), &asker, nullptr, nullptr, setAside, left);
    give(QStringLiteral("no visit"), &asker, nullptr, nullptr, icon);
    left->end();
    give(QStringLiteral("next visit"), &asker, nullptr, nullptr, setAside, next);
    hold.release(2);
    allEnded();
    const QStringList ran{QStringLiteral("next visit"), QStringLiteral("no visit"),
                          QStringLiteral("under way"), QStringLiteral("under way, set aside")};
    QStringList sorted = jobs;
    sorted.sort();
    EXPECT_EQ(sorted, ran);
    sorted = ends;
    sorted.sort();
    EXPECT_EQ(sorted, ran);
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

// A flood of pictures that nobody waits for any more (rows scrolled past, pages left) does not pile up
// behind the one under way: each job whose asker is gone leaves the queue when the next job comes.
TEST_F(PictureWorkerTest, JobsWhoseAskersAreGoneLeaveTheQueueWhenTheNextComes) {
    QObject stays;
    QSemaphore started;
    QSemaphore hold;
    give(QStringLiteral("running"), &stays, &started, &hold);
    started.acquire();
    for (int i = 0; i < 1000; ++i) {
        QObject gone;
        give(QStringLiteral("gone"), &gone);
    }
    // Only the last one is still there: each of the others left when the one after it came.
    EXPECT_EQ(PictureWorker::waitingInProgramWorker(), 1);
    give(QStringLiteral("next"), &stays);
    EXPECT_EQ(PictureWorker::waitingInProgramWorker(), 1);
    hold.release();
    allEnded();
    EXPECT_EQ(jobs, (QStringList{QStringLiteral("running"), QStringLiteral("next")}));
    EXPECT_EQ(ends, jobs);
}

} // namespace
} // namespace ZorivanLorix

// The program's picture worker: jobs run away from the window's thread, one at a time and in order, and
// each end comes back on the asker's thread with its events; the user's pick runs beside the other
// pictures, never behind them; a job whose asker is gone before it starts does not run, and the end of
// one whose asker went while it ran is dropped. The worker's jobs are held on semaphores that the test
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

#include "gui/server/PictureWorker.h"

namespace ZorivanLorix {
namespace {

class PictureWorkerTest : public ::testing::Test {
protected:
    // Runs a job that records itself and whether it ran beside another, and an end that records itself.
    void give(const QString& name, QObject* asker, QSemaphore* started = nullptr, QSemaphore* hold = nullptr,
              PictureKind kind = PictureKind::DeviceIcon) {
        PictureWorker::current().run(
            kind,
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

// A device's icon or a server's picture being decoded, and others waiting behind it, hold no pick: the
// pick starts and ends while they wait. Picks follow one another in turn.
TEST_F(PictureWorkerTest, TheUsersPickGoesAheadOfEveryOtherPicture) {
    QObject asker;
    QSemaphore iconStarted;
    QSemaphore iconHeld;
    QSemaphore pickStarted;
    QSemaphore pickHeld;
    // However the test ends, no job is left held or running.
    struct LetGo {
        QSemaphore& icon;
        QSemaphore& pick;
        ~LetGo() {
            icon.release();
            pick.release();
            PictureWorker::waitForProgramWorker();
        }
    } letGo{iconHeld, pickHeld};
    give(QStringLiteral("icon"), &asker, &iconStarted, &iconHeld);
    PictureWorker::current().run(
        PictureKind::ServerPicture, [] {}, &asker, [this] { ends << QStringLiteral("banner"); });
    iconStarted.acquire();
    give(QStringLiteral("pick"), &asker, &pickStarted, &pickHeld, PictureKind::PickedPicture);
    give(QStringLiteral("second pick"), &asker, nullptr, nullptr, PictureKind::PickedPicture);
    // Within the time a test may wait for anything: a pick that waited for the icon would not start.
    ASSERT_TRUE(pickStarted.tryAcquire(1, 30000)) << "the pick waits behind the icon";
    EXPECT_TRUE(overlapped);
    pickHeld.release();
    // The second pick came after the first: it may run once the first has ended, still beside the icon.
    const QStringList picks{QStringLiteral("pick"), QStringLiteral("second pick")};
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == picks; }, 30000)) << ends.join(u',').toStdString();
    iconHeld.release();
    allEnded();
    EXPECT_EQ(ends, (picks + QStringList{QStringLiteral("icon"), QStringLiteral("banner")}));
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

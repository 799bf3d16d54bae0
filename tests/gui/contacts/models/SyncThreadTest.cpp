// The worker thread the GUI waits for: the GUI thread keeps handling its events while it waits, and
// the wait ends when the work has ended.
#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTimer>
#include <atomic>

#include "gui/contacts/models/SyncThread.h"

namespace ZorivanLorix {
namespace {

// Its work can only end after the GUI thread has handled an event posted once the wait began.
class WaitingWork : public SyncThread {
public:
    QSemaphore guiHandledAnEvent;
    std::atomic<bool> sawTheEvent{false};
    QThread* ranOn = nullptr;

protected:
    void run() override {
        ranOn = QThread::currentThread();
        sawTheEvent = guiHandledAnEvent.tryAcquire(1, 60000);
    }
};

TEST(SyncThreadTest, GuiThreadHandlesEventsWhileItWaitsForTheWork) {
    WaitingWork work;
    QTimer::singleShot(0, [&work] { work.guiHandledAnEvent.release(); });
    work.startAndWait();
    EXPECT_TRUE(work.isFinished());
    EXPECT_TRUE(work.sawTheEvent);
    EXPECT_NE(work.ranOn, QThread::currentThread());
    // A second wait on the same object works the same way.
    QTimer::singleShot(0, [&work] { work.guiHandledAnEvent.release(); });
    work.startAndWait();
    EXPECT_TRUE(work.sawTheEvent);
}

} // namespace
} // namespace ZorivanLorix

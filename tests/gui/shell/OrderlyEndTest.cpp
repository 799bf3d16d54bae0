// The program's end on a signal of the system: the flows are told first, a back-end run under way is
// asked to stop as the user's Cancel asks and waited for, then the event loops end; a run that has not
// stopped within the bound is ended at once before that; a second signal meanwhile changes nothing. The
// end when the display is gone asks and waits the same way, with neither a window nor an event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <csignal>

#include "gui/shell/OrderlyEnd.h"
#include "tests/support/gui/RecordingGuiLogger.h"

namespace ZorivanLorix {
namespace {

struct EndDouble {
    EndDouble() {
        end.setEndOfLoops([this] { steps << QStringLiteral("loops end"); });
    }
    OrderlyEnd::BackendRun backend() {
        OrderlyEnd::BackendRun run;
        run.running = [this] { return running; };
        run.abort = [this] {
            steps << QStringLiteral("abort");
            if (stopsWhenAsked) {
                // The back end stops at its next check: its process ends later, as an event.
                QTimer::singleShot(0, &end, [this] {
                    steps << QStringLiteral("back end ended");
                    running = false;
                    end.backendRunEnded();
                });
            }
        };
        run.kill = [this] {
            steps << QStringLiteral("kill");
            running = false;
        };
        run.abortWithoutDisplay = [this] { steps << QStringLiteral("abort without display"); };
        run.waitWithoutEvents = [this](int milliseconds) {
            steps << QStringLiteral("wait %1 ms").arg(milliseconds);
            if (stopsWhenAsked)
                running = false;
            return stopsWhenAsked;
        };
        return run;
    }

    RecordingLogScope log;
    QStringList steps;
    bool running = false;
    bool stopsWhenAsked = true;
    OrderlyEnd end{backend(), [this] { steps << QStringLiteral("closing"); }};
};

TEST(OrderlyEndTest, TheBackEndIsAskedToStopAndWaitedForWithinTheBound) {
    const struct {
        const char* name;
        bool running;
        bool stopsWhenAsked;
        QStringList steps;
    } rows[] = {
        {"no back end", false, true, {"closing", "loops end"}},
        {"a run that stops when asked", true, true, {"closing", "abort", "back end ended", "loops end"}},
        // Left running, it would go on writing the device with nobody to follow it.
        {"a run that does not stop in time", true, false, {"closing", "abort", "kill", "loops end"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EndDouble d;
        d.running = row.running;
        d.stopsWhenAsked = row.stopsWhenAsked;
        // The bound passes at once: a run that stops when asked is still waited for, to its end.
        d.end.setBackendWait(row.stopsWhenAsked ? 600000 : 0);
        d.end.end(SIGTERM);
        EXPECT_EQ(d.steps, row.steps);
        EXPECT_TRUE(d.log.entries().contains(QStringLiteral("Signal 15: the program ends")));

        // A second signal while the end goes on is only logged.
        d.steps.clear();
        d.end.end(SIGINT);
        EXPECT_TRUE(d.steps.isEmpty());
        EXPECT_TRUE(d.log.entries().contains(QStringLiteral("Signal 2 while the program ends")));
    }
}

// Without a display nothing may wait on an event or touch a window: the back end is asked by its abort
// file alone and waited for on its process within the same bound, then ended; the flows are not told
// (nothing of the program runs after this end) and no loop is ended.
TEST(OrderlyEndTest, WithoutADisplayTheBackEndIsAskedAndWaitedForWithoutEvents) {
    const struct {
        const char* name;
        bool running;
        bool stopsWhenAsked;
        QStringList steps;
    } rows[] = {
        {"no back end", false, true, {}},
        {"a run that stops when asked", true, true, {"abort without display", "wait 1234 ms"}},
        {"a run that does not stop in time", true, false, {"abort without display", "wait 1234 ms", "kill"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EndDouble d;
        d.running = row.running;
        d.stopsWhenAsked = row.stopsWhenAsked;
        d.end.setBackendWait(1234);
        d.end.endWithoutDisplay();
        EXPECT_EQ(d.steps, row.steps);
        EXPECT_TRUE(d.log.entries().contains(QStringLiteral("The display is lost: the program ends")));
        EXPECT_EQ(d.log.entries().contains(QStringLiteral("The back end is asked to stop")), row.running);
    }
}

// The display goes while an end on a signal waits in its loop for the back end: that loop will not come
// back (the process ends at the display's end), so the back end is asked, waited for and ended there.
TEST(OrderlyEndTest, TheDisplaysLossDuringASignalsEndStillEndsTheBackEnd) {
    EndDouble d;
    d.running = true;
    d.stopsWhenAsked = false;
    d.end.setBackendWait(600000);
    QTimer::singleShot(0, &d.end, [&d] {
        d.end.endWithoutDisplay();
        // Stands in for the process's end, which the program never reaches: the test's loop ends.
        d.end.backendRunEnded();
    });
    d.end.end(SIGTERM);
    EXPECT_EQ(d.steps, QStringList({"closing", "abort", "abort without display", "wait 600000 ms", "kill",
                                    "loops end"}));
}

} // namespace
} // namespace ZorivanLorix

// The program's end on a signal of the system: the flows are told first, a back-end run under way is
// asked to stop as the user's Cancel asks and waited for, then the event loops end; a run that has not
// stopped within the bound is ended at once before that; a second signal meanwhile changes nothing.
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

} // namespace
} // namespace ZorivanLorix

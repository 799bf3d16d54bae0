// The system's requests to end the program reach the window's thread as endRequested, each with its
// number, whichever thread the signal came to; once told to stop telling, a signal is dropped and the
// program lives on; the catcher gone, the signals' earlier handling is back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <csignal>

#include <unistd.h>

#include "gui/shell/EndSignals.h"

namespace ZorivanLorix {
namespace {

volatile sig_atomic_t earlierHandlerRan = 0;
void earlierHandler(int) {
    earlierHandlerRan = 1;
}

TEST(EndSignalsTest, TheSystemsRequestsToEndAreHeardOnTheWindowsThread) {
    EndSignals catcher;
    ASSERT_TRUE(catcher.isCatching());
    QSignalSpy heard(&catcher, &EndSignals::endRequested);
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(number);
        heard.clear();
        ASSERT_EQ(::kill(::getpid(), number), 0);
        ASSERT_TRUE(heard.wait(30000));
        ASSERT_EQ(heard.size(), 1);
        EXPECT_EQ(heard.at(0).at(0).toInt(), number);
    }

    // Once the end is under way a signal is dropped: it neither reaches the program nor kills it.
    catcher.stopTelling();
    heard.clear();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.isEmpty());
}

TEST(EndSignalsTest, TheEarlierHandlingComesBackWithTheCatchersEnd) {
    struct sigaction own = {};
    own.sa_handler = earlierHandler;
    sigemptyset(&own.sa_mask);
    struct sigaction before;
    ASSERT_EQ(::sigaction(SIGHUP, &own, &before), 0);
    {
        EndSignals catcher;
        ASSERT_TRUE(catcher.isCatching());
        // One catcher at a time: a second one takes nothing over.
        EndSignals second;
        EXPECT_FALSE(second.isCatching());
    }
    earlierHandlerRan = 0;
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_EQ(earlierHandlerRan, 1);
    ::sigaction(SIGHUP, &before, nullptr);
}

} // namespace
} // namespace ZorivanLorix

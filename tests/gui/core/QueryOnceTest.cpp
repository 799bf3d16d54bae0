// One query to the account server answered once: with its parameters, refused, abandoned or orphaned,
// and never with another caller's answer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

#include "gui/core/IQueryManager.h"
#include "tests/support/gui/QueryManagerDouble.h"

namespace ZorivanLorix {
namespace {

void runPendingEvents() {
    // Posted calls of this thread: one pass delivers what was queued before it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool waitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

struct QueryOnceTest : ::testing::Test {
    QueryManagerDouble queries;
    QObject receiver;
    int answers = 0;
    int refusals = 0;

    QMetaObject::Connection start(Qt::ConnectionType connection = Qt::AutoConnection) {
        return queryOnce(
            queries, GET_CONTENT_URL, {{QStringLiteral("contentInfo"), QStringLiteral("item")}}, &receiver,
            [this]() { ++answers; }, [this]() { ++refusals; }, connection);
    }
};

TEST_F(QueryOnceTest, SentQueryIsAnsweredOnceWithItsParameters) {
    for (const Qt::ConnectionType connection : {Qt::AutoConnection, Qt::QueuedConnection}) {
        SCOPED_TRACE(int(connection));
        answers = 0;
        queries.started.clear();
        EXPECT_TRUE(start(connection));
        ASSERT_EQ(queries.of(GET_CONTENT_URL).size(), 1);
        EXPECT_EQ(queries.of(GET_CONTENT_URL).first().value(QStringLiteral("contentInfo")), "item");
        ASSERT_TRUE(waitUntil([this]() { return answers > 0; }));
        // The finish of a later query belongs to that one's caller.
        Q_EMIT queries.ServerReplyFinish_signal();
        Q_EMIT queries.ServerReplyFinish_signal();
        runPendingEvents();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(refusals, 0);
    }
}

TEST_F(QueryOnceTest, QueuedAnswerRunsOnceWhenTwoFinishesComeBeforeTheLoop) {
    ASSERT_TRUE(start(Qt::QueuedConnection));
    Q_EMIT queries.ServerReplyFinish_signal();
    Q_EMIT queries.ServerReplyFinish_signal();
    EXPECT_EQ(answers, 0) << "a queued answer runs from the event loop";
    runPendingEvents();
    EXPECT_EQ(answers, 1);
}

TEST_F(QueryOnceTest, RefusedQueryEndsItsWaitAtOnceAndLeavesNothingConnected) {
    queries.refuse = true;
    EXPECT_FALSE(start());
    EXPECT_EQ(refusals, 1);
    // Another caller's query finishes: the refused one must not take that answer for its own.
    Q_EMIT queries.ServerReplyFinish_signal();
    runPendingEvents();
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(queries.started.isEmpty());
}

TEST_F(QueryOnceTest, AbandonedOrOrphanedWaitIsNeverAnswered) {
    QMetaObject::Connection waiting = start();
    ASSERT_TRUE(waiting);
    QObject::disconnect(waiting);
    runPendingEvents();
    EXPECT_EQ(answers, 0);

    auto shortLived = std::make_unique<QObject>();
    bool called = false;
    ASSERT_TRUE(queryOnce(queries, GET_CONTENT_LIST, {}, shortLived.get(), [&called]() { called = true; }));
    shortLived.reset();
    runPendingEvents();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace ZorivanLorix

// Every way a query can end, now that its answer is read off the GUI thread and it may wait behind a
// client event report: it ends once (one finish signal, never a second one later), the manager is idle
// after it and takes the next query. A manager gone midway leaves nothing that ends later.
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <functional>

#include "gui/core/ServerFlow.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "tests/gui/server/QueryServerFixture.h"

namespace ZorivanLorix {
namespace {

class QueryEndTest : public QueryServerTest {
protected:
    void SetUp() override {
        QueryServerTest::SetUp();
        ServerFlow::begin();
    }
    void TearDown() override {
        qunsetenv("LORIX_TIMEOUT_MS");
        QueryServerTest::TearDown();
    }
    void report(const char* code) {
        NotifyGuiEvents().reportEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", code}});
    }
    // Every call already queued to the manager, delivered.
    static void deliverQueuedCalls() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

struct QueryEnd {
    const char* name;
    QJsonObject scenario;
    std::function<void()> beforeStart;
    std::function<void()> afterStart; // before its end is waited for
    bool lost;                        // the getter reports a lost connection
};

// Each request takes its limit when it goes out: a short one where the server leaves it without an
// answer, the designed one where the server answers, whatever the machine's load.
const char* const kShortLimit = "300";

TEST_F(QueryEndTest, EveryEndFinishesTheQueryOnceAndLeavesTheManagerIdle) {
    const QJsonObject kNoAnswer{{"noAnswer", true}};
    const auto nothing = [] {};
    const auto shortLimit = [] { qputenv("LORIX_TIMEOUT_MS", kShortLimit); };
    const auto cut = [this] {
        // As an outsider cuts it (a gone shell's query at a test's end).
        for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
            reply->abort();
    };
    const QueryEnd rows[] = {
        {"answered", {}, nothing, nothing, false},
        {"not answered within its limit", {{"getClientInfo", kNoAnswer}}, shortLimit, nothing, true},
        {"dripped past its limit",
         {{"getClientInfo", QJsonObject{{"drip", 0.05}}}},
         shortLimit,
         nothing,
         true},
        {"cut from outside", {{"getClientInfo", kNoAnswer}}, nothing, cut, true},
        {"sent to a server gone in the flow",
         {},
         [this] { ServerFlow::failedByTime(QUrl(server.clientAddress()), ServerFlow::current()); },
         nothing,
         true},
    };
    for (const QueryEnd& row : rows) {
        SCOPED_TRACE(row.name);
        ServerFlow::begin();
        server.setScenario(row.scenario);
        QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
        row.beforeStart();
        ASSERT_TRUE(manager->startQuery(GET_CLIENT_INFO));
        EXPECT_FALSE(manager->isIdle());
        row.afterStart();
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_TRUE(manager->isIdle());
        deliverQueuedCalls();
        EXPECT_EQ(finished.count(), 1) << "no second end";
        ClientInfoResult info;
        bool lost = false;
        try {
            manager->getClientInfoResult(info);
        } catch (const boost::shared_ptr<ConnectionLostException>&) {
            lost = true;
        }
        EXPECT_EQ(lost, row.lost);
        // Its failure's report, if any, is on its own line: the manager takes the next query.
        qunsetenv("LORIX_TIMEOUT_MS");
        server.setScenario({});
        ServerFlow::begin();
        ASSERT_TRUE(run(GET_CLIENT_INFO));
        EXPECT_TRUE(QTest::qWaitFor([this]() { return manager->isIdle(); }, 20000));
    }
}

TEST_F(QueryEndTest, AQueryBehindAReportIsNotIdleUntilItHasEnded) {
    // The query's own outcome does not matter here, only that it ends once.
    qputenv("LORIX_TIMEOUT_MS", kShortLimit);
    server.setScenario({{"notifyClientEvent", QJsonObject{{"noAnswer", true}}}});
    report("CG2040");
    EXPECT_FALSE(manager->isIdle()) << "a report on its way";
    QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
    ASSERT_TRUE(manager->startQuery(GET_CLIENT_INFO));
    // Polled at every turn of the loop: never idle before the query's one end.
    bool idleEarly = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            idleEarly = idleEarly || (manager->isIdle() && finished.isEmpty());
            return !finished.isEmpty();
        },
        20000));
    EXPECT_FALSE(idleEarly);
    EXPECT_TRUE(QTest::qWaitFor([this]() { return manager->isIdle(); }, 20000));
    deliverQueuedCalls();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(QueryEndTest, AManagerGoneMidwayLeavesNothingThatEndsLater) {
    const QJsonObject kNoAnswer{{"noAnswer", true}};
    const struct {
        const char* name;
        std::function<void()> midway;
    } rows[] = {
        {"a report on its way", [this] { report("CG2040"); }},
        {"a query waiting behind a report",
         [this] {
             report("CG2040");
             EXPECT_TRUE(manager->startQuery(GET_CLIENT_INFO));
         }},
        {"a query on its way", [this] { EXPECT_TRUE(manager->startQuery(GET_CLIENT_INFO)); }},
        {"a query to a server gone in the flow, whose end is queued",
         [this] {
             ServerFlow::failedByTime(QUrl(server.clientAddress()), ServerFlow::current());
             EXPECT_TRUE(manager->startQuery(GET_CLIENT_INFO));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ServerFlow::begin();
        server.setScenario({{"default", kNoAnswer}});
        manager.reset(new QueryManager(&settings));
        manager->init(&devices, accounts.get());
        IQueryManager::registerInstance(manager.get());
        QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
        row.midway();
        manager.reset();
        deliverQueuedCalls();
        EXPECT_EQ(finished.count(), 0);
    }
}

} // namespace
} // namespace ZorivanLorix

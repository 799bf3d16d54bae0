// A server that stops answering within one flow, and the client event reports nobody waits for: what
// the stand-in account server is sent, in which order, and when the caller gets its answer.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "gui/core/ServerFlow.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "tests/gui/server/QueryServerFixture.h"

namespace ZorivanLorix {
namespace {

// Whether the getter threw the lost connection.
template <typename Call> bool lost(Call call) {
    try {
        call();
    } catch (const boost::shared_ptr<ConnectionLostException>&) {
        return true;
    } catch (const boost::shared_ptr<ServerException>&) {
    }
    return false;
}

// The cmd of every request the server had, in order (its log also notes how a dripped answer ended).
QStringList commandsOf(const QList<QJsonObject>& requests) {
    QStringList result;
    for (const QJsonObject& request : requests) {
        if (request.contains(QStringLiteral("method")))
            result << AccountServerFixture::field(request, QStringLiteral("cmd"));
    }
    return result;
}

class QueryFlowTest : public QueryServerTest {
protected:
    void TearDown() override {
        log.log().onEntry = nullptr;
        designedLimits();
        QueryServerTest::TearDown();
    }
    // Each request takes its limit when it goes out: short ones for those the server leaves without an
    // answer, the designed ones for those it answers, whatever the machine's load. A short limit decides
    // only how a request ends, never whether the stand-in has seen it: what the stand-in must see goes out
    // with a limit that does not pass while the test runs, and is held there until the test has seen it.
    static void shortLimits() { qputenv("LORIX_TIMEOUT_MS", "300"); }
    static void designedLimits() { qunsetenv("LORIX_TIMEOUT_MS"); }
    static void limitsThatDoNotPass() { qputenv("LORIX_TIMEOUT_MS", "600000"); }
    static QJsonObject held() { return QJsonObject{{"hold", true}}; }
    // Waits until the server has had that many requests (reports go out after the caller went on).
    bool serverHas(int requests) {
        return QTest::qWaitFor([&]() { return commandsOf(server.requests()).size() >= requests; }, 20000);
    }
    // The log's position of the first entry from `from` on that starts with `text`, or -1.
    int logged(const QString& text, int from = 0) const {
        const QStringList entries = log.entries();
        for (int i = from; i < entries.size(); ++i) {
            if (entries[i].startsWith(text))
                return i;
        }
        return -1;
    }
    // The content list, asked for and read: whether the getter threw the lost connection.
    bool contentListLost() {
        EXPECT_TRUE(run(GET_CONTENT_LIST));
        ContentListResult list;
        return lost([&] { manager->getContentListResult(list); });
    }
};

TEST_F(QueryFlowTest, AQueryThatFailedByTimeEndsTheFlowsFurtherQueriesToThatServer) {
    // Not an answer whose bytes trickle in for the whole limit, nor one that never begins: both fail by
    // time, and both end the flow's queries to the server.
    for (const QJsonObject& silence : {QJsonObject{{"noAnswer", true}}, QJsonObject{{"drip", 0.05}}}) {
        SCOPED_TRACE(QJsonDocument(silence).toJson().toStdString());
        ServerFlow::begin();
        server.setScenario({{"getContentList", silence}, {"notifyClientEvent", held()}});
        server.clearRequests();
        shortLimits();
        ASSERT_TRUE(run(GET_CONTENT_LIST));
        // Its failure's report goes out as the getter reports it, without the caller waiting for it, and
        // reaches the stand-in, which holds it until the test has seen it.
        limitsThatDoNotPass();
        ContentListResult list;
        EXPECT_TRUE(lost([&] { manager->getContentListResult(list); }));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return events().size() == 1; }, 20000));
        EXPECT_TRUE(AccountServerFixture::fields(events()[0]).contains("resultCode=CG2009"));
        server.setScenario({{"getContentList", silence}});
        ASSERT_TRUE(QTest::qWaitFor([&]() { return manager->isIdle(); }, 20000));
        const QList<QJsonObject> before = server.requests();

        // The flow's next queries, the site's included, finish at once as lost connections, unsent; their
        // failures are not reported again.
        QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
        ASSERT_TRUE(run(GET_REGISTRATION_LIST));
        EXPECT_EQ(finished.count(), 1);
        ServerListResult<RegistrationRecord> registrations;
        EXPECT_TRUE(lost([&] { manager->getRegistrationListResult(registrations); }));
        ASSERT_TRUE(run(RESOLVE_SITE));
        WebsiteInfo site;
        EXPECT_TRUE(lost([&] { manager->getResolveSiteResult(site); }));
        NotifyGuiEvents().reportEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2040"}});
        QCoreApplication::processEvents();
        EXPECT_GE(logged("Query GET_REGISTRATION_LIST not sent"), 0);
        EXPECT_GE(logged("Client event not sent (its server did not answer in time in this flow): CG2040"),
                  0);
        EXPECT_EQ(commandsOf(server.requests()), commandsOf(before));
    }

    // The next flow asks the server again.
    server.setScenario({});
    ServerFlow::begin();
    designedLimits();
    EXPECT_FALSE(contentListLost());
}

TEST_F(QueryFlowTest, OnlyTheFlowThatSentTheQueryAndOnlyItsServerAreConcerned) {
    // Another server answers the site query.
    AccountServerFixture site;
    settings.urls.siteQuery = site.siteQueryAddress();
    server.setScenario({{"getContentList", QJsonObject{{"noAnswer", true}}}});
    shortLimits();
    EXPECT_TRUE(contentListLost());
    designedLimits();
    ASSERT_TRUE(run(RESOLVE_SITE));
    WebsiteInfo answer;
    EXPECT_FALSE(lost([&] { manager->getResolveSiteResult(answer); }));
    EXPECT_EQ(site.requests().size(), 1);

    // A query that outlives its flow tells nothing of the flow the user started meanwhile.
    ServerFlow::begin();
    QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
    shortLimits();
    ASSERT_TRUE(manager->startQuery(GET_CONTENT_LIST));
    ServerFlow::begin();
    ASSERT_TRUE(finished.wait(20000));
    server.setScenario({});
    designedLimits();
    EXPECT_FALSE(contentListLost());
}

TEST_F(QueryFlowTest, AReportReturnsAtOnceWithoutAWaitOrAFinish) {
    // No limit passes while the test runs: the server never answers, so the report is still on its way
    // when the caller has gone on.
    qputenv("LORIX_TIMEOUT_MS", "600000");
    server.setScenario({{"notifyClientEvent", QJsonObject{{"noAnswer", true}}}});
    QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
    NotifyGuiEvents().reportEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2040"}});
    ASSERT_TRUE(serverHas(1));
    EXPECT_TRUE(AccountServerFixture::fields(server.requests()[0]).contains("resultCode=CG2040"));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(logged("Client event not answered"), -1) << "the report has ended";
    EXPECT_EQ(logged("Invalid server response for NOTIFY_CLIENT_EVENT"), -1) << "the report has ended";
    EXPECT_EQ(logged("NOTIFY_CLIENT_EVENT finish"), -1) << "the report has ended";
}

TEST_F(QueryFlowTest, AQueryStartedWhileReportsAreOnTheirWayGoesOutAfterThem) {
    // The stand-in holds the reports until the test has seen the first there: the second waits behind it,
    // and the query behind both, however slowly the machine runs.
    limitsThatDoNotPass();
    server.setScenario({{"notifyClientEvent", held()}});
    QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
    NotifyGuiEvents().reportEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2040"}});
    NotifyGuiEvents().reportEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2041"}});
    // The caller is free at once: the next query starts, and goes out once both reports have ended.
    ASSERT_TRUE(manager->startQuery(GET_CLIENT_INFO));
    ASSERT_TRUE(serverHas(1));
    EXPECT_GE(logged("Query GET_CLIENT_INFO goes out after the client event on its way"), 0);
    server.setScenario({});
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.count(), 1);
    ClientInfoResult info;
    EXPECT_FALSE(lost([&] { manager->getClientInfoResult(info); }));
    EXPECT_EQ(commandsOf(server.requests()),
              QStringList({"notifyClientEvent", "notifyClientEvent", "getClientInfo"}));
    EXPECT_TRUE(AccountServerFixture::fields(server.requests()[0]).contains("resultCode=CG2040"));
    EXPECT_TRUE(AccountServerFixture::fields(server.requests()[1]).contains("resultCode=CG2041"));

    // A report the server leaves without an answer ends by its own short limit, which is only logged (that
    // limit may pass before the report has even reached the stand-in): the query behind it goes out once
    // it has ended, with its designed limit, and is answered.
    const int mark = int(log.entries().size());
    server.setScenario({{"notifyClientEvent", QJsonObject{{"noAnswer", true}}}});
    shortLimits();
    log.log().onEntry = [](const QString& entry) {
        if (entry.contains(QLatin1String("cmd=getClientInfo")))
            designedLimits();
    };
    NotifyGuiEvents().reportEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2042"}});
    ASSERT_TRUE(run(GET_CLIENT_INFO));
    EXPECT_FALSE(lost([&] { manager->getClientInfoResult(info); }));
    const int reportEnded = logged("Client event not answered within 300 ms", mark);
    EXPECT_GE(reportEnded, 0);
    EXPECT_LT(reportEnded,
              logged("Send post request " + server.clientAddress() + "?cmd=getClientInfo", mark));
    // Its answer is read off the GUI thread, and logged once read.
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return logged("Invalid server response for NOTIFY_CLIENT_EVENT", mark) >= 0; }, 20000));
    // A report's own failure is no server failure: the flow goes on asking.
    EXPECT_FALSE(ServerFlow::isGone(QUrl(server.clientAddress())));

    // A report while a query runs is dropped, as a waited-for event is.
    server.setScenario({});
    server.clearRequests();
    ASSERT_TRUE(manager->startQuery(GET_CLIENT_INFO));
    NotifyGuiEvents().reportEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2043"}});
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(commandsOf(server.requests()), QStringList({"getClientInfo"}));
    EXPECT_GE(logged("Client event not sent (another query runs): CG2043", mark), 0);

    // A report the server takes logs its code.
    const int taken = int(log.entries().size());
    NotifyGuiEvents().reportEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2044"}});
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return logged("NOTIFY_CLIENT_EVENT finish with code 100", taken) >= 0; }, 20000));
}

} // namespace
} // namespace ZorivanLorix

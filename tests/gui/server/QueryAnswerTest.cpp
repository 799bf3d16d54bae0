// What the getters make of the stand-in's answers, and the three ways a query must not hang or lie:
// a malformed answer, a silent server, a start while another query runs.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "gui/core/ServerFlow.h"
#include "gui/errors/NotifyGuiEvents.h"
#include "tests/gui/server/QueryServerFixture.h"

namespace ZorivanLorix {
namespace {

QJsonObject queryAnswer(const char* result, const QString& payload = QString()) {
    QJsonObject o{{"result", result}};
    if (!payload.isNull())
        o["payload"] = payload;
    return o;
}

// The code and parameters a getter threw, "" when it returned.
template <typename Call> QString outcome(Call call, ErrorParameters* parameters = nullptr) {
    try {
        call();
    } catch (const boost::shared_ptr<ServerException>& e) {
        if (parameters)
            *parameters = e->getErrorCode()->parameters;
        return "server " + e->getErrorCode()->code;
    } catch (const boost::shared_ptr<ConnectionLostException>& e) {
        return "lost " + e->getErrorCode()->code;
    }
    return QString();
}

TEST_F(QueryServerTest, GettersAcceptTheirCodesAndCarryTheirParameters) {
    const QString latestMap = "<latestMap><updateUntil>%1</updateUntil></latestMap>";
    const struct {
        const char* what;
        ServerQueryType type;
        const char* cmd;
        QJsonObject behaviour;
        std::function<void(QueryManager&)> get;
        QString expected;
        ErrorParameters parameters;
    } rows[] = {
        {"latest map 221",
         CHECK_LATEST_MAP,
         "checkLatestMap",
         queryAnswer("221"),
         [](QueryManager& m) {
             LatestMapInfo r;
             m.getLatestMapResult(r);
         },
         "",
         {}},
        {"latest map 217 with a date",
         CHECK_LATEST_MAP,
         "checkLatestMap",
         queryAnswer("217", latestMap.arg("2013-03-01T00:00:00")),
         [](QueryManager& m) {
             LatestMapInfo r;
             m.getLatestMapResult(r);
         },
         "server FS217",
         {{"DATE", "2013-03-01"}}},
        {"latest map 217 with a date alone",
         CHECK_LATEST_MAP,
         "checkLatestMap",
         queryAnswer("217", latestMap.arg("2013-03-01")),
         [](QueryManager& m) {
             LatestMapInfo r;
             m.getLatestMapResult(r);
         },
         "server FS217",
         {{"DATE", "2013-03-01"}}},
        {"latest map 218",
         CHECK_LATEST_MAP,
         "checkLatestMap",
         queryAnswer("218", ""),
         [](QueryManager& m) {
             LatestMapInfo r;
             m.getLatestMapResult(r);
         },
         "server FS218",
         {}},
        {"update latest map 218",
         UPDATE_LATEST_MAP,
         "updateLatestMap",
         queryAnswer("218"),
         [](QueryManager& m) {
             QString r;
             m.getUpdateLatestMapResult(r);
         },
         "",
         {}},
        {"map version 100",
         CHECK_MAP_VERSION,
         "checkMapVersion",
         queryAnswer("100"),
         [](QueryManager& m) {
             QString r;
             m.getMapVersionResult(r);
         },
         "server FS100",
         {}},
        {"map version 201",
         CHECK_MAP_VERSION,
         "checkMapVersion",
         queryAnswer("201"),
         [](QueryManager& m) {
             QString r;
             m.getMapVersionResult(r);
         },
         "",
         {}},
        {"software 103",
         GET_SOFTWARE_VERSION,
         "getSoftwareVersion",
         queryAnswer("103"),
         [](QueryManager& m) {
             SoftwareFileInfo r;
             m.getSoftwareVersionResult(r);
         },
         "",
         {}},
        {"software2 103",
         GET_SOFTWARE_VERSION2,
         "getSoftwareVersion2",
         queryAnswer("103"),
         [](QueryManager& m) {
             SoftwareVersionInfo r;
             m.getSoftwareVersion2Result(r);
         },
         "",
         {}},
        {"content list 103",
         GET_CONTENT_LIST,
         "getContentList",
         queryAnswer("103"),
         [](QueryManager& m) {
             ContentListResult r;
             m.getContentListResult(r);
         },
         "server FS103",
         {}},
        {"restore packages 251",
         GET_DRF_PACKAGE_FOR_REGISTRATION,
         "getDRFPackageForRegistration",
         queryAnswer("251"),
         [](QueryManager& m) {
             DrfPackageInfo r;
             m.getDrfPackageResult(r);
         },
         "server FS251",
         {{"RestoreNumber", "30"}}},
        {"restore packages 252",
         GET_DRF_PACKAGE_FOR_REGISTRATION,
         "getDRFPackageForRegistration",
         queryAnswer("252"),
         [](QueryManager& m) {
             DrfPackageInfo r;
             m.getDrfPackageResult(r);
         },
         "server FS252",
         {}},
        {"empty code",
         ADD_CUSTOMER,
         "addCustomer",
         queryAnswer(""),
         [](QueryManager& m) {
             QString r;
             m.getAddCustomerResult(r);
         },
         "server FS",
         {}},
        {"device information 999",
         GET_DEVICE_INFORMATION,
         "getDeviceInformation",
         queryAnswer("999"),
         [](QueryManager& m) {
             ServerListResult<DeviceInfoEntry> r;
             m.getDeviceInformationResult(r);
         },
         "",
         {}},
    };
    for (const auto& row : rows) {
        server.setCommand(row.cmd, row.behaviour);
        if (row.type == GET_DEVICE_INFORMATION)
            ASSERT_TRUE(run([](QueryManager& m) { return m.getDeviceInformation("X_Y"); })) << row.what;
        else if (row.type == GET_DRF_PACKAGE_FOR_REGISTRATION) // its caller always names the registration
            ASSERT_TRUE(run(row.type, {{"registrationID", "R1"}})) << row.what;
        else
            ASSERT_TRUE(run(row.type)) << row.what;
        ErrorParameters parameters;
        EXPECT_EQ(outcome([&] { row.get(*manager); }, &parameters), row.expected) << row.what;
        EXPECT_EQ(parameters, row.parameters) << row.what;
    }
}

TEST_F(QueryServerTest, AFailedQueryKeepsTheEarlierAnswerAndReadsAsConnectionLost) {
    ASSERT_TRUE(run(GET_CLIENT_INFO));
    ClientInfoResult info;
    manager->getClientInfoResult(info);
    ASSERT_EQ(info.entries.size(), 3);
    EXPECT_EQ(info.entries[0].mediaType, "image/adv-banner");

    for (const char* failure : {"cut", "notXml", "wrongRoot"}) {
        server.setCommand("getClientInfo", QJsonObject{{failure, true}});
        ASSERT_TRUE(run(GET_CLIENT_INFO)) << failure;
        ClientInfoResult again;
        EXPECT_EQ(outcome([&] { manager->getClientInfoResult(again); }), "lost CG2009") << failure;
        EXPECT_EQ(again.entries.size(), 3) << failure;
    }
    // The other types keep their own answers.
    ServerListResult<QString> privileges;
    ASSERT_TRUE(run(AUTHENTICATE, {{"email", "e@x.de"}, {"password", "pw"}}));
    EXPECT_EQ(outcome([&] { manager->getAuthenticateResult(privileges); }), "");
    EXPECT_EQ(privileges.entries, QVector<QString>({"SHOP", "DRF"}));
}

TEST_F(QueryServerTest, AnEndlessAnswerIsCutAtItsCapAndFailsAsTooLarge) {
    ASSERT_TRUE(run(GET_CLIENT_INFO));
    ClientInfoResult info;
    ASSERT_EQ(outcome([&] { manager->getClientInfoResult(info); }), "");
    server.setCommand("getClientInfo", QJsonObject{{"endless", true}});
    ASSERT_TRUE(run(GET_CLIENT_INFO));
    ClientInfoResult again;
    EXPECT_EQ(outcome([&] { manager->getClientInfoResult(again); }), "lost CG2046");
    QJsonObject end;
    QDeadlineTimer deadline(30000);
    while (end.isEmpty() && !deadline.hasExpired()) {
        for (const QJsonObject& r : server.requests()) {
            if (r.contains(QStringLiteral("endless")))
                end = r;
        }
        if (end.isEmpty())
            QTest::qWait(20);
    }
    EXPECT_TRUE(end.value(QStringLiteral("peerClosed")).toBool()) << "the answer was read to its end";
    // The reader went away long before the stand-in's body ran out.
    EXPECT_LT(end.value(QStringLiteral("sent")).toDouble(), 128.0 * 1024 * 1024);
}

TEST_F(QueryServerTest, AFailedDeviceInformationQueryGivesNoNamesNotTheEarlierAnswers) {
    // Another device type's names must not be taken for this one's.
    ASSERT_TRUE(run([](QueryManager& m) { return m.getDeviceInformation("ZORIVAN_P5"); }));
    ServerListResult<DeviceInfoEntry> names;
    manager->getDeviceInformationResult(names);
    ASSERT_FALSE(names.entries.isEmpty());

    for (const char* failure : {"cut", "notXml", "wrongRoot"}) {
        server.setCommand("getDeviceInformation", QJsonObject{{failure, true}});
        ASSERT_TRUE(run([](QueryManager& m) { return m.getDeviceInformation("ZORIVAN_P7"); })) << failure;
        ServerListResult<DeviceInfoEntry> again;
        EXPECT_EQ(outcome([&] { manager->getDeviceInformationResult(again); }), "") << failure;
        EXPECT_TRUE(again.entries.isEmpty()) << failure;
    }
}

TEST_F(QueryServerTest, ADeviceSoftwareCheckThatLostItsConnectionOffersNothingNotTheLastOffer) {
    ASSERT_TRUE(run(GET_SOFTWARE_VERSION2));
    SoftwareVersionInfo offer;
    EXPECT_EQ(outcome([&] { manager->getSoftwareVersion2Result(offer); }), "");
    ASSERT_EQ(offer.clientVersion, "7.7.0");

    server.setCommand("getSoftwareVersion2", QJsonObject{{"cut", true}});
    ASSERT_TRUE(run(GET_SOFTWARE_VERSION2));
    SoftwareVersionInfo again;
    EXPECT_EQ(outcome([&] { manager->getSoftwareVersion2Result(again); }), "lost CG2009");
    EXPECT_EQ(again.clientVersion, "");
    EXPECT_EQ(again.package.url, "");
}

TEST_F(QueryServerTest, AMalformedAnswerSendsItsEventOnlyWhenTheGetterReportsIt) {
    // Its reader runs while the manager is still busy: an event sent from there would be refused and
    // its wait would never end.
    server.setCommand("getRegistrationList", QJsonObject{{"wrongRoot", true}});
    ASSERT_TRUE(run(GET_REGISTRATION_LIST));
    EXPECT_TRUE(events().isEmpty());
    ServerListResult<RegistrationRecord> list;
    EXPECT_EQ(outcome([&] { manager->getRegistrationListResult(list); }), "lost CG2009");
    // Reported without waiting: it reaches the server after the getter has returned.
    ASSERT_TRUE(QTest::qWaitFor([this]() { return events().size() == 1; }, 20000));
    EXPECT_TRUE(AccountServerFixture::fields(events()[0]).contains("resultCode=CG2009"));

    // A malformed answer to an event is only logged.
    server.setCommand("notifyClientEvent", QJsonObject{{"wrongRoot", true}});
    ASSERT_TRUE(run(NOTIFY_CLIENT_EVENT, {{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2040"}}));
    EXPECT_TRUE(log.entries().contains("NOTIFY_CLIENT_EVENT received connection lost!"));
}

TEST_F(QueryServerTest, ASilentServerEndsAsConnectionLostAfterTheTimeOut) {
    qputenv("LORIX_TIMEOUT_MS", "300");
    server.setCommand("getContentList", QJsonObject{{"noAnswer", true}});
    ASSERT_TRUE(run(GET_CONTENT_LIST));
    qunsetenv("LORIX_TIMEOUT_MS");
    ContentListResult list;
    EXPECT_EQ(outcome([&] { manager->getContentListResult(list); }), "lost CG2009");
    // The manager is free again: the getter's own event goes out, and the user's next request (a new
    // flow, which asks the server again) runs a new query.
    EXPECT_TRUE(QTest::qWaitFor([this]() { return events().size() == 1; }, 20000));
    server.setCommand("getContentList", queryAnswer("100"));
    ServerFlow::begin();
    ASSERT_TRUE(run(GET_CONTENT_LIST));
    EXPECT_EQ(outcome([&] { manager->getContentListResult(list); }), "");
}

TEST_F(QueryServerTest, AnAnswerThatTricklesInEndsAsConnectionLostWhenItsWholeTimeIsUp) {
    // One byte every 20 ms never lets the no-data limit pass, and the whole answer takes seconds, many
    // times the limit the test sets: the query must fail long before the last byte. The test sets both
    // limits alike, so that however slow the machine (a server that sends its first byte only after the
    // limit, a test held back), the answer ends by its whole time: a silence as long as that time ends as a
    // late answer too.
    qputenv("LORIX_TIMEOUT_MS", "300");
    const QJsonObject trickle{{"drip", 0.02}};
    const struct {
        const char* what;
        ServerQueryType type;
        const char* cmd;
        QJsonObject behaviour;
        std::function<void(QueryManager&)> get;
    } rows[] = {
        {"an account server's answer", GET_CONTENT_LIST, "getContentList", trickle,
         [](QueryManager& m) {
             ContentListResult r;
             m.getContentListResult(r);
         }},
        {"the site's address", RESOLVE_SITE, "resolveSite", trickle,
         [](QueryManager& m) {
             WebsiteInfo r;
             m.getResolveSiteResult(r);
         }},
        {"an answer that does not begin for the whole time", GET_CONTENT_LIST, "getContentList",
         QJsonObject{{"delay", 2}},
         [](QueryManager& m) {
             ContentListResult r;
             m.getContentListResult(r);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each in a flow of its own: the failure by time ends its flow's queries to the server.
        ServerFlow::begin();
        server.setCommand(row.cmd, row.behaviour);
        const qsizetype before = log.entries().size();
        ASSERT_TRUE(run(row.type));
        EXPECT_EQ(outcome([&] { row.get(*manager); }), "lost CG2009");
        EXPECT_TRUE(log.entries().mid(before).contains(
            "Answer not complete after 300 ms at " +
            QString(row.type == RESOLVE_SITE ? "RESOLVE_SITE" : "GET_CONTENT_LIST")))
            << log.entries().mid(before).join('\n').toStdString();
    }
    qunsetenv("LORIX_TIMEOUT_MS");
    // The manager is free again, and an answer that comes whole is read.
    ServerFlow::begin();
    server.setCommand("getContentList", queryAnswer("100"));
    ASSERT_TRUE(run(GET_CONTENT_LIST));
    ContentListResult list;
    EXPECT_EQ(outcome([&] { manager->getContentListResult(list); }), "");
}

TEST_F(QueryServerTest, AStartWhileAnotherQueryRunsIsRefusedAndTheRunningOneIsUntouched) {
    // An earlier login succeeded; a second one must not pass on that answer.
    ASSERT_TRUE(run(AUTHENTICATE, {{"email", "e@x.de"}, {"password", "pw"}}));
    server.setCommand("getClientInfo", QJsonObject{{"delay", 0.3}});
    server.setCommand("authenticate", queryAnswer("201"));
    server.clearRequests();

    bool clientInfoDone = false;
    QObject::connect(manager.get(), &IQueryManager::ServerReplyFinish_signal, [&] { clientInfoDone = true; });
    ASSERT_TRUE(manager->startQuery(GET_CLIENT_INFO));
    EXPECT_FALSE(run(AUTHENTICATE, {{"email", "e@x.de"}, {"password", "pw"}}));
    EXPECT_FALSE(clientInfoDone); // the refused caller did not wait for someone else's answer
    EXPECT_TRUE(log.entries().contains("Query AUTHENTICATE prevent from starting!"));

    for (QElapsedTimer waited;
         !clientInfoDone && (waited.isValid() || (waited.start(), true)) && waited.elapsed() < 10000;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(clientInfoDone);
    ClientInfoResult info;
    EXPECT_EQ(outcome([&] { manager->getClientInfoResult(info); }), "");
    EXPECT_EQ(info.entries.size(), 3);
    ASSERT_EQ(queries().size(), 1);
    EXPECT_EQ(AccountServerFixture::fields(queries()[0]).first(), "cmd=getClientInfo");
}

TEST_F(QueryServerTest, ASiteIsKeptOnlyWhenItIsSafeToLoad) {
    const struct {
        const char* url;
        const char* kept;
    } rows[] = {
        {"http://shop.example.com/site", ""},
        {"https://shop.example.com/site", "https://shop.example.com/site"},
        {"http://127.0.0.1:9/site", "http://127.0.0.1:9/site"},
    };
    for (const auto& row : rows) {
        server.setCommand("resolveSite", QJsonObject{{"siteUrl", row.url}});
        server.setCommand("contentCard", QJsonObject{{"siteUrl", row.url}, {"result", "105"}});
        ASSERT_TRUE(run(RESOLVE_SITE));
        ASSERT_TRUE(run(GET_CONTENT_CARD_URL));
        WebsiteInfo site;
        manager->getResolveSiteResult(site);
        EXPECT_EQ(site.url, QLatin1String(row.kept)) << row.url;
        EXPECT_EQ(site.resultCode, "100") << row.url;
        // The content card's answer is kept apart and logged with its own code.
        EXPECT_EQ(outcome([&] { manager->getContentCardUrlResult(site); }), "server FS105");
        EXPECT_EQ(site.url, QLatin1String(row.kept)) << row.url;
    }
    EXPECT_TRUE(log.entries().contains("GET_CONTENT_CARD_URL finish with code 105"));
}

TEST_F(QueryServerTest, ClientEventsAreSentAndWaitedForInTurnAndTellHowTheyEnded) {
    EXPECT_EQ(NotifyGuiEvents().notifyEvent(
                  {{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2008"}, {"fileName", "detail"}}),
              QString());
    EXPECT_EQ(NotifyGuiEvents().notifyEvent({{"eventKey", "USER_FEEDBACK"},
                                             {"resultCode", "UF1000"},
                                             {"resultText", "a@b\nAnn\nNo problem"},
                                             {"fileName", "hello"}}),
              QString());
    ASSERT_EQ(events().size(), 2);
    EXPECT_TRUE(events()[0].value("body").toString().endsWith("&fileName=ZGV0YWls&resultCode=CG2008"));
    EXPECT_TRUE(AccountServerFixture::fields(events()[1]).contains("resultCode=UF1000"));
    EXPECT_TRUE(AccountServerFixture::fields(events()[1]).contains("fileName=hello"));
    EXPECT_TRUE(log.entries().contains("NOTIFY_CLIENT_EVENT finish with code 100"));

    // Refused by the server, refused for what it lacks (no answer to read), and not sent at all.
    server.setScenario({{"notifyClientEvent", queryAnswer("203")}});
    EXPECT_EQ(NotifyGuiEvents().notifyEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2040"}}), "FS203");
    server.setScenario({});
    server.expectProtocolErrors();
    EXPECT_EQ(NotifyGuiEvents().notifyEvent({{"eventKey", "USER_FEEDBACK"}, {"resultCode", "UF1000"}}),
              "CG2009");
    EXPECT_TRUE(events().last().contains(QStringLiteral("protocolError")));
    QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
    ASSERT_TRUE(manager->startQuery(GET_SOFTWARE_VERSION));
    EXPECT_EQ(NotifyGuiEvents().notifyEvent({{"eventKey", "LORIX_GUI"}, {"resultCode", "CG2040"}}), "CG2009");
    EXPECT_TRUE(finished.wait(60000));
}

TEST(QueryManagerUrlTest, TheBaseAddressIsReplacedWithoutRegardToCase) {
    const struct {
        const char* url;
        const char* from;
        const char* to;
        const char* expected;
    } rows[] = {
        {"http://DL.maker.test/a/p.zip", "http://dl.maker.test", "https://mirror.test",
         "https://mirror.test/a/p.zip"},
        {"http://dl.maker.test/x?u=http://dl.maker.test", "http://dl.maker.test", "https://m",
         "https://m/x?u=https://m"},
        {"http://dl.maker.test/a", "", "", "http://dl.maker.test/a"},
        {"http://other.test/a", "http://dl.maker.test", "https://m", "http://other.test/a"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QueryManager::overwriteBaseUrl(row.url, row.from, row.to), QLatin1String(row.expected))
            << row.url;
}

} // namespace
} // namespace ZorivanLorix

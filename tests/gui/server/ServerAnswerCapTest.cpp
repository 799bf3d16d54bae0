// The cap on an account-server answer lies above the largest real one: the content list of 5,000 items of
// three packages each with release notes (15.3 MB as the stand-in serves it) is read through the query
// manager whole. An answer past the cap, or refused by the reader's limits and rules, fails as an answer
// too large or not taken (CG2046), never as a lost connection.
#include <QJsonObject>

#include "gui/server/ReplyLimits.h"
#include "tests/gui/server/QueryServerFixture.h"

namespace ZorivanLorix {
namespace {

QJsonObject longList(int items) {
    return QJsonObject{{"longList", QJsonObject{{"items", items}, {"packages", 3}, {"releaseNotes", true}}}};
}

TEST_F(QueryServerTest, TheLargestRealContentListIsReadThroughTheManager) {
    server.setCommand("getContentList", longList(5000));
    ASSERT_TRUE(run(GET_CONTENT_LIST));
    ContentListResult list;
    ASSERT_NO_THROW(manager->getContentListResult(list));
    EXPECT_EQ(list.resultCode, "100");
    ASSERT_EQ(list.items.size(), 5000);
    const ContentItem& last = list.items.last();
    EXPECT_EQ(last.id, "C4999");
    ASSERT_EQ(last.downloadPackages.size(), 3);
    EXPECT_TRUE(last.downloadPackages[2].installXML.startsWith("<install version=\"2.5\">"));
    EXPECT_TRUE(last.releaseNotes.startsWith("New roads")) << last.releaseNotes.toStdString();
    EXPECT_TRUE(events().isEmpty());
}

TEST_F(QueryServerTest, AnAnswerPastTheCapFailsAsTooLarge) {
    // 13,000 items are 40 MB, past the cap of 32 MiB.
    server.setCommand("getContentList", longList(13000));
    ASSERT_TRUE(run(GET_CONTENT_LIST));
    ContentListResult list;
    try {
        manager->getContentListResult(list);
        ADD_FAILURE() << "the answer past the cap was read";
    } catch (const boost::shared_ptr<ConnectionLostException>& e) {
        EXPECT_EQ(e->getErrorCode()->code, "CG2046");
    }
    EXPECT_TRUE(list.items.isEmpty());
    EXPECT_TRUE(log.entries().contains(
        QStringLiteral("Server answer larger than %1 bytes at GET_CONTENT_LIST").arg(kServerAnswerCap)))
        << log.entries().join('\n').left(2000).toStdString();
}

// What the getter of the type throws: "lost <code>", or nothing.
QString failureOf(QueryManager& manager, ServerQueryType type) {
    try {
        if (type == GET_CONTENT_LIST) {
            ContentListResult list;
            manager.getContentListResult(list);
        } else {
            ClientInfoResult info;
            manager.getClientInfoResult(info);
        }
    } catch (const boost::shared_ptr<ConnectionLostException>& e) {
        return "lost " + e->getErrorCode()->code;
    }
    return QString();
}

// An answer the guard refuses for a limit or a rule, whether the content list's own reader or the tree
// reader reads it, names that cause; one that broke or is no XML is still a lost connection, and one in an
// encoding of one byte per character is read.
TEST_F(QueryServerTest, AnAnswerRefusedByTheGuardNamesThatCauseAndOneThatBrokeIsALostConnection) {
    const QString nested = QString("<a>").repeated(70) + QString("</a>").repeated(70);
    const QString status = "<status><resultCode>100</resultCode></status>";
    const struct {
        const char* what;
        ServerQueryType type;
        const char* cmd;
        QJsonObject behaviour;
        const char* failure;
    } rows[] = {
        {"a content list nested past the limit", GET_CONTENT_LIST, "getContentList",
         QJsonObject{{"body", "<updateResponse>" + status + nested + "</updateResponse>"}}, "lost CG2046"},
        {"a content list with a document type", GET_CONTENT_LIST, "getContentList",
         QJsonObject{{"body", "<!DOCTYPE updateResponse []><updateResponse>" + status + "</updateResponse>"}},
         "lost CG2046"},
        {"an answer nested past the limit", GET_CLIENT_INFO, "getClientInfo",
         QJsonObject{{"body", "<updateResponse>" + status + nested + "</updateResponse>"}}, "lost CG2046"},
        {"an answer in UTF-7", GET_CLIENT_INFO, "getClientInfo",
         QJsonObject{{"body", "<?xml version='1.0' encoding='UTF-7'?><updateResponse/>"}}, "lost CG2046"},
        {"a content list cut short", GET_CONTENT_LIST, "getContentList", QJsonObject{{"cut", true}},
         "lost CG2009"},
        {"an answer that is no XML", GET_CLIENT_INFO, "getClientInfo", QJsonObject{{"notXml", true}},
         "lost CG2009"},
        {"a content list in ISO-8859-1", GET_CONTENT_LIST, "getContentList",
         QJsonObject{{"body", "<?xml version='1.0' encoding='ISO-8859-1'?><updateResponse>" + status +
                                  "</updateResponse>"}},
         ""},
        {"an answer in windows-1252", GET_CLIENT_INFO, "getClientInfo",
         QJsonObject{{"body", "<?xml version='1.0' encoding='windows-1252'?><updateResponse>" + status +
                                  "</updateResponse>"}},
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        server.setCommand(row.cmd, row.behaviour);
        ASSERT_TRUE(run(row.type));
        EXPECT_EQ(failureOf(*manager, row.type), QLatin1String(row.failure));
    }
}

} // namespace
} // namespace ZorivanLorix

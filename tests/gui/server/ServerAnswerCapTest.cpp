// The cap on an account-server answer lies above the largest real one: the content list of 5,000 items of
// three packages each with release notes (15.3 MB as the stand-in serves it) is read through the query
// manager whole, and an answer past the cap still fails as a lost connection.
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

TEST_F(QueryServerTest, AnAnswerPastTheCapFailsAsALostConnection) {
    // 13,000 items are 40 MB, past the cap of 32 MiB.
    server.setCommand("getContentList", longList(13000));
    ASSERT_TRUE(run(GET_CONTENT_LIST));
    ContentListResult list;
    try {
        manager->getContentListResult(list);
        ADD_FAILURE() << "the answer past the cap was read";
    } catch (const boost::shared_ptr<ConnectionLostException>& e) {
        EXPECT_EQ(e->getErrorCode()->code, "CG2009");
    }
    EXPECT_TRUE(list.items.isEmpty());
    EXPECT_TRUE(log.entries().contains(
        QStringLiteral("Server answer larger than %1 bytes at GET_CONTENT_LIST").arg(kServerAnswerCap)))
        << log.entries().join('\n').left(2000).toStdString();
}

} // namespace
} // namespace ZorivanLorix

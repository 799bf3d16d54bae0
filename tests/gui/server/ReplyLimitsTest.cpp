// The bound on what a network reply buffers must hold in the network thread itself: a reader whose
// thread is held (a busy window, an instrumented build) must not find the whole answer taken in when it
// comes back.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "gui/server/ReplyLimits.h"
#include "tests/support/gui/AccountServerFixture.h"

namespace ZorivanLorix {
namespace {

// The answer read without a bound beside the one under test: while the reader's thread is held, it shows
// how far an unbounded transfer gets in the same time.
const QString kControlPath = QStringLiteral("/files/control.png");

// How far the stand-in got with its endless answers, by its own running notes: the control's, or the
// one's under test.
double endlessSent(const AccountServerFixture& server, bool control) {
    double sent = 0;
    for (const QJsonObject& r : server.requests()) {
        const QString path =
            r.value(QStringLiteral("endlessSent")).toString(r.value(QStringLiteral("endless")).toString());
        if (!path.isEmpty() && (path == kControlPath) == control)
            sent = qMax(sent, r.value(QStringLiteral("sent")).toDouble());
    }
    return sent;
}

TEST(ReplyLimitsTest, AReplyWhoseReaderIsHeldBuffersNoMoreThanItsCap) {
    constexpr qint64 kCap = 1024 * 1024;
    // Far above the cap and what the system's socket buffers can hold between the two ends.
    constexpr double kTakenInWithoutBound = 64.0 * 1024 * 1024;
    const struct {
        const char* what;
        bool post;
    } rows[] = {{"a picture fetched with get", false}, {"a server answer to a post", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        AccountServerFixture server;
        ASSERT_TRUE(server.running());
        server.setCommand(QStringLiteral("getClientInfo"), QJsonObject{{"endless", true}});
        server.setCommand(QStringLiteral("files/endless.png"), QJsonObject{{"endless", true}});
        server.setCommand(QStringLiteral("files/control.png"), QJsonObject{{"endless", true}});

        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply;
        if (row.post) {
            QNetworkRequest request(QUrl(server.clientAddress()));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply.reset(
                network.post(request, QByteArray("cmd=getClientInfo&clientType=LORIX&clientVersion=1")));
        } else {
            reply.reset(
                network.get(QNetworkRequest(QUrl(server.address(QStringLiteral("/files/endless.png"))))));
        }
        limitReply(*reply, kCap);
        const std::unique_ptr<QNetworkReply> control(
            network.get(QNetworkRequest(QUrl(server.address(kControlPath)))));

        // Both answers have begun to arrive.
        QDeadlineTimer started(30000);
        while ((reply->bytesAvailable() == 0 || control->bytesAvailable() == 0) && !started.hasExpired())
            QTest::qWait(10);
        ASSERT_GT(reply->bytesAvailable(), 0);
        ASSERT_GT(control->bytesAvailable(), 0);

        // The reader's thread is held until the network thread has taken in far more of the unbounded
        // control than could wait in the sockets; in that time the bounded answer stays at its cap.
        QDeadlineTimer held(120000);
        while (endlessSent(server, true) < kTakenInWithoutBound && !held.hasExpired())
            QThread::msleep(20);
        ASSERT_GE(endlessSent(server, true), kTakenInWithoutBound) << "the control transfer did not go on";
        EXPECT_LT(endlessSent(server, false), kTakenInWithoutBound)
            << "the transfer went on without its reader";
        control->abort();

        // Back in the event loop, the reply holds no more than its bound.
        QCoreApplication::processEvents();
        EXPECT_LE(reply->bytesAvailable(), kCap + 1);
        reply->abort();
    }
}

} // namespace
} // namespace ZorivanLorix

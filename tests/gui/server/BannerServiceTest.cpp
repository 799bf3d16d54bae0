// The banner against the stand-in account server: which media entry is the banner, and that every
// request ends with exactly one pixmapSaved, whatever the server or the picture download do.
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include "gui/core/ServerFlow.h"
#include "gui/server/BannerService.h"
#include "gui/server/PixmapFromUrlService.h"
#include "tests/gui/server/QueryServerFixture.h"
#include "tests/support/gui/ManagerDouble.h"

namespace ZorivanLorix {
namespace {

class BannerServiceTest : public QueryServerTest {
protected:
    void SetUp() override {
        QueryServerTest::SetUp();
        service.reset(new BannerService(nullptr, manager.get()));
    }

    QString medium(const char* type, const QString& picture, const char* link) {
        return QString("<m><mediaType>%1</mediaType><url>%2</url><link>%3</link></m>")
            .arg(type, picture.isEmpty() ? QString() : server.address("/files/" + picture), link);
    }
    void answerMedia(const QString& media, const char* result = "100") {
        server.setCommand("getClientInfo",
                          QJsonObject{{"result", result},
                                      {"payload", "<clientInfo><media>" + media + "</media></clientInfo>"}});
    }
    // One request; false when it did not end with exactly one pixmapSaved.
    bool request() {
        QSignalSpy saved(service.get(), &BannerService::pixmapSaved);
        banner().requestBanner();
        if (!saved.wait(20000))
            return false;
        QCoreApplication::processEvents();
        return saved.count() == 1;
    }

    ManagerDouble shell;
    std::unique_ptr<BannerService> service;
    BannerService& banner() { return *service; }
};

TEST_F(BannerServiceTest, TheLastBannerEntryIsTheBanner) {
    const struct {
        const char* what;
        QString media;
        const char* link;
        bool picture;
    } rows[] = {
        {"the stand-in's client information", QString(), "/files/offer.html", true},
        {"two banners",
         medium("image/adv-banner", "device.png", "first") + medium("image/icon-small", "", "icon") +
             medium("x image/adv-banner-wide", "banner.png", "second"),
         "second", true},
        {"the type in capitals", medium("IMAGE/ADV-BANNER", "banner.png", "caps"), "", false},
        {"a banner without picture", medium("image/adv-banner", "", "bare"), "bare", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.media.isNull())
            server.setCommand("getClientInfo", QJsonObject());
        else
            answerMedia(row.media);
        shell.calls.clear();
        ASSERT_TRUE(request());
        const QString link = banner().getBannerLink();
        EXPECT_TRUE(*row.link ? link.endsWith(row.link) : link.isEmpty()) << link.toStdString();
        EXPECT_EQ(banner().getBannerPixmap() != nullptr, row.picture);
        if (row.picture) {
            EXPECT_FALSE(banner().getBannerPixmap()->isNull());
        }
        EXPECT_TRUE(shell.calls.contains("banner requested"));
    }
}

TEST_F(BannerServiceTest, ARefusedAnswerKeepsTheOldLinkAndGivesNoPicture) {
    answerMedia(medium("image/adv-banner", "banner.png", "old"));
    ASSERT_TRUE(request());
    QPixmap* first = banner().getBannerPixmap();
    ASSERT_TRUE(first && !first->isNull());

    answerMedia(medium("image/adv-banner", "banner.png", "new"), "201");
    shell.calls.clear();
    ASSERT_TRUE(request());
    EXPECT_EQ(banner().getBannerPixmap(), nullptr);
    EXPECT_EQ(banner().getBannerLink(), "old");
    EXPECT_FALSE(shell.calls.contains("banner requested"));
    EXPECT_FALSE(first->isNull()); // a picture once handed out stays valid
}

TEST_F(BannerServiceTest, DownloadsThatBringNoImageGiveAPixmapWithoutPicture) {
    QFile text(server.path("files/notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is no picture");
    text.close();
    qputenv("LORIX_TIMEOUT_MS", "1500");
    const struct {
        const char* what;
        const char* picture;
        QJsonObject behaviour;
    } rows[] = {
        {"an HTTP error page", "banner.png", {{"status", 500}}},
        {"data that is no image", "notes.png", {}},
        {"a picture that never comes", "device.png", {{"noAnswer", true}}},
        // A byte every 20 ms: the picture would take half a minute.
        {"a picture that trickles in", "device.png", {{"drip", 0.02}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each in a flow of its own: a picture that fails by time ends its flow's requests to the server.
        ServerFlow::begin();
        answerMedia(medium("image/adv-banner", row.picture, "l"));
        server.setCommand(QString("files/") + row.picture, row.behaviour);
        ASSERT_TRUE(request());
        ASSERT_NE(banner().getBannerPixmap(), nullptr);
        EXPECT_TRUE(banner().getBannerPixmap()->isNull());
    }
    qunsetenv("LORIX_TIMEOUT_MS");
}

TEST_F(BannerServiceTest, ARequestWhileAnotherQueryRunsStillEnds) {
    server.setCommand("addCustomer", QJsonObject{{"delay", 1}});
    ASSERT_TRUE(manager->startQuery(ADD_CUSTOMER));
    ASSERT_TRUE(request());
    EXPECT_EQ(banner().getBannerPixmap(), nullptr);
    QSignalSpy finished(manager.get(), &IQueryManager::ServerReplyFinish_signal);
    EXPECT_TRUE(finished.wait(10000));
}

TEST_F(BannerServiceTest, APictureThatFailsByTimeEndsItsFlowsRequestsToItsServer) {
    // The client information is answered within its designed limit; the picture the server leaves without
    // an answer has a short one, taken when it is asked for, once that answer has been read.
    log.log().onEntry = [](const QString& entry) {
        if (entry.startsWith(QLatin1String("GET_CLIENT_INFO finish")))
            qputenv("LORIX_TIMEOUT_MS", "300");
    };
    answerMedia(medium("image/adv-banner", "device.png", "l"));
    server.setCommand("files/device.png", QJsonObject{{"noAnswer", true}});
    ASSERT_TRUE(request());
    log.log().onEntry = nullptr;
    ASSERT_NE(banner().getBannerPixmap(), nullptr);
    EXPECT_TRUE(banner().getBannerPixmap()->isNull());
    server.clearRequests();

    // The flow's next banner asks for nothing: its client information ends as a lost connection, whose
    // report is all the server hears; a picture of that server is not asked for either.
    ASSERT_TRUE(request());
    EXPECT_EQ(banner().getBannerPixmap(), nullptr);
    PixmapFromUrlService pictures(nullptr, nullptr);
    QSignalSpy saved(&pictures, &PixmapFromUrlService::pixmapSaved);
    pictures.startDownload(server.address(QStringLiteral("/files/banner.png")));
    ASSERT_TRUE(saved.wait(20000));
    EXPECT_TRUE(pictures.getPixmap()->isNull());
    ASSERT_TRUE(QTest::qWaitFor([this]() { return events().size() == 1; }, 20000));
    EXPECT_EQ(server.requests().size(), 1);
    qunsetenv("LORIX_TIMEOUT_MS");
}

// The stand-in's line of an endless answer, once the connection is over; empty while it still runs.
QJsonObject endlessAnswerEnd(const AccountServerFixture& server) {
    for (const QJsonObject& r : server.requests()) {
        if (r.contains(QStringLiteral("endless")))
            return r;
    }
    return QJsonObject();
}

TEST(PixmapFromUrlServiceTest, AnEndlessPictureIsCutAtItsCapAndEndsWithoutPicture) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    server.setCommand(QStringLiteral("files/banner.png"), QJsonObject{{"endless", true}});
    PixmapFromUrlService service(nullptr, nullptr);
    QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
    service.startDownload(server.address(QStringLiteral("/files/banner.png")));
    // Well below the download's own stall limit: only the cap can end it in time.
    ASSERT_TRUE(saved.wait(30000));
    ASSERT_NE(service.getPixmap(), nullptr);
    EXPECT_TRUE(service.getPixmap()->isNull());
    QDeadlineTimer deadline(30000);
    while (endlessAnswerEnd(server).isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    const QJsonObject end = endlessAnswerEnd(server);
    EXPECT_TRUE(end.value(QStringLiteral("peerClosed")).toBool()) << "the picture was read to its end";
    // The reader went away long before the stand-in's body ran out.
    EXPECT_LT(end.value(QStringLiteral("sent")).toDouble(), 128.0 * 1024 * 1024);
}

TEST(PixmapFromUrlServiceTest, PictureAddressesAreHttpsOrHttpToThisMachine) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    const QString picture = QStringLiteral(LORIX_SOURCE_DIR "/share/Lorix/pixmaps/grfx/MyPOIs.png");
    const struct {
        const char* what;
        QString address;
        bool picture;
    } rows[] = {
        {"http to this machine", server.address(QStringLiteral("/files/banner.png")), true},
        {"a file of the PC", QUrl::fromLocalFile(picture).toString(), false},
        {"a name that starts like a loopback address",
         QStringLiteral("http://127.0.0.1.evil.example:%1/files/banner.png").arg(server.port()), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PixmapFromUrlService service(nullptr, nullptr);
        QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
        service.startDownload(row.address);
        ASSERT_TRUE(saved.wait(30000));
        ASSERT_NE(service.getPixmap(), nullptr);
        EXPECT_EQ(!service.getPixmap()->isNull(), row.picture);
    }
}

TEST(PixmapFromUrlServiceTest, AnEmptyAddressDropsTheDownloadStillRunning) {
    // The picture server is the test's own and answers only when told: its answer comes after the
    // empty address and must reach nobody.
    QTcpServer late;
    ASSERT_TRUE(late.listen(QHostAddress::LocalHost));
    PixmapFromUrlService service(nullptr, nullptr);
    QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
    service.startDownload(QStringLiteral("http://127.0.0.1:%1/banner.png").arg(late.serverPort()));
    QDeadlineTimer deadline(30000);
    while (!late.hasPendingConnections() && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_TRUE(late.hasPendingConnections());
    QTcpSocket* held = late.nextPendingConnection();
    service.startDownload(QString());
    const QByteArray body = "not read";
    held->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\n\r\n" + body);
    while (held->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(held->state(), QAbstractSocket::UnconnectedState) << "the dropped download was read on";
    QCoreApplication::processEvents();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(service.getPixmap(), nullptr);
}

TEST(PixmapFromUrlServiceTest, ARefusedAddressFollowedByAnotherEndsOnlyTheOther) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    const QString refused =
        QStringLiteral("http://127.0.0.1.evil.example:%1/files/banner.png").arg(server.port());
    const struct {
        const char* what;
        QString next;
        int endings;
    } rows[] = {
        {"an empty address", QString(), 0},
        {"a picture of this machine", server.address(QStringLiteral("/files/banner.png")), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PixmapFromUrlService service(nullptr, nullptr);
        QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
        service.startDownload(refused);
        service.startDownload(row.next);
        if (row.endings > 0) {
            ASSERT_TRUE(saved.wait(30000));
            EXPECT_FALSE(service.getPixmap()->isNull());
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(saved.count(), row.endings);
    }
}

TEST(PixmapFromUrlServiceTest, AnEmptyAddressForgetsThePictureAndSignalsNothing) {
    PixmapFromUrlService service(nullptr, nullptr);
    QSignalSpy saved(&service, &PixmapFromUrlService::pixmapSaved);
    service.startDownload(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(service.getPixmap(), nullptr);
    EXPECT_EQ(saved.count(), 0);
}

} // namespace
} // namespace ZorivanLorix

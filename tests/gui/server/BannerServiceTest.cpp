// The banner against the stand-in account server: which media entry is the banner, and that every
// request ends with exactly one pixmapSaved, whatever the server or the picture download do.
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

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
    // The client information is answered within its designed limit, whatever the machine's load; the
    // picture has a short one, taken when it is asked for, once that answer has been read.
    log.log().onEntry = [](const QString& entry) {
        if (entry.startsWith(QLatin1String("GET_CLIENT_INFO finish")))
            qputenv("LORIX_TIMEOUT_MS", "1500");
    };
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
        qunsetenv("LORIX_TIMEOUT_MS");
        answerMedia(medium("image/adv-banner", row.picture, "l"));
        server.setCommand(QString("files/") + row.picture, row.behaviour);
        ASSERT_TRUE(request());
        ASSERT_NE(banner().getBannerPixmap(), nullptr);
        EXPECT_TRUE(banner().getBannerPixmap()->isNull());
    }
    log.log().onEntry = nullptr;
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
    // report (with its designed limit: the server must hear it) is all the server hears; a picture of
    // that server is not asked for either.
    qunsetenv("LORIX_TIMEOUT_MS");
    ASSERT_TRUE(request());
    EXPECT_EQ(banner().getBannerPixmap(), nullptr);
    PixmapFromUrlService pictures(nullptr, nullptr);
    QSignalSpy saved(&pictures, &PixmapFromUrlService::pixmapSaved);
    pictures.startDownload(server.address(QStringLiteral("/files/banner.png")));
    ASSERT_TRUE(saved.wait(20000));
    EXPECT_TRUE(pictures.getPixmap()->isNull());
    ASSERT_TRUE(QTest::qWaitFor([this]() { return events().size() == 1; }, 20000));
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
} // namespace ZorivanLorix

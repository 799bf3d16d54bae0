// The banner flow on its own: a picture reaches the welcome page and stops the welcome page's asking,
// a failed one does not, the first picture is kept for later, and every answer lets the host go on; the
// start waits for the banner's picture only so long, and a picture that comes later is shown then.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QJsonObject>
#include <QPixmap>
#include <QTest>

#include "gui/server/BannerService.h"
#include "gui/shell/BannerFlow.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "tests/gui/server/QueryServerFixture.h"

namespace ZorivanLorix {
namespace {

class BannerHostDouble : public IBannerFlowHost {
public:
    int settled = 0;
    void bannerSettled() override { ++settled; }
};

TEST(BannerFlowTest, OnlyARealPictureCountsAsShownAndTheFirstOneIsKept) {
    LorixMainWindow window;
    ShellViews views;
    views.build(window, nullptr);
    BannerHostDouble host;
    BannerFlow banner(host, views);
    auto* service = new BannerService(nullptr);
    banner.init(service);

    // A download that failed: a pixmap without a picture.
    QPixmap failed;
    service->setBannerPixmap(&failed);
    banner.setBanner();
    EXPECT_FALSE(banner.bannerShown());
    EXPECT_EQ(host.settled, 1);

    QPixmap first(8, 4);
    first.fill(Qt::red);
    service->setBannerPixmap(&first);
    banner.setBanner();
    EXPECT_TRUE(banner.bannerShown());
    EXPECT_EQ(host.settled, 2);

    QPixmap second(2, 2);
    second.fill(Qt::blue);
    service->setBannerPixmap(&second);
    banner.setBanner();
    // A later device's welcome page gets the first picture back.
    banner.setBannerRequested(false);
    banner.showSavedBanner();
    EXPECT_TRUE(banner.bannerShown());
    const auto* spot = views.welcome->findChild<QAbstractButton*>(QStringLiteral("spotButton"));
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->icon().availableSizes().value(0), first.size());
    service->setBannerPixmap(nullptr);
}

TEST(BannerFlowTest, WithoutAServiceNothingIsAskedAndNothingSaved) {
    LorixMainWindow window;
    ShellViews views;
    views.build(window, nullptr);
    BannerHostDouble host;
    BannerFlow banner(host, views);
    banner.runBannerService();
    EXPECT_EQ(host.settled, 0);
    banner.showSavedBanner();
    EXPECT_FALSE(banner.bannerShown());
}

class BannerFlowServerTest : public QueryServerTest {};

TEST_F(BannerFlowServerTest, TheStartWaitsForALatePictureOnlySoLongAndShowsItWhenItComes) {
    LorixMainWindow window;
    ShellViews views;
    views.build(window, nullptr);
    BannerHostDouble host;
    BannerFlow banner(host, views);
    banner.init(new BannerService(nullptr, manager.get()));
    banner.setPictureWaitMilliseconds(200);
    server.setCommand(
        QStringLiteral("getClientInfo"),
        QJsonObject{{"payload", "<clientInfo><media><m><mediaType>image/adv-banner</mediaType><url>" +
                                    server.address(QStringLiteral("/files/banner.png")) +
                                    "</url><link>l</link></m></media></clientInfo>"}});
    // Well within the download's own limits, far past the wait.
    server.setCommand(QStringLiteral("files/banner.png"), QJsonObject{{"delay", 3}});
    banner.runBannerService();
    EXPECT_EQ(host.settled, 1);
    EXPECT_FALSE(banner.bannerShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner.bannerShown(); }, 30000));
    const auto* spot = views.welcome->findChild<QAbstractButton*>(QStringLiteral("spotButton"));
    ASSERT_TRUE(spot);
    EXPECT_FALSE(spot->icon().isNull());
    // The late picture lets nobody go on a second time.
    EXPECT_EQ(host.settled, 1);
}

} // namespace
} // namespace ZorivanLorix

// The shop controller in a real web view against the stand-in account server: the signed-in request
// (a POST with an empty body, its query in order, the password kept out of the log), the refusal of an
// upgraded registration, the limit on a stalled load, the start file's page and extras, and the end of
// every visit (ShopFinishLoading) also when nothing loads.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <QWebEngineView>

#include "gui/controllers/shop/ShopController.h"
#include "gui/core/StartFileReader.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/BackendDoubles.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/StartFileOverride.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// Counts the network waits that are on, so a test sees each one ended.
class CountingMonitor : public StatusProgressDouble {
public:
    // Zero means every start had its finish. One finish too many shows as -1, so a doubled end is
    // noticed as well as a missing one.
    int waitsOn = 0;
    void startNetworkOperation() override { ++waitsOn; }
    void runNetworkOperationFinish() override { --waitsOn; }
};

class ShopControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        // The plus sign and the ampersand are deliberate: both have a meaning of their own in a
        // query, so a request that fails to encode them would not match.
        server.setAccounts({{QStringLiteral("a+b@c.d"), QStringLiteral("s3cret&")}});
        settings.urls.resolvedSite = server.address(QStringLiteral("/site"));
        settings.user.user = QStringLiteral("a+b@c.d");
        settings.user.password = QStringLiteral("s3cret&");
        devices.registration.id = QStringLiteral("R7");
        devices.registration.name = QStringLiteral("My car");
        // The device double is registered before the controller is built and stays registered
        // until the controller is gone.
        IDeviceManager::registerInstance(&devices);
        controller.reset(new ShopController(
            work, ControllerPeers{nullptr, &monitor, &settings, &devices, &queries, &accounts}));
        controller->init(&web);
    }
    void TearDown() override {
        // The controller goes first, while the registered device double and the web view it was
        // given still exist. After a failed SetUp the pointer is null and the reset does nothing.
        controller.reset();
        IDeviceManager::registerInstance(nullptr);
    }
    // The shop requests the server had, in order.
    QList<QJsonObject> shopRequests() const {
        QList<QJsonObject> result;
        for (const QJsonObject& r : server.requests()) {
            // Other requests the server received are left out, so the tests can compare exact
            // counts.
            if (r.value("path").toString().startsWith("/site/lorix/"))
                result << r;
        }
        return result;
    }
    // The count runs from the construction of the spy, not from this call. A test that has already
    // seen one visit end therefore waits for its second with 2.
    bool waitForFinish(QSignalSpy& finished, int count = 1) {
        return waitUntil([&] { return finished.count() >= count; }, 60000);
    }

    SettingsTestTree tree;
    AccountServerFixture server;
    SettingsDouble settings;
    DeviceManagerDouble devices;
    CountingMonitor monitor;
    QueryManagerDouble queries;
    SignInDouble accounts; // nobody signed in: the shop takes the stored credentials
    ErrorDialogDouble dialog;
    ManagerDouble shell;
    RegisteredDesktop desktop;
    RecordingLogScope log;
    WorkAreaDouble work;
    QWebEngineView web;
    std::unique_ptr<ShopController> controller;
};

TEST_F(ShopControllerTest, TheShopIsAskedForByPostWithTheSignInAndTheLogHidesThePassword) {
    // The spy has to exist before the visit starts, since it records only signals emitted after
    // its construction.
    QSignalSpy finished(controller.get(), &ShopController::ShopFinishLoading);
    controller->ShowView(false);
    ASSERT_TRUE(waitForFinish(finished));
    const QList<QJsonObject> requests = shopRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].value("method").toString(), "POST");
    EXPECT_EQ(requests[0].value("path").toString(), "/site/lorix/index.html");
    // The order of the fields is part of the comparison. The plus sign becomes %2B, the at sign
    // %40 and the ampersand in the password %26; left bare, the ampersand would end the password
    // after "s3cret" and begin another field.
    EXPECT_EQ(requests[0].value("query").toString().toStdString(),
              "state=VALIDATE&email=a%2Bb%40c.d&password=s3cret%26&registrationId=R7&siteLocale=en_GB");
    // The account travels in the query alone, although the method is POST.
    EXPECT_EQ(requests[0].value("body").toString(), "");
    EXPECT_FALSE(requests[0].contains("protocolError"));
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_TRUE(web.isVisible());
    const QString entries = log.entries().join(QLatin1Char('\n'));
    EXPECT_TRUE(entries.contains("LorixShop request ")) << entries.toStdString();
    EXPECT_TRUE(entries.contains("password=***")) << entries.toStdString();
    // No log carries the query of the shop's address: it holds the account.
    EXPECT_FALSE(entries.contains("s3cret")) << entries.toStdString();
    // The address is looked for in its encoded form, because that is how a logged request would
    // carry it. The password needs just one search, as its letters stay the same when encoded.
    EXPECT_FALSE(entries.contains("a%2Bb%40c.d")) << entries.toStdString();
    EXPECT_FALSE(entries.contains("R7")) << entries.toStdString();
}

TEST_F(ShopControllerTest, AnUpgradedRegistrationIsRefusedWithBothNamesButLoadsInTheBackground) {
    devices.registration.registrationStatus = QStringLiteral("UPGRADED");
    QSignalSpy finished(controller.get(), &ShopController::ShopFinishLoading);
    QSignalSpy welcome(controller.get(), &ShopController::ShowWelcomeWidgetSignal);
    // No wait follows this call, so both signals have to be emitted before it returns for the
    // counts below to hold.
    controller->ShowView(false);
    // Nothing loads, and the visit is over at once.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(welcome.count(), 1);
    EXPECT_EQ(dialog.shown, QStringList{"CG2031"});
    ASSERT_TRUE(dialog.last);
    EXPECT_EQ(dialog.last->parameters["REGISTRATION_NAME"], "My car");
    // The second name is derived from the first by adding "_upgrade"; the test supplies only "My
    // car".
    EXPECT_EQ(dialog.last->parameters["UPGRADED_REGISTRATION_NAME"], "My car_upgrade");
    EXPECT_TRUE(shopRequests().isEmpty());

    // The registration is still upgraded, but the background visit is not refused. The finish
    // count goes from 1 to 2 while the dialog count stays at 1.
    controller->ShowView(true);
    ASSERT_TRUE(waitForFinish(finished, 2));
    EXPECT_EQ(shopRequests().size(), 1);
    EXPECT_EQ(dialog.shown.size(), 1);
    EXPECT_FALSE(web.isVisible()) << "a background load is not shown";
}

TEST_F(ShopControllerTest, AStalledPageIsStoppedAtTheLimitAndRetriedOnRequest) {
    // The short limit has to be set before the visit starts, so that the stall ends within the
    // test's own wait.
    tree.set("LORIX_TIMEOUT_MS", "1500");
    server.setScenario(QJsonObject{{QStringLiteral("page/shop"), QJsonObject{{"noAnswer", true}}}});
    // The listed answers are used up first and the result serves afterwards. The first stall is
    // thus answered with Retry and the second with Cancel, which gives two errors and two finished
    // visits and stops the loop.
    dialog.answers = {ViewResultRetry};
    dialog.result = ViewResultCancel;
    QSignalSpy finished(controller.get(), &ShopController::ShopFinishLoading);
    controller->ShowView(false);
    ASSERT_TRUE(waitForFinish(finished, 2)) << dialog.shown.join(',').toStdString();
    EXPECT_EQ(dialog.shown, (QStringList{"CG2009", "CG2009"}));
    // Only a lower bound is checked: the first load and its retry must both reach the server, and
    // a further request from the web engine would not fail the test.
    EXPECT_GE(shopRequests().size(), 2);
    EXPECT_FALSE(web.isVisible());
}

TEST_F(ShopControllerTest, AnUnresolvableSiteEndsTheVisitWithItsErrorAndTheWelcomePage) {
    // Without a stored site the controller has to query for one. The double's answer leaves the
    // site empty, which leads to CG2006 and not to a page load.
    settings.urls.resolvedSite.clear();
    dialog.result = ViewResultCancel;
    QSignalSpy finished(controller.get(), &ShopController::ShopFinishLoading);
    QSignalSpy welcome(controller.get(), &ShopController::ShowWelcomeWidgetSignal);
    // Even a background visit reports this error and leads to the welcome page, unlike the refusal
    // of an upgraded registration, which it skips.
    controller->ShowView(true);
    ASSERT_TRUE(waitForFinish(finished));
    // Reading with value(0) yields a default entry if no query was started, so the comparison
    // fails without an access out of range.
    EXPECT_EQ(queries.started.value(0).first, int(RESOLVE_SITE));
    EXPECT_EQ(dialog.shown, QStringList{"CG2006"});
    EXPECT_EQ(welcome.count(), 1);
    EXPECT_TRUE(shopRequests().isEmpty());
}

TEST_F(ShopControllerTest, TheStartFilesPageLoadsAndItsExtrasGoWithOneRequestOnly) {
    tree.write(QStringLiteral("start.xml"),
               "<?xml version=\"1.0\"?><lorixStart><action><name>SHOP</name><URL>/lorix/x.html</URL>"
               "<extraStringParams><p><key>campaign</key><value>spring sale</value></p></extraStringParams>"
               "</action></lorixStart>\n");
    // The override has to live as long as the controller may read the start file, hence a local of
    // the whole test.
    const StartFileOverride startFile(tree.path(QStringLiteral("start.xml")));
    StartFileReader* reader = startFile.reader();
    // Checked first, so that a start file that was not read stops the test here and is not
    // mistaken for a fault in the request.
    ASSERT_EQ(reader->getUrl(), "/lorix/x.html");
    QSignalSpy finished(controller.get(), &ShopController::ShopFinishLoading);
    controller->ShowCustomPage();
    // The first visit must end before the second begins; otherwise the order of the two requests
    // would not be certain.
    ASSERT_TRUE(waitForFinish(finished));
    controller->ShowView(false);
    ASSERT_TRUE(waitForFinish(finished, 2));
    const QList<QJsonObject> requests = shopRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].value("path").toString(), "/site/lorix/x.html");
    // The extras follow the sign-in fields, and the space in the value is sent as %20.
    EXPECT_TRUE(requests[0].value("query").toString().endsWith("&campaign=spring%20sale"));
    EXPECT_EQ(requests[1].value("path").toString(), "/site/lorix/index.html");
    // The start file is still in force here, so this shows that its extras were used up by the
    // first request and not merely read again.
    EXPECT_FALSE(requests[1].value("query").toString().contains("campaign"));
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(ShopControllerTest, AStartFilesPageWithoutASiteResolvesItFirstAndOffersRetry) {
    settings.urls.resolvedSite.clear();
    // The first empty answer is met with Retry and the second with Cancel: two site queries, two
    // CG2006 errors and one return to the welcome page.
    dialog.answers = {ViewResultRetry};
    dialog.result = ViewResultCancel;
    QSignalSpy finished(controller.get(), &ShopController::ShopFinishLoading);
    QSignalSpy welcome(controller.get(), &ShopController::ShowWelcomeWidgetSignal);
    controller->ShowCustomPage();
    ASSERT_TRUE(waitForFinish(finished));
    // The empty answer's error offers Retry, which asks for the site again.
    int siteQueries = 0;
    // Counted by type, so that queries of other kinds in the same record do not disturb the
    // result.
    for (const auto& started : queries.started)
        siteQueries += started.first == int(RESOLVE_SITE) ? 1 : 0;
    EXPECT_EQ(siteQueries, 2);
    EXPECT_EQ(dialog.shown, (QStringList{"CG2006", "CG2006"}));
    EXPECT_EQ(welcome.count(), 1);
    // Both rounds of the query, the retried one included, must have ended the network wait they
    // began.
    EXPECT_EQ(monitor.waitsOn, 0);
    EXPECT_TRUE(shopRequests().isEmpty());
}

TEST_F(ShopControllerTest, ARefusedSiteQueryEndsTheWaitWithItsErrorAndTheVisit) {
    settings.urls.resolvedSite.clear();
    // A refused query never starts, so no answer can be read and the error is CG2009, not the
    // CG2006 of an empty site.
    queries.refuse = true;
    dialog.answers = {ViewResultRetry};
    dialog.result = ViewResultCancel;
    QSignalSpy finished(controller.get(), &ShopController::ShopFinishLoading);
    // The first sign-in's background visit: whoever waits for its end hears it.
    controller->ShowView(true);
    // Read without waiting: the refusal, the Retry, the second refusal and the Cancel all happen
    // inside the call, and the visit still finishes just once.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(dialog.shown, (QStringList{"CG2009", "CG2009"}));
    EXPECT_EQ(monitor.waitsOn, 0);
    EXPECT_TRUE(shopRequests().isEmpty());
}

} // namespace
} // namespace ZorivanLorix

// The account web page: a navigation to another host leaves the view for the desktop's browser only
// when the user clicked (a link, a form's button); one a script, a redirect or a form sent on its own
// started is refused, and a page that keeps trying is logged once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEngineView>
#include <functional>

#include "gui/controllers/login/AccountWebPage.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/WebClick.h"

namespace ZorivanLorix {
namespace {

const char* const kPage =
    "<!DOCTYPE html><html><head><title>links</title></head><body style='margin:0'>"
    "<a id='away' href='http://other.invalid/help' style='display:block;height:60px'>help</a>"
    "<form id='form' action='http://other.invalid/form' method='get'>"
    "<button id='send' style='display:block;width:300px;height:60px'>send</button></form>"
    "<a id='hop' href='/files/hop.html' style='display:block;height:60px'>hop</a>"
    "</body></html>";

const QString kRefused = QStringLiteral("Navigation away from the site refused");
const QString kOpened = QStringLiteral("Link opened in the desktop's browser: ");

class AccountWebPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        QFile page(server.path(QStringLiteral("files/links.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(kPage);
        page.close();
        // A page of the site that sends the browser elsewhere.
        server.setScenario(QJsonObject{
            {QStringLiteral("files/hop.html"), QJsonObject{{QStringLiteral("redirect"), "http://other.invalid/hop"}}}});
        // The user's click counts for a few seconds: here for as long as the test needs.
        qputenv("LORIX_TIMEOUT_MS", "600000");
        page_ = new AccountWebPage(&view);
        AccountWebPage::applyViewSettings(view);
        view.setPage(page_);
        page_->setSiteHost(QStringLiteral("127.0.0.1"));
        view.resize(400, 300);
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.load(QUrl(server.address(QStringLiteral("/files/links.html"))));
        ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); }));
        ASSERT_TRUE(loaded.first().first().toBool());
        ASSERT_TRUE(waitForDrawnFrames(view));
    }
    void TearDown() override { qunsetenv("LORIX_TIMEOUT_MS"); }

    // Runs the event loop until `done` holds; false when it never does (the bound only ends a hang).
    static bool waitFor(const std::function<bool()>& done) {
        for (QDeadlineTimer limit(30000); !done();) {
            if (limit.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

public:
    void runScript(const QString& script) { page_->runJavaScript(script); }

    void click(const QString& id) { ASSERT_TRUE(clickElement(view, id)); }

protected:
    int logged(const QString& start) const {
        int count = 0;
        for (const QString& entry : log.entries())
            count += entry.startsWith(start) ? 1 : 0;
        return count;
    }

    AccountServerFixture server;
    RegisteredDesktop desktop;
    RecordingLogScope log;
    QWebEngineView view;
    AccountWebPage* page_ = nullptr;
};

TEST_F(AccountWebPageTest, ANavigationAwayThatTheUserDidNotStartIsRefused) {
    const struct {
        const char* what;
        std::function<void(AccountWebPageTest&)> start;
        const char* refused;
    } rows[] = {
        {"a script sets the address",
         [](AccountWebPageTest& t) { t.runScript("location.href = 'http://other.invalid/script'"); },
         "http://other.invalid/script"},
        {"a script clicks a link", [](AccountWebPageTest& t) { t.runScript("document.getElementById('away').click()"); },
         "http://other.invalid/help"},
        {"a script sends a form", [](AccountWebPageTest& t) { t.runScript("document.getElementById('form').submit()"); },
         "http://other.invalid/form?"},
        {"a page of the site redirects", [](AccountWebPageTest& t) { t.runScript("location.href = '/files/hop.html'"); },
         "http://other.invalid/hop"},
        // The click went to a page of the site; where that page sends the browser is not the user's choice.
        {"a redirect after the user's click", [](AccountWebPageTest& t) { t.click("hop"); }, "http://other.invalid/hop"},
    };
    int refused = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.start(*this);
        ASSERT_TRUE(waitFor([&] { return page_->refusedNavigations() == refused + 1; }));
        ++refused;
        EXPECT_TRUE(desktop.opened().isEmpty());
        EXPECT_TRUE(log.entries().last().startsWith(kRefused));
        EXPECT_TRUE(log.entries().last().endsWith(QLatin1String(row.refused))) << log.entries().last().toStdString();
        EXPECT_TRUE(page_->takeLeftSite()) << "the failed load is no failure of the site";
        // Back on the site's page for the next row, which logs its refusal again. While the refused
        // navigation is still being wound down, the engine may cancel the new load (it ends failed, the old
        // page staying): it is loaded again until a load succeeds, or the next row would act on that page.
        bool back = false;
        for (int load = 0; !back && load < 5; ++load) {
            QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
            view.load(QUrl(server.address(QStringLiteral("/files/links.html"))));
            ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); }));
            back = loaded.last().first().toBool() && page_->url().path() == "/files/links.html";
        }
        ASSERT_TRUE(back);
        // And drawn: what a script starts on a page the engine has not drawn yet may be dropped.
        ASSERT_TRUE(waitForDrawnFrames(view));
    }
    EXPECT_EQ(logged(kOpened), 0);
}

TEST_F(AccountWebPageTest, AClickedLinkAndAFormTheUserSendsGoToTheDesktopsBrowserEachLogged) {
    click(QStringLiteral("away"));
    ASSERT_TRUE(waitFor([&] { return desktop.opened().size() == 1; }));
    click(QStringLiteral("send"));
    ASSERT_TRUE(waitFor([&] { return desktop.opened().size() == 2; }));
    EXPECT_EQ(desktop.opened()[0].toString(), "http://other.invalid/help");
    EXPECT_EQ(desktop.opened()[1].toString(), "http://other.invalid/form?");
    EXPECT_EQ(logged(kOpened + "http://other.invalid/help"), 1);
    EXPECT_EQ(logged(kOpened + "http://other.invalid/form?"), 1);
    EXPECT_EQ(page_->refusedNavigations(), 0);
    EXPECT_EQ(page_->url().path(), "/files/links.html"); // the page stays
}

TEST_F(AccountWebPageTest, APageThatKeepsLeavingIsRefusedEveryTimeAndLoggedOnce) {
    // A script that opened forty addresses in ten seconds; here each try waits for the one before.
    for (int i = 0; i < 40; ++i) {
        runScript(QStringLiteral("location.href = 'http://other.invalid/%1'").arg(i));
        ASSERT_TRUE(waitFor([&] { return page_->refusedNavigations() == i + 1; })) << i;
    }
    EXPECT_TRUE(desktop.opened().isEmpty());
    EXPECT_EQ(logged(kRefused), 1);
    // The user's own click still leaves, once.
    click(QStringLiteral("away"));
    ASSERT_TRUE(waitFor([&] { return desktop.opened().size() == 1; }));
    runScript("location.href = 'http://other.invalid/after'");
    ASSERT_TRUE(waitFor([&] { return page_->refusedNavigations() == 41; }));
    EXPECT_EQ(desktop.opened().size(), 1);
}

} // namespace
} // namespace ZorivanLorix

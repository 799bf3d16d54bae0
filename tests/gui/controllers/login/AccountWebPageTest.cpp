// The account web page: a navigation to another host leaves the view for the desktop's browser only when
// the user's click, Enter or Space hit its link or form (with the server's redirects that follow it);
// one a script, a timer, a click the page makes or a redirect of such a navigation started is refused,
// and a page that keeps trying is logged once. The page's dialogs and file chooser:
// AccountWebPageDialogsTest.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEngineView>
#include <functional>
#include <memory>

#include "gui/controllers/login/AccountWebPage.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/WebClick.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// %1: the stand-in's port, for a link to it under another host name.
const char* const kPage =
    "<!DOCTYPE html><html><head><title>links</title>"
    "<style>body{margin:0} .row{display:block;height:30px;margin:0}</style></head><body>"
    "<a id='away' href='http://other.invalid/help' style='display:block;height:60px'>help</a>"
    "<form id='form' action='http://other.invalid/form' method='get'>"
    "<button id='send' style='display:block;width:300px;height:60px'>send</button></form>"
    "<a id='hop' href='/files/hop.html' style='display:block;height:60px'>hop</a>"
    "<form id='search' action='http://other.invalid/search' style='margin:0'>"
    "<input id='query' name='query' class='row'></form>"
    "<a id='far' class='row' href='http://localhost:%1/files/far.html'>far</a>"
    "<a id='second' class='row' href='/files/second.html'>second</a>"
    "<a id='slow' class='row' href='/files/slow.html'>slow</a>"
    "<a id='mail' class='row' href='mailto:someone@example.com'>mail</a>"
    "<p id='text' class='row'>plain text</p>"
    "</body></html>";

const QString kRefused = QStringLiteral("Navigation away from the site refused");
const QString kOpened = QStringLiteral("Link opened in the desktop's browser: ");

class AccountWebPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        writePage(QStringLiteral("files/links.html"), QString::fromLatin1(kPage).arg(server.port()));
        writePage(QStringLiteral("files/second.html"), QStringLiteral("<html><body>second</body></html>"));
        server.setScenario(QJsonObject{
            // A page of the site that sends the browser elsewhere.
            {QStringLiteral("files/hop.html"),
             QJsonObject{{QStringLiteral("redirect"), "http://other.invalid/hop"}}},
            // Another host's page that sends the browser further.
            {QStringLiteral("files/far.html"),
             QJsonObject{{QStringLiteral("redirect"), "http://other.invalid/far"}}},
            // A page of the site that is on its way for as long as the test needs.
            {QStringLiteral("files/slow.html"), QJsonObject{{QStringLiteral("noAnswer"), true}}}});
        page_ = new AccountWebPage(work, &view);
        AccountWebPage::applyViewSettings(view);
        view.setPage(page_);
        page_->setSiteHost(QStringLiteral("127.0.0.1"));
        view.resize(400, 500);
        view.show();
        ASSERT_TRUE(showLinks());
    }

    void writePage(const QString& name, const QString& text) {
        QFile page(server.path(name));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(text.toUtf8());
    }

    // The site's page of links, loaded afresh and drawn. While a refused navigation is still being wound
    // down, the engine may cancel the new load (it ends failed, the old page staying): it is loaded again
    // until a load succeeds, or the next step would act on that page.
    bool showLinks() {
        bool back = false;
        for (int load = 0; !back && load < 5; ++load) {
            QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
            view.load(QUrl(server.address(QStringLiteral("/files/links.html"))));
            if (!waitFor([&] { return !loaded.isEmpty(); }))
                return false;
            back = loaded.last().first().toBool() && page_->url().path() == "/files/links.html";
        }
        // And drawn: what a script or the user starts on a page the engine has not drawn yet may be dropped.
        return back && waitForDrawnFrames(view);
    }

public:
    void runScript(const QString& script) { page_->runJavaScript(script); }
    void setUp(const QString& script) { ASSERT_TRUE(runScriptAndWait(view, script)); }
    void click(const QString& id) { ASSERT_TRUE(clickElement(view, id)); }
    void press(const QString& id, Qt::Key key) { ASSERT_TRUE(pressKeyOn(view, id, key)); }

protected:
    int logged(const QString& start) const { return log.countStartingWith(start); }

    AccountServerFixture server;
    RegisteredDesktop desktop;
    RecordingLogScope log;
    WorkAreaDouble work;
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
        // The engine calls this one a redirect.
        {"a script replaces the address",
         [](AccountWebPageTest& t) { t.runScript("location.replace('http://other.invalid/replace')"); },
         "http://other.invalid/replace"},
        {"a script clicks a link",
         [](AccountWebPageTest& t) { t.runScript("document.getElementById('away').click()"); },
         "http://other.invalid/help"},
        {"a script sends a form",
         [](AccountWebPageTest& t) { t.runScript("document.getElementById('form').submit()"); },
         "http://other.invalid/form?"},
        {"a page of the site redirects",
         [](AccountWebPageTest& t) { t.runScript("location.href = '/files/hop.html'"); },
         "http://other.invalid/hop"},
    };
    int refused = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.start(*this);
        ASSERT_TRUE(waitFor([&] { return page_->refusedNavigations() == refused + 1; }));
        ++refused;
        EXPECT_TRUE(desktop.opened().isEmpty());
        EXPECT_TRUE(log.entries().last().startsWith(kRefused));
        EXPECT_TRUE(log.entries().last().endsWith(QLatin1String(row.refused)))
            << log.entries().last().toStdString();
        EXPECT_TRUE(page_->takeLeftSite()) << "the failed load is no failure of the site";
        // Back on the site's page for the next row, which logs its refusal again.
        ASSERT_TRUE(showLinks());
    }
    EXPECT_EQ(logged(kOpened), 0);
}

// What the user does, and where it leads: to the desktop's browser (opened), nowhere because the opener
// takes web addresses only (opener refuses), to the view (followed), or nowhere because the user's input
// did not start the navigation (refused).
TEST_F(AccountWebPageTest, OnlyTheLinkOrFormTheUsersClickEnterOrSpaceHitLeavesForTheDesktop) {
    enum Result { Opened, OpenerRefuses, Followed, Refused };
    const QString far = QStringLiteral("http://localhost:%1/files/far.html").arg(server.port());
    const struct {
        const char* what;
        QString setUp; // a script run before the user acts
        std::function<void(AccountWebPageTest&)> act;
        Result result;
        QString where;
    } rows[] = {
        {"the user clicks a link to another host",
         {},
         [](AccountWebPageTest& t) { t.click("away"); },
         Opened,
         "http://other.invalid/help"},
        // The site's page is followed in the view; the host it sends the browser to is the navigation away
        // the user started.
        {"the user clicks a site link the server sends to another host",
         {},
         [](AccountWebPageTest& t) { t.click("hop"); },
         Opened,
         "http://other.invalid/hop"},
        // The view never asks the other host; its redirects are the desktop browser's to follow.
        {"the user clicks a link to another host that redirects",
         {},
         [](AccountWebPageTest& t) { t.click("far"); },
         Opened,
         far},
        {"the user sends a form to another host",
         {},
         [](AccountWebPageTest& t) { t.click("send"); },
         Opened,
         "http://other.invalid/form?"},
        {"the user presses Enter in a form's field",
         {},
         [](AccountWebPageTest& t) { t.press("query", Qt::Key_Return); },
         Opened,
         "http://other.invalid/search?query="},
        {"the user presses Enter on a link in focus",
         {},
         [](AccountWebPageTest& t) { t.press("away", Qt::Key_Return); },
         Opened,
         "http://other.invalid/help"},
        {"the user clicks a mail link",
         {},
         [](AccountWebPageTest& t) { t.click("mail"); },
         OpenerRefuses,
         "mailto:someone@example.com"},
        {"the user clicks a link of the site",
         {},
         [](AccountWebPageTest& t) { t.click("second"); },
         Followed,
         "/files/second.html"},
        {"a script navigates when the user clicks plain text",
         "document.getElementById('text').onclick = function () { location.href = "
         "'http://other.invalid/text'; }",
         [](AccountWebPageTest& t) { t.click("text"); }, Refused, "http://other.invalid/text"},
        {"a script navigates when the user types Space in a field",
         "document.getElementById('query').onkeydown = function () { location.href = "
         "'http://other.invalid/typed'; }",
         [](AccountWebPageTest& t) { t.press("query", Qt::Key_Space); }, Refused,
         "http://other.invalid/typed"},
        {"a timer clicks a link after the user's click",
         "document.getElementById('text').onclick = function () {"
         " setTimeout(function () { document.getElementById('away').click(); }, 0); }",
         [](AccountWebPageTest& t) { t.click("text"); }, Refused, "http://other.invalid/help"},
        {"the page clicks a link it made at the user's click",
         "document.getElementById('text').onclick = function () { var a = document.createElement('a');"
         " a.href = 'http://other.invalid/made'; document.body.appendChild(a); a.click(); }",
         [](AccountWebPageTest& t) { t.click("text"); }, Refused, "http://other.invalid/made"},
        {"the handler of the user's click on a link sends elsewhere",
         "document.getElementById('away').onclick = function (e) { e.preventDefault();"
         " location.href = 'http://other.invalid/elsewhere'; }",
         [](AccountWebPageTest& t) { t.click("away"); }, Refused, "http://other.invalid/elsewhere"},
        // The engine calls the replacement a redirect, as it calls the server's.
        {"the page replaces itself while the user's site link is on its way",
         "document.getElementById('slow').onclick = function () {"
         " setTimeout(function () { location.replace('http://other.invalid/replaced'); }, 0); }",
         [](AccountWebPageTest& t) { t.click("slow"); }, Refused, "http://other.invalid/replaced"},
        // What the user's click allowed went with the navigation it started, which the page cancelled.
        {"the page cancels the user's link away and goes there by a timer",
         "navigation.addEventListener('navigate', function (e) { if (!e.userInitiated) return;"
         " e.preventDefault(); var to = e.destination.url;"
         " setTimeout(function () { location.href = to; }, 0); })",
         [](AccountWebPageTest& t) { t.click("away"); }, Refused, "http://other.invalid/help"},
        {"the page cancels the user's site link and goes there by a timer, and the server redirects away",
         "navigation.addEventListener('navigate', function (e) { if (!e.userInitiated) return;"
         " e.preventDefault(); var to = e.destination.url;"
         " setTimeout(function () { location.href = to; }, 0); })",
         [](AccountWebPageTest& t) { t.click("hop"); }, Refused, "http://other.invalid/hop"},
    };
    QStringList opened;
    int refused = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.setUp.isEmpty())
            setUp(row.setUp);
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        row.act(*this);
        switch (row.result) {
        case Opened:
            ASSERT_TRUE(waitFor([&] { return desktop.opened().size() == opened.size() + 1; }));
            opened << row.where;
            EXPECT_EQ(desktop.opened().last().toString(), row.where);
            EXPECT_EQ(logged(kOpened + row.where), opened.count(row.where));
            break;
        case OpenerRefuses:
            ASSERT_TRUE(waitFor(
                [&] { return log.entries().contains(QStringLiteral("Link refused: ") + row.where); }));
            EXPECT_EQ(logged(kOpened + row.where), 0) << "no line says it was opened";
            break;
        case Followed:
            ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty() && page_->url().path() == row.where; }));
            EXPECT_TRUE(loaded.last().first().toBool());
            break;
        case Refused:
            ASSERT_TRUE(waitFor([&] { return page_->refusedNavigations() == refused + 1; }));
            ++refused;
            EXPECT_TRUE(log.entries().last().startsWith(kRefused));
            EXPECT_TRUE(log.entries().last().endsWith(row.where)) << log.entries().last().toStdString();
            break;
        }
        EXPECT_EQ(page_->refusedNavigations(), refused);
        ASSERT_TRUE(showLinks());
    }
    // Each at most once, and nothing else: what a row would still open comes before the next row's.
    QStringList desktopOpened;
    for (const QUrl& url : desktop.opened())
        desktopOpened << url.toString();
    EXPECT_EQ(desktopOpened, opened);
    for (const QJsonObject& request : server.requests())
        EXPECT_NE(request.value(QStringLiteral("path")).toString(), "/files/far.html")
            << "the view asked the other host";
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

// An error window stays in front until it is answered, in process against the stand-in account server
// with the built LorixCLI on a simulated device: what ends in the background while it stands (the shop's
// next page, which the page itself went to after its own load failed; the download list whose answer came)
// shows under it, the page's own question is not asked over it, and once it is answered the flow goes on
// in sight. The user's looks and clicks while the error window stands run from a watch, as a user acts
// while the program waits; every wait is for a condition.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <functional>
#include <vector>

#include "gui/core/Constants.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/PageDialogView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "tests/support/gui/InSight.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"

namespace ZorivanLorix {
namespace {

ErrorHandlerView* shownErrorWindow() {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* window = qobject_cast<ErrorHandlerView*>(widget);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

// The user's steps while an error window stands, one after the other: each is tried every few
// milliseconds until it says it is done.
class WhileAnErrorWindowStands : public QObject {
public:
    using Step = std::function<bool(ErrorHandlerView&)>;
    explicit WhileAnErrorWindowStands(std::vector<Step> steps) : m_steps(std::move(steps)) {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            ErrorHandlerView* window = shownErrorWindow();
            if (window && !done() && m_steps[m_next](*window))
                ++m_next;
        });
        m_timer.start();
    }
    bool done() const { return m_next == m_steps.size(); }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QTimer m_timer;
};

void clickButton(ErrorHandlerView& window, const char* name) {
    if (auto* button = window.findChild<QAbstractButton*>(QLatin1String(name)))
        button->click();
}

QWebEngineView* shopView(const UserInteractionManager& manager) {
    return qobject_cast<QWebEngineView*>(ShellProbe::views(manager).shopWebView);
}

// The shop's first load fails (the page stops its own load), and its error stands; the page then goes to
// its next page by itself, which loads and asks the user a question. The error window stays in front and
// answerable, the question is not asked over it, and its Retry shows the shop.
TEST(ErrorWindowInFrontJourneyTest, TheShopsNextPageAndItsQuestionWaitBehindTheShopsLoadError) {
    SignedInShell world;
    ASSERT_TRUE(world.shell.start());
    showAtDesignedSize(*ShellProbe::mainWindow(world.manager()));
    QJsonObject stopping = SignedInShell::scenario();
    stopping[QStringLiteral("page/shop")] = QJsonObject{
        {QStringLiteral("body"),
         QStringLiteral("<!DOCTYPE html><html><head><title>Shop</title></head><body><p>shop</p><script>"
                        "window.stop(); setTimeout(function () { location.href = '/files/next.html'; }, 0);"
                        "</script></body></html>")}};
    world.shell.server.setScenario(stopping);
    QFile next(world.shell.server.path(QStringLiteral("files/next.html")));
    ASSERT_TRUE(next.open(QIODevice::WriteOnly));
    next.write("<!DOCTYPE html><html><head><title>Next</title></head><body><p>next</p></body></html>");
    next.close();
    QWebEngineView* web = shopView(world.manager());
    ASSERT_NE(web, nullptr);
    QAbstractButton* shop = enabledMenuButton(world.manager(), "m_shopButton");
    ASSERT_NE(shop, nullptr);

    bool errorInSightOverTheNextPage = false;
    bool nextPageInSight = true;
    int pageQuestionsShown = 0;
    QString asked;
    // The shop takes a load's end in a turn of its own: what is posted once the end is seen comes after it.
    QSignalSpy loads(web, &QWebEngineView::loadFinished);
    bool looked = false;
    WhileAnErrorWindowStands user({
        [&](ErrorHandlerView&) {
            const bool nextLoaded = web->url().path() == QLatin1String("/files/next.html") &&
                                    std::any_of(loads.begin(), loads.end(), [](const QList<QVariant>& load) {
                                        return load.value(0).toBool();
                                    });
            if (!nextLoaded)
                return false;
            QMetaObject::invokeMethod(
                web,
                [&]() {
                    errorInSightOverTheNextPage = inSight(shownErrorWindow());
                    nextPageInSight = inSight(web);
                    // The page asks its question once it has loaded.
                    web->page()->runJavaScript(
                        QStringLiteral("setTimeout(function () { document.title = 'asked ' + "
                                       "confirm('Your order is not finished. Pay now?'); }, 0);"));
                    looked = true;
                },
                Qt::QueuedConnection);
            return true;
        },
        [&](ErrorHandlerView& error) {
            if (!looked)
                return false;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* question = qobject_cast<PageDialogView*>(widget);
                    question && question->isVisible()) {
                    ++pageQuestionsShown;
                    question->reject();
                }
            }
            if (!web->title().startsWith(QLatin1String("asked")))
                return false;
            asked = web->title();
            world.shell.server.setScenario(SignedInShell::scenario());
            clickButton(error, "retry");
            return true;
        },
    });

    shop->click();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return user.done(); }, kInProcessPatienceMs));
    EXPECT_TRUE(errorInSightOverTheNextPage);
    EXPECT_FALSE(nextPageInSight);
    EXPECT_EQ(pageQuestionsShown, 0);
    EXPECT_EQ(asked.toStdString(), "asked false") << "the page's question is answered as one not shown";

    // Retry: the shop loads and shows.
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return web->url().path() == QLatin1String("/site/lorix/index.html") && inSight(web); },
        kInProcessPatienceMs));
    EXPECT_EQ(shownErrorWindow(), nullptr);
}

// The download list's answer comes while an error window stands (a notice of the program that came
// meanwhile): the list shows under it, and in front once the notice is answered.
TEST(ErrorWindowInFrontJourneyTest, TheDownloadListThatArrivesUnderAnErrorWindowComesInFrontAfterItsAnswer) {
    SignedInShell world;
    ASSERT_TRUE(world.shell.start());
    showAtDesignedSize(*ShellProbe::mainWindow(world.manager()));
    QJsonObject held = SignedInShell::scenario();
    held[QStringLiteral("getContentList")] = QJsonObject{{QStringLiteral("hold"), true}};
    world.shell.server.setScenario(held);
    const PageViews& views = ShellProbe::views(world.manager());
    QAbstractButton* download = enabledMenuButton(world.manager(), "m_downloadButton");
    ASSERT_NE(download, nullptr);
    const auto listAsked = [&]() {
        return world.shell.commands().count(QStringLiteral("getContentList")) == 1;
    };

    // The notice comes while the list is asked for, over the wait the query shows.
    QTimer notice;
    notice.setInterval(10);
    int noticeAnswer = ViewResultNone;
    QObject::connect(&notice, &QTimer::timeout, [&]() {
        if (!listAsked())
            return;
        notice.stop();
        noticeAnswer = handleException(createApplicationException(CG2005, false));
    });
    bool errorInSightOverTheWait = false;
    bool errorInSightOverTheList = false;
    bool listInSight = true;
    WhileAnErrorWindowStands user({
        [&](ErrorHandlerView& error) {
            errorInSightOverTheWait = inSight(&error);
            world.shell.server.setScenario(SignedInShell::scenario());
            return true;
        },
        [&](ErrorHandlerView& error) {
            // The list came and its flow showed it.
            if (!views.downloadContent->isVisible())
                return false;
            errorInSightOverTheList = inSight(&error);
            listInSight = inSight(views.downloadContent);
            clickButton(error, "ok");
            return true;
        },
    });

    notice.start();
    download->click();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return user.done(); }, kInProcessPatienceMs));
    EXPECT_TRUE(errorInSightOverTheWait);
    EXPECT_TRUE(errorInSightOverTheList);
    EXPECT_FALSE(listInSight);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return noticeAnswer == ViewResultOk; }, kInProcessPatienceMs));
    EXPECT_TRUE(inSight(views.downloadContent));
}

} // namespace
} // namespace ZorivanLorix

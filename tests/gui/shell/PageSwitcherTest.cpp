// The page switcher on its own, in a window of its own with a recording host: the reset over the
// registered pages, the road from the message page back to the welcome page, the busy count, the
// error windows' hold on the window's choices and on what comes in front of them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <boost/make_shared.hpp>
#include <functional>
#include <memory>

#include "gui/controllers/errors/ErrorWindows.h"
#include "gui/shell/PageSwitcher.h"
#include "gui/views/common/AbstractView.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/common/WelcomeView.h"
#include "tests/support/gui/InSight.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/WindowChoices.h"

namespace ZorivanLorix {
namespace {

class PageHostDouble : public IPageSwitcherHost {
public:
    int welcomes = 0; // the banner requests of the returns to the welcome page
    UserSettingsRecord settings;
    void requestBannerIfNone() override { ++welcomes; }
    void slot_noDeviceSelectedHandler() override {}
    UserSettingsRecord userSettings() override { return settings; }
    QString styleSheetName(const QString& style) override { return style + QStringLiteral(".css"); }
};

class PageSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        pages.build(nullptr);
        window.show();
    }
    const ShellViews& views() const { return pages.views(); }

    PageHostDouble host;
    LorixMainWindow window;
    PageSwitcher pages{host, window};
};

TEST_F(PageSwitcherTest, TheResetHidesEveryRegisteredPageAndRunsTheRegisteredSteps) {
    auto* page = new QWidget(views().workArea);
    QPointer<QWidget> gone = new QWidget(views().workArea);
    int aborted = 0;
    pages.registerPage(page);
    pages.registerPage(gone);
    pages.registerPageReset([&aborted]() { ++aborted; });
    delete gone; // a page that went before the reset is passed over
    page->show();
    pages.showWelcomePage();
    pages.setHeaderTitle(QStringLiteral("a page"));
    pages.setGroupSelectionStopFlag(0);
    aborted = 0; // the welcome page's own reset

    pages.hideAllPages();
    EXPECT_FALSE(page->isVisible());
    EXPECT_FALSE(views().welcome->isVisible());
    EXPECT_EQ(aborted, 1);
    EXPECT_TRUE(views().header->title().isEmpty());
    EXPECT_EQ(pages.getGroupSelectionStopFlag(), 1);

    pages.resetToWelcomePage();
    EXPECT_TRUE(views().welcome->isVisible());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(aborted, 2);
}

TEST_F(PageSwitcherTest, TheMessagePageLeadsBackToTheWelcomePageOnlyUntilTheNextReset) {
    GeneralConfirmationView* message = views().confirmation;
    const auto clickReturn = [message]() {
        message->findChild<QAbstractButton*>(QStringLiteral("returnButton"))->click();
    };
    pages.connectReturnToWelcome();
    pages.connectReturnToWelcome(); // twice asked, once connected
    message->showSuccessMessage(QStringLiteral("done"));
    clickReturn();
    EXPECT_EQ(host.welcomes, 1);
    EXPECT_FALSE(views().welcome->isHidden());
    EXPECT_TRUE(message->isHidden());

    pages.hideAllPages();
    message->showSuccessMessage(QStringLiteral("done"));
    clickReturn();
    EXPECT_EQ(host.welcomes, 1);
}

TEST_F(PageSwitcherTest, TheControlsComeBackWithTheLastOutstandingEnable) {
    const auto menuBarEnabled = [this]() { return window.menuBar()->isEnabled(); };
    pages.disableAllButtons();
    pages.disableAllButtons();
    pages.enableAllButtons();
    EXPECT_FALSE(menuBarEnabled());
    EXPECT_FALSE(views().menu->isEnabled());
    pages.enableAllButtons();
    EXPECT_TRUE(menuBarEnabled());
    EXPECT_TRUE(views().footer->isEnabled());
    pages.enableAllButtons(); // one too many: the count stays at 0
    EXPECT_EQ(ShellProbe::disabledButtonsCount(pages), 0);
    pages.disableAllButtons();
    EXPECT_FALSE(menuBarEnabled());
    pages.forceEnableAllButtons();
    EXPECT_TRUE(menuBarEnabled());
    EXPECT_EQ(ShellProbe::disabledButtonsCount(pages), 0);
}

// While an error window waits for its answer, none of the window's ways takes a choice, whatever busy
// phases come and go meanwhile or a flow gives the controls back for good; once it is answered, the
// controls are as the busy count says.
TEST_F(PageSwitcherTest, AnErrorWindowIsAnsweredBeforeTheWindowTakesAnotherChoice) {
    ErrorWindows windows;
    pages.followErrorWindows(windows);
    pages.showWelcomePage();
    const auto actionEnabled = [this](const char* name) {
        return window.findChild<QAction*>(QLatin1String(name))->isEnabled();
    };
    {
        const ErrorWindows::Open standing;
        QStringList hidden;
        EXPECT_EQ(tryEveryChoice(views(), &hidden).join(QStringLiteral(", ")).toStdString(), "");
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(window.menuBar()->isEnabled());
        EXPECT_FALSE(actionEnabled("actionChange_settings"));
        // A busy phase that ends, a flow that gives the controls back for good, the first start's end.
        pages.disableAllButtons();
        pages.enableAllButtons();
        pages.forceEnableAllButtons();
        pages.releaseFirstStartHold();
        EXPECT_EQ(tryEveryChoice(views()).join(QStringLiteral(", ")).toStdString(), "");
        // A busy phase begun while it stands outlasts it.
        pages.disableAllButtons();
    }
    EXPECT_FALSE(window.menuBar()->isEnabled());
    EXPECT_FALSE(views().menu->isEnabled());
    EXPECT_TRUE(views().welcome->isEnabled());
    pages.enableAllButtons();
    EXPECT_TRUE(actionEnabled("actionChange_settings"));
    EXPECT_EQ(tryEveryChoice(views()).size(), 7);
}

// The page an error window lies over (a list with its buttons, not only the welcome page) takes no key
// while it stands; a page a flow had turned off itself stays off once the window is answered.
TEST_F(PageSwitcherTest, ThePagesUnderAnErrorWindowTakeNoKeyUntilItIsAnswered) {
    ErrorWindows windows;
    pages.followErrorWindows(windows);
    auto* list = new QWidget(views().workArea);
    auto* offByItsFlow = new QWidget(views().workArea);
    offByItsFlow->setEnabled(false);
    auto* errorWindow = new ErrorHandlerView(views().workArea);
    {
        const ErrorWindows::Open standing;
        EXPECT_FALSE(list->isEnabled());
        EXPECT_FALSE(views().welcome->isEnabled());
        EXPECT_TRUE(errorWindow->isEnabled());
    }
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(views().welcome->isEnabled());
    EXPECT_FALSE(offByItsFlow->isEnabled());
}

// A question with a wait of its own, as a device's drive choice is.
class QuestionView : public AbstractView {
public:
    using AbstractView::AbstractView;
    void setModel(boost::shared_ptr<Model>) override {}
};

// Whatever comes to the front while an error window waits for its answer (a page its flow raises and shows
// when something ends in the background, a web view whose load ended, the wait overlay) lies under it, off
// (a web view, which would show through the header, hidden), and comes in front once it is answered, where
// its flow still shows it and no reset emptied the work area meanwhile; so does what lay over the error
// window's place as it came. Only a question that opens meanwhile comes over it: its wait runs inside the
// error window's and ends first, so the error window could not be answered while it waits unseen.
TEST_F(PageSwitcherTest, NothingComesInFrontOfAnErrorWindowUntilItIsAnswered) {
    showAtDesignedSize(window);
    ErrorWindows windows;
    pages.followErrorWindows(windows);
    pages.placeFirstPage();
    pages.showWelcomePage();
    QWidget* const workArea = views().workArea;
    const auto inWorkArea = [workArea](QWidget* page) {
        page->setGeometry(workArea->rect());
        page->hide();
        return page;
    };
    const auto workAreaPage = [&]() { return inWorkArea(new QWidget(workArea)); };
    const auto question = [&]() { return inWorkArea(new QuestionView(workArea)); };
    const auto webView = [this]() { return views().shopWebView; };
    const auto waitOverlay = [this]() { return static_cast<QWidget*>(views().waitView); };
    enum When { Before, Meanwhile, MadeMeanwhile };
    enum Then { Nothing, HiddenByItsFlow, Reset };
    const struct {
        const char* name;
        std::function<QWidget*()> page;
        When shown;
        Then then;
        bool overTheErrorWindow;
        bool waitsHidden;
    } rows[] = {
        {"a page of the work area", workAreaPage, Meanwhile, Nothing, false, false},
        {"a page made while it stands", workAreaPage, MadeMeanwhile, Nothing, false, false},
        {"a page its flow hid again", workAreaPage, Meanwhile, HiddenByItsFlow, false, false},
        {"the shop's web view", webView, Meanwhile, Nothing, false, true},
        {"the shop's web view shown before", webView, Before, Nothing, false, true},
        {"the shop's web view and a reset", webView, Meanwhile, Reset, false, true},
        {"the wait overlay shown before", waitOverlay, Before, Nothing, false, false},
        {"the wait overlay hidden again", waitOverlay, Meanwhile, HiddenByItsFlow, false, false},
        {"a question that opens meanwhile", question, MadeMeanwhile, Nothing, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* errorWindow = new ErrorHandlerView(workArea);
        auto model = boost::make_shared<ErrorModel>();
        model->buttons = {ErrorButton{ViewResultCancel, QStringLiteral("Cancel")},
                          ErrorButton{ViewResultRetry, QStringLiteral("Retry")}};
        errorWindow->setModel(model);
        QWidget* page = row.shown == MadeMeanwhile ? nullptr : row.page();
        const auto bringToFront = [](QWidget* widget) {
            widget->raise();
            widget->show();
            // The window's layout places what shows, and what was put off for later runs.
            QCoreApplication::sendPostedEvents();
        };
        if (row.shown == Before)
            bringToFront(page);
        auto standing = std::make_unique<ErrorWindows::Open>();
        bringToFront(errorWindow);
        if (row.shown != Before) {
            if (!page)
                page = row.page();
            bringToFront(page);
        }
        EXPECT_EQ(inSight(page), row.overTheErrorWindow);
        EXPECT_EQ(inSight(errorWindow), !row.overTheErrorWindow);
        EXPECT_EQ(page->isEnabled(), row.overTheErrorWindow);
        EXPECT_EQ(page->isHidden(), row.waitsHidden);
        if (row.then == HiddenByItsFlow)
            page->hide();
        if (row.then == Reset)
            pages.hideAllPages();
        errorWindow->hide();
        standing.reset();
        QCoreApplication::sendPostedEvents();
        const bool wanted = row.then == Nothing;
        EXPECT_EQ(inSight(page), wanted);
        EXPECT_EQ(page->isHidden(), !wanted);
        EXPECT_TRUE(page->isEnabled());
        page->hide();
        delete errorWindow;
    }
}

TEST_F(PageSwitcherTest, TheStyleSheetIsLoadedOnlyWhenItsNameChanges) {
    host.settings.style = QStringLiteral("missing");
    qApp->setStyleSheet(QStringLiteral("QWidget {}"));
    pages.applyStyleSheet();
    // A sheet the program does not have is an empty one.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    qApp->setStyleSheet(QStringLiteral("QWidget {}"));
    pages.applyStyleSheet();
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget {}"));
    pages.forgetAppliedStyleSheet();
    pages.applyStyleSheet();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

} // namespace
} // namespace ZorivanLorix

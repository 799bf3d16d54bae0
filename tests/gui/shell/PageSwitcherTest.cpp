// The page switcher on its own, in a window of its own with a recording host: the reset over the
// registered pages, the road from the message page back to the welcome page, the busy count and the
// error windows' hold on the window's choices.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>

#include "gui/controllers/errors/ErrorWindows.h"
#include "gui/shell/PageSwitcher.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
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

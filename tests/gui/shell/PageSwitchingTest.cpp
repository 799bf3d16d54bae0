// The shell's work area and controls: the busy count, the layout direction, the reset that ends open
// dialogs, the welcome page and its banner, the menu roads to the workflow and the saved settings.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "gui/controllers/restore/DeviceRestorePage.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/SettingsManager.h"
#include "gui/errors/ErrorCode.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/CopyrightView.h"
#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/settings/SettingsView.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

// Whether every part the busy state switches is enabled (1), disabled (0), or mixed (-1).
int controlsState(const UserInteractionManager& manager) {
    const ShellViews& views = ShellProbe::views(manager);
    LorixMainWindow* window = ShellProbe::mainWindow(manager);
    const QList<bool> enabled = {
        views.menu->isEnabled(),
        views.information->isEnabled(),
        views.header->isEnabled(),
        views.footer->isEnabled(),
        window->menuBar()->isEnabled(),
        window->findChild<QAction*>(QStringLiteral("actionChange_settings"))->isEnabled()};
    if (!enabled.contains(false))
        return 1;
    return enabled.contains(true) ? -1 : 0;
}

QString headerTitle(const UserInteractionManager& manager) {
    return ShellProbe::views(manager).header->title();
}

QString infoText(const UserInteractionManager& manager) {
    return ShellProbe::views(manager).generalInfo->text();
}

int countOf(const QStringList& list, const QString& entry) {
    return static_cast<int>(list.count(entry));
}

TEST(PageSwitchingTest, TheBusyCountEnablesTheControlsOnlyWithTheLastEnable) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    // The start-up itself leaves nothing outstanding.
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 0);
    EXPECT_EQ(controlsState(manager), 1);

    manager.pages()->disableAllButtons();
    manager.pages()->disableAllButtons();
    manager.pages()->enableAllButtons();
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 1);
    EXPECT_EQ(controlsState(manager), 0);
    manager.pages()->enableAllButtons();
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 0);
    EXPECT_EQ(controlsState(manager), 1);
    // One enable too many never takes the count below 0: the next disable disables again.
    manager.pages()->enableAllButtons();
    manager.pages()->disableAllButtons();
    EXPECT_EQ(controlsState(manager), 0);
    manager.pages()->enableAllButtons();
    EXPECT_EQ(controlsState(manager), 1);

    // The actions that do not apply stay disabled when everything comes back.
    EXPECT_FALSE(
        ShellProbe::mainWindow(manager)->findChild<QAction*>(QStringLiteral("actionManage_KML_Files"))->isEnabled());

    for (int i = 0; i < 3; ++i)
        manager.pages()->disableAllButtons();
    manager.pages()->forceEnableAllButtons();
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 0);
    EXPECT_EQ(controlsState(manager), 1);

    // A back-end operation reaches the count through the monitor; its enable comes after the event.
    manager.pages()->disableAllButtons();
    Q_EMIT IStatusProgress::instance()->disableLorixMainWindowsButtons_signal();
    Q_EMIT IStatusProgress::instance()->enableLorixMainWindowsButtons_signal();
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 1);
    EXPECT_EQ(controlsState(manager), 0);
}

TEST(PageSwitchingTest, TheRightToLeftLanguageSwitchesTheDirectionOnce) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    const ShellViews& views = ShellProbe::views(manager);
    ASSERT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(views.plainBackground->geometry(), QRect(294, 1, 723, 653));

    ISettingsManager* store = SettingsManager::instance();
    UserSettingsRecord settings = store->getUserSettings();
    settings.languageCode = QStringLiteral("65");
    store->setUserSettings(settings); // the store tells the manager
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(views.plainBackground->geometry(), QRect(0, 1, 723, 653));
    EXPECT_EQ(views.shopWebView->geometry(), QRect(0, -6, 723, 660));
    EXPECT_TRUE(qApp->styleSheet().contains(QLatin1String("right to left")));
    EXPECT_FALSE(views.waitView->isVisible());

    // The second time nothing is placed again.
    views.plainBackground->setGeometry(5, 5, 10, 10);
    manager.ChangeLayoutDirection();
    EXPECT_EQ(views.plainBackground->geometry(), QRect(5, 5, 10, 10));
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);

    settings.languageCode = QStringLiteral("1");
    store->setUserSettings(settings);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(views.plainBackground->geometry(), QRect(294, 1, 723, 653));
    EXPECT_TRUE(qApp->styleSheet().contains(QLatin1String("left to right")));
}

TEST(PageSwitchingTest, TheStyleSheetIsTheDevicesOnceTheDeviceIsKnown) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    EXPECT_TRUE(qApp->styleSheet().contains(QLatin1String("(default, left to right)")));
    DeviceManagerDouble devices;
    const DeviceManagerStandIn standIn(&devices);
    const struct {
        const char* what;
        const char* brand;
        const char* version;
        const char* style;
        const char* sheet;
    } cases[] = {
        {"a known device", "ZORIVAN", "7.6.0", "TORMEL", "(TORMEL, left to right)"},
        // The user settings keep the last device's style for the time without one.
        {"a device without version", "ZORIVAN", "", "", "(TORMEL, left to right)"},
        {"a device that only told its style", "", "", "PLAVIK", "(PLAVIK, left to right)"},
        {"no device", "", "", "", "(PLAVIK, left to right)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        devices.device.software.brand = QLatin1String(c.brand);
        devices.device.software.version = QLatin1String(c.version);
        devices.device.software.style = QLatin1String(c.style);
        manager.pages()->applyStyleSheet();
        EXPECT_TRUE(qApp->styleSheet().contains(QLatin1String(c.sheet)))
            << qPrintable(qApp->styleSheet().left(120));
    }
}

TEST(PageSwitchingTest, TheResetAbortsAnOpenDialogAndLeavesTheWorkAreaEmpty) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    ASSERT_TRUE(ShellProbe::views(manager).welcome->isVisible());

    // The error dialog waits in its own loop; the reset comes from a menu choice meanwhile.
    QTimer::singleShot(50, &manager, [&manager]() { manager.hideAllPages(); });
    EXPECT_EQ(showErrorDialog(makeErrorCode(QStringLiteral("CB1028"))), ViewResultNone);
    EXPECT_FALSE(ShellProbe::views(manager).welcome->isVisible());
    EXPECT_TRUE(headerTitle(manager).isEmpty());
    EXPECT_EQ(manager.getGroupSelectionStopFlag(), 1);
}

TEST(PageSwitchingTest, TheWelcomePageAsksForTheBannerUntilOneWasShown) {
    ShellFixture shell;
    // The client information cannot be had at first.
    shell.server.setCommand(QStringLiteral("getClientInfo"), QJsonObject{{QStringLiteral("notXml"), true}});
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    const auto asked = [&shell]() { return countOf(shell.commands(), QStringLiteral("getClientInfo")); };
    EXPECT_EQ(asked(), 1); // the start's

    manager.pages()->returnToWelcomePage();
    EXPECT_EQ(asked(), 2);
    manager.pages()->showWelcomePage();
    EXPECT_EQ(asked(), 2);

    shell.server.setCommand(QStringLiteral("getClientInfo"), QJsonObject());
    manager.pages()->returnToWelcomePage();
    EXPECT_EQ(asked(), 3);
    EXPECT_FALSE(ShellProbe::views(manager).welcome->bannerLink().isEmpty());
    manager.pages()->returnToWelcomePage();
    manager.pages()->returnToWelcomePage();
    EXPECT_EQ(asked(), 3);
    EXPECT_TRUE(ShellProbe::views(manager).welcome->isVisible());
    EXPECT_EQ(headerTitle(manager), QStringLiteral("Welcome"));
    EXPECT_EQ(infoText(manager), QStringLiteral("Select the function you want."));
}

TEST(PageSwitchingTest, ASavedFirstStartWelcomesAndAsksForTheLoginALaterSaveDoesNot) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start(true));
    UserInteractionManager& manager = *shell.manager;
    // The first start waits for the language; its end brings the banner and then the settings page.
    // The settings page that follows is the first start's (without the consent group); a later one has it.
    SettingsView* settings = ShellProbe::views(manager).settings;
    QWidget* consent = settings->findChild<QWidget*>(QStringLiteral("bodyDataTransmission"));
    manager.RunBannerService();
    EXPECT_TRUE(settings->isVisible());
    EXPECT_FALSE(consent->isVisible());
    Q_EMIT ShellProbe::mainWindow(manager)->changeSettings();
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(consent->isVisible());
    EXPECT_EQ(headerTitle(manager), QStringLiteral("Settings"));

    {
        // Without a signed-in user the device is read instead; this shell has none to read.
        LoginWatch logins;
        DialogWatch dialogs;
        manager.slot_handleSettingsChanged(true);
        EXPECT_EQ(logins.shown, 1);
    }
    EXPECT_EQ(headerTitle(manager), QStringLiteral("Welcome"));
    EXPECT_EQ(infoText(manager), QStringLiteral("Select the function you want."));

    // A later save returns to the welcome page.
    settings->findChild<QAbstractButton*>(QStringLiteral("saveButton"))->click();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(ShellProbe::views(manager).welcome->isVisible());
    EXPECT_EQ(headerTitle(manager), QStringLiteral("Welcome"));
}

TEST(PageSwitchingTest, EveryMenuRoadEmptiesTheWorkAreaAndReachesItsWorkflowGate) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    // The menu table tells which feature entry a road reaches.
    QList<MenuTable::Road> runs;
    ShellProbe::menuTable(manager).setRunner([&runs](const MenuTable::Road& road) { runs << road; });
    using Reaches = std::function<bool(const MenuTable::Road&)>;
    auto entry = [&manager](MenuChoice choice) -> Reaches {
        IFeaturePage* page = ShellProbe::menuTable(manager).page(choice);
        return [page](const MenuTable::Road& road) { return page && road.page == page && !road.run; };
    };
    LorixMainWindow* window = ShellProbe::mainWindow(manager);
    LorixMainMenu* menu = ShellProbe::views(manager).menu;
    auto action = [window](const char* name) {
        return [window, name]() { window->findChild<QAction*>(QLatin1String(name))->trigger(); };
    };
    auto sideButton = [menu](const char* name) {
        return [menu, name]() { menu->findChild<QAbstractButton*>(QLatin1String(name))->click(); };
    };
    auto welcomeButton = [&manager](const char* name) {
        return [&manager, name]() {
            ShellProbe::views(manager).welcome->findChild<QAbstractButton*>(QLatin1String(name))->click();
        };
    };
    const struct {
        const char* what;
        std::function<void()> choose;
        Reaches reaches;
    } roads[] = {
        {"side menu download", sideButton("m_downloadButton"), entry(MenuChoice::DownloadContent)},
        {"side menu backup", sideButton("m_backupButton"), entry(MenuChoice::BackupRestore)},
        {"side menu update", sideButton("m_updateButton"), entry(MenuChoice::UpdateSoftware)},
        {"side menu system", sideButton("m_systemButton"), entry(MenuChoice::MySystem)},
        {"side menu shop", sideButton("m_shopButton"), entry(MenuChoice::Shop)},
        {"menu download", action("actionDownload_maps_services"), entry(MenuChoice::DownloadContent)},
        {"menu system", action("actionSystem_Information"), entry(MenuChoice::MySystem)},
        {"menu device update", action("actionUpdate_My_Device"), entry(MenuChoice::UpdateSoftware)},
        {"menu shop", action("actionLorix_Shop"), entry(MenuChoice::Shop)},
        {"menu backup", action("actionBackup_Restore"), entry(MenuChoice::BackupRestore)},
        {"welcome backup", welcomeButton("backupButton"), entry(MenuChoice::BackupRestore)},
        {"welcome download", welcomeButton("downloadButton"), entry(MenuChoice::DownloadContent)},
        {"welcome update", welcomeButton("updateButton"), entry(MenuChoice::UpdateSoftware)},
        {"welcome shop", welcomeButton("shopButton"), entry(MenuChoice::Shop)},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        runs.clear();
        manager.setHeaderTitle(QStringLiteral("a page"));
        road.choose();
        EXPECT_EQ(runs.size(), 1);
        EXPECT_TRUE(road.reaches(runs.value(0)));
        EXPECT_TRUE(ShellProbe::views(manager).welcome->isVisible());
    }
    // Each signal the menu table's rows name, as the shell's window and pages send it.
    for (const MenuTable::Row& row : MenuTable::rows()) {
        for (const MenuTable::Trigger& trigger : row.triggers) {
            SCOPED_TRACE(trigger.signal.methodSignature().toStdString());
            QObject* sender = trigger.sender(ShellProbe::views(manager));
            ASSERT_TRUE(sender);
            runs.clear();
            manager.setHeaderTitle(QStringLiteral("a page"));
            ASSERT_TRUE(trigger.signal.invoke(sender, Qt::DirectConnection));
            EXPECT_EQ(runs.size(), 1);
            EXPECT_TRUE(entry(row.choice)(runs.value(0)));
            EXPECT_TRUE(ShellProbe::views(manager).welcome->isVisible());
        }
    }
}

// A choice empties the work area down to the welcome page before its gate runs, and the gate may first
// ask for the sign-in or end without opening anything: until the chosen page sets its own, the header
// and the panel's text are the welcome page's, never empty and never those of the page left.
TEST(PageSwitchingTest, AChoiceShowsTheWelcomeTitleUntilItsPageOpens) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    QString titleAtGate;
    QString infoAtGate;
    ShellProbe::menuTable(manager).setRunner([&](const MenuTable::Road&) {
        titleAtGate = headerTitle(manager);
        infoAtGate = infoText(manager);
    });
    LorixMainWindow* window = ShellProbe::mainWindow(manager);
    window->enableManualAction();
    const struct {
        const char* what;
        std::function<void()> choose;
        QString title;
    } roads[] = {
        {"side menu download",
         [&]() { ShellProbe::views(manager).menu->findChild<QAbstractButton*>(QStringLiteral("m_downloadButton"))->click(); },
         QStringLiteral("Welcome")},
        {"menu manual", [&]() { window->findChild<QAction*>(QStringLiteral("actionManual"))->trigger(); },
         QStringLiteral("Manual")},
        {"menu contacts", [&]() { window->findChild<QAction*>(QStringLiteral("actionImport_Contacts"))->trigger(); },
         QStringLiteral("Welcome")},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        // The runner holds every choice at its gate: the settings page opens without one.
        ShellProbe::menuTable(manager).openPage(MenuChoice::Settings);
        ASSERT_EQ(headerTitle(manager), QStringLiteral("Settings"));
        titleAtGate = infoAtGate = QStringLiteral("gate not reached");
        road.choose();
        EXPECT_EQ(titleAtGate, road.title);
        EXPECT_EQ(infoAtGate, QStringLiteral("Select the function you want."));
    }
}

// The about box and the feedback form from the menu: the box holds the controls until it is left,
// and the form opens outside the start sequence.
TEST(PageSwitchingTest, TheRestoreKeepsTheIntroductionsHeaderThroughItsSteps) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    manager.FactoryDeviceRestore();
    EXPECT_EQ(headerTitle(manager), QStringLiteral("Restore Factory Level"));
    auto* restore = dynamic_cast<DeviceRestorePage*>(ShellProbe::menuTable(manager).page(MenuChoice::DeviceRestore));
    ASSERT_TRUE(restore);
    restore->runSteps();
    EXPECT_EQ(headerTitle(manager), QStringLiteral("Restore Factory Level"));
}

TEST(PageSwitchingTest, TheAboutBoxAndTheFeedbackFormOpenFromTheMenu) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    const int before = ShellProbe::disabledButtonsCount(manager);
    Q_EMIT ShellProbe::mainWindow(manager)->showAboutView();
    CopyrightView* about = ShellProbe::views(manager).about;
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), before + 1);
    EXPECT_FALSE(about->findChild<QLabel*>(QStringLiteral("versionText"))->text().isEmpty());
    // The menu is beside the box: choosing About again changes nothing.
    Q_EMIT ShellProbe::mainWindow(manager)->showAboutView();
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), before + 1);
    about->findChild<QAbstractButton*>(QStringLiteral("returnButton"))->click();
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), before);

    ShellProbe::views(manager).feedback->openedAtStart = true;
    Q_EMIT ShellProbe::mainWindow(manager)->giveFeedback();
    EXPECT_EQ(headerTitle(manager), QStringLiteral("Feedback"));
    EXPECT_TRUE(ShellProbe::views(manager).feedback->isVisible());
    EXPECT_FALSE(ShellProbe::views(manager).feedback->openedAtStart);
    // Its return leads back to the welcome page.
    ShellProbe::views(manager).feedback->findChild<QAbstractButton*>(QStringLiteral("returnButton"))->click();
    EXPECT_FALSE(ShellProbe::views(manager).feedback->isVisible());
    EXPECT_TRUE(ShellProbe::views(manager).welcome->isVisible());
}

} // namespace
} // namespace ZorivanLorix

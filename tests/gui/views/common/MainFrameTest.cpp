// The frame of the main window: menus and the rule that keeps inapplicable actions disabled, the side
// menu's single highlight, the header and the welcome page with its banner.
#include <gtest/gtest.h>

#include <iterator>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"

using namespace ZorivanLorix;

namespace {

// Drives real windows, menus, the header and the welcome page through their public methods,
// triggered actions and simulated clicks, then compares what they show or send with fixed
// expectations. Controls are looked up by object name in the widget tree, so a name changed in a
// form makes the lookup return null here. The window tests share the table of designed menus and
// the helpers that collect the form's actions and match the order of entries. The banner test puts
// a recording desktop behind LinkOpener by a static call, so each round has to take it away again
// before its own doubles are gone.
QAction* action(const LorixMainWindow& window, const char* name) {
    return window.findChild<QAction*>(QLatin1String(name));
}

// The designed menus, each with its designed entries in their order ("-" a separator). A page added
// later brings an action of its own, which may stand anywhere in a menu: the tests below take the
// window's actions from its form, so a new action needs no change here.
const struct DesignedMenu {
    const char* menu;
    // Object names parted by single spaces. Two spaces in a row would give an empty entry, which
    // only an unnamed action could match, and the order check would fail.
    const char* entries;
} kDesignedMenus[] = {
    {"menuFile",
     "actionManage_KML_Files actionFile_manager actionImport_Contacts actionWeb2Pnd - actionLogin "
     "actionLogout - actionChange_settings - actionExit"},
    {"menuShop", "actionLorix_Shop"},
    {"menuUpdates_and_downloads",
     "actionUpdate_ZORIVAN_Lorix actionUpdate_My_Device - actionDownload_maps_services"},
    {"menuMy_ZORIVAN_device",
     "actionChange_My_Device actionSystem_Information actionChange_Device_Name "
     "actionRegister_New_Device actionManual actionRemove_device actionBackup_Restore "
     "actionFactory_Reset"},
    {"menuHelp", "- actionFeedback - actionAbout_ZORIVAN_Lorix"},
};

// The menu entries of the form as the window has them: every action but separators and the menus' own.
QList<QAction*> formActions(const LorixMainWindow& window) {
    QList<QAction*> actions;
    for (QAction* action : window.findChildren<QAction*>()) {
        // Unnamed actions are dropped as well: the search goes through the whole tree, where child
        // widgets may own actions of their own, and the tests tell actions apart by name.
        if (!action->isSeparator() && !action->menu() && !action->objectName().isEmpty())
            actions << action;
    }
    return actions;
}

// Whether `designed` stands in `shown` in its order, other entries allowed between and around them.
bool inOrder(const QStringList& designed, const QStringList& shown) {
    // Index of the designed entry still to be found, moved on by one at each match. With "a - b"
    // designed, the menu "a x - b" brings it to 3, the full size; the menu "b a -" stops at 2,
    // because b came too early.
    qsizetype next = 0;
    for (const QString& entry : shown) {
        // The bound is tested first: once the last designed entry has matched, `next` equals the
        // size and indexing with it would read past the end.
        if (next < designed.size() && entry == designed[next])
            ++next;
    }
    return next == designed.size();
}

// Checks the menus in both directions: each designed entry must stand in its menu in order, and
// each named action of the form must be reached from a menu.
TEST(MainWindowTest, TheFormHasItsFiveMenusWithTheirEntriesInOrder) {
    LorixMainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lorix"));
    EXPECT_EQ(window.minimumSize(), QSize(780, 512));
    QStringList menus;
    QStringList inMenus;
    const QList<QAction*> titles = window.menuBar()->actions();
    // Has to stop the test, because the loop below uses the position of a title as index into
    // kDesignedMenus; a sixth menu would read past its five rows.
    ASSERT_EQ(titles.size(), int(std::size(kDesignedMenus)));
    for (int m = 0; m < titles.size(); ++m) {
        const QMenu* menu = titles[m]->menu();
        ASSERT_NE(menu, nullptr);
        menus << menu->objectName();
        QStringList entries;
        for (QAction* entry : menu->actions()) {
            // Separators become "-" so that they take part in the order check like named entries.
            // For menuHelp the designed list is "-", "actionFeedback", "-",
            // "actionAbout_ZORIVAN_Lorix", and a missing separator fails it.
            entries << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName());
            if (!entry->isSeparator())
                inMenus << entry->objectName();
        }
        const QStringList designed = QString::fromLatin1(kDesignedMenus[m].entries).split(QLatin1Char(' '));
        EXPECT_TRUE(inOrder(designed, entries))
            << menu->objectName().toStdString() << ": " << entries.join(' ').toStdString();
    }
    QStringList designedMenus;
    for (const DesignedMenu& designed : kDesignedMenus)
        designedMenus << QLatin1String(designed.menu);
    EXPECT_EQ(menus, designedMenus);
    // Every action of the form is the entry of one menu.
    QStringList inForm;
    for (QAction* action : formActions(window))
        inForm << action->objectName();
    // The tree search and the walk through the menus give different orders, so both lists are
    // sorted. Duplicates stay in: an action placed in two menus counts twice here and once in the
    // form's list, which makes the comparison fail.
    inMenus.sort();
    inForm.sort();
    EXPECT_EQ(inMenus, inForm);
    EXPECT_FALSE(action(window, "actionWeb2Pnd")->isVisible());
    EXPECT_FALSE(action(window, "actionFeedback")->isVisible());
    // The two texts of the class context are set by the code, the others by the form.
    EXPECT_EQ(action(window, "actionChange_settings")->text(), QStringLiteral("1091||Settings"));
    EXPECT_EQ(action(window, "actionAbout_ZORIVAN_Lorix")->text(), QStringLiteral("1087||About ZORIVAN Lorix"));
    // The doubled ampersand is Qt's escape for one that is displayed; a single one would mark the
    // next character as the shortcut key.
    EXPECT_EQ(action(window, "actionBackup_Restore")->text(), QStringLiteral("1077||Backup && Restore"));
    // The placeholders the shell fills, and the overlays out of sight.
    for (const char* name : {"header", "lorixMenu", "deviceAndUser", "information", "workArea", "footer",
                             "scrollAreaWidgetContents", "lorixBackground"})
        EXPECT_NE(window.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"waitView", "copyrightView", "languageSelectionView", "dataTransmissionConfirmationView",
                             "exitView", "exitViewRemoveDevice", "integrityCheckPopUp"}) {
        QWidget* overlay = window.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(overlay, nullptr) << name;
        // The window is never shown here, so isVisible() would be false for each of its children
        // and prove nothing. isHidden() tells whether the overlay itself is hidden.
        EXPECT_TRUE(overlay->isHidden()) << name;
    }
}

TEST(MainWindowTest, OnASmallDesktopTheWindowStartsAtItsMinimumCentred) {
    // The offscreen desktop is narrower than the window's 1020.
    const QSize desktop = QGuiApplication::primaryScreen()->size();
    // Precondition of the test: on a wider desktop the window may choose another starting size,
    // and the expectations below would not apply.
    ASSERT_LT(desktop.width(), 1020);
    LorixMainWindow window;
    EXPECT_EQ(window.size(), QSize(780, 512));
    // Half of the space left over on each axis, in whole pixels. A desktop of 800 by 600 would
    // give (10, 44).
    EXPECT_EQ(window.pos(), QPoint((desktop.width() - 780) / 2, (desktop.height() - 512) / 2));
}

// What each action is enabled as after construction, after enableAllActions and after
// disableAllActions, with the flags as construction leaves them.
TEST(MainWindowTest, TheFlagsKeepInapplicableActionsDisabled) {
    LorixMainWindow window;
    EXPECT_FALSE(action(window, "actionManage_KML_Files")->isEnabled());
    EXPECT_FALSE(action(window, "actionManual")->isEnabled());
    // Construction does not apply the logout flag to the action. It takes effect at the next
    // enableAllActions, which is why the same action is in the flagged list further down.
    EXPECT_TRUE(action(window, "actionLogout")->isEnabled()); // enabled, but its flag is set

    window.disableAllActions();
    for (QAction* a : formActions(window)) {
        const QString name = a->objectName();
        // About and Exit have to stay within reach while everything else is locked.
        const bool stays = name == "actionExit" || name == "actionAbout_ZORIVAN_Lorix";
        EXPECT_EQ(a->isEnabled(), stays) << name.toStdString();
    }

    window.enableAllActions();
    // The actions whose flag is set when construction ends. enableAllActions must leave them
    // disabled, although disableAllActions has just treated them like the others.
    const QStringList flagged = {"actionManage_KML_Files", "actionManual", "actionLogout", "actionFile_manager",
                                 "actionRemove_device"};
    for (QAction* a : formActions(window)) {
        // Qt reports an invisible action as disabled whatever it was set to.
        if (a->isVisible()) {
            EXPECT_EQ(a->isEnabled(), !flagged.contains(a->objectName())) << a->objectName().toStdString();
        }
    }
    EXPECT_FALSE(action(window, "actionWeb2Pnd")->isVisible());

    struct Case {
        const char* action;
        // The bool means "off": true calls the disabling side, false the enabling one. The wrapper
        // gives the paired methods and the setters that take a bool one common form.
        std::function<void(LorixMainWindow&, bool)> set;
    };
    const Case cases[] = {
        {"actionManage_KML_Files", [](LorixMainWindow& w, bool off) { off ? w.disableKmlAction() : w.enableKmlAction(); }},
        {"actionManual", [](LorixMainWindow& w, bool off) { off ? w.disableManualAction() : w.enableManualAction(); }},
        {"actionFile_manager",
         [](LorixMainWindow& w, bool off) { off ? w.disableFileManagerAction() : w.enableFileManagerAction(); }},
        {"actionRemove_device",
         [](LorixMainWindow& w, bool off) { off ? w.disableRemoveDeviceAction() : w.enableRemoveDeviceAction(); }},
        {"actionRegister_New_Device",
         [](LorixMainWindow& w, bool off) {
             off ? w.disableRegisterNewDeviceAction() : w.enableRegisterNewDeviceAction();
         }},
        {"actionLogout", [](LorixMainWindow& w, bool off) { w.setLogoutActionDisabled(off); }},
        {"actionBackup_Restore", [](LorixMainWindow& w, bool off) { w.setBackupRestoreActionDisabled(off); }},
    };
    for (const Case& c : cases) {
        // Disabling comes first, so each action ends its case enabled and with its flag cleared.
        for (const bool off : {true, false}) {
            c.set(window, off);
            // The setter must act at once, without waiting for the next enableAllActions.
            EXPECT_EQ(action(window, c.action)->isEnabled(), !off) << c.action;
            // A busy phase locks everything and opens it again. The check after it proves that the
            // setter also stored its flag: had it changed only the action, enableAllActions would
            // switch a disabled one back on.
            window.disableAllActions();
            window.enableAllActions();
            EXPECT_EQ(action(window, c.action)->isEnabled(), !off) << c.action << " after a busy phase";
        }
    }
}

TEST(MainWindowTest, ActionPressedComesBeforeTheActionsOwnSignal) {
    LorixMainWindow window;
    // Triggering a disabled action does nothing, so the actions must be enabled before they are
    // triggered.
    window.enableAllActions();
    QStringList order;
    // These connections call the lambdas directly during the emit, so the list holds the order in
    // which the signals were sent.
    QObject::connect(&window, &LorixMainWindow::actionPressed, [&order]() { order << "pressed"; });
    QObject::connect(&window, &LorixMainWindow::backupDevice, [&order]() { order << "backup"; });
    QObject::connect(&window, &LorixMainWindow::showAboutView, [&order]() { order << "about"; });
    QObject::connect(&window, &LorixMainWindow::showShop, [&order]() { order << "shop"; });
    action(window, "actionBackup_Restore")->trigger();
    action(window, "actionAbout_ZORIVAN_Lorix")->trigger();
    action(window, "actionLorix_Shop")->trigger(); // its row lists no actionPressed
    EXPECT_EQ(order, QStringList({"pressed", "backup", "pressed", "about", "shop"}));

    // Every action sends actionPressed but Logout, Shop, Update My Device, Download, My System and
    // Feedback (a new one among those that do, as the page steps in docs/code-map.md say).
    const QStringList quiet = {"actionLogout",
                               "actionLorix_Shop",
                               "actionUpdate_My_Device",
                               "actionDownload_maps_services",
                               "actionSystem_Information",
                               "actionFeedback"};
    QSignalSpy pressed(&window, &LorixMainWindow::actionPressed);
    for (QAction* a : formActions(window)) {
        SCOPED_TRACE(a->objectName().toStdString());
        // Both are needed: trigger() has no effect on a disabled action, and a hidden one counts
        // as disabled. This overrides the window's flags, so nothing after the loop may rely on
        // them.
        a->setVisible(true);
        a->setEnabled(true);
        // The spy collects over the whole loop, so only the difference belongs to this action.
        const int before = pressed.count();
        a->trigger();
        EXPECT_EQ(pressed.count() - before, quiet.contains(a->objectName()) ? 0 : 1);
    }
    // The loop visits just the actions that exist, so a quiet name whose action is gone would go
    // unnoticed without this check.
    for (const QString& name : quiet)
        EXPECT_NE(action(window, name.toLatin1().constData()), nullptr) << name.toStdString();
}

TEST(MainWindowTest, ACloseRequestNeverClosesTheWindowItself) {
    LorixMainWindow window;
    window.show();
    // A new event starts out as accepted, so a false afterwards shows that the window itself
    // refused it. It is sent directly to keep the event at hand for that check.
    QCloseEvent event;
    QApplication::sendEvent(&window, &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_TRUE(window.isVisible());
}

// ---- side menu ----

struct MenuFixture {
    LorixMainMenu menu;
    QPushButton* button(const char* name) { return menu.findChild<QPushButton*>(QLatin1String(name)); }
    // Returns the names of all highlighted buttons, not just the first, so that a second highlight
    // left behind shows up in a comparison.
    QStringList checked() {
        QStringList result;
        for (QPushButton* b : menu.findChildren<QPushButton*>()) {
            if (b->isChecked())
                result << b->objectName();
        }
        return result;
    }
};

TEST(SideMenuTest, AtMostOneEntryIsHighlighted) {
    MenuFixture f;
    f.menu.show();
    QSignalSpy download(&f.menu, &LorixMainMenu::downloadMaps_pushButton_clicked);
    QSignalSpy system(&f.menu, &LorixMainMenu::mySystem_pushButton_clicked);
    QSignalSpy shop(&f.menu, &LorixMainMenu::shop_pushButton_clicked);

    struct Step {
        std::function<void()> act;
        // The complete list of highlighted buttons after the act; empty means none.
        QStringList checked;
    };
    // The steps run on one menu, each starting from the state the one before left, so their order
    // matters. Clicking download twice in a row shows that a second click does not switch the
    // highlight off.
    const Step steps[] = {
        {[&] { f.menu.DeselectMenuEntry(); }, {}}, // nothing selected yet: nothing happens
        {[&] { QTest::mouseClick(f.button("m_systemButton"), Qt::LeftButton); }, {"m_systemButton"}},
        {[&] { QTest::mouseClick(f.button("m_downloadButton"), Qt::LeftButton); }, {"m_downloadButton"}},
        {[&] { QTest::mouseClick(f.button("m_downloadButton"), Qt::LeftButton); }, {"m_downloadButton"}},
        {[&] { f.menu.DeselectMenuEntry(); }, {}},
        {[&] { QTest::mouseClick(f.button("m_systemButton"), Qt::LeftButton); }, {"m_systemButton"}},
        {[&] { f.menu.HighlightShopMenuEntry(); }, {"m_shopButton"}},
        {[&] { f.menu.HighlightDownloadMenuEntry(); }, {"m_downloadButton"}},
    };
    int index = 0;
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(f.checked(), step.checked) << "step " << index;
        ++index;
    }
    // Steps 2 and 3, counted from 0, click download; step 7 only highlights it and adds nothing.
    // The system clicks are steps 1 and 5.
    EXPECT_EQ(download.count(), 2); // a click on the highlighted entry sends again
    EXPECT_EQ(system.count(), 2);
    EXPECT_EQ(shop.count(), 0); // highlighting sends nothing
}

TEST(SideMenuTest, DisabledButtonsCannotBeClickedButCanBeHighlighted) {
    MenuFixture f;
    f.menu.show();
    QSignalSpy backup(&f.menu, &LorixMainMenu::backupAndRestore_pushButton_clicked);
    QSignalSpy manual(&f.menu, &LorixMainMenu::manual_pushButton_clicked);
    f.menu.setBackupButtonDisabled(true);
    f.menu.setManualButtonDisabled(true);
    QTest::mouseClick(f.button("m_backupButton"), Qt::LeftButton);
    QTest::mouseClick(f.button("m_manualButton"), Qt::LeftButton);
    EXPECT_EQ(backup.count(), 0);
    EXPECT_EQ(manual.count(), 0);
    // Highlighting is done by code and not by the mouse, so the disabled state does not stop it.
    f.menu.HighlightBackupMenuEntry();
    EXPECT_EQ(f.checked(), QStringList({"m_backupButton"}));
    f.menu.setBackupButtonDisabled(false);
    // The button is highlighted already and must still send once it is enabled. The count of 1
    // covers this click alone, as the one on the disabled button left nothing behind.
    QTest::mouseClick(f.button("m_backupButton"), Qt::LeftButton);
    EXPECT_EQ(backup.count(), 1);
}

TEST(HeaderTest, TheTitleReturnsToWelcomeOnALanguageChange) {
    LorixMainHeaderView header;
    header.setTitle(QStringLiteral("Settings"));
    EXPECT_EQ(header.title(), QStringLiteral("Settings"));
    // Sent by hand, as no translator changes here. With none installed, the texts come back as
    // their source strings, number prefix included.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&header, &change);
    EXPECT_EQ(header.title(), QStringLiteral("1438||Welcome"));
    QSignalSpy home(&header, &LorixMainHeaderView::signal_GoToWelcome);
    QTest::mouseClick(header.findChild<QPushButton*>(QStringLiteral("homeButton")), Qt::LeftButton);
    EXPECT_EQ(home.count(), 1);
}

// ---- welcome page ----

TEST(WelcomeViewTest, PanelsRelayTheirClickAndTheBannerWaitsForItsPicture) {
    WelcomeView view;
    view.show();
    QPushButton* banner = view.findChild<QPushButton*>(QStringLiteral("spotButton"));
    // Showing the page is not enough: the banner stays hidden until setBanner has given it a
    // picture.
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(view.accessibleName(), QStringLiteral("ZorivanLorix::WelcomeView"));
    EXPECT_EQ(banner->accessibleName(), QStringLiteral("MainMenuAdvertisement"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("shopHeader"))->text(), QStringLiteral("1380||LorixShop"));

    QStringList order;
    QObject::connect(&view, &WelcomeView::handleLorixShop_signal, [&] { order << "shop"; });
    QObject::connect(&view, &WelcomeView::handleUpdateSoftware_signal, [&] { order << "update"; });
    QObject::connect(&view, &WelcomeView::handleDownloadContent_signal, [&] { order << "download"; });
    QObject::connect(&view, &WelcomeView::handleBackupRestore_signal, [&] { order << "backup"; });
    for (const char* name : {"shopButton", "updateButton", "downloadButton", "backupButton"})
        QTest::mouseClick(view.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    // Each panel sends its own signal exactly once; a click relayed twice or to the wrong signal
    // would change this list.
    EXPECT_EQ(order, QStringList({"shop", "update", "download", "backup"}));

    QPixmap picture(655, 207);
    picture.fill(Qt::red);
    view.setBanner(picture, QStringLiteral("example.org"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->iconSize(), QSize(655, 207));
    // A second banner replaces the link while the button stays visible.
    view.setBanner(picture, QStringLiteral("example.net"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(view.bannerLink(), QStringLiteral("example.net"));

    view.setBackupButtonDisabled(true);
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("backupButton"))->isEnabled());
}

// Records, for each link it is asked to open, how many client events had been sent by then.
class OrderedDesktop : public IDesktopLinks {
public:
    // Keeps a reference and no copy, so the double must outlive this object; in the test below it
    // is declared first.
    explicit OrderedDesktop(const QueryManagerDouble& queries) : m_queries(queries) {}
    QList<QPair<QUrl, int>> opened;
    bool openUrl(const QUrl& url) override {
        // The count is taken at the moment of opening: 1 means the click event had already gone
        // out, 0 would mean the link was opened before it.
        opened.append({url, int(m_queries.events().size())});
        return true;
    }

private:
    const QueryManagerDouble& m_queries;
};

TEST(WelcomeViewTest, TheBannerClickReportsToTheServerThenOpensOnlyWebLinks) {
    struct Case {
        const char* link;
        const char* opened; // null: nothing opened
    };
    const Case cases[] = {
        {"www.example.org/offer", "http://www.example.org/offer"},
        {"https://example.org/offer", "https://example.org/offer"},
        {"example.org/?from=http", "example.org/?from=http"}, // holds http: left as it is, not a web address
        {"HTTP://EXAMPLE.ORG", "http://http//EXAMPLE.ORG"},  // the test is case-sensitive
        {"", nullptr},                                       // "http://" names no host
        {"file:///etc/passwd?http", nullptr},
    };
    for (const Case& c : cases) {
        QueryManagerDouble queries;
        boost::shared_ptr<OrderedDesktop> desktop(new OrderedDesktop(queries));
        LinkOpener::setDesktop(desktop);
        WelcomeView view;
        view.show();
        view.setBanner(QPixmap(10, 10), QString::fromUtf8(c.link));
        QPushButton* banner = view.findChild<QPushButton*>(QStringLiteral("spotButton"));
        QTest::mouseClick(banner, Qt::LeftButton);
        // The event is sent for each row, also when nothing is opened. The test must stop on
        // another count, since the first event is read next.
        ASSERT_EQ(queries.events().size(), 1) << c.link;
        EXPECT_EQ(queries.events()[0].value("eventKey"), QStringLiteral("LORIX_GUI"));
        EXPECT_EQ(queries.events()[0].value("resultCode"), QStringLiteral("CG2040"));
        EXPECT_EQ(queries.events()[0].value("fileName"), QStringLiteral("Banner click event!"));
        // Three outcomes: a web address must reach the desktop, a link left without a scheme is
        // checked only as the view stores it, and a null row must open nothing.
        if (c.opened && QByteArray(c.opened).startsWith("http")) {
            ASSERT_EQ(desktop->opened.size(), 1) << c.link;
            EXPECT_EQ(desktop->opened[0].first.toString(), QString::fromUtf8(c.opened)) << c.link;
            EXPECT_EQ(desktop->opened[0].second, 1) << "the event goes out first: " << c.link;
        } else if (c.opened) {
            // Prefixed as the rule says, the opener then reads it as a host and a path.
            EXPECT_EQ(view.bannerLink(), QString::fromUtf8(c.opened)) << c.link;
        } else {
            EXPECT_TRUE(desktop->opened.isEmpty()) << c.link;
        }
        // A second click finds the prefix already there.
        const QString first = view.bannerLink();
        QTest::mouseClick(banner, Qt::LeftButton);
        EXPECT_EQ(view.bannerLink(), first) << c.link;
        // Takes the recording desktop away before this round ends, because it refers to `queries`,
        // which is destroyed with the round.
        LinkOpener::setDesktop(boost::shared_ptr<IDesktopLinks>());
    }
}

TEST(GeneralInfoViewTest, ALanguageChangeBringsBackTheDefaultHint) {
    GeneralInfoView view;
    EXPECT_EQ(view.text(), QStringLiteral("1434||Select the function you want."));
    view.setText(QStringLiteral("Settings are saved."));
    EXPECT_EQ(view.text(), QStringLiteral("Settings are saved."));
    // The event discards a text set by the caller, so whoever wants to keep one has to set it
    // again after a change of language.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&view, &change);
    EXPECT_EQ(view.text(), QStringLiteral("1434||Select the function you want."));
}

} // namespace

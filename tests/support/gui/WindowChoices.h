#pragma once
// The window's ways to another choice, tried as a user tries them with the mouse: File > Settings through
// the menu bar, the side menu's backups and downloads, the welcome page's backup and download panels, the
// footer's copyright link and the header's way home. Each control that shows is clicked where it lies (one
// under an error window too, as a key would reach it); what the window took is named by the signal the
// click gave.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "gui/controllers/PageViews.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"

namespace ZorivanLorix {

// Clicks the control of that name in `part` where it shows; false when it does not show.
inline bool clickShown(QWidget* part, const char* name) {
    auto* control = part ? part->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    if (!control || !control->isVisible())
        return false;
    QTest::mouseClick(control, Qt::LeftButton);
    return true;
}

// File > Settings as a mouse takes it: the menu bar's title, then the entry of the menu it drops down.
inline void chooseSettingsFromTheMenuBar(LorixMainWindow& window) {
    auto* file = window.findChild<QMenu*>(QStringLiteral("menuFile"));
    auto* settings = window.findChild<QAction*>(QStringLiteral("actionChange_settings"));
    if (!file || !settings)
        return;
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    if (file->isVisible()) {
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(settings).center());
        file->hide();
    }
}

// Tries every way; the names of those the window took ("menu bar", "side menu: downloads", ...). The
// names of the ways that showed nothing to click are added to `hidden`.
inline QStringList tryEveryChoice(const PageViews& views, QStringList* hidden = nullptr) {
    struct Way {
        const char* name;
        std::unique_ptr<QSignalSpy> taken;
        std::function<bool()> click;
    };
    LorixMainWindow& window = *views.window;
    std::vector<Way> ways;
    ways.push_back({"menu bar: File > Settings",
                    std::make_unique<QSignalSpy>(&window, &LorixMainWindow::changeSettings), [&window] {
                        chooseSettingsFromTheMenuBar(window);
                        return window.menuBar()->isVisible();
                    }});
    ways.push_back(
        {"side menu: Backup & Restore",
         std::make_unique<QSignalSpy>(views.menu, &LorixMainMenu::backupAndRestore_pushButton_clicked),
         [&views] { return clickShown(views.menu, "m_backupButton"); }});
    ways.push_back({"side menu: Download Maps & Services",
                    std::make_unique<QSignalSpy>(views.menu, &LorixMainMenu::downloadMaps_pushButton_clicked),
                    [&views] { return clickShown(views.menu, "m_downloadButton"); }});
    ways.push_back({"welcome panel: backups",
                    std::make_unique<QSignalSpy>(views.welcome, &WelcomeView::handleBackupRestore_signal),
                    [&views] { return clickShown(views.welcome, "backupButton"); }});
    ways.push_back({"welcome panel: downloads",
                    std::make_unique<QSignalSpy>(views.welcome, &WelcomeView::handleDownloadContent_signal),
                    [&views] { return clickShown(views.welcome, "downloadButton"); }});
    ways.push_back({"footer: copyright",
                    std::make_unique<QSignalSpy>(views.footer, &LorixMainFooterView::copyrightClick),
                    [&views] { return clickShown(views.footer, "copyrightButton"); }});
    ways.push_back({"header: home",
                    std::make_unique<QSignalSpy>(views.header, &LorixMainHeaderView::signal_GoToWelcome),
                    [&views] { return clickShown(views.header, "homeButton"); }});
    QStringList taken;
    for (Way& way : ways) {
        if (!way.click() && hidden)
            *hidden << QLatin1String(way.name);
        QCoreApplication::processEvents();
        if (!way.taken->isEmpty())
            taken << QLatin1String(way.name);
    }
    return taken;
}

} // namespace ZorivanLorix

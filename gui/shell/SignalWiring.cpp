// The menu and page roads: which signal of the window parts reaches which handler. Connections of
// pages and controllers that are yet to come join this list at their place.
#include <QAction>

#include "gui/core/SettingsManager.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"

namespace ZorivanLorix {

void UserInteractionManager::connectSignals() {
    LorixMainMenu* menu = m_views.menu;
    connect(m_window, &LorixMainWindow::downloadMapsAndServices, menu, &LorixMainMenu::on_m_downloadButton_clicked);
    connect(m_window, &LorixMainWindow::showSystemInformation, menu, &LorixMainMenu::on_m_systemButton_clicked);
    connect(m_window, &LorixMainWindow::updateDeviceSoftware, menu, &LorixMainMenu::on_m_updateButton_clicked);
    connect(m_window, &LorixMainWindow::showShop, menu, &LorixMainMenu::on_m_shopButton_clicked);
    connect(m_window, &LorixMainWindow::backupDevice, menu, &LorixMainMenu::on_m_backupButton_clicked);
    connect(m_window, &LorixMainWindow::actionPressed, menu, &LorixMainMenu::DeselectMenuEntry);
    if (auto* logout = m_window->findChild<QAction*>(QStringLiteral("actionLogout")))
        connect(logout, &QAction::triggered, this, &UserInteractionManager::Logout);
    connect(m_views.welcome, &WelcomeView::handleBackupRestore_signal, menu, &LorixMainMenu::on_m_backupButton_clicked);
    connect(m_views.welcome, &WelcomeView::handleDownloadContent_signal, menu,
            &LorixMainMenu::on_m_downloadButton_clicked);
    connect(m_views.welcome, &WelcomeView::handleLorixShop_signal, menu, &LorixMainMenu::on_m_shopButton_clicked);
    connect(m_views.welcome, &WelcomeView::handleUpdateSoftware_signal, menu, &LorixMainMenu::on_m_updateButton_clicked);
    connect(m_views.header, &LorixMainHeaderView::signal_GoToWelcome, this, &UserInteractionManager::slot_showWelcomeWidget);
    if (auto* store = qobject_cast<SettingsManager*>(m_settingsManager))
        connect(store, &SettingsManager::userSettingsChanged, this, &UserInteractionManager::ChangeLayoutDirection);
}

} // namespace ZorivanLorix

// The menu and page roads: which signal of the window parts reaches which handler. Connections of
// pages and controllers that are yet to come join this list at their place.
#include <QAction>

#include "gui/backend/StatusProgress.h"
#include "gui/core/SettingsManager.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

void UserInteractionManager::connectSignals() {
    using Manager = UserInteractionManager;
    LorixMainMenu* menu = m_views.menu;
    connect(menu, &LorixMainMenu::downloadMaps_pushButton_clicked, this,
            &Manager::slot_downloadContentHandler);
    connect(menu, &LorixMainMenu::backupAndRestore_pushButton_clicked, this,
            &Manager::slot_backupRestoreHandler);
    connect(menu, &LorixMainMenu::updateSoftware_pushButton_clicked, this,
            &Manager::slot_updateSoftwareHandler);
    connect(menu, &LorixMainMenu::mySystem_pushButton_clicked, this, &Manager::slot_mySystemHandler);
    connect(menu, &LorixMainMenu::shop_pushButton_clicked, this, &Manager::slot_shopHandler);
    connect(menu, &LorixMainMenu::manual_pushButton_clicked, this, &Manager::slot_manualOpenHandler);

    connect(m_window, &LorixMainWindow::showAboutView, this, &Manager::slot_copyrightClickHandler);
    connect(m_window, &LorixMainWindow::changeMyDevice, this, &Manager::slot_driveSelectionHandler);
    connect(m_window, &LorixMainWindow::changeSettings, this, &Manager::slot_settingsWidgetHandler);
    connect(m_window, &LorixMainWindow::downloadMapsAndServices, menu,
            &LorixMainMenu::on_m_downloadButton_clicked);
    connect(m_window, &LorixMainWindow::exit, this, &Manager::slot_exitHandler);
    connect(m_window, &LorixMainWindow::manageKmlFiles, this, &Manager::slot_kmlFilesHandler);
    connect(m_window, &LorixMainWindow::openManual, this, &Manager::slot_manualOpenHandler);
    connect(m_window, &LorixMainWindow::showSystemInformation, menu,
            &LorixMainMenu::on_m_systemButton_clicked);
    connect(m_window, &LorixMainWindow::updateDeviceSoftware, menu,
            &LorixMainMenu::on_m_updateButton_clicked);
    connect(m_window, &LorixMainWindow::updateLorixSoftware, this,
            &Manager::slot_checkSoftwareUpToDate_fromMenu);
    connect(m_window, &LorixMainWindow::showShop, menu, &LorixMainMenu::on_m_shopButton_clicked);
    connect(m_window, &LorixMainWindow::giveFeedback, this, &Manager::slot_showFeedback);
    connect(m_window, &LorixMainWindow::updateDeviceRegistration, this,
            &Manager::slot_updateDeviceRegistration);
    connect(m_window, &LorixMainWindow::registerNewDevice, this, &Manager::slot_registerNewDevice);
    connect(m_window, &LorixMainWindow::getFilesSignal, this, &Manager::getFilesSlot);
    connect(m_window, &LorixMainWindow::backupDevice, menu, &LorixMainMenu::on_m_backupButton_clicked);
    connect(m_window, &LorixMainWindow::importContacts, this, &Manager::ImportContacts);
    connect(m_window, &LorixMainWindow::web2Pnd, this, &Manager::RunWeb2Pnd);
    connect(m_window, &LorixMainWindow::actionPressed, menu, &LorixMainMenu::DeselectMenuEntry);
    if (auto* logout = m_window->findChild<QAction*>(QStringLiteral("actionLogout")))
        connect(logout, &QAction::triggered, this, &Manager::Logout);

    connect(m_views.welcome, &WelcomeView::handleBackupRestore_signal, menu,
            &LorixMainMenu::on_m_backupButton_clicked);
    connect(m_views.welcome, &WelcomeView::handleDownloadContent_signal, menu,
            &LorixMainMenu::on_m_downloadButton_clicked);
    connect(m_views.welcome, &WelcomeView::handleLorixShop_signal, menu,
            &LorixMainMenu::on_m_shopButton_clicked);
    connect(m_views.welcome, &WelcomeView::handleUpdateSoftware_signal, menu,
            &LorixMainMenu::on_m_updateButton_clicked);
    connect(m_views.information, &InformationView::deviceButton_clicked, this,
            &Manager::slot_driveSelectionHandler);

    UpdateSoftwareView* deviceOffer = m_views.deviceUpdateOffer;
    connect(deviceOffer, &UpdateSoftwareView::backupRestoreButton_clicked, this,
            &Manager::slot_createBackupFromDownload);
    connect(deviceOffer, &UpdateSoftwareView::returnButton_clicked, this, &Manager::slot_showWelcomeWidget);

    connect(m_views.header, &LorixMainHeaderView::signal_GoToWelcome, this, &Manager::slot_showWelcomeWidget);
    connect(m_views.footer, &LorixMainFooterView::copyrightClick, this, &Manager::slot_copyrightClickHandler);

    if (auto* monitor = qobject_cast<StatusProgress*>(m_statusProgress)) {
        connect(monitor, &IStatusProgress::disableLorixMainWindowsButtons_signal, this,
                &Manager::slot_disableAllButtons);
        // Queued: the controls come back only after the event that ended the operation is handled.
        connect(monitor, &IStatusProgress::enableLorixMainWindowsButtons_signal, this,
                &Manager::slot_enableAllButtons, Qt::QueuedConnection);
        connect(monitor, &StatusProgress::operationInProgress, m_views.generalInfo, &QWidget::hide);
    }

    connect(m_views.programUpdateOffer, &UpdateSoftwareView::nextButton_clicked, this,
            &Manager::CallInstallLorixCommand);
    connect(m_views.programUpdateOffer, &UpdateSoftwareView::returnButton_clicked, this,
            &Manager::slot_showWelcomeWidget);
    connect(m_views.confirmation, &GeneralConfirmationView::retry, this,
            &Manager::slot_driveSelectionHandler);

    if (auto* store = qobject_cast<SettingsManager*>(m_settingsManager))
        connect(store, &SettingsManager::userSettingsChanged, this, &Manager::ChangeLayoutDirection);
}

} // namespace ZorivanLorix

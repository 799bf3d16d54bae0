#include "gui/shell/SignalWiring.h"

#include <QAction>

#include "gui/backend/CommandManager.h"
#include "gui/backend/StatusProgress.h"
#include "gui/controllers/download/DownloadContentController.h"
#include "gui/controllers/restore/DeviceRestoreController.h"
#include "gui/controllers/restore/DeviceRestoreSequencer.h"
#include "gui/controllers/restore/DeviceRestoreWorkflowBuilder.h"
#include "gui/controllers/shop/ShopController.h"
#include "gui/controllers/update/UpdateSoftwareController.h"
#include "gui/core/SettingsManager.h"
#include "gui/shell/MenuTable.h"
#include "gui/shell/ShellControllers.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/BackupTypeSelectionView.h"
#include "gui/views/features/restore/MessageView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

namespace {
template <class Sender, class Signal, class Receiver, class Slot>
SignalWiring::Row row(Sender* sender, Signal signal, Receiver* receiver, Slot slot,
                      Qt::ConnectionType type = Qt::AutoConnection) {
    return {sender, QMetaMethod::fromSignal(signal), receiver, [sender, signal, receiver, slot, type]() {
                if (!sender || !receiver)
                    return QMetaObject::Connection();
                return QObject::connect(sender, signal, receiver, slot, type);
            }};
}
// A menu choice whose feature has its own entry: the signal reaches the menu table (the host is the
// connection's context, so cutting the host off cuts it too).
template <class Sender, class Signal>
SignalWiring::Row choice(Sender* sender, Signal signal, ISignalWiringHost* host, MenuChoice chosen) {
    MenuTable* table = host->choices();
    return {sender, QMetaMethod::fromSignal(signal), host, [sender, signal, host, table, chosen]() {
                if (!sender || !table)
                    return QMetaObject::Connection();
                return QObject::connect(sender, signal, host, [table, chosen]() { table->choose(chosen); });
            }};
}
} // namespace

SignalWiring::SignalWiring(ISignalWiringHost& host, LorixMainWindow& window, const ShellViews& views,
                           StatusProgress* monitor, SettingsManager* store, ShopController* shop,
                           const ShellControllers* controllers, DeviceRestoreSequencer* sequencer) {
    using H = ISignalWiringHost;
    using W = LorixMainWindow;
    using M = LorixMainMenu;
    using U = UpdateSoftwareController;
    using Q = DeviceRestoreSequencer;
    using R = DeviceRestoreController;
    H* manager = &host;
    W* w = &window;
    M* menu = views.menu;
    WelcomeView* welcome = views.welcome;
    UpdateSoftwareView* deviceOffer = views.deviceUpdateOffer;
    UpdateSoftwareView* programOffer = views.programUpdateOffer;
    auto* logout = window.findChild<QAction*>(QStringLiteral("actionLogout"));
    auto* login = window.findChild<QAction*>(QStringLiteral("actionLogin"));
    DownloadContentController* download = host.downloadContentController();
    ProductGroupSelectionView* groupSelection = views.productGroupSelection;
    BackupTypeSelectionView* backupType = views.backupTypeSelection;
    MessageView* restoreMessage = views.deviceRestoreMessage;
    const auto owned = [controllers](auto member) {
        return controllers ? (controllers->*member).get() : nullptr;
    };
    U* update = owned(&ShellControllers::updateSoftware);
    LanguageSelectionController* language = owned(&ShellControllers::languageSelection);
    CommandManager* commands = host.commandManager();
    R* restore = sequencer ? sequencer->builder()->getThirdStep() : nullptr;
    m_rows = {
        row(menu, &M::downloadMaps_pushButton_clicked, manager, &H::slot_downloadContentHandler),
        choice(menu, &M::backupAndRestore_pushButton_clicked, manager, MenuChoice::BackupRestore),
        row(menu, &M::updateSoftware_pushButton_clicked, manager, &H::slot_updateSoftwareHandler),
        choice(menu, &M::mySystem_pushButton_clicked, manager, MenuChoice::MySystem),
        row(menu, &M::shop_pushButton_clicked, manager, &H::slot_shopHandler),
        choice(menu, &M::manual_pushButton_clicked, manager, MenuChoice::Manual),
        choice(w, &W::showAboutView, manager, MenuChoice::About),
        row(w, &W::changeMyDevice, manager, &H::slot_driveSelectionHandler),
        choice(w, &W::changeSettings, manager, MenuChoice::Settings),
        row(w, &W::downloadMapsAndServices, menu, &M::on_m_downloadButton_clicked),
        choice(w, &W::exit, manager, MenuChoice::Exit),
        choice(w, &W::manageKmlFiles, manager, MenuChoice::KmlFiles),
        choice(w, &W::openManual, manager, MenuChoice::Manual),
        row(w, &W::showSystemInformation, menu, &M::on_m_systemButton_clicked),
        row(w, &W::updateDeviceSoftware, menu, &M::on_m_updateButton_clicked),
        row(w, &W::updateLorixSoftware, manager, &H::slot_checkSoftwareUpToDate_fromMenu),
        row(w, &W::showShop, menu, &M::on_m_shopButton_clicked),
        choice(w, &W::giveFeedback, manager, MenuChoice::Feedback),
        row(w, &W::updateDeviceRegistration, manager, &H::slot_updateDeviceRegistration),
        row(w, &W::registerNewDevice, manager, &H::slot_registerNewDevice),
        row(w, &W::removeDeviceSignal, manager, &H::RemoveDeviceSlot),
        choice(w, &W::getFilesSignal, manager, MenuChoice::GetFiles),
        row(w, &W::restoreDevice, manager, &H::FactoryDeviceRestore),
        row(w, &W::backupDevice, menu, &M::on_m_backupButton_clicked),
        choice(w, &W::importContacts, manager, MenuChoice::ImportContacts),
        choice(w, &W::web2Pnd, manager, MenuChoice::Web2Pnd),
        row(w, &W::actionPressed, menu, &M::DeselectMenuEntry),
        row(logout, &QAction::triggered, manager, &H::Logout),
        row(login, &QAction::triggered, manager, &H::slot_loginHandler),
        row(welcome, &WelcomeView::handleBackupRestore_signal, menu, &M::on_m_backupButton_clicked),
        row(welcome, &WelcomeView::handleDownloadContent_signal, menu, &M::on_m_downloadButton_clicked),
        row(welcome, &WelcomeView::handleLorixShop_signal, menu, &M::on_m_shopButton_clicked),
        row(welcome, &WelcomeView::handleUpdateSoftware_signal, menu, &M::on_m_updateButton_clicked),
        row(views.information, &InformationView::accountButton_clicked, manager, &H::slot_loginHandler),
        row(views.information, &InformationView::deviceButton_clicked, manager,
            &H::slot_driveSelectionHandler),
        row(views.information, &InformationView::removeDeviceButton_clicked, manager, &H::RemoveDeviceSlot),
        row(shop, &ShopController::ShowWelcomeWidgetSignal, manager, &H::slot_showWelcomeWidget),
        choice(deviceOffer, &UpdateSoftwareView::backupRestoreButton_clicked, manager,
               MenuChoice::BackupFromDownload),
        row(deviceOffer, &UpdateSoftwareView::returnButton_clicked, manager, &H::slot_showWelcomeWidget),
        // Both, in this order: the controls come back before the device is ejected.
        row(update, &U::return_clicked, manager, &H::slot_enableAllButtons),
        row(update, &U::return_clicked, manager, &H::RemoveDeviceSlot),
        choice(views.selectDownload, &SelectDownloadView::backupAndRestore_signal, manager,
               MenuChoice::BackupFromDownload),
        row(download, &DownloadContentController::showWelcomeWidget_signal, manager,
            &H::slot_showWelcomeWidget),
        row(download, &DownloadContentController::hideInfoView, views.generalInfo, &QWidget::hide),
        row(groupSelection, &ProductGroupSelectionView::productGroup_shown, manager,
            &H::slot_displayGroupSelectionShowMessage),
        row(groupSelection, &ProductGroupSelectionView::productGroup_hidden, manager,
            &H::slot_displayGroupSelectionHideMessage),
        row(views.backupManager, &BackupManagerView::backButton_clicked, manager, &H::slot_showWelcomeWidget),
        row(views.header, &LorixMainHeaderView::signal_GoToWelcome, manager, &H::slot_showWelcomeWidget),
        choice(views.footer, &LorixMainFooterView::copyrightClick, manager, MenuChoice::About),
        row(monitor, &IStatusProgress::disableLorixMainWindowsButtons_signal, manager,
            &H::slot_disableAllButtons),
        // Queued: the controls come back only after the event that ended the operation is handled.
        row(monitor, &IStatusProgress::enableLorixMainWindowsButtons_signal, manager,
            &H::slot_enableAllButtons, Qt::QueuedConnection),
        row(monitor, &StatusProgress::operationInProgress, views.generalInfo, &QWidget::hide),
        row(programOffer, &UpdateSoftwareView::nextButton_clicked, manager, &H::CallInstallLorixCommand),
        row(programOffer, &UpdateSoftwareView::returnButton_clicked, manager, &H::slot_showWelcomeWidget),
        row(views.confirmation, &GeneralConfirmationView::retry, manager, &H::slot_driveSelectionHandler),
        row(language, &LanguageSelectionController::languageSelectionFinished, manager, &H::RunBannerService),
        row(language, &LanguageSelectionController::enableAllButtons_signal, manager,
            &H::slot_enableAllButtons),
        row(commands, &CommandManager::showWelcomeWidget_signal, manager, &H::slot_showWelcomeWidget),
        row(commands, &CommandManager::enableAllButtons_signal, manager, &H::slot_enableAllButtons),
        row(views.secondConfirmation, &GeneralConfirmationView::retry, manager, &H::RemoveDeviceSlot),
        choice(backupType, &BackupTypeSelectionView::backupAndRestoreSelected, manager,
               MenuChoice::BackupRestore),
        row(backupType, &BackupTypeSelectionView::restoreDeviceSelected, manager, &H::FactoryDeviceRestore),
        row(backupType, &BackupTypeSelectionView::cancelButtonClicked, manager, &H::slot_showWelcomeWidget),
        row(restoreMessage, &MessageView::cancelSelected, manager, &H::slot_showWelcomeWidget),
        row(restoreMessage, &MessageView::nextSelected, manager, &H::RunDeviceRestore),
        row(sequencer, &Q::actionCancelled, manager, &H::slot_showWelcomeWidget),
        row(sequencer, &Q::backSelected, manager, &H::FactoryDeviceRestore),
        row(store, &SettingsManager::userSettingsChanged, manager, &H::ChangeLayoutDirection),
        // The device restore's last step reaches the shell, which it cannot name itself: it starts the
        // restore again, and its finish ejects the device.
        row(restore, &R::RestartDrfWorkflow, manager, &H::FactoryDeviceRestore),
        row(restore, &R::removeDevice_signal, manager, &H::RemoveDeviceSlot),
    };
}

void SignalWiring::connectAll() {
    for (const Row& connection : m_rows)
        connection.connect();
}

} // namespace ZorivanLorix

#include "gui/shell/SignalWiring.h"

#include <QAction>

#include "gui/backend/CommandManager.h"
#include "gui/backend/StatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/SettingsManager.h"
#include "gui/shell/MenuTable.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainFooterView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/BackupTypeSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"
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
// A way back to the welcome page: the signal reaches the work area (the host is the connection's
// context, as for a choice).
template <class Sender, class Signal>
SignalWiring::Row toWelcome(Sender* sender, Signal signal, ISignalWiringHost* host) {
    IWorkArea* work = host->pages();
    return {sender, QMetaMethod::fromSignal(signal), host, [sender, signal, host, work]() {
                if (!sender || !work)
                    return QMetaObject::Connection();
                return QObject::connect(sender, signal, host, [work]() { work->returnToWelcomePage(); });
            }};
}
} // namespace

namespace {
using H = ISignalWiringHost;
using W = LorixMainWindow;
using M = LorixMainMenu;

// The window's own parts: its menu bar, the side menu, the welcome page's panels and the information
// panel.
std::vector<SignalWiring::Row> windowRows(H* manager, LorixMainWindow& window, const ShellViews& views) {
    W* w = &window;
    M* menu = views.menu;
    WelcomeView* welcome = views.welcome;
    auto* logout = window.findChild<QAction*>(QStringLiteral("actionLogout"));
    auto* login = window.findChild<QAction*>(QStringLiteral("actionLogin"));
    return {
        choice(menu, &M::downloadMaps_pushButton_clicked, manager, MenuChoice::DownloadContent),
        choice(menu, &M::backupAndRestore_pushButton_clicked, manager, MenuChoice::BackupRestore),
        choice(menu, &M::updateSoftware_pushButton_clicked, manager, MenuChoice::UpdateSoftware),
        choice(menu, &M::mySystem_pushButton_clicked, manager, MenuChoice::MySystem),
        choice(menu, &M::shop_pushButton_clicked, manager, MenuChoice::Shop),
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
        choice(w, &W::updateDeviceRegistration, manager, MenuChoice::UpdateDeviceRegistration),
        choice(w, &W::registerNewDevice, manager, MenuChoice::RegisterNewDevice),
        row(w, &W::removeDeviceSignal, manager, &H::RemoveDeviceSlot),
        choice(w, &W::getFilesSignal, manager, MenuChoice::GetFiles),
        choice(w, &W::restoreDevice, manager, MenuChoice::DeviceRestore),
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
    };
}

// The shell's pages and the managers: the offers, the messages, the busy state and the stored choices.
std::vector<SignalWiring::Row> pageRows(H* manager, const ShellViews& views, StatusProgress* monitor,
                                        SettingsManager* store) {
    UpdateSoftwareView* deviceOffer = views.deviceUpdateOffer;
    UpdateSoftwareView* programOffer = views.programUpdateOffer;
    BackupTypeSelectionView* backupType = views.backupTypeSelection;
    CommandManager* commands = manager->commandManager();
    return {
        choice(deviceOffer, &UpdateSoftwareView::backupRestoreButton_clicked, manager,
               MenuChoice::BackupFromDownload),
        choice(views.selectDownload, &SelectDownloadView::backupAndRestore_signal, manager,
               MenuChoice::BackupFromDownload),
        toWelcome(views.backupManager, &BackupManagerView::backButton_clicked, manager),
        toWelcome(views.header, &LorixMainHeaderView::signal_GoToWelcome, manager),
        choice(views.footer, &LorixMainFooterView::copyrightClick, manager, MenuChoice::About),
        row(monitor, &IStatusProgress::disableLorixMainWindowsButtons_signal, manager,
            &H::slot_disableAllButtons),
        // Queued: the controls come back only after the event that ended the operation is handled.
        row(monitor, &IStatusProgress::enableLorixMainWindowsButtons_signal, manager,
            &H::slot_enableAllButtons, Qt::QueuedConnection),
        row(monitor, &StatusProgress::operationInProgress, views.generalInfo, &QWidget::hide),
        row(programOffer, &UpdateSoftwareView::nextButton_clicked, manager, &H::CallInstallLorixCommand),
        toWelcome(programOffer, &UpdateSoftwareView::returnButton_clicked, manager),
        row(views.confirmation, &GeneralConfirmationView::retry, manager, &H::slot_driveSelectionHandler),
        toWelcome(commands, &CommandManager::showWelcomeWidget_signal, manager),
        row(commands, &CommandManager::enableAllButtons_signal, manager, &H::slot_enableAllButtons),
        row(views.secondConfirmation, &GeneralConfirmationView::retry, manager, &H::RemoveDeviceSlot),
        choice(backupType, &BackupTypeSelectionView::backupAndRestoreSelected, manager,
               MenuChoice::BackupRestore),
        choice(backupType, &BackupTypeSelectionView::restoreDeviceSelected, manager,
               MenuChoice::DeviceRestore),
        toWelcome(backupType, &BackupTypeSelectionView::cancelButtonClicked, manager),
        row(store, &SettingsManager::userSettingsChanged, manager, &H::ChangeLayoutDirection),
    };
}
} // namespace

SignalWiring::SignalWiring(ISignalWiringHost& host, LorixMainWindow& window, const ShellViews& views,
                           StatusProgress* monitor, SettingsManager* store)
    : m_rows(windowRows(&host, window, views)) {
    std::vector<Row> pages = pageRows(&host, views, monitor, store);
    m_rows.insert(m_rows.end(), pages.begin(), pages.end());
}

void SignalWiring::connectAll() {
    for (const Row& connection : m_rows)
        connection.connect();
}

} // namespace ZorivanLorix

/*
 * Describes the shell's signal connections as a list of rows and makes them on demand. The
 * constructor gathers the menu choices, then the window's rows, then the pages' and managers'
 * rows; connectAll() later runs each row's stored call. The helpers differ in what a signal sets
 * off: a direct slot, a slot inside a new user request, a menu choice, or a job of the work area.
 * Pointers are read while the rows are built, so the host, the views and the window have to be
 * ready before construction.
 */
#include "gui/shell/SignalWiring.h"

#include <QAction>

#include "gui/backend/CommandManager.h"
#include "gui/backend/StatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/SettingsManager.h"
#include "gui/shell/MenuTable.h"
#include "gui/shell/UserRequest.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/BackupTypeSelectionView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

namespace {
// Only describes the connection; nothing is connected until the stored lambda runs.
// QMetaMethod::fromSignal() needs just the signal's type, so a row can be built for a null sender,
// and its lambda then returns an invalid connection.
template <class Sender, class Signal, class Receiver, class Slot>
SignalWiring::Row row(Sender* sender, Signal signal, Receiver* receiver, Slot slot,
                      Qt::ConnectionType type = Qt::AutoConnection) {
    return {sender, QMetaMethod::fromSignal(signal), receiver, [sender, signal, receiver, slot, type]() {
                if (!sender || !receiver)
                    return QMetaObject::Connection();
                return QObject::connect(sender, signal, receiver, slot, type);
            }};
}
// A user's request: the signal begins the request's flow and then reaches the slot.
template <class Sender, class Signal, class Receiver>
SignalWiring::Row requestRow(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*slot)()) {
    // The inner lambda takes no arguments, so whatever the signal carries is dropped, as with the
    // bool of QAction::triggered. The receiver is also the context object: Qt removes the
    // connection when it is destroyed, and the lambda is not called on a dead receiver.
    return {sender, QMetaMethod::fromSignal(signal), receiver, [sender, signal, receiver, slot]() {
                if (!sender || !receiver)
                    return QMetaObject::Connection();
                return QObject::connect(sender, signal, receiver, [receiver, slot]() {
                    UserRequest::run([receiver, slot]() { (receiver->*slot)(); });
                });
            }};
}
// A menu choice, a user's request: each signal the table's row names begins the choice's flow and then
// reaches the menu table (the host is the connection's context, so cutting the host off cuts it too).
std::vector<SignalWiring::Row> choiceRows(ISignalWiringHost* host, const ShellViews& views) {
    // Read once, here. If it is null the rows are still listed, but each returns an invalid
    // connection when it is made.
    MenuTable* table = host->choices();
    std::vector<SignalWiring::Row> rows;
    for (const MenuTable::Row& entry : MenuTable::rows()) {
        const MenuChoice chosen = entry.choice;
        // One row for each trigger: a choice with two triggers gives two rows, and both end in
        // take() with the same choice.
        for (const MenuTable::Trigger& trigger : entry.triggers) {
            QObject* sender = trigger.sender(views);
            // Copied, like the choice above, so that the stored lambda holds its own values and
            // does not refer to the loop's entry after the loop has ended.
            auto connect = trigger.connect;
            rows.push_back({sender, trigger.signal, host, [sender, connect, host, table, chosen]() {
                                if (!sender || !table)
                                    return QMetaObject::Connection();
                                // The trigger brings its own connect function because the
                                // triggers' sender and signal types differ, while this loop sees
                                // the sender only as a QObject.
                                return connect(sender, host, [table, chosen]() {
                                    UserRequest::run([table, chosen]() { table->take(chosen); });
                                });
                            }});
        }
    }
    return rows;
}
// A signal that reaches the work area: a way back to the welcome page, the busy count (the host is the
// connection's context, as for a choice).
template <class Sender, class Signal>
SignalWiring::Row toWorkArea(Sender* sender, Signal signal, ISignalWiringHost* host, void (IWorkArea::*job)(),
                             Qt::ConnectionType type = Qt::AutoConnection) {
    // Looked up while the row is built and kept in the lambda; connecting later does not ask the
    // host again. The host, not the work area, is the context, so the connection lasts no longer
    // than the host, and a queued call is delivered in the host's thread.
    IWorkArea* work = host->pages();
    return {sender, QMetaMethod::fromSignal(signal), host, [sender, signal, host, work, job, type]() {
                if (!sender || !work)
                    return QMetaObject::Connection();
                return QObject::connect(
                    sender, signal, host, [work, job]() { (work->*job)(); }, type);
            }};
}
// Shorthand for a work-area row whose job is always the return to the welcome page, with the
// default connection type.
template <class Sender, class Signal>
SignalWiring::Row toWelcome(Sender* sender, Signal signal, ISignalWiringHost* host) {
    return toWorkArea(sender, signal, host, &IWorkArea::returnToWelcomePage);
}

using H = ISignalWiringHost;
using W = LorixMainWindow;
using M = LorixMainMenu;

// The window's own parts: its menu bar, the side menu, the welcome page's panels and the information
// panel.
std::vector<SignalWiring::Row> windowRows(H* manager, LorixMainWindow& window, const ShellViews& views) {
    // Several signals of the window and the welcome page go to the side menu's own button slots,
    // so the menu bar, the panels and the buttons share one path: downloadMapsAndServices and
    // handleDownloadContent_signal both end in on_m_downloadButton_clicked. Those rows are plain
    // and begin no request here. Sign-in, drive choice and the program update go to the host
    // directly and use requestRow.
    W* w = &window;
    M* menu = views.menu;
    WelcomeView* welcome = views.welcome;
    // The actions are found by object name. If the form has none of that name the pointer is null
    // and its row is skipped when connecting.
    auto* logout = window.findChild<QAction*>(QStringLiteral("actionLogout"));
    auto* login = window.findChild<QAction*>(QStringLiteral("actionLogin"));
    return {
        requestRow(w, &W::changeMyDevice, manager, &H::slot_driveSelectionHandler),
        row(w, &W::downloadMapsAndServices, menu, &M::on_m_downloadButton_clicked),
        row(w, &W::showSystemInformation, menu, &M::on_m_systemButton_clicked),
        row(w, &W::updateDeviceSoftware, menu, &M::on_m_updateButton_clicked),
        requestRow(w, &W::updateLorixSoftware, manager, &H::slot_checkSoftwareUpToDate_fromMenu),
        row(w, &W::showShop, menu, &M::on_m_shopButton_clicked),
        row(w, &W::removeDeviceSignal, manager, &H::RemoveDeviceSlot),
        row(w, &W::backupDevice, menu, &M::on_m_backupButton_clicked),
        row(w, &W::actionPressed, menu, &M::DeselectMenuEntry),
        row(logout, &QAction::triggered, manager, &H::Logout),
        requestRow(login, &QAction::triggered, manager, &H::slot_loginHandler),
        row(welcome, &WelcomeView::handleBackupRestore_signal, menu, &M::on_m_backupButton_clicked),
        row(welcome, &WelcomeView::handleDownloadContent_signal, menu, &M::on_m_downloadButton_clicked),
        row(welcome, &WelcomeView::handleLorixShop_signal, menu, &M::on_m_shopButton_clicked),
        row(welcome, &WelcomeView::handleUpdateSoftware_signal, menu, &M::on_m_updateButton_clicked),
        requestRow(views.information, &InformationView::accountButton_clicked, manager,
                   &H::slot_loginHandler),
        requestRow(views.information, &InformationView::deviceButton_clicked, manager,
                   &H::slot_driveSelectionHandler),
        row(views.information, &InformationView::removeDeviceButton_clicked, manager, &H::RemoveDeviceSlot),
    };
}

// The shell's pages and the managers: the offers, the messages, the busy state and the stored choices.
std::vector<SignalWiring::Row> pageRows(H* manager, const ShellViews& views, StatusProgress* monitor,
                                        SettingsManager* store) {
    // Local names for senders used below. A null one keeps its type, so the row can still be built
    // and is skipped later.
    UpdateSoftwareView* programOffer = views.programUpdateOffer;
    BackupTypeSelectionView* backupType = views.backupTypeSelection;
    CommandManager* commands = manager->commandManager();
    // Two senders can bring the controls back: the monitor's row is queued, while the command
    // manager's uses the default type, a direct call when the signal is emitted in the host's
    // thread. The two retry signals differ as well: confirmation begins a new request for the
    // drive choice, whereas secondConfirmation calls RemoveDeviceSlot without one.
    return {
        toWelcome(views.backupManager, &BackupManagerView::backButton_clicked, manager),
        toWelcome(views.header, &LorixMainHeaderView::signal_GoToWelcome, manager),
        toWorkArea(monitor, &IStatusProgress::disableLorixMainWindowsButtons_signal, manager,
                   &IWorkArea::disableAllButtons),
        // Queued: the controls come back only after the event that ended the operation is handled.
        toWorkArea(monitor, &IStatusProgress::enableLorixMainWindowsButtons_signal, manager,
                   &IWorkArea::enableAllButtons, Qt::QueuedConnection),
        row(monitor, &StatusProgress::operationInProgress, views.generalInfo, &QWidget::hide),
        requestRow(programOffer, &UpdateSoftwareView::nextButton_clicked, manager,
                   &H::CallInstallLorixCommand),
        toWelcome(programOffer, &UpdateSoftwareView::returnButton_clicked, manager),
        requestRow(views.confirmation, &GeneralConfirmationView::retry, manager,
                   &H::slot_driveSelectionHandler),
        toWelcome(commands, &CommandManager::showWelcomeWidget_signal, manager),
        toWorkArea(commands, &CommandManager::enableAllButtons_signal, manager, &IWorkArea::enableAllButtons),
        row(views.secondConfirmation, &GeneralConfirmationView::retry, manager, &H::RemoveDeviceSlot),
        toWelcome(backupType, &BackupTypeSelectionView::cancelButtonClicked, manager),
        row(store, &SettingsManager::userSettingsChanged, manager, &H::ChangeLayoutDirection),
    };
}
} // namespace

// The host's choices(), pages() and commandManager() are asked during construction. A pointer that
// is null now stays null in its rows, even if the host gets the object before connectAll().
SignalWiring::SignalWiring(ISignalWiringHost& host, LorixMainWindow& window, const ShellViews& views,
                           StatusProgress* monitor, SettingsManager* store)
    : m_rows(choiceRows(&host, views)) {
    // Appended after the menu choices, window rows first. The order counts, since Qt calls the
    // slots of one signal in the order they were connected.
    for (std::vector<Row> more : {windowRows(&host, window, views), pageRows(&host, views, monitor, store)})
        m_rows.insert(m_rows.end(), more.begin(), more.end());
}

// Meant to run once for each wiring: the connections are not made unique, so a second call would
// make every signal reach its slot twice.
void SignalWiring::connectAll() {
    for (const Row& connection : m_rows)
        connection.connect();
}

} // namespace ZorivanLorix

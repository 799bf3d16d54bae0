/*
 * Runs each backup operation as a chain of asynchronous steps: a command starts a back-end run,
 * the progress monitor's finish signal calls the slot that followOperation connected, and that
 * slot disconnects itself, checks the result and shows a message or retries. Creation, update and
 * restore put one more step in between, an event sent to the server. The listing passes through a
 * timer and a copy in parts before showBackupList chooses the view. The chains share
 * m_currentBackupName for retries, and m_updateFlag and m_fromDownload for wording and views. init
 * must come before the first request.
 */
#include "gui/controllers/backup/BackupRestoreController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <utility>

#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/device/DeviceDisplayNameQuery.h"
#include "gui/core/ActionXml.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/ClientEvent.h"
#include "gui/core/Constants.h"
#include "gui/core/DevicePath.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/FilledText.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWaitView.h"
#include "gui/core/VolumeSerialNumber.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/CreateBackupView.h"

namespace ZorivanLorix {

namespace {
const int kGetBackupsOperation = 2;
const int kDeleteBackupOperation = 3;
const int kRestoreBackupOperation = 9;
const int kMakeBackupOperation = 10;
// How long startListing waits before it asks again whether the monitor is still busy.
const int kMonitorPollMs = 50;

QString withName(QString text, const QString& name) {
    return filledText(text, {{QStringLiteral("[BackupName]"), name}});
}

// The context must equal the one in the QT_TRANSLATE_NOOP marks. Where no translation is found,
// translate returns key itself, with its number and the two bars in front.
QString backupText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::BackupRestoreController", key);
}
} // namespace

BackupRestoreController::BackupRestoreController(QWidget* parent, BackupManagerView* overview,
                                                 CreateBackupView* createPage)
    : QObject(nullptr), m_backupManagerView(overview), m_createBackupView(createPage), m_listCopy(this) {
    // A single shot with interval 0 fires once, when control is back in the event loop. Until then
    // stop() can still take it back, which HideViews relies on.
    m_listReading.setSingleShot(true);
    m_listReading.setInterval(0);
    connect(&m_listReading, &QTimer::timeout, this, &BackupRestoreController::copyBackupList);
    m_createRetryView.reset(new GeneralConfirmationView(parent));
    m_restoreRetryView.reset(new GeneralConfirmationView(parent));
    if (m_createBackupView)
        connect(m_createBackupView, &CreateBackupView::createBackup, this,
                &BackupRestoreController::callCreateBackup_slot);
    // Signal to signal: the choice made on the overview is passed on to whoever listens to this
    // controller. BackupPage answers it with its factoryRestore road.
    if (m_backupManagerView)
        connect(m_backupManagerView, &BackupManagerView::factoryRestoreSelected, this,
                &BackupRestoreController::factoryRestoreSelected);
    // The retry button of each view leads back to the slot that showed the view, so the device is
    // looked for again at each press.
    connect(m_createRetryView.get(), &GeneralConfirmationView::retry, this,
            &BackupRestoreController::createBackupRetrySlot);
    connect(m_restoreRetryView.get(), &GeneralConfirmationView::retry, this,
            &BackupRestoreController::restoreBackupRetrySlot);
    m_createRetryView->closeView();
    m_restoreRetryView->closeView();
}

BackupRestoreController::~BackupRestoreController() = default;

void BackupRestoreController::init(IQuestionView* deleteQuestion, IQuestionView* restoreQuestion,
                                   IQuestionView* updateQuestion, IWaitView* waitView,
                                   GeneralConfirmationView* messageView) {
    init(deleteQuestion, restoreQuestion, updateQuestion, waitView, messageView, ControllerPeers());
}

void BackupRestoreController::init(IQuestionView* deleteQuestion, IQuestionView* restoreQuestion,
                                   IQuestionView* updateQuestion, IWaitView* waitView,
                                   GeneralConfirmationView* messageView, const ControllerPeers& given) {
    // The check stands before the connections because those call questionWidget() on the three
    // questions at once.
    if (!deleteQuestion || !restoreQuestion || !updateQuestion || !waitView)
        handleCriticalException(createCriticalApplicationException(CG2008, false));
    // The flags name the five managers that the steps below use without testing them for null.
    m_peers = given.filled(ControllerPeers::Settings | ControllerPeers::Commands | ControllerPeers::Progress |
                           ControllerPeers::Devices | ControllerPeers::Queries);
    m_deleteQuestion = deleteQuestion;
    m_restoreQuestion = restoreQuestion;
    m_updateQuestion = updateQuestion;
    m_waitView = waitView;
    m_messageView = messageView;
    // The three widgets send the same signal with a backup's name, so the connection alone decides
    // between delete, restore and update. Call init once: these are plain connections, and a
    // second call with the same views would run the slot twice for one click.
    connect(deleteQuestion->questionWidget(), &DeleteBackupView::callBackupOperation_signal, this,
            &BackupRestoreController::callDeleteBackup_slot);
    connect(restoreQuestion->questionWidget(), &DeleteBackupView::callBackupOperation_signal, this,
            &BackupRestoreController::callRestoreBackup_slot);
    connect(updateQuestion->questionWidget(), &DeleteBackupView::callBackupOperation_signal, this,
            &BackupRestoreController::callUpdateBackup_slot);
}

// Stops the listing in its two deferred steps, the timer before the read and the copy in parts.
// Without that, showBackupList could raise the overview over the page that came next.
void BackupRestoreController::HideViews() {
    m_listReading.stop();
    m_listCopy.cancel();
    m_createRetryView->closeView();
    m_restoreRetryView->closeView();
}

// The command runs while the caller's arguments are evaluated, so its status is known when the
// body starts. The decision rests on getStatus(), where anything but 0 means no run to follow: no
// slot is connected and false is returned.
template <class Slot>
bool BackupRestoreController::followOperation(bool /*started*/, int operation, const QString& waitText,
                                              Slot slot) {
    // A refused start (another back-end run going) ends the step without a word.
    if (m_peers.commands->getStatus())
        return false;
    // Connected before startOperation, so that the end of the run cannot be missed.
    // UniqueConnection keeps a slot that is still connected from being called twice for one end.
    connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this, slot, Qt::UniqueConnection);
    m_peers.progress->startOperation(operation, waitText);
    return true;
}

// Returns true when checkBackendStatus does not throw, and then leaves choice as it was; callers
// therefore start it at ViewResultNone. On a CliException choice becomes the answer that
// handleException gives, for example ViewResultRetry. Other exception types pass through to the
// caller.
bool BackupRestoreController::checkBackendResult(int& choice) {
    try {
        BackendStatusRecord status;
        m_peers.progress->checkBackendStatus(status);
        return true;
    } catch (const boost::shared_ptr<CliException>& failure) {
        // An aborted run does not reach handleException: choice is ViewResultNone, so the callers
        // neither retry nor treat it as a cancel.
        choice = failure->getErrorCode()->finalStatus == kAbortStatus ? int(ViewResultNone)
                                                                      : handleException(failure);
        return false;
    }
}

// ---- the list ----

void BackupRestoreController::requestBackups(bool fromDownload) {
    // Tested before the wait view is shown, since nothing on this path would hide it again.
    if (FeatureFlags::get()[FeatureFlags::DisableBackup]) {
        Q_EMIT showWelcomeWidget_signal();
        return;
    }
    // Kept beyond this call: a retry of the listing passes it on, showBackupList chooses the view
    // by it, and the end of a creation decides by it whether to go to the welcome page.
    m_fromDownload = fromDownload;
    m_waitView->showView();
    startListing();
}

// Calls itself through a timer until the monitor is free, and asks closeStopsFlow on each pass, so
// a close that comes during the wait ends the polling and takes the wait view down.
void BackupRestoreController::startListing() {
    if (closeStopsFlow(*m_peers.progress, "the backup list")) {
        m_waitView->hideView();
        return;
    }
    // The device check that opens this page may still be followed by the monitor, which ends it at its
    // next poll; a new operation started before that would leave the window's controls disabled.
    if (m_peers.progress->isNetworkOperationRunning()) {
        // The timer is bound to this, so it does not fire into a controller that has been
        // destroyed.
        QTimer::singleShot(kMonitorPollMs, this, &BackupRestoreController::startListing);
        return;
    }
    followOperation(m_peers.commands->getBackups(), kGetBackupsOperation, QString(),
                    &BackupRestoreController::getBackupsFinish_slot);
}

void BackupRestoreController::copyBackupList() {
    // Copied whole in one turn, the list of 2,000 backups (0.7 MB of memory touched for the first time)
    // would add to the turn that reads it and fills the page.
    m_listCopy.start(9, [this](const QByteArray& answer) { showBackupList(answer); });
}

// Empties the list first, so entries of an earlier answer do not mix with the new ones. A document
// that cannot be read becomes an exception, which showBackupList catches and shows.
void BackupRestoreController::readBackupList(const QByteArray& answer) {
    m_backups.clear();
    if (!readBackupListDocument(answer, m_peers.settings->getGeneralSettings().backendBaseName, m_backups))
        throw createApplicationException(CB1028, false);
}

void BackupRestoreController::showOverview() {
    m_backupManagerView->raise();
    m_backupManagerView->show();
}

// The exit code in the argument is not needed, because checkBackendResult asks the monitor for the
// status itself.
void BackupRestoreController::getBackupsFinish_slot(int) {
    // The finish signal is the same for every operation. A slot left connected would run again at
    // the end of the next one, whatever that was.
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &BackupRestoreController::getBackupsFinish_slot);
    int choice = ViewResultNone;
    if (!checkBackendResult(choice)) {
        // Starts over at requestBackups, not at startListing, so the wait view is shown again and
        // the origin of the request is kept.
        if (choice == ViewResultRetry)
            requestBackups(m_fromDownload);
        return;
    }
    // The monitor has read the whole answer in this turn of the event loop: the list is read in the
    // next one, so that neither keeps the window from its events for both.
    m_listReading.start();
}

// Chooses the view by two questions: is a device with software there, and does one of the backups
// belong to it? The order matters, since the device's record is only compared with the list once
// it is known to describe one.
void BackupRestoreController::showBackupList(const QByteArray& answer) {
    // Cleared before the answer is read, so that a list that fails to read leaves no old rows
    // behind.
    m_backupManagerView->clearList();
    try {
        readBackupList(answer);
    } catch (const boost::shared_ptr<ApplicationException>& failure) {
        handleException(failure);
        return;
    }
    GETINFORESPONSEFORDRIVE_T device = m_peers.devices->getCurrentDevice();
    // Both fields must be empty to count as no device: a record with a brand but no platform still
    // goes on to the search below.
    if (device.software.brand.isEmpty() && device.software.platform.isEmpty()) {
        if (m_backups.isEmpty()) {
            // The retry leaves as a signal and does not just read the list again: BackupPage
            // answers it by choosing its menu entry, which opens the page anew.
            if (handleDeviceException(createDeviceException(CG2026)) == ViewResultRetry)
                Q_EMIT retrySelected();
            return;
        }
        QVector<BackupManagerView::BackupRow> rows;
        rows.reserve(m_backups.size());
        // as_const keeps the range loop from detaching the vector, which would copy it if it were
        // shared. These rows end in false, where the connected device's own backup below gets
        // true.
        for (const BackupInfo& backup : std::as_const(m_backups))
            rows.append({backup.name, backup.creationdate, true, false});
        m_backupManagerView->addBackupEntries(rows);
        showOverview();
        return;
    }
    // The result is an index into m_backups, so 0 is a hit and only a negative value means that no
    // backup belongs to the device.
    const int found = findDeviceBackup(m_backups, device);
    if (found >= 0) {
        const BackupInfo& backup = m_backups.at(found);
        // From the download the name goes straight to the view's update and the overview is not
        // raised; from the menu the backup is added as a row and the overview shown.
        if (m_fromDownload) {
            m_backupManagerView->updateBackup(backup.name);
        } else {
            m_backupManagerView->addBackupEntry(backup.name, backup.creationdate, true, true);
            showOverview();
        }
        return;
    }
    // Stands before the name query, because the download's creation takes a fixed name and needs
    // no readable proposal.
    if (m_fromDownload) {
        showCreateBackupForDownload();
        return;
    }
    // The server's name for this kind of device makes the proposal readable.
    queryDeviceDisplayNames(*m_peers.devices);
    // The device is read again here: the copy in device was taken before the query and would miss
    // a name that it brought.
    m_backupManagerView->addCreateBackupEntry(proposedBackupName(m_peers.devices->getCurrentDevice()));
    showOverview();
}

// The name is built from the platform alone: platform "abc" gives "Backup_abc_full".
void BackupRestoreController::showCreateBackupForDownload() {
    const GETINFORESPONSEFORDRIVE_T device = m_peers.devices->getCurrentDevice();
    m_backupManagerView->viewCreateBackupNewWidget_slot(QStringLiteral("Backup_") + device.software.platform +
                                                        QStringLiteral("_full"));
}

// ---- create and update ----

void BackupRestoreController::callUpdateBackup_slot(QString name) {
    // An update runs the same makeBackup command as a creation. The flag changes only the wait
    // text and the success message, and must be set before the call because the wait text is
    // chosen there.
    m_updateFlag = true;
    callCreateBackup_slot(name);
}

void BackupRestoreController::callCreateBackup_slot(QString name) {
    if (closeStopsFlow(*m_peers.progress, "the backup")) {
        // No finish slot will run to clear the flag on this path, and a later creation would then
        // be announced as an update.
        m_updateFlag = false;
        return;
    }
    // Kept for createBackupRetrySlot, which has no name of its own to pass.
    m_currentBackupName = name;
    m_updateQuestion->questionWidget()->hide();
    const QString wait =
        m_updateFlag
            ? backupText(
                  QT_TRANSLATE_NOOP("ZorivanLorix::BackupRestoreController",
                                    "1401||[BackupName] is being updated. Please wait until the operation is "
                                    "complete. Do not remove the card or disconnect the device until then."))
            : backupText(
                  QT_TRANSLATE_NOOP("ZorivanLorix::BackupRestoreController",
                                    "1402||[BackupName] is being created. Please wait until the operation is "
                                    "complete. Do not remove the card or disconnect the device until then."));
    followOperation(m_peers.commands->makeBackup(name), kMakeBackupOperation, withName(wait, name),
                    &BackupRestoreController::notifyBackupFinish);
}

// Describes the finished run in an event and calls finish whether or not the event could be sent.
// Failed runs are reported too, since the exit code goes into the event and the result is judged
// only in finish. Where the query fails, finish is queued, so it runs after this method has
// returned.
void BackupRestoreController::notifyOutcome(const QString& eventKey, bool restore,
                                            void (BackupRestoreController::*finish)()) {
    const GETINFORESPONSEFORDRIVE_T device = m_peers.devices->getCurrentDevice();
    const DeviceSoftwareRecord& software = device.software;
    BackendStatusRecord status;
    m_peers.progress->getBackendStatus(status);
    QMap<QString, QString> event = deviceClientEvent(
        eventKey, status.exitCode, software, restore ? ClientTypeWhen::Known : ClientTypeWhen::Always);
    const QString registrationId = m_peers.devices->getCurrentRegistration().id;
    // The entry is left out for a device without a registration instead of being sent with an
    // empty value.
    if (!registrationId.isEmpty())
        event.insert(QStringLiteral("registrationID"), registrationId);
    event.insert(kExecutionTime, status.executionTime);
    // A report that could not go out still ends the wait and shows the outcome.
    queryOnce(
        *m_peers.queries, NOTIFY_CLIENT_EVENT, event, this, [this, finish]() { (this->*finish)(); },
        [this, finish]() { QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection); });
}

void BackupRestoreController::notifyBackupFinish(int) {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &BackupRestoreController::notifyBackupFinish);
    // Opens the network operation that createBackupFinish_slot closes. The pair keeps the monitor
    // busy while the event is under way, which startListing can see.
    m_peers.progress->startNetworkOperation();
    notifyOutcome(kEventCreateBackup, false, &BackupRestoreController::createBackupFinish_slot);
}

void BackupRestoreController::createBackupFinish_slot() {
    // Closed first, because what follows may open an error dialog or start a retry on the same
    // monitor.
    m_peers.progress->runNetworkOperationFinish();
    int choice = ViewResultNone;
    if (checkBackendResult(choice)) {
        // After a creation for the download the user stays in that flow and only the title is
        // cleared; from the menu the welcome page takes over.
        if (m_fromDownload) {
            if (m_setHeaderTitle)
                m_setHeaderTitle(QString());
        } else {
            Q_EMIT showWelcomeWidget_signal();
        }
        m_backupManagerView->hide();
        // The text is chosen before the flag is cleared below, or an update would be reported as a
        // creation.
        m_messageView->showSuccessMessage(
            m_updateFlag ? backupText(QT_TRANSLATE_NOOP("ZorivanLorix::BackupRestoreController",
                                                        "1141||Update backup completed successfully!"))
                         : backupText(QT_TRANSLATE_NOOP("ZorivanLorix::BackupRestoreController",
                                                        "1142||Create backup completed successfully!")));
        m_updateFlag = false;
        return;
    }
    m_updateFlag = false;
    if (choice == ViewResultRetry)
        createBackupRetrySlot();
}

// ---- reconnection before a retry ----

bool BackupRestoreController::deviceIsBack(bool restore) {
    // True when the device's drives can be reached again and the volume is the one known before.
    // The second drive is tested only where the device has one.
    const GETINFORESPONSEFORDRIVE_T device = m_peers.devices->getCurrentDevice();
    if (!deviceFolderExists(device.driveLetter))
        return false;
    if (!device.secondDriveLetter.isEmpty() && !deviceFolderExists(device.secondDriveLetter))
        return false;
    const quint32 stored = device.software.serialNumber;
    // For a restore, a stored number of 0 is taken as unknown and the existing drives are enough.
    // A creation has no such exception and compares even a stored 0 with the number read.
    if (restore && stored == 0)
        return true;
    // A drive letter can be given to another card, so the folder tests alone do not show that the
    // same volume is back.
    return guiVolumeSerialNumber(device.driveLetter) == stored;
}

void BackupRestoreController::askForReconnection(GeneralConfirmationView* view) {
    view->showRetryButton();
    view->showInformationMessage(backupText(
        QT_TRANSLATE_NOOP("ZorivanLorix::BackupRestoreController",
                          "1640||Please make sure you have reconnected the device and then press retry!")));
}

// Reached from a failed creation's Retry answer and from the retry view's button. With the device
// back the operation runs again with the kept name; otherwise the view asks once more.
void BackupRestoreController::createBackupRetrySlot() {
    if (deviceIsBack(false))
        callCreateBackup_slot(m_currentBackupName);
    else
        askForReconnection(m_createRetryView.get());
}

void BackupRestoreController::restoreBackupRetrySlot() {
    if (deviceIsBack(true))
        callRestoreBackup_slot(m_currentBackupName);
    else
        askForReconnection(m_restoreRetryView.get());
}

// ---- restore ----

QString BackupRestoreController::buildRestorePendingAction(const QString& name) {
    const UserSettingsRecord settings = m_peers.settings->getUserSettings();
    ActionRecord record;
    record[QStringLiteral("actionType")] = QStringLiteral("RESTORE_BACKUP");
    record[QStringLiteral("backupName")] = name;
    // Language and country are joined by a hyphen: "en" and "GB" give "en-GB".
    record[QStringLiteral("locale")] = settings.languageToken + QLatin1Char('-') + settings.country;
    record[QStringLiteral("stringForDevice")] = QString();
    // Local time to the second; ISODate adds no offset for a local time.
    record[QStringLiteral("startDate")] = QDateTime::currentDateTime().toString(Qt::ISODate);
    record[QStringLiteral("confirmedByUser")] = QStringLiteral("false");
    return writeActionXml(record);
}

void BackupRestoreController::callRestoreBackup_slot(QString name) {
    if (closeStopsFlow(*m_peers.progress, "the backup's restore"))
        return;
    m_currentBackupName = name;
    // Shown before the question is hidden, since the document must still be built and the command
    // called before the monitor starts with its own wait text.
    m_waitView->showView();
    m_restoreQuestion->questionWidget()->hide();
    const QString wait =
        withName(backupText(QT_TRANSLATE_NOOP(
                     "ZorivanLorix::BackupRestoreController",
                     "1403||[BackupName] is being restored. Please wait until the restore is complete. "
                     "Do not remove the card or disconnect the device until then.")),
                 name);
    // Built anew on each call, so a retried restore carries the time of the retry as its start
    // date.
    const QString document = buildRestorePendingAction(name);
    followOperation(m_peers.commands->restoreBackup(name, document), kRestoreBackupOperation, wait,
                    &BackupRestoreController::notifyRestoreFinish);
}

// The slot runs for failed restores too: the event goes out first and restoreBackupFinish_slot
// judges the result afterwards.
void BackupRestoreController::notifyRestoreFinish(int) {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &BackupRestoreController::notifyRestoreFinish);
    m_peers.progress->startNetworkOperation();
    // The true selects ClientTypeWhen::Known for the event, where a creation uses Always.
    notifyOutcome(kEventRestoreBackup, true, &BackupRestoreController::restoreBackupFinish_slot);
}

void BackupRestoreController::restoreBackupFinish_slot() {
    m_peers.progress->runNetworkOperationFinish();
    int choice = ViewResultNone;
    if (checkBackendResult(choice)) {
        m_backupManagerView->hide();
        Q_EMIT showWelcomeWidget_signal();
        m_messageView->showSuccessMessage(backupText(QT_TRANSLATE_NOOP(
            "ZorivanLorix::BackupRestoreController", "1143||Restore backup completed successfully!")));
        return;
    }
    // A cancel leads to the welcome page. Other answers, and an aborted run with its
    // ViewResultNone, leave the page as it is.
    if (choice == ViewResultRetry)
        restoreBackupRetrySlot();
    else if (choice == ViewResultCancel)
        Q_EMIT showWelcomeWidget_signal();
}

// ---- delete ----

void BackupRestoreController::callDeleteBackup_slot(QString name) {
    if (closeStopsFlow(*m_peers.progress, "the backup's deletion"))
        return;
    // Kept for the retry in deleteBackupFinish_slot.
    m_currentBackupName = name;
    m_waitView->showView();
    m_deleteQuestion->questionWidget()->hide();
    followOperation(m_peers.commands->deleteBackup(name), kDeleteBackupOperation, QString(),
                    &BackupRestoreController::deleteBackupFinish_slot);
}

// A deletion sends no event, so the result is checked directly in the slot that the monitor calls.
void BackupRestoreController::deleteBackupFinish_slot(int) {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &BackupRestoreController::deleteBackupFinish_slot);
    // Sent before the result is known, so the success message and an error dialog both come up
    // after the change to the welcome page.
    Q_EMIT showWelcomeWidget_signal();
    int choice = ViewResultNone;
    if (checkBackendResult(choice)) {
        m_backupManagerView->hide();
        m_messageView->showSuccessMessage(backupText(QT_TRANSLATE_NOOP(
            "ZorivanLorix::BackupRestoreController", "1144||Delete backup completed successfully!")));
        return;
    }
    // Repeats the command at once, without the look for the device that precedes a retried
    // creation or restore.
    if (choice == ViewResultRetry)
        callDeleteBackup_slot(m_currentBackupName);
}

} // namespace ZorivanLorix

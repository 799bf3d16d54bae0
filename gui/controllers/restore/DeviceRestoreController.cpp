/*
 * Restores a device: fetches the packages for a registration, lets the user pick the optional
 * ones, decides on the integrity check, has the back end install them and shows the outcome.
 * Control moves by callbacks and signals: run leads to StartInstallation, the server's answer to
 * SaveDrfData, the choice and instruction pages to InstallPackages, and the back end's finish
 * through ClientDRFNotification to FinishInstallation. The query and the operation being waited
 * for are held in m_pendingQuery and m_pendingOperation, so that abandonRun can drop them. The
 * remembered choice and m_refetch let a restore whose addresses expired be repeated without asking
 * the user again. The managers must be set, by setManagers or the first run, before the rest is
 * used.
 */
#include "gui/controllers/restore/DeviceRestoreController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QWidget>
#include <algorithm>

#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/controllers/restore/DrfPackagesSelectionController.h"
#include "gui/core/ActionXml.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/ClientEvent.h"
#include "gui/core/Constants.h"
#include "gui/core/DevicePath.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/IntegrityCheckPopUp.h"

namespace ZorivanLorix {

namespace {
const char kRestoreContext[] = "ZorivanLorix::DeviceRestoreController";
const int kRestoreDeviceOperation = 25;
// Compared with the back end's last exit code in FinishInstallation: together with OK in the error
// dialog it starts the whole workflow again.
const int kMemoryCardNeeded = 1241;
// Upper limit, itself included, for a restore that counts as small and is checked without asking.
// It equals 100 * 1024 * 1024 bytes.
const double kSmallRestoreBytes = 104857600.0;

QString restoreText(const char* key) {
    return QCoreApplication::translate(kRestoreContext, key);
}

// Takes the text by value because replace changes it in place; the caller's notes keep their
// marks. "A[BR]B" becomes A and B on two lines.
QString notesText(QString notes) {
    return notes.replace(QStringLiteral("[BR]"), QStringLiteral("\n"));
}

// A device with a second drive letter is ready only when both folders exist; an empty second
// letter means that the first one decides alone.
bool deviceReady(const GETINFORESPONSEFORDRIVE_T& device) {
    return deviceFolderExists(device.driveLetter) &&
           (device.secondDriveLetter.isEmpty() || deviceFolderExists(device.secondDriveLetter));
}
} // namespace

DeviceRestoreController::DeviceRestoreController(IWorkArea& work, QWidget* parentWidget, IntegrityCheckPopUp* popUp)
    : IController(nullptr), m_work(work), m_popUp(popUp) {
    m_instructions.reset(new OperationalInformationController(parentWidget));
    m_finish.reset(new OperationalInformationController(parentWidget));
    m_disconnectionView = new GeneralConfirmationView(parentWidget);
    m_packageSelection = new DrfPackagesSelectionController(parentWidget);
    m_reconnectView.reset(new GeneralConfirmationView(parentWidget));
    m_instructions->showBackButton();

    using Self = DeviceRestoreController;
    connect(m_instructions.get(), &OperationalInformationController::returnButton_clicked, this,
            &IController::actionCancelled);
    // The page's retry button is labelled Next by ShowInstructions, so this signal means that the
    // user goes on, not that something failed.
    connect(m_instructions.get(), &OperationalInformationController::retry, this,
            &Self::CheckIntegrityAndStartInstall);
    connect(m_instructions.get(), &OperationalInformationController::backSelected, this,
            &IController::backSelected);
    connect(m_finish.get(), &OperationalInformationController::returnButton_clicked, this,
            &Self::finishPageClosed);
    connect(m_reconnectView.get(), &GeneralConfirmationView::retry, this, &Self::InstallPackageFromRetry);
    connect(m_disconnectionView, &GeneralConfirmationView::retry, this, &IController::retry);
    connect(m_disconnectionView, &GeneralConfirmationView::returnButtonClicked_signal, this,
            &IController::actionCancelled);
    connect(m_packageSelection, &DrfPackagesSelectionController::SelectionFinished, this,
            &Self::PreparePackagesForInstall);
    connect(m_packageSelection, &DrfPackagesSelectionController::cancelSelected, this,
            &IController::actionCancelled);
    connect(m_packageSelection, &DrfPackagesSelectionController::backSelected, this,
            &IController::backSelected);
    // Runs last because it touches all five views and sub-controllers, which must exist by then.
    HideViews();
}

// The waits end while the members still exist, so no late answer can call into a partly destroyed
// step.
DeviceRestoreController::~DeviceRestoreController() {
    endQueryWait();
    endOperationWait();
}

// Marks the step as initialised, so run does not fetch the program's managers over the given ones.
// The queries, progress, commands and settings managers are used without a null check and must be
// present; only the device manager may be missing.
void DeviceRestoreController::setManagers(const ControllerPeers& managers) {
    m_peers = managers;
    m_packageSelection->setManagers(m_peers);
    m_initialised = true;
}

void DeviceRestoreController::init() {
    setManagers(ControllerPeers().filled(ControllerPeers::Queries | ControllerPeers::Progress |
                                         ControllerPeers::Commands | ControllerPeers::Settings |
                                         ControllerPeers::Devices));
}

// The next step must not be null. Qt calls slots in the order they were connected, so this step's
// pages are hidden before the cancel is passed on. A second call with the same step would double
// both connections.
void DeviceRestoreController::setNext(IController* next) {
    m_next = next;
    connect(next, &IController::actionCancelled, this, &DeviceRestoreController::HideViews);
    connect(next, &IController::actionCancelled, this, &IController::actionCancelled);
}

void DeviceRestoreController::HideViews() {
    m_instructions->HideView();
    m_finish->HideView();
    m_reconnectView->closeView();
    m_disconnectionView->closeView();
    m_packageSelection->HideViews();
}

void DeviceRestoreController::hideAllViews() {
    HideViews();
    if (m_next)
        m_next->hideAllViews();
}

void DeviceRestoreController::abandonRun() {
    // The network progress is finished only if a query is pending, to match its start. The test
    // also protects a step that never ran: its progress manager may still be null, but then no
    // query is pending either.
    if (m_pendingQuery) {
        endQueryWait();
        m_peers.progress->runNetworkOperationFinish();
    }
    endOperationWait();
    m_packageSelection->abandonCheck();
    m_refetch = false;
    if (m_next)
        m_next->abandonRun();
}

void DeviceRestoreController::endQueryWait() {
    disconnect(m_pendingQuery);
    // The empty handle is what abandonRun reads as "no query pending". Ending a wait that was
    // never begun does nothing, so callers need not check first.
    m_pendingQuery = QMetaObject::Connection();
}

void DeviceRestoreController::endOperationWait() {
    disconnect(m_pendingOperation);
    m_pendingOperation = QMetaObject::Connection();
}

void DeviceRestoreController::disableAllButtons() {
    m_work.disableAllButtons();
}

void DeviceRestoreController::enableAllButtons() {
    m_work.enableAllButtons();
}

// The total is fixed at 5, so stepText(4) fills the two marks with 4 and 5. The marks are replaced
// after translation, which lets a translation put them in another order.
QString DeviceRestoreController::stepText(int step) const {
    QString steps = restoreText(QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController",
                                           "1586||Step [stepNumber] of [totalNumberOfSteps]"));
    steps.replace(QStringLiteral("[stepNumber]"), QString::number(step));
    steps.replace(QStringLiteral("[totalNumberOfSteps]"), QStringLiteral("5"));
    return steps;
}

// ---- the packages ----

void DeviceRestoreController::run(const boost::shared_ptr<DeviceRestoreDataStorage>& storage) {
    if (!m_initialised)
        init();
    m_storage = storage;
    // The registration is taken from the storage once per run, while the drive is asked for again
    // at each use.
    m_registration = storage ? storage->getRegistration() : nullptr;
    const GETINFORESPONSEFORDRIVE_T* device = storage ? storage->getDrive() : nullptr;
    if (device && m_registration && devicePresent(*device)) {
        StartInstallation();
        return;
    }
    // Reached when the storage, the drive record or the registration is missing, or the device is
    // no longer present. Retry and Cancel on this page only emit the step's own signals; the query
    // is not started from here.
    m_disconnectionView->showRetryButton();
    m_disconnectionView->setReturnButtonText(
        restoreText(QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController", "1710||Cancel")));
    m_disconnectionView->showErrorMessage(restoreText(QT_TRANSLATE_NOOP(
        "ZorivanLorix::DeviceRestoreController",
        "1711||Your device has been disconnected. Please reconnect it and press \"Retry\".")));
}

QMap<QString, QString>
DeviceRestoreController::buildDrfQueryParameters(const RegistrationRecord& registration,
                                                 const GETINFORESPONSEFORDRIVE_T& device) {
    // The registration is sent in any case. The client type needs both brand and platform, while
    // the version stands on its own, so a device without known software is asked for by
    // registration alone.
    QMap<QString, QString> parameters;
    parameters[QStringLiteral("registrationID")] = registration.id;
    const DeviceSoftwareRecord& software = device.software;
    if (!software.brand.isEmpty() && !software.platform.isEmpty())
        parameters[QStringLiteral("clientType")] = clientTypeOf(software);
    if (!software.version.isEmpty())
        parameters[QStringLiteral("clientVersion")] = software.version;
    return parameters;
}

void DeviceRestoreController::StartInstallation() {
    if (!m_storage || !m_registration || !m_storage->getDrive())
        return;
    // The restore that new addresses were to be retried with is not retried either.
    if (closeStopsFlow(*m_peers.progress, "the restore's packages")) {
        m_refetch = false;
        return;
    }
    endQueryWait();
    // Matched by one runNetworkOperationFinish: in SaveDrfData when the answer comes, in the
    // second callback below when the query is refused, or in abandonRun when the wait is dropped.
    m_peers.progress->startNetworkOperation();
    const QMetaObject::Connection waiting = queryOnce(
        *m_peers.queries, GET_DRF_PACKAGE_FOR_REGISTRATION,
        buildDrfQueryParameters(*m_registration, *m_storage->getDrive()), this, [this]() { SaveDrfData(); },
        [this]() {
            m_peers.progress->runNetworkOperationFinish();
            m_refetch = false;
        });
    if (waiting)
        m_pendingQuery = waiting;
}

// Takes the answer and chooses the way on. Normally the packages go to the choice or the
// instructions; during a refetch the restore starts at once, because the user has already been
// through both pages.
void DeviceRestoreController::SaveDrfData() {
    endQueryWait();
    m_peers.progress->runNetworkOperationFinish();
    DrfPackageInfo answer;
    int choice = ViewResultNone;
    // Stays false when getDrfPackageResult throws. The handlers match the exact shared_ptr type,
    // since a shared_ptr to a derived exception is not itself derived from a shared_ptr to its
    // base; another pointer type would pass both.
    bool read = false;
    try {
        m_peers.queries->getDrfPackageResult(answer);
        read = true;
    } catch (const boost::shared_ptr<ServerException>& error) {
        choice = handleException(error);
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        choice = handleException(error);
    }
    if (!read) {
        // A failed answer ends the refetch, so a Retry from the dialog asks the server again and
        // then goes through the package choice and instructions as on a first run.
        m_refetch = false;
        if (choice == ViewResultCancel)
            hideAllViews();
        else if (choice == ViewResultRetry)
            StartInstallation();
        return;
    }
    // The release notes are renewed on a refetch too, as the finish page shows them after the
    // restore. The installation notes are left alone then, because their page is not shown again.
    m_releaseNotes = answer.releaseNotes;
    if (m_refetch) {
        m_refetch = false;
        // The new addresses, for the packages the user chose before.
        m_packages = m_choiceMade ? selectPackages(answer.packages, m_chosenIds) : answer.packages;
        InstallPackages();
        return;
    }
    m_packages = answer.packages;
    m_installNotes = answer.installNotes;
    choosePackagesOrInstall();
}

void DeviceRestoreController::choosePackagesOrInstall() {
    // Only the exact text "false" makes a package optional. If there is none, the user has nothing
    // to choose and the selection page is skipped.
    const bool anyOptional =
        std::any_of(m_packages.begin(), m_packages.end(),
                    [](const DownloadPackage_T& p) { return p.required == QLatin1String("false"); });
    if (anyOptional) {
        m_packageSelection->showPackages(m_packages, m_storage->getDrive());
        return;
    }
    // Clears a choice left from an earlier run; otherwise a later refetch would filter the new
    // packages by ids that do not belong to them.
    m_choiceMade = false;
    m_chosenIds.clear();
    installOrShowInstructions();
}

// Builds the list in two passes: required packages in the server's order, then the chosen ones in
// the order of the ids. With A required, B and C optional and the ids C, B the result is A, C, B.
// Ids that match no package are skipped.
QVector<DownloadPackage_T> DeviceRestoreController::selectPackages(const QVector<DownloadPackage_T>& packages,
                                                                   const QVector<QString>& ids) {
    QVector<DownloadPackage_T> selected;
    for (const DownloadPackage_T& package : packages) {
        if (package.required == QLatin1String("true"))
            selected << package;
    }
    for (const QString& id : ids) {
        const auto found = std::find_if(packages.begin(), packages.end(),
                                        [&id](const DownloadPackage_T& package) { return package.id == id; });
        if (found != packages.end())
            selected << *found;
    }
    return selected;
}

void DeviceRestoreController::PreparePackagesForInstall(QVector<QString> ids) {
    // The ids are kept besides the reduced list because a refetch brings the full list again, and
    // the same choice must then be applied to it.
    m_chosenIds = ids;
    m_choiceMade = true;
    m_packages = selectPackages(m_packages, ids);
    installOrShowInstructions();
}

void DeviceRestoreController::installOrShowInstructions() {
    if (!m_installNotes.isEmpty()) {
        ShowInstructions();
        return;
    }
    // Without instructions the decision is made here, as Next on them would make it.
    updateSmallRestore();
    if (decideIntegrity())
        InstallPackages();
}

// ---- instructions and the integrity decision ----

void DeviceRestoreController::updateSmallRestore() {
    // The uncompressed sizes are summed. toLongLong gives 0 for text that is not a number, so such
    // a package adds nothing. 60000000 and 44857600 bytes together are exactly the limit and still
    // small; one byte more is not.
    double sum = 0;
    for (const DownloadPackage_T& package : m_packages)
        sum += double(package.fileSizeUncompressed.toLongLong());
    m_smallRestore = sum <= kSmallRestoreBytes;
}

void DeviceRestoreController::ShowInstructions() {
    m_instructions->setOperationCompleteText(restoreText(
        QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController", "1581||4. Download and Installation")));
    m_instructions->setText(restoreText(
        QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController",
                          "1582||Please read carefully the following instructions, before you proceed.")));
    m_instructions->setServerMessage(notesText(m_installNotes));
    m_instructions->hideSuccessIcon();
    m_instructions->setButtonText(
        restoreText(QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController", "1584||Cancel")));
    m_instructions->setRetryButtonText(
        restoreText(QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController", "1574||Next")));
    m_instructions->showRetryButton();
    m_instructions->hideSafeJourneyText();
    m_instructions->setTitle(stepText(4));
    updateSmallRestore();
    // A small restore is checked whatever the setting says, so no text about the setting is put on
    // the page.
    if (m_smallRestore) {
        m_integrity = true;
    } else {
        // With a setting other than these two no text is set, because the answer is not known
        // until decideIntegrity asks the question.
        const int checkFileHash = m_peers.settings->getUserSettings().checkFileHash;
        if (checkFileHash == FileHashAlways)
            m_instructions->setIntegrityCheckText(restoreText(QT_TRANSLATE_NOOP(
                "ZorivanLorix::DeviceRestoreController", "1812||Integrity test is activated")));
        else if (checkFileHash == FileHashNever)
            m_instructions->setIntegrityCheckText(restoreText(QT_TRANSLATE_NOOP(
                "ZorivanLorix::DeviceRestoreController",
                "1813||Integrity test is deactivated - You can activate it again in the Setting menu.")));
    }
    m_instructions->ShowView();
}

// Returns whether the restore may go on, not whether files are checked; that goes into
// m_integrity, which keeps its value when false is returned. A small restore is checked even if
// the setting is FileHashNever. Needs an up-to-date m_smallRestore.
bool DeviceRestoreController::decideIntegrity() {
    const int checkFileHash = m_peers.settings->getUserSettings().checkFileHash;
    if (checkFileHash == FileHashAlways || m_smallRestore) {
        m_integrity = true;
        return true;
    }
    if (checkFileHash == FileHashNever) {
        m_integrity = false;
        return true;
    }
    // A question reset with the page, or the program quitting, never erases the device.
    if (!m_popUp)
        return false;
    const bool answer = m_popUp->ask();
    if (m_popUp->wasAborted())
        return false;
    m_integrity = answer;
    return true;
}

// Showing the page again first recomputes the size flag and reads the setting anew, so both the
// text and the decision follow the settings as they are when Next is pressed.
void DeviceRestoreController::CheckIntegrityAndStartInstall() {
    ShowInstructions();
    if (decideIntegrity())
        InstallPackages();
}

// ---- the restore ----

QString DeviceRestoreController::buildPendingAction() const {
    const UserSettingsRecord settings = m_peers.settings->getUserSettings();
    ActionRecord record;
    record[QStringLiteral("actionType")] = QStringLiteral("RESTORE_DEVICE");
    // The language token and the country are joined by a hyphen: "en" and "GB" give "en-GB".
    record[QStringLiteral("locale")] = settings.languageToken + QLatin1Char('-') + settings.country;
    record[QStringLiteral("stringForDevice")] = QString();
    record[QStringLiteral("startDate")] = QDateTime::currentDateTime().toString(Qt::ISODate);
    record[QStringLiteral("confirmedByUser")] = QStringLiteral("false");
    return writeActionXml(record);
}

void DeviceRestoreController::InstallPackages() {
    GETINFORESPONSEFORDRIVE_T* device = m_storage ? m_storage->getDrive() : nullptr;
    if (!device)
        return;
    // As after the integrity question's Cancel: the device is not erased, the user stays where they were.
    if (closeStopsFlow(*m_peers.progress, "the restore")) {
        // InstallPackageFromRetry shows the wait view before it comes here, so it must be taken
        // down although this method has not shown it yet.
        m_peers.progress->hideWaitView();
        return;
    }
    m_peers.progress->showWaitView();
    disableAllButtons();
    m_refetch = false;
    GuiLogger::instance()->addEntry(m_integrity ? QStringLiteral("DRF: integrity check ENABLE!")
                                                : QStringLiteral("DRF: integrity check DISABLE!"));
    const QString document = buildPendingAction();
    m_peers.commands->restoreDevice(m_packages, *device, m_integrity, document);
    // A non-zero status means that the restore did not start. It is tested before the finish
    // signal is connected, so the end of the other run is not taken for the end of this one.
    if (m_peers.commands->getStatus()) {
        // Another back-end run goes on: nothing started, the user stays where the restore was asked for.
        m_peers.progress->hideWaitView();
        enableAllButtons();
        return;
    }
    // Drops an earlier connection first, as two of them would report and finish the same restore
    // twice. The new one is made before startOperation, so that an early finish is not missed.
    endOperationWait();
    m_pendingOperation = connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
                                 &DeviceRestoreController::ClientDRFNotification);
    m_peers.progress->startOperation(
        kRestoreDeviceOperation,
        restoreText(
            QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController",
                              "1723||Your device is being restored. Please wait until the installation "
                              "is complete. Do not remove the card or disconnect the device until "
                              "then.")));
}

// Runs when the back end ends, whether it succeeded or not. It only gathers the report and sends
// it; the outcome is judged in FinishInstallation, which follows both a sent and a refused report.
// The drive is used unchecked because InstallPackages started the operation only with one.
void DeviceRestoreController::ClientDRFNotification(int exitCode) {
    m_instructions->HideView();
    endOperationWait();
    m_peers.progress->startNetworkOperation();
    const GETINFORESPONSEFORDRIVE_T* device = m_storage->getDrive();
    const DeviceSoftwareRecord& software = device->software;
    QMap<QString, QString> event = deviceClientEvent(kEventDrf, exitCode, software, ClientTypeWhen::Known);
    if (!m_packages.isEmpty()) {
        QStringList ids;
        for (const DownloadPackage_T& package : m_packages)
            ids << package.id;
        // Packages with the ids 12 and 15 are reported as "12;15"; without packages the key is
        // left out.
        event[kDownloadPackageIdList] = ids.join(QLatin1Char(';'));
    }
    if (m_registration)
        event[QStringLiteral("registrationID")] = m_registration->id;
    BackendStatusRecord status;
    m_peers.progress->getBackendStatus(status);
    event[kExecutionTime] = status.executionTime;
    // The pairs hold references, not copies, so status must outlive the loop. Empty values are
    // left out of the event, whereas the execution time above is sent even when empty.
    const std::pair<const QString&, const QString&> optional[] = {
        {kDownloadPackageId, status.downloadPackageID},
        {kDownloadPackageSize, status.downloadPackageSize},
        {kDownloadPackageOffset, status.downloadPackageOffset},
        {kFileNameKey, status.fileName}};
    for (const auto& [key, value] : optional) {
        if (!value.isEmpty())
            event[key] = value;
    }
    endQueryWait();
    // A report that cannot go out must not keep the user from the outcome.
    // The refusal's handling may already wait for a query of its own: only a sent one is kept here.
    const QMetaObject::Connection waiting = queryOnce(
        *m_peers.queries, NOTIFY_CLIENT_EVENT, event, this, [this]() { FinishInstallation(); },
        [this]() { FinishInstallation(); });
    if (waiting)
        m_pendingQuery = waiting;
}

// checkBackendStatus throws when the restore failed, so passing it without an exception means
// success. A failure during validation still leads to the finish page, as the files are already on
// the device by then; an earlier abort goes back a step, and other failures are shown in a dialog.
void DeviceRestoreController::FinishInstallation() {
    m_refetch = false;
    endQueryWait();
    m_peers.progress->runNetworkOperationFinish();
    try {
        BackendStatusRecord status;
        m_peers.progress->checkBackendStatus(status);
    } catch (const boost::shared_ptr<CliException>& failure) {
        const boost::shared_ptr<ErrorCode> code = failure->getErrorCode();
        int choice = ViewResultNone;
        bool dialogShown = false;
        if (code->previousStatus == kValidationStatus) {
            if (code->finalStatus == kAbortStatus)
                showValidationAborted();
            else
                showValidationFailed();
        } else if (code->finalStatus == kAbortStatus) {
            Q_EMIT backSelected();
        } else {
            choice = handleException(failure);
            dialogShown = true;
        }
        enableAllButtons();
        // Only the dialog gives a choice to act on; after the finish page or the step back there
        // is nothing left to do.
        if (!dialogShown)
            return;
        BackendStatusRecord last;
        m_peers.progress->getBackendStatus(last);
        if (choice == ViewResultRetry) {
            // Expired addresses would fail again, so Retry first fetches new ones through
            // StartInstallation. After other failures the packages at hand are used again once the
            // device is found ready.
            if (last.exitCode == kExpiredAddressExitCode) {
                m_refetch = true;
                StartInstallation();
            } else {
                InstallPackageFromRetry();
            }
        } else if (choice == ViewResultOk && last.exitCode == kMemoryCardNeeded) {
            Q_EMIT RestartDrfWorkflow();
        }
        return;
    }
    // The buttons that InstallPackages disabled stay so on this path until finishPageClosed
    // enables them.
    showFinishPage(m_integrity
                       ? restoreText(QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController",
                                                "1589||The device is now restored correctly."
                                                "\n\nStatus Integrity Check: Success"))
                       : restoreText(QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController",
                                                "1816||The device is now restored correctly.\n\nStatus "
                                                "Integrity Check: Has not been performed as it was "
                                                "disabled.")),
                   false);
}

// Called before the finish page is filled, for a clean success as well as for a failed or aborted
// validation, since the device was restored in all three cases.
void DeviceRestoreController::makeRestoredDeviceCurrent() {
    if (m_peers.devices && m_storage && m_storage->getDrive())
        m_peers.devices->setCurrentDevice(*m_storage->getDrive());
}

void DeviceRestoreController::showFinishPage(const QString& message, bool warning) {
    makeRestoredDeviceCurrent();
    m_finish->setOperationCompleteText(restoreText(
        QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController", "1588||5. Device Restore  finished")));
    m_finish->setText(message);
    m_finish->hideSafeJourneyText();
    if (warning)
        m_finish->showWarningIcon();
    if (!m_releaseNotes.isEmpty())
        m_finish->setServerMessage(notesText(m_releaseNotes));
    m_finish->showRemoveDeviceText();
    m_finish->hideSafeJourneyText();
    m_finish->setTitle(stepText(5));
    m_finish->ShowView();
}

void DeviceRestoreController::showValidationFailed() {
    disableAllButtons();
    showFinishPage(
        restoreText(QT_TRANSLATE_NOOP(
            "ZorivanLorix::DeviceRestoreController",
            "1840||The device is now restored.\n\nStatus Integrity Check: While comparing the installed "
            "files, ZORIVAN Lorix has recognized that the data is corrupted.\nIf you experience "
            "problems with the newly installed files please try to solve this issue with "
            "reinstalling the last installed content.")) +
            QStringLiteral("\n\n"),
        true);
}

void DeviceRestoreController::showValidationAborted() {
    disableAllButtons();
    showFinishPage(restoreText(QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController",
                                          "1814||The device is now restored correctly.\n\nStatus "
                                          "Integrity Check: Has been aborted.")),
                   true);
}

// Also the slot of the reconnect page's own Retry, so the user can repeat it until the drive
// folders are there. The wait view shown first is hidden here if the device is missing, and
// otherwise by InstallPackages when it does not start.
void DeviceRestoreController::InstallPackageFromRetry() {
    m_peers.progress->showWaitView();
    const GETINFORESPONSEFORDRIVE_T* device = m_storage ? m_storage->getDrive() : nullptr;
    if (device && deviceReady(*device)) {
        InstallPackages();
        return;
    }
    m_reconnectView->showRetryButton();
    m_reconnectView->showInformationMessage(restoreText(
        QT_TRANSLATE_NOOP("ZorivanLorix::DeviceRestoreController",
                          "1641||Please make sure you have reconnected the device and then press retry!")));
    m_peers.progress->hideWaitView();
}

// The cancel signal ends the flow first; the buttons are enabled and the removal of the device is
// announced only after its directly connected receivers have run.
void DeviceRestoreController::finishPageClosed() {
    Q_EMIT actionCancelled();
    enableAllButtons();
    Q_EMIT removeDevice_signal();
}

} // namespace ZorivanLorix

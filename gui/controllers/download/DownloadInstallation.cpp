/*
 * Takes one chosen item from the request for its package addresses to the result page of its
 * installation. The way runs through the address query, the selected-download page, the map
 * version check, an upgrade of the registration where the item asks for one, the back end's
 * installation and the report of its outcome to the server. Server steps start a query and go on
 * in a finish slot of their own, and a Retry repeats the step that failed. The item id, packages,
 * device and registration are kept between the steps, so that a retry works with the data of the
 * first attempt. init has to run before the first step, because it sets the managers.
 */
#include "gui/controllers/download/DownloadInstallation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QWidget>
#include <cmath>

#include "gui/backend/CommandManager.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/device/CurrentDeviceUpdater.h"
#include "gui/controllers/download/DownloadQueryAnswer.h"
#include "gui/controllers/download/DownloadStepRules.h"
#include "gui/core/ActionXml.h"
#include "gui/core/BackendNumbers.h"
#include "gui/core/Constants.h"
#include "gui/core/DownloadTexts.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/FilledText.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/IntegrityCheckPopUp.h"
#include "gui/views/features/download/SelectDownloadView.h"

namespace ZorivanLorix {

namespace {
// The texts keep the context they have always had: the content download's.
const char kInstallationContext[] = "ZorivanLorix::DownloadContentController";

// The QT_TRANSLATE_NOOP marks below have to name this same context, as a text is looked up by
// context and key together.
QString installationText(const char* key) {
    return QCoreApplication::translate(kInstallationContext, key);
}
} // namespace

DownloadInstallation::DownloadInstallation(IWorkArea& work, QWidget* workArea, const ContentListResult& contentList,
                                           IntegrityCheckPopUp* integrityCheckPopUp)
    : QObject(nullptr), m_contentList(contentList), m_integrityCheckPopUp(integrityCheckPopUp) {
    // The result page's two signals are passed on unchanged; the controller passes them on once
    // more to the shell.
    m_resultPage.reset(new InstallationResultPage(work, workArea));
    connect(m_resultPage.get(), &InstallationResultPage::returnToWelcome, this,
            &DownloadInstallation::showWelcomeWidget_signal);
    connect(m_resultPage.get(), &InstallationResultPage::removeDevice, this,
            &DownloadInstallation::removeDevice_signal);
    m_questionView = new DeleteBackupView(workArea);
    // Hidden explicitly, because a child widget that is not would appear together with its parent
    // when that is next shown.
    m_questionView->hide();
    m_confirmationView = new GeneralConfirmationView(workArea);
    m_confirmationView->closeView();
}

DownloadInstallation::~DownloadInstallation() {
    if (m_selectDownloadView)
        disconnect(m_selectDownloadView, &SelectDownloadView::selectDownloadNext_signal, this, nullptr);
    if (m_peers.queries)
        m_peers.queries->disconnect(this);
    if (m_peers.progress)
        m_peers.progress->disconnect(this);
    // These two views were made here, so they are also removed here, unless they are already gone.
    // Connections are cut in both directions first, and deleteLater leaves the deletion to the
    // event loop, in case one of the views is still handling an event.
    for (QWidget* own : {static_cast<QWidget*>(m_questionView), static_cast<QWidget*>(m_confirmationView)}) {
        if (own) {
            own->disconnect(this);
            disconnect(this, nullptr, own, nullptr);
            own->deleteLater();
        }
    }
}

// Meant to be called once, since a second call would double the plain connections. The page may be
// null; the steps that use it test for that.
void DownloadInstallation::init(const ControllerPeers& peers, SelectDownloadView* selectDownloadView) {
    m_peers = peers;
    m_selectDownloadView = selectDownloadView;
    if (m_selectDownloadView)
        connect(m_selectDownloadView, &SelectDownloadView::selectDownloadNext_signal, this,
                &DownloadInstallation::selectDownloadViewNext_slot);
    // Connected before the next one, because Qt runs slots in the order of their connection: the
    // question disappears before the next step starts. Agreeing to the question leads to the same
    // slot as a successful map version check.
    connect(m_questionView, &DeleteBackupView::callBackupOperation_signal, m_questionView, &QWidget::hide);
    connect(m_questionView, &DeleteBackupView::callBackupOperation_signal, this,
            &DownloadInstallation::UpgradeProductSlot);
    connect(m_confirmationView, &GeneralConfirmationView::retry, this,
            &DownloadInstallation::CallInstallPackageFromRetrySlot);
}

OperationalInformationView* DownloadInstallation::resultPage() const {
    return m_resultPage->view();
}

GeneralConfirmationView* DownloadInstallation::confirmationView() const {
    return m_confirmationView;
}

DeleteBackupView* DownloadInstallation::questionView() const {
    return m_questionView;
}

template <class Result>
bool DownloadInstallation::callQueryGetter(void (IQueryManager::*getter)(Result&), Result& result,
                                           int& choice) {
    // Passes the item whose addresses were requested last, so m_contentItemId has to be set before
    // a getter runs.
    return readDownloadQuery(*m_peers.queries, getter, result, findItem(m_contentItemId), *m_peers.progress,
                             choice, [this]() { Q_EMIT showWelcomeWidget_signal(); });
}

void DownloadInstallation::HideViews() {
    m_questionView->hide();
    m_confirmationView->closeView();
    m_resultPage->close();
}

// ---- the package addresses and the selected-download page ----

void DownloadInstallation::RequestContentUrl_slot(QString itemId, QVector<QString> packageIds) {
    // The installation that new addresses were to be retried with is not retried either.
    if (closeStopsFlow(*m_peers.progress, "the package addresses")) {
        m_renewUrlsBeforeRetry = false;
        return;
    }
    m_contentItemId = itemId;
    // The ids are kept twice for two uses: m_urlPackageIds repeats this request on a retry or for
    // new addresses, and m_downloadPackageIds goes into the report of the outcome.
    m_urlPackageIds = packageIds;
    m_downloadPackageIds = packageIds;
    m_peers.progress->startNetworkOperation();
    queryOnce(
        *m_peers.queries, GET_CONTENT_URL,
        {{QStringLiteral("contentInfo"), contentInfoText(itemId, packageIds)}}, this,
        [this]() { RequestContentUrlFinish_slot(); },
        [this]() { m_peers.progress->runNetworkOperationFinish(); });
}

void DownloadInstallation::RequestContentUrlFinish_slot() {
    // Emptied before the answer is read, so that a failed request leaves no packages of an earlier
    // item behind.
    m_packages.clear();
    m_packageName.clear();
    m_peers.progress->runNetworkOperationFinish();
    ServerListResult<DownloadPackage_T> answer;
    int choice = ViewResultNone;
    if (!callQueryGetter(&IQueryManager::getContentUrlResult, answer, choice)) {
        // If the renewal itself fails, the waiting installation is given up. A Retry from here
        // repeats only the address request, and its answer then shows the selected-download page
        // again.
        m_renewUrlsBeforeRetry = false;
        if (choice == ViewResultRetry)
            RequestContentUrl_slot(m_contentItemId, m_urlPackageIds);
    } else {
        // The whole answer is taken first and narrowed down only if the item is found in the
        // content list.
        m_packages = answer.entries;
        if (const ContentItem* item = findItem(m_contentItemId)) {
            m_packages = packagesToInstall(answer.entries, *item);
            fillSelectedDownloadPage(*item);
        }
        // Addresses renewed for a retry lead straight on to the installation, without showing the
        // page again. If downloadFinish_slot is still updating the device, the retry is only
        // noted, and that slot starts it at its end.
        if (m_renewUrlsBeforeRetry) {
            m_renewUrlsBeforeRetry = false;
            if (m_deviceUpdateRunning)
                m_retryAfterDeviceUpdate = true;
            else
                CallInstallPackageFromRetrySlot();
            return;
        }
        if (m_selectDownloadView) {
            m_selectDownloadView->raise();
            m_selectDownloadView->show();
        }
    }
    // Also reached after a failed request; only the renewal for a retry returns earlier.
    if (FeatureFlags::get()[FeatureFlags::DisableBackup] && m_selectDownloadView)
        m_selectDownloadView->hideBackupRecommendation();
}

void DownloadInstallation::fillSelectedDownloadPage(const ContentItem& item) {
    m_packageName = item.name;
    // The total decides the small-download mark, which startInstallation needs for its integrity
    // choice. Both marks are therefore set before the return for a missing page.
    const double total = totalUncompressedSize(m_packages);
    m_integrityCheck = false;
    m_smallDownload = isSmallDownload(total);
    if (!m_selectDownloadView)
        return;
    SelectDownloadView& page = *m_selectDownloadView;
    page.setTitle(
        installationText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1225||1. Select download")));
    page.setSubtitle(item.name);
    page.setVersion(filledText(installationText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                                                  "1226||Version: [Version]")),
                               {{QStringLiteral("[Version]"), item.displayVersion}}));
    // The description loses its own line breaks and is wrapped anew, while the release notes below
    // keep theirs. Both work on copies, so the item stays unchanged.
    QString moreInfo = QString(item.description).replace(kLineBreakPlaceholder, QStringLiteral(" "));
    wrapText(moreInfo, 100);
    page.setMoreInfoText(moreInfo);
    page.setLicenseText(QString(item.releaseNotes).replace(kLineBreakPlaceholder, kLineFeed));
    // Rounded down to two decimals and then printed with six significant digits. 10000000 bytes
    // are 9.5367 MB and show as 9.53; 20000000000 bytes come to 19073.48 and show as 19073.5.
    const double megabytes = std::floor(total / 1048576.0 * 100) / 100;
    page.setSize(installationText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1227||Size: [Size] MB"))
                     .replace(QStringLiteral("[Size]"), QString::number(megabytes, 'g', 6)));
    const int setting = m_peers.settings->getUserSettings().checkFileHash;
    // The small download is tested first, so its text appears even when the setting is never. With
    // neither a small download nor one of the two fixed settings, no message is set here.
    if (m_smallDownload || setting == FileHashAlways)
        page.showIntegrityCheckMessage(integrityTestActivatedText());
    else if (setting == FileHashNever)
        page.showIntegrityCheckMessage(
            installationText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                   "1831||Integrity test is deactivated - You can activate it again in the "
                                   "Setting menu.")));
}

// ---- the map version and the upgrade of the registration ----

void DownloadInstallation::selectDownloadViewNext_slot() {
    // This slot is entered from the page's Next and from its own retry signal. The retry
    // connection is dropped on entry, and checkMapVersionFinish_slot makes it again when it is
    // needed.
    disconnect(this, &DownloadInstallation::checkMapVersionRetrySignal, this,
               &DownloadInstallation::selectDownloadViewNext_slot);
    if (closeStopsFlow(*m_peers.progress, "the map version check"))
        return;
    Q_EMIT hideInfoView();
    m_peers.progress->startNetworkOperation();
    // The server gets one digest for each map on the device, joined by semicolons: two maps with
    // digests a1 and b2 give "a1;b2". Without maps or a device manager the text is empty.
    QStringList digests;
    if (m_peers.devices) {
        for (const DeviceMapRecord& map : m_peers.devices->getCurrentDevice().software.maps)
            digests << map.md5SumFirst100kb;
    }
    // The queued connection lets the finish slot, which may open a dialog, run from the event loop
    // and not inside the query manager's signal.
    queryOnce(
        *m_peers.queries, CHECK_MAP_VERSION,
        {{QStringLiteral("contentItemID"), m_contentItemId},
         {QStringLiteral("mapInfo"), digests.join(QLatin1Char(';'))}},
        this, [this]() { checkMapVersionFinish_slot(); },
        [this]() { m_peers.progress->runNetworkOperationFinish(); }, Qt::QueuedConnection);
}

void DownloadInstallation::checkMapVersionFinish_slot() {
    m_peers.progress->runNetworkOperationFinish();
    int choice = ViewResultNone;
    // The answer's text is not used: that the getter returns without raising is enough to go on.
    // Two catches are needed, because shared pointers to different exception types do not match
    // each other in a catch.
    try {
        QString answer;
        m_peers.queries->getMapVersionResult(answer);
        UpgradeProductSlot();
        return;
    } catch (const boost::shared_ptr<ServerException>& failure) {
        choice = handleException(failure);
    } catch (const boost::shared_ptr<ConnectionLostException>& failure) {
        choice = handleException(failure);
    }
    if (choice == ViewResultCancel) {
        Q_EMIT showWelcomeWidget_signal();
    } else if (choice == ViewResultRetry) {
        // The retry goes through a queued signal, so this slot returns before the new query
        // starts. The unique flag keeps a second connection from running the check twice.
        connect(this, &DownloadInstallation::checkMapVersionRetrySignal, this,
                &DownloadInstallation::selectDownloadViewNext_slot,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        Q_EMIT checkMapVersionRetrySignal();
    } else if (choice == ViewResultOk) {
        // The user may still install the map again, so the flow waits on the question page. If the
        // item is no longer found, the name in the text stays empty.
        const ContentItem* item = findItem(m_contentItemId);
        m_questionView->setQuestionText(
            filledText(installationText(QT_TRANSLATE_NOOP(
                           "ZorivanLorix::DownloadContentController",
                           "1494||You are already using the latest map [MapName]. A newer map is not "
                           "available for your device. Do you still want to start the download?")),
                       {{QStringLiteral("[MapName]"), item ? item->name : QString()}}, TextForm::Markup));
        m_questionView->raise();
        m_questionView->show();
    }
}

// Entered after the version check, from the question page and again after a failed upgrade
// request. An item that asks for no upgrade is installed at once. Otherwise the registration's
// status decides: ACTIVE is upgraded on the server first, UPGRADED goes directly to the
// installation, and any other status, including the empty one without a device manager, ends in an
// error.
void DownloadInstallation::UpgradeProductSlot() {
    const ContentItem* item = findItem(m_contentItemId);
    if (!item || closeStopsFlow(*m_peers.progress, "the installation"))
        return;
    if (item->upgradeProduct != QLatin1String("true")) {
        startInstallation(false);
        return;
    }
    const QString status =
        m_peers.devices ? m_peers.devices->getCurrentRegistration().registrationStatus : QString();
    if (status == QLatin1String("ACTIVE")) {
        m_peers.progress->startNetworkOperation();
        queryOnce(
            *m_peers.queries, UPGRADE_PRODUCT, {{QStringLiteral("contentItemID"), m_contentItemId}}, this,
            [this]() { UpgradeProductFinishSlot(); },
            [this]() { m_peers.progress->runNetworkOperationFinish(); });
    } else if (status == QLatin1String("UPGRADED")) {
        startInstallation(true);
    } else {
        Q_EMIT showWelcomeWidget_signal();
        handleException(createServerException(makeErrorCode(QStringLiteral("FS205")), false));
    }
}

void DownloadInstallation::UpgradeProductFinishSlot() {
    m_peers.progress->runNetworkOperationFinish();
    RegistrationResult answer;
    int choice = ViewResultNone;
    // A Retry reads the status again in UpgradeProductSlot. If the registration counts as UPGRADED
    // by then, the installation starts without a second upgrade request.
    if (callQueryGetter(&IQueryManager::getUpgradeProductResult, answer, choice))
        startInstallation(true);
    else if (choice == ViewResultRetry)
        UpgradeProductSlot();
}

// ---- the installation, its report and its result ----

void DownloadInstallation::startInstallation(bool upgrade) {
    // A renewal still noted here would make the next address answer start an installation at once,
    // where the user expects the page.
    m_renewUrlsBeforeRetry = false;
    // As after the integrity question's Cancel: the user is back on the selected page.
    if (closeStopsFlow(*m_peers.progress, "the installation")) {
        m_peers.progress->hideWaitView();
        return;
    }
    m_deviceUpgrade = upgrade;
    const QString waitText =
        filledText(installationText(QT_TRANSLATE_NOOP(
                       "ZorivanLorix::DownloadContentController",
                       "1411||[ContName] is being installed. Please wait until the installation is "
                       "complete. Do not remove the card or disconnect the device until then.")),
                   {{QStringLiteral("[ContName]"), m_packageName}});
    // The choice depends on the user's setting and on the small-download mark from
    // fillSelectedDownloadPage. It is made again on a retry, so the user may be asked a second
    // time.
    switch (integrityChoice(m_peers.settings->getUserSettings().checkFileHash, m_smallDownload)) {
    case IntegrityChoice::Check:
        m_integrityCheck = true;
        break;
    case IntegrityChoice::Skip:
        m_integrityCheck = false;
        break;
    case IntegrityChoice::AskUser:
        // Without the pop-up there is no question, and the installation runs without the check.
        m_integrityCheck = m_integrityCheckPopUp && m_integrityCheckPopUp->ask();
        // A question ended without an answer starts nothing: the user is back on the selected page.
        if (m_integrityCheckPopUp && m_integrityCheckPopUp->wasAborted()) {
            m_peers.progress->hideWaitView();
            return;
        }
        break;
    }
    // These are the values that a retry and restoreInstallationRegistration later compare with.
    // The registration is replaced only by one with an id: if a device error has cleared the
    // selection, the one kept from the earlier attempt has to survive.
    if (m_peers.devices) {
        m_installationDevice = m_peers.devices->getCurrentDevice();
        const RegistrationRecord registration = m_peers.devices->getCurrentRegistration();
        if (!registration.id.isEmpty()) {
            m_installationRegistration = registration;
            m_installationRegistrations = m_peers.devices->getMatchingRegistrations();
        }
    }
    m_peers.commands->installPackage(m_packages, false, m_integrityCheck, buildPendingActionDocument());
    // With a set status no operation is started, so no finish slot may be left connected.
    if (m_peers.commands->getStatus())
        return;
    // Connected for this operation alone, as the size check waits on the same signal.
    // ClientNotificationSlot cuts the connection as soon as it runs.
    connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
            &DownloadInstallation::ClientNotificationSlot, Qt::UniqueConnection);
    m_peers.progress->startOperation(kInstallPackageOperation, waitText);
    // For an upgrade the registration has already been changed on the server by now. The call is
    // made with false as well, which takes back what an earlier upgrade may have set.
    m_peers.progress->setAbortDisabledWhileDownloading(upgrade);
}

// Describes the installation for the back end, which gets the text together with the packages.
// Language de and country DE give the locale "de-DE", and the start is local time without a zone
// offset.
QString DownloadInstallation::buildPendingActionDocument() const {
    const UserSettingsRecord settings = m_peers.settings->getUserSettings();
    ActionRecord record;
    record[QStringLiteral("actionType")] =
        m_deviceUpgrade ? QStringLiteral("UPGRADE_DEVICE") : QStringLiteral("INSTALL_PACKAGE");
    record[QStringLiteral("packageName")] = m_packageName;
    record[QStringLiteral("locale")] = settings.languageToken + QLatin1Char('-') + settings.country;
    record[QStringLiteral("stringForDevice")] = QString();
    record[QStringLiteral("startDate")] = QDateTime::currentDateTime().toString(Qt::ISODate);
    record[QStringLiteral("confirmedByUser")] = QStringLiteral("false");
    return writeActionXml(record);
}

// Reached from the confirmation page's Retry, from downloadFinish_slot and from renewed addresses.
// If the device is missing, the page asks for it, and its Retry leads back here, so the user can
// repeat this until the device is connected.
void DownloadInstallation::CallInstallPackageFromRetrySlot() {
    // Neither the installation nor the request to reconnect the device for it.
    if (closeStopsFlow(*m_peers.progress, "the installation"))
        return;
    // The device the installation started on, not the one read since: another device in its drive is
    // no reconnection.
    if (sameDeviceConnected(m_installationDevice)) {
        // Comes before the start, because reading the device may have cleared the selected
        // registration, and the later report takes its registration id from the current one.
        restoreInstallationRegistration();
        startInstallation(m_deviceUpgrade);
        return;
    }
    m_confirmationView->showRetryButton();
    m_confirmationView->showInformationMessage(installationText(
        QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                          "1638||Please make sure you have reconnected the device and then press retry!")));
}

// The signal's number is not used; the outcome is read from the back end's status instead. The
// report goes to the server first, and the user sees the result afterwards.
void DownloadInstallation::ClientNotificationSlot(int) {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &DownloadInstallation::ClientNotificationSlot);
    // Stays open over the report and the device update that follows; downloadFinish_slot ends it.
    m_peers.progress->startNetworkOperation();
    InstallEvent event;
    event.contentItemId = m_contentItemId;
    event.eventKey = m_deviceUpgrade ? kEventUpgradeDevice : kEventDownloadPackage;
    event.packageIds = m_downloadPackageIds;
    if (m_peers.devices) {
        event.device = m_peers.devices->getCurrentDevice();
        event.registrationId = m_peers.devices->getCurrentRegistration().id;
    }
    m_peers.progress->getBackendStatus(event.status);
    // The outcome is shown also when its report could not go out.
    queryOnce(
        *m_peers.queries, NOTIFY_CLIENT_EVENT, installEventParameters(event), this,
        [this]() { downloadFinish_slot(); },
        [this]() {
            // Queued as in the normal case, so that downloadFinish_slot starts only after this
            // slot has returned.
            QMetaObject::invokeMethod(this, &DownloadInstallation::downloadFinish_slot, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void DownloadInstallation::downloadFinish_slot() {
    m_renewUrlsBeforeRetry = false;
    int choice = ViewResultNone;
    // May already show a dialog or the result page for a failure. The choice becomes Retry only if
    // the error dialog was shown and answered so.
    const bool installed = installResultOk(choice);
    if (installed)
        showResult(InstallationResultPage::Outcome::Installed);
    // Read once more, because installResultOk reports only the user's choice, and the exit code is
    // needed to tell an expired address from other failures.
    BackendStatusRecord status;
    m_peers.progress->getBackendStatus(status);
    const bool retry = !installed && choice == ViewResultRetry;
    const bool renewAddresses = retry && status.exitCode == kExpiredAddressExitCode;
    // New addresses are asked for while the registration is still known: reading the device may end
    // in a device error, which clears it.
    m_retryAfterDeviceUpdate = retry && !renewAddresses;
    // While this is set, an address answer that arrives during the update below only notes the
    // retry. Without it the installation could start while the device is still being read.
    m_deviceUpdateRunning = true;
    if (renewAddresses) {
        // The download server refused the package: its address has expired.
        m_renewUrlsBeforeRetry = true;
        RequestContentUrl_slot(m_contentItemId, m_urlPackageIds);
    }
    updateCurrentDevice();
    // Follows the update directly, because the update may have cleared the registration that a
    // retry needs.
    restoreInstallationRegistration();
    m_deviceUpdateRunning = false;
    m_peers.progress->runNetworkOperationFinish();
    // The retry comes last, when the device is read, the registration is back and the network
    // operation has ended. If the new addresses arrive only after this point,
    // RequestContentUrlFinish_slot starts the installation itself.
    if (m_retryAfterDeviceUpdate) {
        m_retryAfterDeviceUpdate = false;
        CallInstallPackageFromRetrySlot();
    }
}

// Puts back the registration of this installation if reading the device has cleared it. A
// registration selected meanwhile is left alone, and so is the case where none was kept.
void DownloadInstallation::restoreInstallationRegistration() {
    if (!m_peers.devices || m_installationRegistration.id.isEmpty() ||
        !m_peers.devices->getCurrentRegistration().id.isEmpty())
        return;
    const GETINFORESPONSEFORDRIVE_T device = m_peers.devices->getCurrentDevice();
    // The unique id, the serial number and the connection all have to fit, or the registration
    // would be attached to a different device.
    if (device.software.deviceUID != m_installationDevice.software.deviceUID ||
        device.software.serialNumber != m_installationDevice.software.serialNumber ||
        !sameDeviceConnected(m_installationDevice))
        return;
    // A copy of its own, so that the append below does not change the kept list.
    QVector<RegistrationRecord> registrations(m_installationRegistrations.begin(),
                                              m_installationRegistrations.end());
    // Finds the kept registration's place in the list, or appends it. With ids A and B in the
    // list, a kept B gives index 1, and a kept C is added and gives index 2.
    int index = -1;
    for (int i = 0; i < registrations.size() && index < 0; ++i) {
        if (registrations[i].id == m_installationRegistration.id)
            index = i;
    }
    if (index < 0) {
        registrations << m_installationRegistration;
        index = registrations.size() - 1;
    }
    m_peers.devices->setRegistrations(registrations);
    // The index refers to the list handed over just before, so the order of these two calls
    // matters.
    m_peers.devices->selectRegistration(index);
    if (IUserInteractionManager* manager = IUserInteractionManager::registered())
        manager->RefreshDeviceInformation();
}

// Returns true if the status raises no failure. Otherwise the failure is shown in the fitting way,
// and choice is set only where the error dialog asks the user; in the other cases it keeps the
// caller's value, so no retry follows.
bool DownloadInstallation::installResultOk(int& choice) {
    try {
        BackendStatusRecord status;
        m_peers.progress->checkBackendStatus(status);
        return true;
    } catch (const boost::shared_ptr<CliException>& failure) {
        const boost::shared_ptr<ErrorCode> code = failure->getErrorCode();
        // A failure during validation goes to the result page, as aborted or as failed depending
        // on the final status. An abort at any other stage ends without a message, since the error
        // dialog is left out for it.
        if (code->previousStatus == kValidationStatus) {
            showResult(code->finalStatus == kAbortStatus ? InstallationResultPage::Outcome::CheckAborted
                                                         : InstallationResultPage::Outcome::CheckFailed);
        } else if (code->finalStatus != kAbortStatus) {
            choice = handleException(failure);
        }
        return false;
    }
}

void DownloadInstallation::updateCurrentDevice() {
    updateCurrentDeviceWithRetry();
}

void DownloadInstallation::showResult(InstallationResultPage::Outcome outcome) {
    const ContentItem* item = findItem(m_contentItemId);
    // An item that is no longer in the list is replaced by an empty record, so the page appears in
    // any case.
    m_resultPage->show(outcome, item ? *item : ContentItem(), m_deviceUpgrade, m_integrityCheck);
}

// May return null, so each caller has to test the pointer before using it.
const ContentItem* DownloadInstallation::findItem(const QString& id) const {
    return findContentItem(m_contentList, id);
}

} // namespace ZorivanLorix

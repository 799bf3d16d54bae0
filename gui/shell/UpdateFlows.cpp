// The program's own update (the check at start and from the menu, the offer, the download and the
// installer), the server site and the device-software check.
#include <QCoreApplication>
#include <QEventLoop>

#include "gui/core/BackendStatusRecord.h"
#include "gui/core/Constants.h"
#include "gui/core/DownloadPackage.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/InstallerStart.h"
#include "gui/shell/ShellTexts.h"
#include "gui/shell/StandInCalls.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

namespace {
const QString kVersionPlaceholder = QStringLiteral("[Version]");
} // namespace

void UserInteractionManager::waitForQuery(ServerQueryType type) {
    IQueryManager& queries = *m_queryManager;
    m_querySent = startQueryAndWait(queries, [&queries, type]() { return queries.startQuery(type); });
}

template <class Record>
bool UserInteractionManager::tryServerGetter(void (IQueryManager::*getter)(Record&), Record& out, int& result,
                                             bool showConnectionLost, bool checkCritical) {
    if (!m_querySent) {
        // Another query ran: the kept answer would be that one's.
        result =
            showConnectionLost ? handleException(createConnectionLostException(CG2009, true)) : ViewResultOk;
        return false;
    }
    try {
        (m_queryManager->*getter)(out);
        return true;
    } catch (const boost::shared_ptr<ServerException>& error) {
        // The getter has copied the answer: its result code is the server's.
        if (checkCritical && (out.resultCode == QLatin1String("203") || out.resultCode == QLatin1String("1")))
            handleCriticalException(
                createCriticalApplicationException(QStringLiteral("FS") + out.resultCode, false));
        result = handleException(error);
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        result = showConnectionLost ? handleException(error) : ViewResultOk;
    }
    return false;
}

void UserInteractionManager::showSuccessMessage(const QString& text) {
    m_views.confirmation->showSuccessMessage(text);
}

void UserInteractionManager::connectReturnToWelcome() {
    connect(m_views.confirmation, &GeneralConfirmationView::returnButtonClicked_signal, this,
            &UserInteractionManager::slot_showWelcomeWidget, Qt::UniqueConnection);
}

void UserInteractionManager::disconnectReturnToWelcome() {
    disconnect(m_views.confirmation, &GeneralConfirmationView::returnButtonClicked_signal, this,
               &UserInteractionManager::slot_showWelcomeWidget);
}

void UserInteractionManager::showProgramUpdateOffer(const SoftwareFileInfo& offer) {
    slot_disableAllButtons();
    const AppVersionInfo installed = m_settingsManager->getApplicationVersion();
    setHeaderTitle(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1498||ZORIVAN Lorix update")));
    UpdateSoftwareView* page = m_views.programUpdateOffer;
    page->setNextButtonText(shellText(kOkKey));
    page->setReturnButtonText(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1528||Quit")));
    page->hideBackupRecommendation();
    page->setNewVersion(offer);
    page->setHeaderText(shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                                    "1499||An update is available for your ZORIVAN Lorix.")));
    page->setVersionInfo(installed.version, offer.clientVersion, QString(), false);
    // Quit leaves the program at once; the welcome page of the wiring comes first.
    connect(page, &UpdateSoftwareView::returnButton_clicked, m_window, &LorixMainWindow::close,
            Qt::UniqueConnection);
    page->raise();
    page->show();
}

void UserInteractionManager::slot_checkSoftwareUpToDate_fromMenu() {
    resetToWelcomePage();
    connect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
            &UserInteractionManager::slot_CheckSoftwareUpToDateFinish_fromMenu);
    m_querySent = m_queryManager->startQuery(GET_SOFTWARE_VERSION);
    m_statusProgress->startNetworkOperation();
    // A refused query never finishes: its end is handled here.
    if (!m_querySent)
        slot_CheckSoftwareUpToDateFinish_fromMenu();
}

void UserInteractionManager::slot_CheckSoftwareUpToDateFinish_fromMenu() {
    m_statusProgress->runNetworkOperationFinish();
    disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
               &UserInteractionManager::slot_CheckSoftwareUpToDateFinish_fromMenu);
    SoftwareFileInfo offer;
    int result = ViewResultNone;
    if (!tryServerGetter(&IQueryManager::getSoftwareVersionResult, offer, result, true, true)) {
        if (result == ViewResultRetry)
            slot_checkSoftwareUpToDate_fromMenu();
        return;
    }
    if (offer.resultCode != kResult103) {
        showProgramUpdateOffer(offer);
        return;
    }
    connectReturnToWelcome();
    setHeaderTitle(shellText(kUpdateSoftwareKey));
    m_views.confirmation->setReturnButtonText(shellText(kOkKey));
    showSuccessMessage(shellText(
        QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1319||Your software is up to date.")));
}

int UserInteractionManager::checkProgramVersionSync() {
    m_statusProgress->startNetworkOperation();
    waitForQuery(GET_SOFTWARE_VERSION);
    return slot_CheckSoftwareUpToDateFinish();
}

int UserInteractionManager::slot_CheckSoftwareUpToDateFinish() {
    // A normal start shows its window here, with the answer.
    showMainWindow();
    m_statusProgress->runNetworkOperationFinish();
    SoftwareFileInfo offer;
    int result = ViewResultNone;
    if (tryServerGetter(&IQueryManager::getSoftwareVersionResult, offer, result, false, true)) {
        if (offer.resultCode == kResult103)
            return 0;
        showProgramUpdateOffer(offer);
        return 1;
    }
    if (result == ViewResultRetry)
        return checkProgramVersionSync();
    if (result == ViewResultQuit) {
        m_startUpFailed = true;
        return ViewResultQuit;
    }
    // Without the server the program still serves the device.
    runMainStartWorkflow();
    return 1;
}

void UserInteractionManager::CallInstallLorixCommand() {
    m_statusProgress->startNetworkOperation();
    slot_enableAllButtons();
    const SoftwareFileInfo offer = m_views.programUpdateOffer->newVersion();
    DownloadPackage_T package;
    package.fileSize = offer.fileSize;
    package.fileSizeUncompressed = offer.fileSizeUncompressed;
    package.md5 = offer.md5;
    package.url = offer.url;
    const QString text =
        shellText(
            QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                              "1424||The update to [Version] is being downloaded. Please wait until the "
                              "download is complete."))
            .replace(kVersionPlaceholder, offer.clientVersion);
    m_commandManager->installLorix(package);
    if (m_commandManager->getStatus()) {
        // Nothing started: the busy state of the download ends here.
        m_statusProgress->runNetworkOperationFinish();
        return;
    }
    connect(m_statusProgress, &IStatusProgress::operationFinish_signal, this,
            &UserInteractionManager::UpdateLorixNotification);
    m_statusProgress->startOperation(18, text);
}

void UserInteractionManager::UpdateLorixNotification(int exitCode) {
    disconnect(m_statusProgress, &IStatusProgress::operationFinish_signal, this,
               &UserInteractionManager::UpdateLorixNotification);
    // The download's busy state ends with the back end; the report to the server has its own.
    m_statusProgress->runNetworkOperationFinish();
    m_statusProgress->startNetworkOperation();
    BackendStatusRecord status;
    m_statusProgress->getBackendStatus(status);
    GuiEventMap event;
    event.insert(QStringLiteral("eventKey"), QStringLiteral("UPDATE_LORIX"));
    event.insert(QStringLiteral("resultCode"), QStringLiteral("CB") + QString::number(exitCode));
    event.insert(QStringLiteral("executionTime"), status.executionTime);
    if (!status.downloadPackageSize.isEmpty())
        event.insert(QStringLiteral("downloadPackageSize"), status.downloadPackageSize);
    if (!status.downloadPackageOffset.isEmpty())
        event.insert(QStringLiteral("downloadPackageOffset"), status.downloadPackageOffset);
    connect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
            &UserInteractionManager::slot_InstallLorixFinish);
    if (!m_queryManager->startQuery(NOTIFY_CLIENT_EVENT, event))
        slot_InstallLorixFinish();
}

void UserInteractionManager::slot_InstallLorixFinish() {
    disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
               &UserInteractionManager::slot_InstallLorixFinish);
    m_statusProgress->runNetworkOperationFinish();
    BackendStatusRecord status;
    int result = ViewResultNone;
    if (!checkBackendStatus(status, result)) {
        if (result == ViewResultRetry)
            CallInstallLorixCommand();
        return;
    }
    // The path comes from the segment: only the back end's own download is run.
    const QString downloadFolder =
        m_settingsManager->getUserSettings().tempFolder + QLatin1Char('/') + kWorkFolderName;
    if (!startDownloadedInstaller(status.description0, downloadFolder)) {
        handleException(createClientException(makeErrorCode(CB1028), false));
        return;
    }
    QCoreApplication::exit(0);
}

void UserInteractionManager::checkDeviceSoftwareVersion() {
    updateFileManagerAction();
    m_statusProgress->startNetworkOperation();
    waitForQuery(GET_SOFTWARE_VERSION2);
    ShowUpdateSoftwareSlot();
}

void UserInteractionManager::ShowUpdateSoftwareSlot() {
    m_statusProgress->runNetworkOperationFinish();
    SoftwareVersionInfo info;
    int result = ViewResultNone;
    if (!tryServerGetter(&IQueryManager::getSoftwareVersion2Result, info, result, true, false)) {
        if (result == ViewResultRetry)
            checkDeviceSoftwareVersion();
        else if (result != ViewResultCancel && result != ViewResultNone)
            slot_showWelcomeWidget();
        return;
    }
    IDeviceManager* devices = IDeviceManager::registered();
    setHeaderTitle(shellText(kUpdateSoftwareKey));
    if (info.resultCode == kResult103) {
        const QString installed = devices ? devices->getCurrentDevice().software.version : QString();
        connectReturnToWelcome();
        const QString text =
            shellText(QT_TRANSLATE_NOOP(
                          "ZorivanLorix::UserInteractionManager",
                          "1427||Your software on your ZORIVAN device is up to date. An update is not "
                          "necessary. \nInstalled version: [Version]"))
                .replace(kVersionPlaceholder, installed);
        m_views.confirmation->setReturnButtonText(shellText(kOkKey));
        m_views.confirmation->showInformationMessage(text);
        return;
    }
    setInfoText(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                    "1327||Note: The time required for updating may vary depending on the "
                                    "speed of your Internet connection and the size of the update.")));
    if (devices)
        devices->setSoftwareUpdateInfo(info);
    recordStandInCall(QStringLiteral("UpdateSoftwareController::ShowView"));
}

void UserInteractionManager::resolveSiteSync() {
    m_statusProgress->startNetworkOperation();
    waitForQuery(RESOLVE_SITE);
    slot_resolveSiteRequestFinish();
}

void UserInteractionManager::slot_resolveSiteRequestFinish() {
    WebsiteInfo site;
    int result = ViewResultNone;
    const bool answered = tryServerGetter(&IQueryManager::getResolveSiteResult, site, result, false, false);
    // Every attempt ends its own busy state, the repeated one included.
    m_statusProgress->runNetworkOperationFinish();
    if (!answered && result == ViewResultRetry) {
        resolveSiteSync();
        return;
    }
    m_settingsManager->setResolvedSite(site.url);
}

void UserInteractionManager::slot_FeedbackFromUserFinish() {
    m_views.confirmation->setReturnButtonText(shellText(kOkKey));
    showSuccessMessage(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                    "1423||An e-mail was sent to Zorivan. Thank you for your help.")));
    slot_enableAllButtons();
    runInitialWorkflow();
}

} // namespace ZorivanLorix

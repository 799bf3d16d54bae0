// The menu roads: each handler empties the work area and hands the user to the workflow controller's
// gate, which calls one of the page operations below once the software, the sign-in and the device
// allow it.

#include "gui/core/GuiLogger.h"
#include "gui/core/IDeviceManager.h"
#include "gui/errors/LinkOpener.h"
#include "gui/shell/ShellTexts.h"
#include "gui/shell/StandInCalls.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/WelcomeView.h"

namespace ZorivanLorix {

// A controller set here is preferred to m_workflowController; null goes back to that one.
void UserInteractionManager::attachWorkflowController(QObject* controller) {
    m_workflowTarget = controller;
}

// Calls a slot of the controller by its name, without arguments. The compiler does not check the
// name: one that the target lacks only leaves a log entry, and the user stays on the page already
// shown. The connection is direct, so the slot has finished when this returns.
void UserInteractionManager::runWorkflow(const char* slot) {
    QObject* target = m_workflowTarget ? m_workflowTarget : m_workflowController;
    if (!QMetaObject::invokeMethod(target, slot, Qt::DirectConnection))
        GuiLogger::instance()->addEntry(QStringLiteral("WorkflowController::") + QLatin1String(slot) +
                                        QStringLiteral(" does not exist"));
}

void UserInteractionManager::runInitialWorkflow() {
    // The string must equal the controller's slot name letter for letter; a change on one side
    // only means that the workflow does not run.
    runWorkflow("RunInitialialization");
}

// The reset has to come before the workflow here and in the handlers below: the slot runs inside
// runWorkflow and may already open its page, which a later reset would hide again.
void UserInteractionManager::slot_backupRestoreHandler() {
    resetToWelcomePage();
    runWorkflow("RunBackupAndRestore");
}

void UserInteractionManager::slot_downloadContentHandler() {
    resetToWelcomePage();
    runWorkflow("RunDownloadContent");
}

void UserInteractionManager::slot_kmlFilesHandler() {
    resetToWelcomePage();
    runWorkflow("RunKmlFiles");
}

void UserInteractionManager::slot_updateSoftwareHandler() {
    resetToWelcomePage();
    runWorkflow("RunSoftwareUpdate");
}

void UserInteractionManager::slot_mySystemHandler() {
    resetToWelcomePage();
    runWorkflow("RunMySystem");
}

void UserInteractionManager::slot_shopHandler() {
    resetToWelcomePage();
    runWorkflow("RunShop");
}

void UserInteractionManager::slot_manualOpenHandler() {
    resetToWelcomePage();
    // Set before the workflow runs, because openManual puts the welcome title back; set
    // afterwards, this title would replace it and stay.
    setHeaderTitle(shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1334||Manual")));
    runWorkflow("RunManual");
}

void UserInteractionManager::slot_registerNewDevice() {
    resetToWelcomePage();
    runWorkflow("RunRegisterNewDevice");
}

void UserInteractionManager::slot_updateDeviceRegistration() {
    slotShowWelcomeWidgetWithoutBannerRequest();
    runWorkflow("RunUpdateRegistration");
}

void UserInteractionManager::ImportContacts() {
    slot_showWelcomeWidget();
    runWorkflow("RunImportContacts");
}

void UserInteractionManager::getFilesSlot() {
    slot_showWelcomeWidget();
    runWorkflow("RunCsvFiles");
}

void UserInteractionManager::RunWeb2Pnd() {
    slot_showWelcomeWidget();
    runWorkflow("RunWeb2Pnd");
}

void UserInteractionManager::slot_copyrightClickHandler() {
    // The two button calls belong together: a return added between them would leave the controls
    // disabled.
    slot_disableAllButtons();
    // The about box gives the controls back when it is closed; the stand-in closes at once.
    recordStandInCall(QStringLiteral("CopyrightController::ShowView"));
    slot_enableAllButtons();
}

// Without a registered device manager, or with an empty address, only the title changes and no
// link is opened.
void UserInteractionManager::openManual() {
    setHeaderTitle(shellText(kWelcomeTitleKey));
    IDeviceManager* devices = IDeviceManager::registered();
    const QString address = devices ? devices->getManualUrl() : QString();
    if (!address.isEmpty())
        LinkOpener::open(address);
}

void UserInteractionManager::showShopPage() {
    // With mouse tracking on, the view gets mouse moves while no button is pressed. The fixed
    // policy in both directions makes a layout hold it at its size hint.
    m_views.shopWebView->setMouseTracking(true);
    m_views.shopWebView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setHeaderTitle(QString());
    recordStandInCall(QStringLiteral("ShopController::ShowView(false)"));
}

// Prepares the view as showShopPage does, so a change to that set-up belongs in both. It differs
// in highlighting the shop's menu entry itself and in the call it records.
void UserInteractionManager::ShowCustomShopPage() {
    m_views.shopWebView->setMouseTracking(true);
    m_views.shopWebView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setHeaderTitle(QString());
    m_views.menu->HighlightShopMenuEntry();
    recordStandInCall(QStringLiteral("ShopController::ShowCustomPage"));
}

void UserInteractionManager::showBackupPage() {
    // QT_TRANSLATE_NOOP only marks the literal for the translation tools and yields it unchanged.
    // shellText is what turns it into the shown text, and it runs each time the page is shown.
    // Editing the literal, its number included, makes it a new source text for the translation
    // files.
    setHeaderTitle(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1320||Backup & Restore")));
    setInfoText(shellText(
        QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                          "1425||Click on 'Create new backup' in order to create a backup of your ZORIVAN "
                          "device memory card. If a "
                          "backup was created already, then click on 'Updating a backup' in order to update "
                          "this backup. Click on "
                          "'Restore' in order to restore your device to the status of the backup.")));
    m_views.menu->HighlightBackupMenuEntry();
    recordStandInCall(QStringLiteral("BackupRestoreController::requestBackups(false)"));
}

// Leaves the information text and the menu highlight as they are, and records the request with
// true where showBackupPage records false.
void UserInteractionManager::slot_createBackupFromDownload() {
    setHeaderTitle(QString());
    recordStandInCall(QStringLiteral("BackupRestoreController::requestBackups(true)"));
}

void UserInteractionManager::showDownloadPage() {
    // Title and text come from keys shared with ShowCustomDownload, so the two ways to the
    // download page read the same; only that one highlights the menu entry.
    setHeaderTitle(shellText(kDownloadPageTitleKey));
    setInfoText(shellText(kDownloadPageInfoKey));
    recordStandInCall(QStringLiteral("DownloadContentController::RunDownloadProcess"));
}

void UserInteractionManager::ShowCustomDownload() {
    setHeaderTitle(shellText(kDownloadPageTitleKey));
    setInfoText(shellText(kDownloadPageInfoKey));
    m_views.menu->HighlightDownloadMenuEntry();
    recordStandInCall(QStringLiteral("DownloadContentController::requestContentList"));
}

void UserInteractionManager::showKmlPage() {
    // Resets the work area itself, although slot_kmlFilesHandler has done so before its workflow,
    // so the page starts from the same state when it is called another way. It stays ahead of the
    // title and the text, which are set for the page that follows.
    resetToWelcomePage();
    setHeaderTitle(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1324||Recorded tracks (.kml)")));
    setInfoText(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                    "1325||Tracks are recorded by your ZORIVAN device as .kml files. KML is "
                                    "a widely established standard which is also used for example by "
                                    "GoogleEarth®.")));
    recordStandInCall(QStringLiteral("KmlOperationsController::requestKmlFiles"));
}

void UserInteractionManager::showCsvPage() {
    // Goes to the welcome page first, as getFilesSlot does before its workflow, so that a direct
    // call starts from there too.
    slot_showWelcomeWidget();
    setInfoText(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                    "1550||You can import csv to your ZORIVAN device. For further "
                                    "information about the handling on the device please check the manual "
                                    "for your device.")));
    setHeaderTitle(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1545||POI-Manager (CSV)")));
    recordStandInCall(QStringLiteral("CsvController::GetFiles"));
}

} // namespace ZorivanLorix

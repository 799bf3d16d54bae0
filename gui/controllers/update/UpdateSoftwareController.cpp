/*
 * Leads through a device software update in steps: the offer, the release notes if there are any,
 * the installation by the device manager and a finish page. Button signals of the two views move
 * it forward, and three signals of the device manager, one for each outcome of the installation,
 * end in showFinishPage with a different text. The versions and notes are not kept here but asked
 * from the device manager when a step needs them. The finish page is handed in from outside, so
 * its Return is connected only while this controller is using it.
 */
#include "gui/controllers/update/UpdateSoftwareController.h"

#include <QCoreApplication>

#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/core/Constants.h"
#include "gui/core/DownloadTexts.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/FilledText.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

namespace {
// The context has to match the one in the QT_TRANSLATE_NOOP markers around the keys, or the lookup
// finds no translation and returns the key itself.
QString updateText(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::UpdateSoftwareController", key);
}
} // namespace

UpdateSoftwareController::UpdateSoftwareController(IWorkArea& work, QObject* parent)
    : QObject(parent), m_work(work) {}

UpdateSoftwareController::~UpdateSoftwareController() {
    disconnectFinishReturn();
}

void UpdateSoftwareController::init(UpdateSoftwareView* offer, OperationalInformationController* finishPage,
                                    SelectDownloadView* releaseNotesPage, const ControllerPeers& managers) {
    m_offer = offer;
    m_finishPage = finishPage;
    m_releaseNotesPage = releaseNotesPage;
    m_peers = managers;
    // The outcome signals are connected to the manager found at this moment, so it should be
    // registered before init runs. Without one these three connections are not made.
    IDeviceManager* manager = this->devices();
    connect(offer, &UpdateSoftwareView::nextButton_clicked, this, &UpdateSoftwareController::ShowInstallNotes);
    if (manager) {
        connect(manager, &IDeviceManager::installationCompleted, this,
                &UpdateSoftwareController::ShowCompleteInstallationMessage);
        connect(manager, &IDeviceManager::installationCompletedCanceledIntegrityCheck, this,
                &UpdateSoftwareController::ShowFinishScreenWithCancelIntegrityCheck);
        connect(manager, &IDeviceManager::installationCompletedFailedIntegrityCheck, this,
                &UpdateSoftwareController::ShowFinishScreenWithIntegrityError);
    }
    // The manager is asked for at the click, not captured now, so the installation starts on the
    // one current at that time.
    connect(releaseNotesPage, &SelectDownloadView::selectDownloadNext_signal, this, [this]() {
        if (IDeviceManager* manager = this->devices())
            manager->InstallLatestVersion();
    });
    // The release notes page has no backup handling of its own here: its button triggers the offer
    // view's slot, so both pages lead the same way.
    connect(releaseNotesPage, &SelectDownloadView::backupAndRestore_signal, offer,
            &UpdateSoftwareView::on_backupAndRestoreButton_clicked);
}

void UpdateSoftwareController::ShowView() {
    QString installed;
    QString offered;
    QString size;
    // Fills the three strings from the update info the device manager holds. An empty offered
    // version means there is nothing to show, so it is reported as a lost connection and the offer
    // stays as it was.
    devices()->getSoftwareUpdateOverview(installed, offered, size);
    if (offered.isEmpty()) {
        handleException(createConnectionLostException(CG2009, false));
        return;
    }
    // The recommendation appears on both pages, so both must drop it when backup is switched off.
    if (FeatureFlags::get()[FeatureFlags::DisableBackup]) {
        m_offer->hideBackupRecommendation();
        m_releaseNotesPage->hideBackupRecommendation();
    }
    // Set before the user can start the installation, and matched by the text on the offer, which
    // showFinishPage and HideView take away again.
    devices()->setForceIntegrityCheck(true);
    m_offer->setIntegrityCheckText(integrityTestActivatedText());
    m_offer->setVersionInfo(installed, offered, size, true);
    m_offer->raise();
    m_offer->show();
}

// Decides whether the release notes come between the offer and the installation. Empty notes start
// the installation at once, with the same call that the notes page's Next button makes.
void UpdateSoftwareController::ShowInstallNotes() {
    const SoftwareVersionInfo offer = devices()->getSoftwareUpdateInfo();
    if (offer.releaseNotes.isEmpty()) {
        devices()->InstallLatestVersion();
        return;
    }
    m_releaseNotesPage->setTitle(
        filledText(updateText(QT_TRANSLATE_NOOP("ZorivanLorix::UpdateSoftwareController",
                                                "1820||Update of the ZORIVAN software to version [Version]")),
                   {{QStringLiteral("[Version]"), offer.clientVersion}}));
    // The notes are copied first because replace changes a string in place and offer is const.
    m_releaseNotesPage->setLicenseText(QString(offer.releaseNotes).replace(kLineBreakPlaceholder, kLineFeed));
    m_releaseNotesPage->raise();
    m_releaseNotesPage->show();
}

void UpdateSoftwareController::ShowCompleteInstallationMessage() {
    showFinishPage(updateText(QT_TRANSLATE_NOOP("ZorivanLorix::UpdateSoftwareController",
                                          "1842||Installation is complete.\nStatus Integrity Check: Success.\nThe "
                                          "ZORIVAN software has been updated successfully.")),
                   false);
}

// The message is two separately translated texts joined by a line feed, so each keeps its own
// translation key. The package name goes along as a value for the [PackageName] placeholder.
void UpdateSoftwareController::ShowFinishScreenWithIntegrityError(QString packageName) {
    QString message =
        updateText(QT_TRANSLATE_NOOP("ZorivanLorix::UpdateSoftwareController",
                               "1845||Installation of the software update is finished.\n\nNote: An error has "
                               "occurred during the download. The installed files are not identical with the "
                               "files on the server. Use of the navigation system may be impaired.")) +
        kLineFeed +
        updateText(QT_TRANSLATE_NOOP("ZorivanLorix::UpdateSoftwareController",
                               "1846||If problems arise, we advise you to carry out a device reset. To do this, "
                               "click in the 'My ZORIVAN device' menu on 'Reset device' and follow the "
                               "instructions on the screen."));
    showFinishPage(message, true, {{QStringLiteral("[PackageName]"), packageName}});
}

// A check the user cancelled still counts as a finished installation, but its result is unknown,
// so the page carries the warning icon as it does after a failed check.
void UpdateSoftwareController::ShowFinishScreenWithCancelIntegrityCheck() {
    showFinishPage(updateText(QT_TRANSLATE_NOOP("ZorivanLorix::UpdateSoftwareController",
                                          "1844||Installation of the software update is finished.\n\nThe download "
                                          "check has been cancelled by the user.")),
                   true);
}

// Common end of the three outcomes. Expects init to have set the views and the finish page,
// because they are used here without a check.
void UpdateSoftwareController::showFinishPage(const QString& message, bool warning,
                                              const QList<TextValue>& values) {
    // Drops the connections of an earlier finish page first. Otherwise a second update would leave
    // two sets in place, and one click on Return would send each signal twice.
    disconnectFinishReturn();
    m_offer->hideIntegrityCheckText();
    m_offer->hide();
    m_releaseNotesPage->hide();
    m_finishPage->HideView();
    m_finishPage->ShowView();
    m_finishPage->setText(filledText(message, values));
    // The same message is filled a second time in its log form, so the entry is not simply the
    // text shown on the page.
    GuiLogger::instance()->addEntry(QStringLiteral("Software update result: ") +
                                    filledText(message, values, TextForm::Log));
    m_finishPage->setServerMessage(devices()->getInstallNotes());
    // Qt calls the receivers of a signal in the order they were connected, so
    // softwareUpdateFinished goes out before return_clicked. The owner ejects the device on
    // return_clicked, and listeners to the first signal therefore run before that.
    m_finishReturnFinished = connect(m_finishPage, &OperationalInformationController::returnButton_clicked, this,
                                     &UpdateSoftwareController::softwareUpdateFinished);
    m_finishReturn = connect(m_finishPage, &OperationalInformationController::returnButton_clicked, this,
                             &UpdateSoftwareController::return_clicked);
    // Nothing in this class enables the controls again: that is left to whoever handles
    // return_clicked, and without such a handler they would stay disabled.
    m_work.disableAllButtons();
    if (warning)
        m_finishPage->showWarningIcon();
    m_finishPage->showRemoveDeviceText();
}

// Also cuts the finish page's Return, so a later click there no longer reaches this controller.
// The views belong to others and their QPointers turn null once they are deleted, hence the
// checks.
void UpdateSoftwareController::HideView() {
    disconnectFinishReturn();
    if (m_offer) {
        m_offer->hideIntegrityCheckText();
        m_offer->hide();
    }
    if (m_releaseNotesPage)
        m_releaseNotesPage->hide();
}

// Resolved anew at each call rather than stored, so a manager registered after init is found as
// well.
IDeviceManager* UpdateSoftwareController::devices() const {
    return m_peers.filled(ControllerPeers::Devices).devices;
}

// May be called at any time and repeatedly: disconnecting an empty or already ended connection
// does nothing.
void UpdateSoftwareController::disconnectFinishReturn() {
    disconnect(m_finishReturn);
    disconnect(m_finishReturnFinished);
}

} // namespace ZorivanLorix

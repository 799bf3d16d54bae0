// The start road of the user-interaction manager: the silent sign-in with saved credentials, the
// device as the start finds it (with the report of an operation the device did not finish), the
// information panel, the login dialog the gates run, and the back end's last status.
#include <QCoreApplication>
#include <QWebEngineView>

#include "gui/controllers/device/PendingActionCheck.h"
#include "gui/controllers/login/LoginController.h"
#include "gui/core/BackendStatusRecord.h"
#include "gui/core/Constants.h"
#include "gui/core/IDeviceHelperFactory.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/VersionText.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/server/AccountManager.h"
#include "gui/server/BannerService.h"
#include "gui/server/PixmapFromUrlService.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/IAccountButton.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/login/LoginView.h"

namespace ZorivanLorix {

namespace {
// The summary's display name while no device is current.
const QString kNoDeviceName = QStringLiteral("()");

IDeviceManager* devices() {
    return IDeviceManager::registered();
}

// The login controller shows the signed-in account on the panel's account button.
class PanelAccountButton : public IAccountButton {
public:
    explicit PanelAccountButton(InformationView* panel) : m_panel(panel) {}
    void setAccountButtonText(QString text) override { m_panel->setAccountButtonText(text); }

private:
    InformationView* m_panel;
};

// The objects of one login operation: the dialog in the work area and its web view over the background,
// at the side the layout direction puts the pages. They go with the controller.
boost::shared_ptr<LoginController> makeLoginController(const LorixMainWindow& window, QWidget* workArea,
                                                       int webViewLeft, IAccountButton& accountButton) {
    boost::shared_ptr<LoginController> controller(new LoginController);
    boost::shared_ptr<IView> view(new LoginView(workArea));
    boost::shared_ptr<QWebEngineView> webView(
        new QWebEngineView(findFormWidget(window, QStringLiteral("lorixBackground"))));
    webView->setGeometry(webViewLeft, -6, 723, 660);
    webView->update();
    controller->init(view, &accountButton, webView);
    return controller;
}
} // namespace

void UserInteractionManager::initialLogin() {
    const UserSettingsRecord settings = m_settingsManager->getUserSettings();
    if (settings.user.isEmpty() || settings.password.isEmpty())
        return;
    AccountManager::instance()->login(settings.user, settings.password, true);
    slot_initialLoginFinish();
}

void UserInteractionManager::slot_initialLoginFinish() {
    IAccountManager* accounts = AccountManager::instance();
    if (!accounts->isLoggedIn())
        return;
    QString email;
    if (accounts->getEmail(email))
        m_views.information->setAccountButtonText(email);
}

int UserInteractionManager::runLoginDialog() {
    PanelAccountButton accountButton(m_views.information);
    const boost::shared_ptr<LoginController> controller =
        makeLoginController(*m_window, m_views.workArea, m_loginWebViewLeft, accountButton);
    return controller->runLoginDialog();
}

void UserInteractionManager::runMainStartWorkflow() {
    m_views.menu->DeselectMenuEntry();
    m_window->disableRegisterNewDeviceAction();
    hideAllPages();
    m_views.welcome->show();
    slot_noDeviceSelectedHandler();
    if (devices())
        devices()->resetDeviceInformation();

    IDeviceHelperFactory* factory = IDeviceHelperFactory::instance();
    int result = ViewResultOk;
    try {
        const boost::shared_ptr<IDeviceStateMachine> initializer =
            AccountManager::instance()->isLoggedIn() ? factory->createCurrentRegistrationInitializerMachine()
                                                     : factory->createCurrentDeviceInitializerMachine();
        result = initializer->run();
    } catch (const boost::shared_ptr<DeviceException>&) {
        // Nobody has asked for a device yet: a missing or unreadable one is no error at start.
    }
    if (result == ViewResultNone)
        return;
    if (result != ViewResultCancel && devices() && !devices()->isSoftwareUpToDate()) {
        hideAllPages();
        m_views.welcome->show();
        m_workflowController->RunSoftwareUpdate();
        return;
    }
    m_views.header->setTitle(
        QCoreApplication::translate("ZorivanLorix::UserInteractionManager", "1313||Welcome"));
    RefreshDeviceInformation();
    checkPendingActionFile();
}

void UserInteractionManager::checkPendingActionFile() {
    if (!devices())
        return;
    // The file's own action names the unfinished operation; the user's choice changes nothing here.
    int choice = ViewResultNone;
    reportPendingAction(devices()->getCurrentDevice().driveLetter, choice);
}

void UserInteractionManager::RefreshDeviceInformation() {
    applyStyleSheet();
    if (IDeviceManager* manager = devices()) {
        const DeviceSummary summary = manager->getDeviceSummary();
        if (summary.displayName != kNoDeviceName) {
            InformationView* panel = m_views.information;
            panel->showDeviceInformation(summary.displayName, summary.totalText, summary.freeText,
                                         summary.usedText);
            panel->requestDeviceIcon(summary.pictureUrl);
            panel->showTable();
            const MediaRecord banner = manager->getBannerMedia();
            if (!banner.url.isEmpty()) {
                m_bannerService->selectBannerMedia(QVector<MediaRecord>{banner});
                // Each download keeps its picture for the banner service, so the service lives on.
                auto* pictures = new PixmapFromUrlService(this, m_bannerService.get());
                connect(pictures, &PixmapFromUrlService::pixmapSaved, this,
                        &UserInteractionManager::SetBanner);
                pictures->startDownload(banner.url);
            }
        }
    }
    updateDeviceActions();
}

void UserInteractionManager::updateDeviceActions() {
    IDeviceManager* manager = devices();
    if (manager && manager->isKmlSupported())
        m_window->enableKmlAction();
    else
        m_window->disableKmlAction();
    const bool manual = manager && manager->isManualAvailable();
    if (manual)
        m_window->enableManualAction();
    else
        m_window->disableManualAction();
    m_views.menu->setManualButtonDisabled(!manual);
    updateFileManagerAction();
}

void UserInteractionManager::updateFileManagerAction() {
    IDeviceManager* manager = devices();
    const QString version = manager ? manager->getCurrentDevice().software.version : QString();
    if (isVersionAtLeast(version, kDeviceSoftwareVersion))
        enableFileManagerAction();
    else
        disableFileManagerAction();
}

void UserInteractionManager::slot_noDeviceSelectedHandler() {
    slotShowWelcomeWidgetWithoutBannerRequest();
    applyStyleSheet();
    m_views.information->hideTable();
    m_views.information->setDeviceButtonText(
        QCoreApplication::translate("ZorivanLorix::UserInteractionManager", "1331||My ZORIVAN device"));
    m_window->disableFileManagerAction();
    m_window->disableKmlAction();
    m_window->disableRemoveDeviceAction();
    m_window->disableManualAction();
    m_views.menu->setManualButtonDisabled(true);
}

void UserInteractionManager::resetDeviceInformation() {
    if (devices())
        devices()->resetDeviceInformation();
    m_views.information->hideTable();
    m_views.information->setDeviceButtonText(
        QCoreApplication::translate("ZorivanLorix::UserInteractionManager", "1331||My ZORIVAN device"));
}

bool UserInteractionManager::checkBackendStatus(BackendStatusRecord& status, int& result) {
    try {
        m_statusProgress->checkBackendStatus(status);
        return true;
    } catch (const boost::shared_ptr<CliException>& error) {
        result = handleException(error);
        return false;
    }
}

} // namespace ZorivanLorix

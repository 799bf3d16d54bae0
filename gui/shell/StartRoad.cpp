/*
 * Brings the program from launch to a shown device and keeps the information panel and the device
 * actions in step with the current device. init must come first, because the sign-in and the start
 * workflow use the two managers it stores. Whether an account is signed in picks the state machine
 * with which runMainStartWorkflow looks for a device. The workflow clears the panel, runs that
 * machine, lets endsWithDeviceChoice stop it, and otherwise fills the panel through
 * refreshDeviceInformation. The device manager is looked up at each use and not kept, so the
 * methods check for a missing one.
 */
#include "gui/shell/StartRoad.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTextDocument>
#include <QWebEngineView>

#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/device/PendingActionCheck.h"
#include "gui/controllers/login/LoginController.h"
#include "gui/core/BackendStatusRecord.h"
#include "gui/core/Constants.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/IDeviceHelperFactory.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/VersionText.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/server/PixmapFromUrlService.h"
#include "gui/shell/PanelAccountButton.h"
#include "gui/views/common/GeneralInfoView.h"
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

// A function and not a constant, so the text is looked up at each call in the language installed
// by then. The context string is part of the lookup key and has to match the one in the
// translation files.
QString noDeviceButtonText() {
    return QCoreApplication::translate("ZorivanLorix::UserInteractionManager", "1331||My ZORIVAN device");
}
} // namespace

boost::shared_ptr<LoginController> makeLoginController(const LorixMainWindow& window, IWorkArea& work,
                                                       QWidget* workArea, int webViewLeft,
                                                       IAccountButton& accountButton) {
    boost::shared_ptr<LoginController> controller(new LoginController(work));
    boost::shared_ptr<IView> view(new LoginView(workArea));
    boost::shared_ptr<QWebEngineView> webView(
        new QWebEngineView(findFormWidget(window, QStringLiteral("lorixBackground"))));
    // The coordinates are relative to the background widget, which is the web view's parent. The
    // top of -6 puts its first six pixel rows above that widget's upper edge.
    webView->setGeometry(webViewLeft, -6, 723, 660);
    webView->update();
    controller->init(view, &accountButton, webView);
    return controller;
}

// Keeps references to the host, work area, window and views, so they must all outlive this object.
// The account manager and monitor pointers stay null until init.
StartRoad::StartRoad(IStartRoadHost& host, IWorkArea& work, LorixMainWindow& window, const ShellViews& views)
    : m_host(host), m_work(work), m_window(window), m_views(views),
      m_devicePicture(new PixmapFromUrlService(nullptr, nullptr)) {
    // The views outlive the road.
    m_devicePicture->showEach([this](const QPixmap* picture) {
        // A null picture becomes an empty pixmap, so a picture set earlier is replaced and does
        // not stay beside another device's data.
        m_views.information->setDevicePicture(picture ? *picture : QPixmap());
    });
}

// Defined here because the header only declares PixmapFromUrlService, and the unique_ptr needs the
// complete type to delete it.
StartRoad::~StartRoad() = default;

void StartRoad::init(const ProgramPeers& managers) {
    const ProgramPeers peers = managers.filled(ProgramPeers::Accounts | ProgramPeers::Progress);
    m_accounts = peers.accounts;
    m_monitor = peers.progress;
}

// Does nothing unless both user and password are saved. The login's outcome is not taken from the
// call: initialLoginFinished asks the account manager whether someone is signed in.
void StartRoad::initialLogin() {
    const UserSettingsRecord settings = m_host.userSettings();
    if (settings.user.isEmpty() || settings.password.isEmpty())
        return;
    m_accounts->login(settings.user, settings.password, true);
    initialLoginFinished();
}

void StartRoad::initialLoginFinished() {
    if (!m_accounts->isLoggedIn())
        return;
    QString email;
    if (m_accounts->getEmail(email))
        m_views.information->setAccountButtonText(email);
}

int StartRoad::runLoginDialog() {
    // Declared before the controller, which is handed a reference to it. Locals are destroyed in
    // reverse order, so the button is still there while the controller goes.
    PanelAccountButton accountButton(m_views.information);
    const boost::shared_ptr<LoginController> controller =
        makeLoginController(m_window, m_work, m_views.workArea, m_host.loginWebViewLeft(), accountButton);
    return controller->runLoginDialog();
}

void StartRoad::runMainStartWorkflow() {
    // A close asked for during the steps before is settled first: the device is read once it is given up.
    if (closeStopsFlow(*m_monitor, "the device read"))
        return;
    // From here to the reset, what an earlier device left behind is cleared, so a run that finds
    // no device leaves the panel collapsed and the device actions disabled.
    m_views.menu->DeselectMenuEntry();
    m_window.disableRegisterNewDeviceAction();
    m_work.hideAllPages();
    m_views.welcome->show();
    noDeviceSelected();
    if (IDeviceManager::registered())
        IDeviceManager::registered()->resetDeviceInformation();

    IDeviceHelperFactory* factory = IDeviceHelperFactory::instance();
    // Stays ViewResultOk when the machine throws, so a failed device read does not end the start:
    // the flow goes on to the title, the panel and the pending-action check.
    int result = ViewResultOk;
    boost::shared_ptr<ErrorCode> unreadable;
    try {
        const boost::shared_ptr<IDeviceStateMachine> initializer =
            m_accounts->isLoggedIn() ? factory->createCurrentRegistrationInitializerMachine()
                                     : factory->createCurrentDeviceInitializerMachine();
        result = initializer->run();
    } catch (const boost::shared_ptr<DeviceException>& error) {
        // Nobody has asked for a device yet: a missing one is no error at start. One the back end could
        // not read (its backup folder write-protected, for one) is said in the panel once the start is
        // over, without a dialog: a dialog here would hold the start until someone answers it.
        if (error->getErrorCode() && error->getErrorCode()->code != CG2026)
            unreadable = error->getErrorCode();
    }
    if (endsWithDeviceChoice(result))
        return;
    m_views.header->setTitle(
        QCoreApplication::translate("ZorivanLorix::UserInteractionManager", "1313||Welcome"));
    refreshDeviceInformation();
    if (unreadable)
        sayWhyNoDeviceIsShown(unreadable);
    // The report of an unfinished operation comes after a close that waited (its record stays on the
    // device when the close ends the program, for the next start): one question at a time.
    if (closeStopsFlow(*m_monitor, "the pending-action check"))
        return;
    checkPendingActionFile();
}

// Shows nothing when the catalogue yields no model for the error.
void StartRoad::sayWhyNoDeviceIsShown(const boost::shared_ptr<ErrorCode>& error) {
    const boost::shared_ptr<ErrorModel> model = ErrorDataReader().getErrorModel(error);
    if (!model)
        return;
    // Description and solution are joined by one space: "Not readable." and "Free the folder."
    // give "Not readable. Free the folder." The final trim removes the leading space when the
    // description is empty. The conversion from plain text escapes characters such as < and &,
    // which the label could otherwise take for markup.
    QString text = model->description;
    if (!model->solution.isEmpty())
        text += QLatin1Char(' ') + model->solution;
    // The texts carry the back end's paths as they are.
    m_views.generalInfo->setText(Qt::convertFromPlainText(text.trimmed(), Qt::WhiteSpaceNormal));
    m_views.generalInfo->show();
}

// ViewResultNone ends the flow at once. ViewResultCancel skips the update check and lets the
// caller go on. With another result, outdated device software starts the update and ends the flow,
// while current software or a missing device manager lets it go on.
bool StartRoad::endsWithDeviceChoice(int result) {
    if (result == ViewResultNone)
        return true;
    if (result != ViewResultCancel && IDeviceManager::registered() &&
        !IDeviceManager::registered()->isSoftwareUpToDate()) {
        // The pages are cleared before the host is called, so the update starts from the welcome
        // page and not from the page the device was chosen on.
        m_work.hideAllPages();
        m_views.welcome->show();
        m_host.runSoftwareUpdate();
        return true;
    }
    return false;
}

void StartRoad::checkPendingActionFile() {
    if (!IDeviceManager::registered())
        return;
    // The file's own action names the unfinished operation; the user's choice changes nothing here.
    int choice = ViewResultNone;
    reportPendingAction(IDeviceManager::registered()->getCurrentDevice().driveLetter, choice);
}

// Fills the panel from the device manager's summary. When no device is current the panel is left
// as it is, so a caller that wants it emptied must use resetDeviceInformation or noDeviceSelected.
// The actions are updated in either case.
void StartRoad::refreshDeviceInformation() {
    m_work.applyStyleSheet();
    if (IDeviceManager* manager = IDeviceManager::registered()) {
        const DeviceSummary summary = manager->getDeviceSummary();
        if (summary.displayName != kNoDeviceName) {
            InformationView* panel = m_views.information;
            panel->showDeviceInformation(summary.displayName, summary.totalText, summary.freeText,
                                         summary.usedText);
            // A picture still on its way is dropped: neither its data nor its end reach the new one.
            m_devicePicture->startDownload(summary.pictureUrl);
            // Shown after the new values are set, so a table that was hidden does not appear with
            // the previous device's figures.
            panel->showTable();
            const MediaRecord banner = manager->getBannerMedia();
            // A device without a banner address leaves the banner that is on display untouched.
            if (!banner.url.isEmpty())
                m_host.showDeviceBanner(banner);
        }
    }
    updateDeviceActions();
}

// A missing device manager counts as supporting nothing, so KML and the manual are disabled then.
void StartRoad::updateDeviceActions() {
    IDeviceManager* manager = IDeviceManager::registered();
    if (manager && manager->isKmlSupported())
        m_window.enableKmlAction();
    else
        m_window.disableKmlAction();
    const bool manual = manager && manager->isManualAvailable();
    if (manual)
        m_window.enableManualAction();
    else
        m_window.disableManualAction();
    // The manual can be opened from the window's action and from the menu button. Both follow the
    // same flag, so they cannot disagree.
    m_views.menu->setManualButtonDisabled(!manual);
    updateFileManagerAction();
}

// Without a device manager the version is an empty string and goes through the same comparison as
// a real one.
void StartRoad::updateFileManagerAction() {
    IDeviceManager* manager = IDeviceManager::registered();
    const QString version = manager ? manager->getCurrentDevice().software.version : QString();
    if (isVersionAtLeast(version, kDeviceSoftwareVersion))
        m_window.enableFileManagerAction();
    else
        m_window.disableFileManagerAction();
}

// Changes the display and the actions but leaves the device manager's data alone. The start
// workflow therefore calls the manager's reset itself right after this.
void StartRoad::noDeviceSelected() {
    m_work.showWelcomePage();
    m_work.applyStyleSheet();
    collapsePanel();
    m_window.disableFileManagerAction();
    m_window.disableKmlAction();
    m_window.disableRemoveDeviceAction();
    m_window.disableManualAction();
    m_views.menu->setManualButtonDisabled(true);
}

// The counterpart of noDeviceSelected: it clears the manager's data and the panel, but leaves the
// page and the window's actions as they are.
void StartRoad::resetDeviceInformation() {
    if (IDeviceManager::registered())
        IDeviceManager::registered()->resetDeviceInformation();
    collapsePanel();
}

// Leaves the account button alone, since the sign-in does not depend on a device.
void StartRoad::collapsePanel() {
    m_views.information->hideTable();
    m_views.information->setDeviceButtonText(noDeviceButtonText());
}

// On success result is not written, so a caller that reads it must set it beforehand. Exceptions
// other than CliException pass through to the caller.
bool StartRoad::checkBackendStatus(BackendStatusRecord& status, int& result) {
    try {
        m_monitor->checkBackendStatus(status);
        return true;
    } catch (const boost::shared_ptr<CliException>& error) {
        result = handleException(error);
        return false;
    }
}

} // namespace ZorivanLorix

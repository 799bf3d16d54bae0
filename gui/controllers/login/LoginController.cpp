/*
 * Runs a modal login view and turns the action stored in its model into a call of one of four
 * slots. Three of these load a page of the site into the web view and then block in m_eventLoop,
 * while load signals come back to finishLoadingShop. That handler tells from the pending flags
 * whether a sign-out page or an account page has ended, and starts the next step, shows the page
 * or leaves the loop. A signed-in user who asks for an account page is therefore signed out first,
 * and the flag carries the request over to the next load. init has to run before any of this.
 */
#include "gui/controllers/login/LoginController.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWebEngineHttpRequest>
#include <QWebEngineView>

#include "gui/controllers/login/AccountWebPage.h"
#include "gui/core/ApplicationSettingsFiles.h"
#include "gui/core/Constants.h"
#include "gui/core/GuiEventListner.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/IWorkArea.h"
#include "gui/core/ShownOrigin.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"
#include "gui/server/LoginSequencer.h"
#include "gui/views/common/IAccountButton.h"
#include "gui/views/features/login/LoginModel.h"

namespace ZorivanLorix {

namespace {
// Joined to the site as plain text in pageAddress, so it has to begin with the slash.
const char kAccountPagePath[] = "/lorix/index.html";

// May be null, so both callers test the result before using it.
IUserInteractionManager* loginShell() {
    return IUserInteractionManager::registered();
}
} // namespace

// Stores the collaborators only; the views, the page, the action map and the connections are set
// in init.
LoginController::LoginController(IWorkArea& work, const ControllerPeers& managers)
    : m_work(work), m_peers(managers) {}

LoginController::~LoginController() {
    // Disconnecting comes first, so that no load signal enters a slot while the views below are
    // being released.
    for (QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    m_createAccountPending = m_forgotPasswordPending = m_changePasswordPending = m_logoutPending = false;
    m_email.clear();
    m_password.clear();
    m_eventLoop.quit();
    m_loginView.reset();
    m_webView.reset();
}

void LoginController::init(boost::shared_ptr<IView> loginView, IAccountButton* informationView,
                           boost::shared_ptr<QWebEngineView> webView) {
    if (!loginView || !informationView || !webView) {
        pendingErrorDetail = QStringLiteral("Could not allocate resources!");
        handleCriticalException(createCriticalApplicationException(CG2008, false));
    }
    // Has to precede the connections below, because the progress monitor is the receiver of one of
    // them.
    m_peers = m_peers.filled(ControllerPeers::Accounts | ControllerPeers::Progress |
                             ControllerPeers::Settings | ControllerPeers::Devices);
    m_loginView = loginView;
    m_informationView = informationView;
    m_webView = webView;
    // Every page of this view, the logout page included, runs in a profile that keeps nothing on disk.
    m_page = new AccountWebPage(m_work, m_webView.get());
    m_webView->setPage(m_page);

    // Keys are the action codes the login view leaves in its model; runAction answers a code
    // missing here with ViewResultNone.
    m_actions = {{LoginModel::LogIn, &LoginController::loginClicked_slot},
                 {LoginModel::CreateAccount, &LoginController::createNewAccount_slot},
                 {LoginModel::ChangePassword, &LoginController::changePassword_slot},
                 {LoginModel::ForgottenPassword, &LoginController::forgetPassword_slot}};

    // Queued, so the handler runs after the view's signal has returned: it may load another page,
    // open an error dialog or enter an event loop.
    m_connections[0] = connect(m_webView.get(), &QWebEngineView::loadFinished, this,
                               &LoginController::finishLoadingShop, Qt::QueuedConnection);
    m_connections[1] = connect(m_webView.get(), &QWebEngineView::loadStarted, this,
                               &LoginController::NetworkOperationStartedSlot);
    // Ends the progress display even where finishLoadingShop returns early for a link that left
    // the site.
    m_connections[2] = connect(m_webView.get(), &QWebEngineView::loadFinished, m_peers.progress,
                               &IStatusProgress::runNetworkOperationFinish);
}

int LoginController::runLoginDialog() {
    m_cancelled = false;
    // A page request left from an earlier run would otherwise open after the next sign-out.
    m_createAccountPending = m_forgotPasswordPending = m_changePasswordPending = false;
    const UserSettingsRecord settings = m_peers.settings->getUserSettings();
    boost::shared_ptr<LoginModel> model(new LoginModel);
    // In other cases the dialog opens with the new model's own defaults.
    if (m_peers.accounts->isLoggedIn() || settings.saveCredentials) {
        model->email = settings.user;
        model->password = settings.password;
        model->saveLogin = true;
    }
    m_loginView->setModel(model);
    IEventFilter* filter = EventListenerHolder::instance()->getEventFilter();
    // Attached for the whole run, account pages included, since those block inside runLoginView;
    // update can thus end either.
    filter->attach(this);
    const int result = runLoginView();
    filter->detach(this);
    // update sets m_cancelled while the view or a page is open, and that overrides whatever result
    // the view returned.
    return m_cancelled ? int(ViewResultNone) : result;
}

// Only Ok and Next run the chosen action, whose result then replaces the view's. Cancel leads to
// the welcome widget, and other results pass through unchanged.
int LoginController::runLoginView() {
    const int result = m_loginView->showModal();
    if (result == ViewResultCancel) {
        Q_EMIT showWelcomeWidget_signal();
        return ViewResultCancel;
    }
    if (result == ViewResultOk || result == ViewResultNext)
        return runAction(boost::static_pointer_cast<LoginModel>(m_loginView->getModel())->action);
    return result;
}

int LoginController::runAction(int action) {
    const auto found = m_actions.find(action);
    return found == m_actions.end() ? int(ViewResultNone) : (this->*(found->second))();
}

int LoginController::loginClicked_slot() {
    const boost::shared_ptr<LoginModel> model =
        boost::static_pointer_cast<LoginModel>(m_loginView->getModel());
    // Copied into members because loginFinish_slot takes no arguments and reads them from there.
    m_email = model->email;
    m_password = model->password;
    m_saveLogin = model->saveLogin;
    int result = m_peers.accounts->login(m_email, m_password, false);
    if (result == ViewResultOk) {
        loginFinish_slot();
        return ViewResultOk;
    }
    // Any result but Ok leaves the window as signed out: neutral button text, no registrations,
    // refreshed device information.
    resetLoginInfoSlot();
    if (m_peers.devices)
        m_peers.devices->clearRegistrations();
    refreshDeviceInformation();
    // Back reopens the dialog, and the result of that new round becomes this one's. Each further
    // Back nests one call deeper.
    if (result == ViewResultBack)
        result = runLoginView();
    return result;
}

void LoginController::loginFinish_slot() {
    m_informationView->setAccountButtonText(m_email);
    // Read first and written back whole, so that settings not touched here keep their values.
    UserSettingsRecord settings = m_peers.settings->getUserSettings();
    settings.user = m_email;
    // Kept only when the user asked for it: otherwise no password is written anywhere.
    settings.password = m_saveLogin ? m_password : QString();
    // With saving off, the e-mail is still stored, but with an empty password and this flag false,
    // so a later dialog is filled in only while the account is signed in.
    settings.saveCredentials = m_saveLogin;
    try {
        m_peers.settings->setUserSettings(settings);
    } catch (const boost::shared_ptr<CriticalApplicationException>& error) {
        handleCriticalException(error);
    }
}

int LoginController::createNewAccount_slot() {
    return openAccountPage(QStringLiteral("registerUser"), m_createAccountPending);
}

int LoginController::changePassword_slot() {
    return openAccountPage(QStringLiteral("changePassword"), m_changePasswordPending);
}

int LoginController::forgetPassword_slot() {
    return openAccountPage(QStringLiteral("passwordForgotten"), m_forgotPasswordPending);
}

// Called up to twice for one request: while signed in it records the request in pending and signs
// out; finishLoadingShop then calls the slot again, which must find the account signed out to
// reach the loading part.
int LoginController::openAccountPage(const QString& identifier, bool& pending) {
    m_webView->setMouseTracking(true);
    m_webView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Makes finishLoadingShop treat the next load as an account page; the sign-out branch below
    // sets it again.
    m_logoutPending = false;
    if (m_peers.accounts->isLoggedIn()) {
        // The page opens once the logout page has loaded.
        pending = true;
        logoutMenuClicked_slot();
        return ViewResultOk;
    }
    m_work.deselectMenuEntry();
    applyWebSettings();
    const boost::shared_ptr<LoginModel> model =
        boost::static_pointer_cast<LoginModel>(m_loginView->getModel());
    m_email = model->email;
    m_password = model->password;
    const QUrl address = pageAddress(identifier, m_email);
    if (address.isEmpty())
        return handleException(createApplicationException(CG2006, false));
    loadPage(address);
    m_peers.progress->startNetworkOperation();
    if (QWidget* parent = m_webView->parentWidget()) {
        parent->raise();
        parent->show();
    }
    // Blocks while the user works in the page. A successful load does not end the loop; update, or
    // a failed load that is not retried, does.
    m_eventLoop.exec();
    return ViewResultOk;
}

// An empty result means failure, with the reason left in pendingErrorDetail for the caller's
// error.
QUrl LoginController::pageAddress(const QString& identifier, const QString& email) {
    const QString site = m_peers.settings->getServerUrls().resolvedSite;
    if (site.isEmpty()) {
        pendingErrorDetail = QStringLiteral("Resolve site address empty.");
        return QUrl();
    }
    // The pages carry the account's e-mail: only to a site the settings keep (https, or http to this
    // machine).
    if (!ApplicationSettingsFiles::isAcceptedAddress(site)) {
        pendingErrorDetail = QStringLiteral("Resolve site address refused.");
        return QUrl();
    }
    QUrl address(site + QLatin1String(kAccountPagePath));
    // The e-mail is percent-encoded so that its characters cannot act as query syntax: a&b becomes
    // a%26b and stays one value.
    address.setQuery(QStringLiteral("content_identifier=") + identifier + QStringLiteral("&email=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(email)),
                     QUrl::StrictMode);
    return address;
}

void LoginController::loadPage(const QUrl& address) {
    // The hosts are set anew before each load, so they match the settings the address was built
    // from.
    m_page->setSiteHost(address.host());
    m_page->setOwnHosts(ownServerHosts(m_peers.settings->getServerUrls()));
    QWebEngineHttpRequest request(address, QWebEngineHttpRequest::Post);
    m_webView->load(request);
}

void LoginController::logoutMenuClicked_slot() {
    if (IUserInteractionManager* manager = loginShell())
        manager->setGroupSelectionStopFlag(1);
    m_logoutPending = true;
    // When the sign-out is just the first step towards an account page, the welcome widget is not
    // asked for.
    if (!m_createAccountPending && !m_changePasswordPending && !m_forgotPasswordPending)
        Q_EMIT showWelcomeWidget_signal();
    if (!m_peers.accounts->isLoggedIn()) {
        Q_EMIT showWelcomeWidget_signal();
        return;
    }
    // Read while the account is still signed in, because the address of the logout page needs it.
    if (!m_peers.accounts->getEmail(m_email))
        return;
    // The sign-out itself does not wait for the page, so a page that fails to load cannot prevent
    // it.
    m_peers.accounts->logout();
    resetLoginInfoSlot();
    const QUrl address = pageAddress(QStringLiteral("logout"), m_email);
    if (address.isEmpty()) {
        // No page to load: the sign-out is done, the device is established without registration, and
        // a page asked for after it would fail the same way.
        m_logoutPending = false;
        m_createAccountPending = m_changePasswordPending = m_forgotPasswordPending = false;
        refreshDeviceInformation();
        updateDeviceAfterLogout();
        return;
    }
    loadPage(address);
    m_peers.progress->startNetworkOperation();
    m_eventLoop.exec();
}

void LoginController::finishLoadingShop(bool ok) {
    // A link that left the site opened in the desktop's browser: the page shown stays, nothing failed.
    if (!ok && m_page->takeLeftSite())
        return;
    // Done for a failed logout page as well, since the account was signed out before it was
    // loaded.
    if (m_logoutPending) {
        if (m_peers.devices)
            m_peers.devices->clearRegistrations();
        refreshDeviceInformation();
    }
    m_webView->stop();
    m_peers.progress->runNetworkOperationFinish();
    if (ok) {
        // The two arrays run in parallel: a flag and its slot must keep the same index. With only
        // m_changePasswordPending set, i = 1 matches, the flag is cleared and changePassword_slot
        // loads its page. Clearing comes before the call, or the end of that load would start the
        // slot again.
        bool* pending[] = {&m_createAccountPending, &m_changePasswordPending, &m_forgotPasswordPending};
        int (LoginController::*actions[])() = {&LoginController::createNewAccount_slot,
                                               &LoginController::changePassword_slot,
                                               &LoginController::forgetPassword_slot};
        for (int i = 0; i < 3; ++i) {
            if (*pending[i]) {
                *pending[i] = false;
                (this->*actions[i])();
                return;
            }
        }
        // An account page has loaded: it is shown, and the loop in openAccountPage keeps running
        // for the user.
        if (!m_logoutPending) {
            if (QWidget* parent = m_webView->parentWidget()) {
                parent->hide();
                parent->show();
            }
            m_webView->raise();
            m_webView->show();
            return;
        }
    }
    // A plain sign-out ends here whether or not its page loaded, without an error message.
    if (m_logoutPending && !m_createAccountPending && !m_changePasswordPending && !m_forgotPasswordPending) {
        updateDeviceAfterLogout();
        m_eventLoop.quit();
        return;
    }
    // Only a failed load gets this far, as each successful one has returned above.
    const boost::shared_ptr<ConnectionLostException> error = createConnectionLostException(CG2009, false);
    m_peers.progress->runNetworkOperationFinish();
    // Retry repeats the action chosen in the login dialog, so after a failed link inside a page it
    // starts again from that action's first page.
    if (handleException(error) == ViewResultRetry)
        runAction(boost::static_pointer_cast<LoginModel>(m_loginView->getModel())->action);
    else
        m_eventLoop.quit();
}

void LoginController::updateDeviceAfterLogout() {
    updateDeviceWithoutRegistration(m_peers.devices);
}

// Also runs for loads the user starts inside the page, not just for those from loadPage.
void LoginController::NetworkOperationStartedSlot() {
    m_peers.progress->startNetworkOperation();
}

void LoginController::resetLoginInfoSlot() {
    m_informationView->setAccountButtonText(
        QCoreApplication::translate("ZorivanLorix::LoginController", "1241||My ZORIVAN account"));
}

void LoginController::applyWebSettings() {
    AccountWebPage::applyViewSettings(*m_webView);
}

// Ends both places where the controller may be blocked, the page's event loop and the modal login
// view; runLoginDialog then reports ViewResultNone.
void LoginController::update() {
    m_eventLoop.quit();
    m_loginView->abort();
    m_webView->hide();
    m_cancelled = true;
}

void LoginController::refreshDeviceInformation() {
    if (IUserInteractionManager* manager = loginShell())
        manager->RefreshDeviceInformation();
}

} // namespace ZorivanLorix

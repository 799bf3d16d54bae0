/*
 * Loads the shop into a web view, with init() required before any visit. A visit without a known
 * site sends a query first; its answer is stored and the visit starts over, now reaching
 * loadShopPage(), which checks the registration and the address and posts the request. The web
 * view's start and finish signals then drive LoadSt() and LoadFn(), which hold the network wait
 * and choose between showing the page, falling back and offering a retry. The flags for
 * background, custom page and sent request carry the kind of visit from the request to its finish.
 */
#include "gui/controllers/shop/ShopController.h"

#include <QWebEngineHttpRequest>
#include <QWebEngineView>

#include "gui/controllers/login/AccountWebPage.h"
#include "gui/controllers/shop/ShopRequest.h"
#include "gui/core/ApplicationSettingsFiles.h"
#include "gui/core/Constants.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/ProgramEnvironment.h"
#include "gui/core/ShownOrigin.h"
#include "gui/core/StartFileReader.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

namespace {
const int kLoadLimitMs = 180000;
const int kRetryPauseMs = 10;
const QString kUpgraded = QStringLiteral("UPGRADED");

StartFileReader* startFile() {
    return StartFileReader::instance(QString());
}
} // namespace

ShopController::ShopController(IWorkArea& work, const ControllerPeers& peers) : m_work(work), m_peers(peers) {
    m_retryTimer.setSingleShot(true);
    m_loadTimer.setSingleShot(true);
    // The overload without arguments is chosen, so a retry is a foreground visit to the start
    // page.
    connect(&m_retryTimer, &QTimer::timeout, this, qOverload<>(&ShopController::ShowView));
}

ShopController::~ShopController() {
    m_retryTimer.disconnect();
    m_loadTimer.disconnect();
    // A load still running holds a wait that LoadFn can no longer end, so it is given back here.
    // The null check covers a controller destroyed before init filled the managers.
    if (m_loading && m_peers.progress)
        m_peers.progress->runNetworkOperationFinish();
}

void ShopController::init(QWebEngineView* webView) {
    m_peers =
        m_peers.filled(ControllerPeers::Settings | ControllerPeers::Devices | ControllerPeers::Progress |
                       ControllerPeers::Queries | ControllerPeers::Accounts);
    m_webView = webView;
    // Nothing of the shop is kept on disk, and a link away from the site opens in the desktop's browser.
    m_page = new AccountWebPage(m_work, m_webView);
    m_webView->setPage(m_page);
    // Queued, so both slots run from the event loop and not inside the web view's own signal;
    // LoadFn may open an error window.
    connect(m_webView, &QWebEngineView::loadStarted, this, &ShopController::LoadSt, Qt::QueuedConnection);
    connect(m_webView, &QWebEngineView::loadFinished, this, &ShopController::LoadFn, Qt::QueuedConnection);
    // The time limit only stops the view; the wait and the flags are left for LoadFn to settle.
    connect(&m_loadTimer, &QTimer::timeout, m_webView, &QWebEngineView::stop);
}

void ShopController::ShowView() {
    ShowView(false);
}

void ShopController::ShowView(bool background) {
    m_background = background;
    m_customPage = false;
    const QString site = m_peers.settings->getServerUrls().resolvedSite;
    if (site.isEmpty()) {
        // This wait is ended by whichever follows, resolveSiteFinish or resolveSiteRefused; each
        // does so first, before an error window can open.
        m_peers.progress->startNetworkOperation();
        // A refused start (another query runs) brings no answer: the wait ends now, with its error.
        queryOnce(
            *m_peers.queries, ServerQueryType::RESOLVE_SITE, {}, this, [this]() { resolveSiteFinish(); },
            [this]() { resolveSiteRefused(); });
        return;
    }
    loadShopPage(QUrl(site + QLatin1String(kShopPagePath)));
}

QUrl ShopController::customPageUrl() const {
    return customShopPageAddress(m_peers.settings->getServerUrls().resolvedSite, startFile()->getUrl());
}

void ShopController::ShowCustomPage() {
    // Without a site the start file's page has no address: the start page resolves the site first
    // (and offers Retry when it cannot).
    if (m_peers.settings->getServerUrls().resolvedSite.isEmpty()) {
        ShowView(false);
        return;
    }
    m_customPage = true;
    m_background = false;
    loadShopPage(customPageUrl());
}

void ShopController::resolveSiteRefused() {
    m_peers.progress->runNetworkOperationFinish();
    if (handleException(createConnectionLostException(CG2009, false)) == ViewResultRetry)
        ShowView(false);
    else
        Q_EMIT ShopFinishLoading();
}

void ShopController::resolveSiteFinish() {
    m_peers.progress->runNetworkOperationFinish();
    WebsiteInfo site;
    int choice = ViewResultNone;
    // Cleared only when the result call returns without throwing, so a choice other than Retry
    // still counts as a failure. The retry itself waits until the catch blocks are left.
    bool failed = true;
    try {
        m_peers.queries->getResolveSiteResult(site);
        failed = false;
    } catch (const boost::shared_ptr<ServerException>& error) {
        choice = handleException(error);
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        choice = handleException(error);
    }
    if (failed) {
        if (choice == ViewResultRetry)
            ShowView(false);
        else
            Q_EMIT ShopFinishLoading();
        return;
    }
    // The query can succeed and still name no site; storing that would send ShowView straight into
    // another query.
    if (site.url.isEmpty()) {
        if (handleException(createApplicationException(CG2006, false)) == ViewResultRetry)
            ShowView(false);
        else
            showWelcomeAndFinish();
        return;
    }
    // Must come before ShowView, which reads the stored site to decide whether to query again.
    m_peers.settings->setResolvedSite(site.url);
    ShowView(false);
}

void ShopController::showWelcomeAndFinish() {
    Q_EMIT ShowWelcomeWidgetSignal();
    Q_EMIT ShopFinishLoading();
}

void ShopController::loadShopPage(const QUrl& page) {
    // Ends what an earlier visit left running: a pending retry would start a second load, and an
    // old time limit would stop the new one.
    m_retryTimer.stop();
    m_loadTimer.stop();
    const RegistrationRecord registration =
        m_peers.devices ? m_peers.devices->getCurrentRegistration() : RegistrationRecord();
    // A background visit skips this refusal and loads on without a window. In the foreground, a
    // registration named Alpha is reported with the upgraded name Alpha_upgrade, and the answer to
    // the error is ignored, so there is no retry.
    if (registration.registrationStatus == kUpgraded && !m_background) {
        Q_EMIT ShowWelcomeWidgetSignal();
        const boost::shared_ptr<ApplicationException> error = createApplicationException(CG2031, false);
        error->getErrorCode()->parameters[QStringLiteral("REGISTRATION_NAME")] = registration.name;
        error->getErrorCode()->parameters[QStringLiteral("UPGRADED_REGISTRATION_NAME")] =
            registration.name + QStringLiteral("_upgrade");
        handleException(error);
        Q_EMIT ShopFinishLoading();
        return;
    }
    // The request carries the password: only to a site the settings keep (https, or http to this
    // machine).
    if (!page.isValid() || !ApplicationSettingsFiles::isAcceptedAddress(page.toString())) {
        GuiLogger::instance()->addEntry(QStringLiteral("LorixShop refused site ") + page.host());
        Q_EMIT ShopFinishLoading();
        return;
    }
    applyWebSettings();
    UserSettingsRecord settings = m_peers.settings->getUserSettings();
    // The signed-in account, also when the user did not let the program keep its password.
    QString email;
    QString password;
    // Email and password replace the stored pair only together: if either cannot be read, both
    // stored values stay.
    if (m_peers.accounts->isLoggedIn() && m_peers.accounts->getEmail(email) &&
        m_peers.accounts->getPassword(password)) {
        settings.user = email;
        settings.password = password;
    }
    const RegistrationRecord current =
        m_peers.devices ? m_peers.devices->getCurrentRegistration() : RegistrationRecord();
    StartFileReader* reader = startFile();
    const QUrl request = shopRequestAddress(page, settings, current.id, reader->getParameters());
    // The start file's extras go with one request only.
    reader->clearParameters();
    GuiLogger::instance()->addEntry(QStringLiteral("LorixShop request ") + shopRequestLogText(request));
    // The page gets its hosts before the load starts, so they are in place for the first
    // navigation.
    m_page->setSiteHost(page.host());
    m_page->setOwnHosts(ownServerHosts(m_peers.settings->getServerUrls()));
    m_webView->load(QWebEngineHttpRequest(request, QWebEngineHttpRequest::Post));
    // Marks the coming finish as the answer to this request. LoadFn clears it, so a later failed
    // load inside the view, such as a followed link, raises no error window.
    m_requestSent = true;
}

void ShopController::applyWebSettings() {
    // Nothing of the shop is kept on disk: its page's profile is off the record.
    AccountWebPage::applyViewSettings(*m_webView);
}

void ShopController::LoadSt() {
    // Several starts before one finish share a single wait, matching the single end in LoadFn, but
    // each start begins the time limit anew.
    if (!m_loading) {
        m_loading = true;
        m_peers.progress->startNetworkOperation();
    }
    m_loadTimer.start(timeoutMilliseconds(kLoadLimitMs));
}

void ShopController::LoadFn(bool ok) {
    m_loadTimer.stop();
    if (m_loading) {
        m_loading = false;
        m_peers.progress->runNetworkOperationFinish();
    }
    // Sent before the outcome is looked at, so a visit that falls back or is retried signals again
    // when its next load ends.
    Q_EMIT ShopFinishLoading();
    if (ok || !m_requestSent) {
        m_requestSent = false;
        if (!m_background) {
            m_webView->raise();
            m_webView->show();
        }
        return;
    }
    m_requestSent = false;
    // A failed custom page falls back to the start page without an error. ShowView clears the
    // flag, so a second failure reaches the error below and cannot loop.
    if (m_customPage) {
        ShowView(false);
        return;
    }
    // Retry goes through the timer, which lets this slot return before the next load begins, with
    // the wait view already up. Any other choice needs nothing more, as the finish was signalled
    // above.
    if (handleException(createConnectionLostException(CG2009, false)) == ViewResultRetry) {
        m_peers.progress->showWaitView();
        m_retryTimer.start(timeoutMilliseconds(kRetryPauseMs));
    }
}

} // namespace ZorivanLorix

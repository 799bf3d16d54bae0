/*
 * Runs login and logout by building a login controller for each, and keeps logins from
 * overlapping. m_loginRunning covers the shop's loading and the sequencer's run; a loginHandler()
 * call in that time only sets m_loginQueued, which showLogin() acts on once the host has been told
 * that the sequence is over.
 */
#include "gui/shell/AccountFlows.h"

#include "gui/controllers/login/LoginController.h"
#include "gui/core/IFeaturePage.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/server/LoginSequencer.h"
#include "gui/shell/PanelAccountButton.h"
#include "gui/shell/StartRoad.h"
#include "gui/views/common/LorixMainMenu.h"

namespace ZorivanLorix {

AccountFlows::AccountFlows(IAccountFlowsHost& host, IWorkArea& work, LorixMainWindow& window,
                           const ShellViews& views)
    : m_host(host), m_work(work), m_window(window), m_views(views) {}

AccountFlows::~AccountFlows() = default;

void AccountFlows::attachShop(IFeaturePage* shopLoad, const ProgramPeers& managers) {
    m_monitor = managers.filled(ProgramPeers::Progress).progress;
    m_shopLoad = shopLoad;
}

void AccountFlows::loginHandler() {
    m_views.menu->DeselectMenuEntry();
    m_work.showWelcomePage();
    if (m_loginRunning) {
        m_loginQueued = true;
        return;
    }
    showLogin();
}

void AccountFlows::loadShopOnce() {
    if (m_shopLoadedOnce || !m_shopLoad)
        return;
    // Set before open(), so the page is opened once at most, even if that load fails. Without a
    // shop page the flag stays false, and a page attached later is still loaded.
    m_shopLoadedOnce = true;
    m_monitor->startNetworkOperation();
    m_shopLoad->open();
    m_monitor->runNetworkOperationFinish();
}

void AccountFlows::showLogin() {
    // The shop's warm-up counts as part of the login: a click meanwhile waits for its end too.
    m_loginRunning = true;
    loadShopOnce();
    // A click during the warm-up asked for the login that starts now.
    m_loginQueued = false;
    {
        // Declared before the sequencer, so it is destroyed after it; both are gone before
        // m_loginRunning is cleared.
        PanelAccountButton accountButton(m_views.information);
        LoginSequencer sequencer;
        sequencer.init(makeLoginController(m_window, m_work, m_views.workArea, m_host.loginWebViewLeft(), accountButton));
        sequencer.run();
    }
    m_loginRunning = false;
    m_host.loginSequenceFinished();
    // A flag, not a counter: three clicks during one login lead to a single further login.
    if (m_loginQueued) {
        m_loginQueued = false;
        showLogin();
    }
}

void AccountFlows::logout() {
    m_work.returnToWelcomePage();
    PanelAccountButton accountButton(m_views.information);
    const boost::shared_ptr<LoginController> controller =
        makeLoginController(m_window, m_work, m_views.workArea, m_host.loginWebViewLeft(), accountButton);
    controller->logoutMenuClicked_slot();
}

} // namespace ZorivanLorix

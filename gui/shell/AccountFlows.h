#pragma once
// Login and logout from the panel and the menu. The first login of a run loads the shop page in the
// background first and waits until it has loaded (or until it is clear that nothing loads); a login
// asked for while one runs starts right after it, never in between.

#include "gui/core/ProgramPeers.h"
#include "gui/shell/IAccountFlowsHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class IFeaturePage;
class IStatusProgress;
class IWorkArea;
class LorixMainWindow;

class AccountFlows {
public:
    AccountFlows(IAccountFlowsHost& host, IWorkArea& work, LorixMainWindow& window, const ShellViews& views);
    ~AccountFlows();

    // The shop page's load in the background, which the first login opens and which returns once the page
    // has loaded (none without a shop page); the monitor is the program's where none is given.
    void attachShop(IFeaturePage* shopLoad, const ProgramPeers& managers = {});

    void loginHandler();
    void showLogin();
    void logout();

private:
    void loadShopOnce();

    IAccountFlowsHost& m_host;
    IWorkArea& m_work;
    LorixMainWindow& m_window;
    const ShellViews& m_views;
    IFeaturePage* m_shopLoad = nullptr;
    IStatusProgress* m_monitor = nullptr;
    bool m_loginRunning = false;
    bool m_loginQueued = false;
    bool m_shopLoadedOnce = false;
};

} // namespace ZorivanLorix

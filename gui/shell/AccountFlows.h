#pragma once
// Login and logout from the panel and the menu. The first login of a run loads the shop page in the
// background first and waits until it has loaded (or until it is clear that nothing loads); a login
// asked for while one runs starts right after it, never in between.

#include <memory>

#include "gui/shell/IAccountFlowsHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class IStatusProgress;
class IWorkArea;
class LorixMainWindow;
class ShopController;

class AccountFlows {
public:
    AccountFlows(IAccountFlowsHost& host, IWorkArea& work, LorixMainWindow& window, const ShellViews& views);
    ~AccountFlows();

    // The shop controller in the shop web view (a controller of the start's fixed order).
    ShopController* createShopController(IStatusProgress* monitor = nullptr);
    ShopController* shop() const { return m_shop.get(); }

    void loginHandler();
    void showLogin();
    void logout();
    bool loginRunning() const { return m_loginRunning; }

private:
    void loadShopOnce();

    IAccountFlowsHost& m_host;
    IWorkArea& m_work;
    LorixMainWindow& m_window;
    const ShellViews& m_views;
    std::unique_ptr<ShopController> m_shop;
    IStatusProgress* m_monitor = nullptr;
    bool m_loginRunning = false;
    bool m_loginQueued = false;
    bool m_shopLoadedOnce = false;
};

} // namespace ZorivanLorix

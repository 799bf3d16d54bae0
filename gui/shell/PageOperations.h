#pragma once
// The pages the workflow controller's gates open once the software, the sign-in and the device allow
// it, and the ones the start file asks for. Pages whose controllers are not part of the program yet
// record that they were asked for, and the welcome page stays.

#include "gui/shell/IPageOperationsHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class DownloadContentController;
struct ShellControllers;
class ShopController;

class PageOperations {
public:
    PageOperations(IPageOperationsHost& host, const ShellViews& views);
    // The feature controllers, once the start has made them (the pages do nothing before).
    void attachControllers(ShellControllers* controllers) { m_controllers = controllers; }
    // The shop pages load through it once it is there.
    void setShopController(ShopController* shop) { m_shop = shop; }

    void showShopPage();
    void showCustomShopPage();
    void showDownloadPage();
    void showCustomDownload();

    // The controller of the download pages, once the controllers exist.
    void attachDownloadController(DownloadContentController* controller) { m_download = controller; }

private:
    void prepareShopView();

    IPageOperationsHost& m_host;
    const ShellViews& m_views;
    DownloadContentController* m_download = nullptr;
    ShellControllers* m_controllers = nullptr;
    ShopController* m_shop = nullptr;
};

} // namespace ZorivanLorix

/*
 * Opens the shop and download pages by preparing the shared header, info text or web view first
 * and then handing over to the page's controller. Without an attached controller the preparation
 * still happens, but no page is loaded.
 */
#include "gui/shell/PageOperations.h"

#include <QCoreApplication>
#include <QWidget>

#include "gui/controllers/download/DownloadContentController.h"
#include "gui/controllers/shop/ShopController.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/ShellControllers.h"
#include "gui/shell/ShellTexts.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/WaitView.h"

namespace ZorivanLorix {

// Both references are kept, so the host and the views must outlive this object.
PageOperations::PageOperations(IPageOperationsHost& host, const ShellViews& views)
    : m_host(host), m_views(views) {}

void PageOperations::prepareShopView() {
    // Mouse tracking delivers move events with no button pressed, and the fixed policy makes a
    // layout keep the view at its size hint. The view must exist by now, as the pointer is used
    // unchecked.
    m_views.shopWebView->setMouseTracking(true);
    m_views.shopWebView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_host.setHeaderTitle(QString());
}

void PageOperations::showShopPage() {
    prepareShopView();
    if (m_shop)
        m_shop->ShowView(false);
}

void PageOperations::showCustomShopPage() {
    prepareShopView();
    m_views.menu->HighlightShopMenuEntry();
    if (m_shop)
        m_shop->ShowCustomPage();
}

void PageOperations::showDownloadPage() {
    m_host.setHeaderTitle(shellText(kDownloadPageTitleKey));
    m_host.setInfoText(shellText(kDownloadPageInfoKey));
    if (m_download)
        m_download->RunDownloadProcess();
}

void PageOperations::showCustomDownload() {
    m_host.setHeaderTitle(shellText(kDownloadPageTitleKey));
    m_host.setInfoText(shellText(kDownloadPageInfoKey));
    m_views.menu->HighlightDownloadMenuEntry();
    if (m_download)
        m_download->requestContentList();
}

} // namespace ZorivanLorix

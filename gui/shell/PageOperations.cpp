#include "gui/shell/PageOperations.h"

#include <QCoreApplication>
#include <QWidget>

#include "gui/contacts/SyncController.h"
#include "gui/controllers/DialogControllerFactory.h"
#include "gui/controllers/backup/BackupRestoreController.h"
#include "gui/controllers/download/DownloadContentController.h"
#include "gui/controllers/shop/ShopController.h"
#include "gui/core/IDeviceManager.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/LinkOpener.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/ShellControllers.h"
#include "gui/shell/ShellTexts.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/WaitView.h"

namespace ZorivanLorix {

PageOperations::PageOperations(IPageOperationsHost& host, const ShellViews& views)
    : m_host(host), m_views(views) {}

void PageOperations::openManual() {
    m_host.setHeaderTitle(shellText(kWelcomeTitleKey));
    IDeviceManager* devices = IDeviceManager::registered();
    const QString address = devices ? devices->getManualUrl() : QString();
    if (!address.isEmpty())
        LinkOpener::open(address);
}

void PageOperations::prepareShopView() {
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

void PageOperations::showBackupPage() {
    m_host.setHeaderTitle(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1320||Backup & Restore")));
    m_host.setInfoText(shellText(
        QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                          "1425||Click on 'Create new backup' in order to create a backup of your ZORIVAN "
                          "device memory card. If a "
                          "backup was created already, then click on 'Updating a backup' in order to update "
                          "this backup. Click on "
                          "'Restore' in order to restore your device to the status of the backup.")));
    m_views.menu->HighlightBackupMenuEntry();
    if (m_controllers)
        m_controllers->backupRestore->requestBackups(false);
}

void PageOperations::showBackupPageFromDownload() {
    m_host.setHeaderTitle(QString());
    if (m_controllers)
        m_controllers->backupRestore->requestBackups(true);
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

void PageOperations::showContactsImportPage() {
    const boost::shared_ptr<SyncController> controller =
        DialogControllerFactory::instance()->createSyncController();
    m_host.setHeaderTitle(
        shellText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1797||Import Contacts")));
    const int result = controller->run();
    if (result == ViewResultCancel || result == ViewResultNext)
        m_host.slot_showWelcomeWidget();
}

} // namespace ZorivanLorix

#include "gui/controllers/download/DownloadContentController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QWidget>
#include <cmath>

#include "gui/backend/CommandManager.h"
#include "gui/backend/SharedMemoryChannelOwner.h"
#include "gui/controllers/download/DownloadListRules.h"
#include "gui/controllers/download/InstallationResultPage.h"
#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"
#include "gui/core/DownloadTexts.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/ICommandManager.h"
#include "gui/controllers/device/CurrentDeviceUpdater.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/SettingsManager.h"
#include "gui/core/StartFileReader.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/IntegrityCheckPopUp.h"
#include "gui/views/features/download/DownloadComponentView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"

namespace ZorivanLorix {

namespace {
const char kContext[] = "ZorivanLorix::DownloadContentController";
// Where a list item keeps its content item: the index into the kept list and the list it is in.
constexpr int kItemIndexRole = Qt::UserRole;
constexpr int kPurchasedRole = Qt::UserRole + 1;
// The back-end operations this controller follows, and the statuses of a failed validation.
constexpr int kInstallPackageOperation = 7;
constexpr int kCheckSizeOperation = 8;
constexpr int kAbortStatus = 8;
constexpr int kValidationStatus = 17;
// The download server refused a package: its address has expired.
constexpr int kExpiredAddressExitCode = 1142;

QString text(const char* key) {
    return QCoreApplication::translate(kContext, key);
}
} // namespace

DownloadContentController::DownloadContentController(QWidget* workArea, ProductGroupSelectionView* groupView,
                                                     IntegrityCheckPopUp* integrityCheckPopUp)
    : QObject(nullptr), m_parentWidget(workArea), m_productGroupSelectionView(groupView),
      m_integrityCheckPopUp(integrityCheckPopUp) {
    if (workArea) {
        m_downloadContentView = workArea->findChild<DownloadContentView*>(QStringLiteral("DownloadContentView"));
        m_selectDownloadView = workArea->findChild<SelectDownloadView*>(QStringLiteral("SelectDownloadView"));
    }
    if (m_downloadContentView) {
        for (QListWidget* list : {m_downloadContentView->purchasedList(), m_downloadContentView->freeList()}) {
            list->viewport()->installEventFilter(this);
            connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    [this, list]() { makeVisibleRows(list); });
        }
    }
    m_resultPage.reset(new InstallationResultPage(workArea));
    connect(m_resultPage.get(), &InstallationResultPage::returnToWelcome, this,
            &DownloadContentController::showWelcomeWidget_signal);
    m_questionView = new DeleteBackupView(workArea);
    m_questionView->hide();
    m_confirmationView = new GeneralConfirmationView(workArea);
    m_confirmationView->closeView();
}

DownloadContentController::~DownloadContentController() {
    if (m_productGroupSelectionView) {
        disconnect(m_productGroupSelectionView, &ProductGroupSelectionView::CallCheckSize_signal, this, nullptr);
        disconnect(m_productGroupSelectionView, &ProductGroupSelectionView::RequestContentUrl_signal, this,
                   nullptr);
    }
    if (m_selectDownloadView)
        m_selectDownloadView->disconnect(this);
    if (m_queryManager)
        m_queryManager->disconnect(this);
    if (m_statusProgress)
        m_statusProgress->disconnect(this);
    for (QWidget* own : {static_cast<QWidget*>(m_questionView),
                         static_cast<QWidget*>(m_confirmationView)}) {
        if (own) {
            own->disconnect(this);
            disconnect(this, nullptr, own, nullptr);
            own->deleteLater();
        }
    }
}

void DownloadContentController::init(StartFileReader* startFile) {
    init(startFile, Peers());
}

OperationalInformationView* DownloadContentController::resultPage() const {
    return m_resultPage->view();
}

GeneralConfirmationView* DownloadContentController::confirmationView() const {
    return m_confirmationView;
}

DeleteBackupView* DownloadContentController::questionView() const {
    return m_questionView;
}

void DownloadContentController::init(StartFileReader* startFile, const Peers& peers) {
    m_startFile = startFile ? startFile : StartFileReader::instance(QString());
    m_queryManager = IQueryManager::registered();
    m_deviceManager = IDeviceManager::registered();
    m_statusProgress = peers.progress ? peers.progress : IStatusProgress::instance();
    m_commandManager = peers.commands ? peers.commands : CommandManager::instance();
    m_settingsManager = peers.settings ? peers.settings : SettingsManager::instance(QString(), QString());
    if (m_productGroupSelectionView) {
        connect(m_productGroupSelectionView, &ProductGroupSelectionView::CallCheckSize_signal, this,
                &DownloadContentController::CallCheckSize_slot);
        connect(m_productGroupSelectionView, &ProductGroupSelectionView::RequestContentUrl_signal, this,
                &DownloadContentController::RequestContentUrl_slot);
        connect(m_productGroupSelectionView, &ProductGroupSelectionView::productGroup_hidden, this,
                &DownloadContentController::ProductGroupHidden);
    }
    if (m_selectDownloadView) {
        connect(m_selectDownloadView, &SelectDownloadView::selectDownloadBack_signal, this,
                &DownloadContentController::selectDownloadViewBack_slot);
        connect(m_selectDownloadView, &SelectDownloadView::selectDownloadNext_signal, this,
                &DownloadContentController::selectDownloadViewNext_slot);
    }
    connect(m_questionView, &DeleteBackupView::callBackupOperation_signal, m_questionView, &QWidget::hide);
    connect(m_questionView, &DeleteBackupView::callBackupOperation_signal, this,
            &DownloadContentController::UpgradeProductSlot);
    connect(m_confirmationView, &GeneralConfirmationView::retry, this,
            &DownloadContentController::CallInstallPackageFromRetrySlot);
}

void DownloadContentController::RunDownloadProcess() {
    m_startedFromStartFile = false;
    m_contentItemId.clear();
    startContentListQuery();
}

void DownloadContentController::requestContentList() {
    m_startedFromStartFile = true;
    StartFileReader* start = m_startFile;
    m_contentItemId = start->getParameter(QStringLiteral("MP_PRODUCT_KEY"));
    m_clientTypeFilter = start->getParameter(QStringLiteral("CLIENT_TYPE"));
    m_contentItemVersion = start->getParameter(QStringLiteral("CONTENT_ITEM_VERSION"));
    startContentListQuery();
}

void DownloadContentController::startContentListQuery() {
    if (!m_queryManager)
        return;
    connect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
            &DownloadContentController::GetContentListFinish_slot, Qt::UniqueConnection);
    m_statusProgress->startNetworkOperation();
    // Another query runs: nothing is sent and no answer will come for this one.
    if (!m_queryManager->startQuery(GET_CONTENT_LIST)) {
        disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
                   &DownloadContentController::GetContentListFinish_slot);
        m_statusProgress->runNetworkOperationFinish();
    }
}

void DownloadContentController::GetContentListFinish_slot() {
    disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
               &DownloadContentController::GetContentListFinish_slot);
    ContentListResult answer;
    int choice = ViewResultNone;
    if (!callQueryGetter(&IQueryManager::getContentListResult, answer, choice)) {
        if (choice == ViewResultRetry)
            RunDownloadProcess();
        return;
    }
    m_contentList = answer;
    if (m_contentItemId.isEmpty() || m_contentItemVersion.isEmpty()) {
        buildDownloadLists();
        return;
    }
    handleStartFileItem();
}

void DownloadContentController::handleStartFileItem() {
    const GETINFORESPONSEFORDRIVE_T device =
        m_deviceManager ? m_deviceManager->getCurrentDevice() : GETINFORESPONSEFORDRIVE_T();
    const QString clientType = device.software.brand + QLatin1Char('_') + device.software.platform;
    if (!m_clientTypeFilter.isEmpty() && m_clientTypeFilter != clientType) {
        buildDownloadLists();
        return;
    }
    const RegistrationRecord registration =
        m_deviceManager ? m_deviceManager->getCurrentRegistration() : RegistrationRecord();
    const int found = findStartFileItem(m_contentList.items, m_contentItemId, m_contentItemVersion);
    if (found < 0) {
        if (registration.registrationStatus != QLatin1String("UPGRADED")) {
            buildDownloadLists();
            return;
        }
        m_statusProgress->runNetworkOperationFinish();
        boost::shared_ptr<ErrorCode> code = makeErrorCode(QStringLiteral("FS202_b"));
        code->parameters[QStringLiteral("REGISTRATION_NAME")] = registration.name;
        handleException(createServerException(code, false));
        Q_EMIT showWelcomeWidget_signal();
        return;
    }
    const ContentItem item = m_contentList.items.at(found);
    if (item.purchased == QLatin1String("false") && !priceIsZero(item.price)) {
        m_statusProgress->runNetworkOperationFinish();
        boost::shared_ptr<ErrorCode> code = makeErrorCode(QStringLiteral("FS202_a"));
        code->parameters[QStringLiteral("device name")] = registration.name;
        code->parameters[QStringLiteral("PackageName")] = item.name;
        handleException(createServerException(code, false));
        Q_EMIT showWelcomeWidget_signal();
        return;
    }
    m_statusProgress->runNetworkOperationFinish();
    if (hasOptionalPackages(item) && m_productGroupSelectionView)
        m_productGroupSelectionView->showContentItem(item);
    else
        RequestContentUrl_slot(item.id, allPackageIds(item));
}

void DownloadContentController::buildDownloadLists() {
    m_startedFromStartFile = false;
    m_megabytePattern = text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1217||[Size] MB"));
    m_kilobytePattern = text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1218||[Size] KB"));
    sortContentItems(m_contentList.items);
    bool purchasedAdded = false;
    bool freeAdded = false;
    if (m_downloadContentView) {
        m_downloadContentView->clearLists();
        for (int i = 0; i < m_contentList.items.size(); ++i) {
            const DownloadListKind kind = downloadListOf(m_contentList.items.at(i));
            if (kind == DownloadListKind::None)
                continue;
            const bool purchased = kind == DownloadListKind::Purchased;
            addListItem(purchased ? m_downloadContentView->purchasedList() : m_downloadContentView->freeList(), i,
                        purchased);
            purchasedAdded = purchasedAdded || purchased;
            freeAdded = freeAdded || !purchased;
        }
    }
    m_statusProgress->runNetworkOperationFinish();
    if (!m_downloadContentView)
        return;
    const QString nothingPurchased =
        text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                               "1220||Up until now you have not purchased any maps or services for the specified "
                               "device, or the connected ZORIVAN device has not been registered."));
    m_downloadContentView->setPurchasedText(
        purchasedAdded ? text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                                "1219||Welcome to your personal overview page!\n\nThe following "
                                                "maps and services are available for downloading:"))
                       : nothingPurchased);
    m_downloadContentView->setFreeDownloadsText(
        freeAdded ? text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                           "1221||The following free downloads are available for your ZORIVAN "
                                           "device:"))
                  : nothingPurchased);
    if (freeAdded && !purchasedAdded)
        m_downloadContentView->showFreeTab();
    else
        m_downloadContentView->showPurchasedTab();
    m_downloadContentView->raise();
    m_downloadContentView->show();
    for (QListWidget* list : {m_downloadContentView->purchasedList(), m_downloadContentView->freeList()})
        makeVisibleRows(list);
}

void DownloadContentController::addListItem(QListWidget* list, int itemIndex, bool purchased) {
    auto* listItem = new QListWidgetItem(list);
    listItem->setSizeHint(QSize(580, 89));
    listItem->setData(kItemIndexRole, itemIndex);
    listItem->setData(kPurchasedRole, purchased);
}

void DownloadContentController::makeVisibleRows(QListWidget* list) {
    if (!list || list->count() == 0)
        return;
    const QRect area = list->viewport()->rect();
    QListWidgetItem* first = list->itemAt(area.topLeft());
    QListWidgetItem* last = list->itemAt(QPoint(area.left(), area.bottom()));
    const int from = first ? list->row(first) : 0;
    const int to = last ? list->row(last) : list->count() - 1;
    for (int row = from; row <= to && row < list->count(); ++row) {
        QListWidgetItem* listItem = list->item(row);
        if (!list->itemWidget(listItem))
            makeRow(listItem);
    }
}

void DownloadContentController::makeRow(QListWidgetItem* listItem) {
    const int index = listItem->data(kItemIndexRole).toInt();
    if (index < 0 || index >= m_contentList.items.size())
        return;
    const ContentItem& item = m_contentList.items.at(index);
    const bool purchased = listItem->data(kPurchasedRole).toBool();
    auto* row = new DownloadComponentView(m_parentWidget, m_productGroupSelectionView);
    row->setContentItem(item);
    row->setTitle(item.name);
    row->setDescription(shortDescription(item, purchased ? DownloadListKind::Purchased : DownloadListKind::Free));
    row->setSize(listSizeText(item, m_megabytePattern, m_kilobytePattern));
    row->setMoreInfoText(moreInfoText(item));
    row->setValidUntil(item.subscriptionEndDate);
    if (subscriptionEnded(item, m_contentList.serverTime))
        row->setInfoMode(text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1808||Info")));
    listItem->listWidget()->setItemWidget(listItem, row);
    connect(row, &DownloadComponentView::RequestContentUrlSimpleDownload_signal, this,
            &DownloadContentController::RequestContentUrl_slot);
    connect(row, &DownloadComponentView::deviceDisconnected_signal, this,
            &DownloadContentController::deviceDisconnected_slot);
}

bool DownloadContentController::eventFilter(QObject* watched, QEvent* event) {
    // A list's viewport that appears or changes its size may show items without their rows yet.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_downloadContentView) {
        for (QListWidget* list : {m_downloadContentView->purchasedList(), m_downloadContentView->freeList()}) {
            if (list->viewport() == watched)
                makeVisibleRows(list);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool DownloadContentController::runQueryGetter(const std::function<void()>& get, int& choice) {
    try {
        get();
        return true;
    } catch (const boost::shared_ptr<ServerException>& error) {
        ErrorParameters parameters;
        if (const ContentItem* item = findItem(m_contentItemId)) {
            parameters[QStringLiteral("PRODUCT")] = item->name;
            parameters[QStringLiteral("DATE")] = datePart(item->subscriptionEndDate);
        }
        m_statusProgress->runNetworkOperationFinish();
        for (const auto& parameter : parameters)
            error->getErrorCode()->parameters[parameter.first] = parameter.second;
        choice = handleException(error);
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        m_statusProgress->runNetworkOperationFinish();
        choice = handleException(error);
    }
    if (choice == ViewResultCancel)
        Q_EMIT showWelcomeWidget_signal();
    return false;
}

// ---- the space check while the user picks packages ----

void DownloadContentController::CallCheckSize_slot(QString itemId, QVector<QString> packageNames) {
    m_checkSizeItemId = itemId;
    m_checkSizePackageNames = packageNames;
    if (m_statusProgress->isNetworkOperationRunning()) {
        // Due while the server is asked: the page's next timer tick asks again.
        if (m_productGroupSelectionView)
            m_productGroupSelectionView->sizeCheckPending = true;
        return;
    }
    QVector<DownloadPackage_T> packages = sizeCheckPackages(findItem(itemId), packageNames);
    m_commandManager->checkSize(packages);
    if (m_commandManager->getStatus())
        return;
    connect(m_statusProgress, &IStatusProgress::operationFinish_signal, this,
            &DownloadContentController::CheckSizeFinish_slot, Qt::UniqueConnection);
    m_statusProgress->startOperation(kCheckSizeOperation, QString());
}

void DownloadContentController::CheckSizeFinish_slot() {
    disconnect(m_statusProgress, &IStatusProgress::operationFinish_signal, this,
               &DownloadContentController::CheckSizeFinish_slot);
    int choice = ViewResultNone;
    if (checkSizeAnswerOk(choice)) {
        if (m_checkSizeAnswer.stat == QLatin1String("11") && m_productGroupSelectionView) {
            const qint64 total = m_deviceManager ? m_deviceManager->getCurrentDevice().totalSpace.toLongLong() : 0;
            const qint64 freeAfter = freeAfterInstallation(m_checkSizeAnswer);
            m_productGroupSelectionView->setMemoryUsage(unsigned(memoryUsagePercent(total, freeAfter)));
            m_productGroupSelectionView->setMemoryText(memoryAvailableText().replace(
                QStringLiteral("[FreeMemory]"), formatMegabytesDecimal(QString::number(freeAfter))));
        }
        return;
    }
    if (m_checkSizeAnswer.stat == QLatin1String("10") && m_productGroupSelectionView) {
        m_productGroupSelectionView->setMemoryUsage(unsigned(-1));
        m_productGroupSelectionView->setMemoryText(memoryMissingText().replace(
            QStringLiteral("[MissingSpace]"), formatMegabytesDecimal(QString::number(missingSpace(m_checkSizeAnswer)))));
    }
    if (choice == ViewResultRetry)
        CallCheckSize_slot(m_checkSizeItemId, m_checkSizePackageNames);
}

bool DownloadContentController::checkSizeAnswerOk(int& choice) {
    try {
        readCheckSizeAnswer();
        return true;
    } catch (const boost::shared_ptr<CliException>& failure) {
        if (m_productGroupSelectionView) {
            // No new check until the selection changes.
            m_productGroupSelectionView->sizeCheckPending = false;
            m_productGroupSelectionView->setNextDisabled(true);
        }
        choice = handleException(failure);
        return false;
    }
}

void DownloadContentController::readCheckSizeAnswer() {
    m_checkSizeAnswer.clearKeepingDrives();
    QByteArray text;
    if (!readSharedMemoryText(text)) {
        GuiLogger::instance()->addEntry(QStringLiteral("INTERPROCESS EXCEPTION 12!"));
        text.clear();
    }
    readCheckSizeDocument(text, m_settingsManager->getGeneralSettings().backendBaseName, m_checkSizeAnswer);
    // The back end answers a selection that fits with its own codes; only a failure status raises.
    BackendStatusRecord status;
    m_statusProgress->checkBackendStatus(status);
}

// ---- the package addresses and the selected-download page ----

void DownloadContentController::RequestContentUrl_slot(QString itemId, QVector<QString> packageIds) {
    m_contentItemId = itemId;
    m_urlPackageIds = packageIds;
    m_downloadPackageIds = packageIds;
    m_statusProgress->startNetworkOperation();
    connect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
            &DownloadContentController::RequestContentUrlFinish_slot, Qt::UniqueConnection);
    if (!m_queryManager->startQuery(GET_CONTENT_URL,
                                    {{QStringLiteral("contentInfo"), contentInfoText(itemId, packageIds)}})) {
        disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
                   &DownloadContentController::RequestContentUrlFinish_slot);
        m_statusProgress->runNetworkOperationFinish();
    }
}

void DownloadContentController::RequestContentUrlFinish_slot() {
    m_packages.clear();
    m_packageName.clear();
    m_statusProgress->runNetworkOperationFinish();
    disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
               &DownloadContentController::RequestContentUrlFinish_slot);
    ServerListResult<DownloadPackage_T> answer;
    int choice = ViewResultNone;
    if (!callQueryGetter(&IQueryManager::getContentUrlResult, answer, choice)) {
        m_renewUrlsBeforeRetry = false;
        if (choice == ViewResultRetry)
            RequestContentUrl_slot(m_contentItemId, m_urlPackageIds);
    } else {
        m_packages = answer.entries;
        if (const ContentItem* item = findItem(m_contentItemId)) {
            m_packages = packagesToInstall(answer.entries, *item);
            fillSelectedDownloadPage(*item);
        }
        if (m_renewUrlsBeforeRetry) {
            m_renewUrlsBeforeRetry = false;
            if (m_deviceUpdateRunning)
                m_retryAfterDeviceUpdate = true;
            else
                CallInstallPackageFromRetrySlot();
            return;
        }
        if (m_selectDownloadView) {
            m_selectDownloadView->raise();
            m_selectDownloadView->show();
        }
    }
    if (FeatureFlags::get()[FeatureFlags::DisableBackup] && m_selectDownloadView)
        m_selectDownloadView->hideBackupRecommendation();
}

void DownloadContentController::fillSelectedDownloadPage(const ContentItem& item) {
    m_packageName = item.name;
    const double total = totalUncompressedSize(m_packages);
    m_integrityCheck = false;
    m_smallDownload = isSmallDownload(total);
    if (!m_selectDownloadView)
        return;
    SelectDownloadView& page = *m_selectDownloadView;
    page.setTitle(text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1225||1. Select download")));
    page.setSubtitle(item.name);
    page.setVersion(text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1226||Version: [Version]"))
                        .replace(QStringLiteral("[Version]"), item.displayVersion));
    QString moreInfo = QString(item.description).replace(kLineBreakPlaceholder, QStringLiteral(" "));
    wrapText(moreInfo, 100);
    page.setMoreInfoText(moreInfo);
    page.setLicenseText(QString(item.releaseNotes).replace(kLineBreakPlaceholder, kLineFeed));
    const double megabytes = std::floor(total / 1048576.0 * 100) / 100;
    page.setSize(text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1227||Size: [Size] MB"))
                     .replace(QStringLiteral("[Size]"), QString::number(megabytes, 'g', 6)));
    const int setting = m_settingsManager->getUserSettings().checkFileHash;
    if (m_smallDownload || setting == FileHashAlways)
        page.showIntegrityCheckMessage(integrityTestActivatedText());
    else if (setting == FileHashNever)
        page.showIntegrityCheckMessage(
            text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                   "1831||Integrity test is deactivated - You can activate it again in the "
                                   "Setting menu.")));
}

// ---- the map version and the upgrade of the registration ----

void DownloadContentController::selectDownloadViewNext_slot() {
    disconnect(this, &DownloadContentController::checkMapVersionRetrySignal, this,
               &DownloadContentController::selectDownloadViewNext_slot);
    Q_EMIT hideInfoView();
    m_statusProgress->startNetworkOperation();
    QStringList digests;
    if (m_deviceManager) {
        for (const DeviceMapRecord& map : m_deviceManager->getCurrentDevice().software.maps)
            digests << map.md5SumFirst100kb;
    }
    connect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
            &DownloadContentController::checkMapVersionFinish_slot,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (!m_queryManager->startQuery(CHECK_MAP_VERSION, {{QStringLiteral("contentItemID"), m_contentItemId},
                                                        {QStringLiteral("mapInfo"), digests.join(QLatin1Char(';'))}})) {
        disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
                   &DownloadContentController::checkMapVersionFinish_slot);
        m_statusProgress->runNetworkOperationFinish();
    }
}

void DownloadContentController::checkMapVersionFinish_slot() {
    disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
               &DownloadContentController::checkMapVersionFinish_slot);
    m_statusProgress->runNetworkOperationFinish();
    int choice = ViewResultNone;
    try {
        QString answer;
        m_queryManager->getMapVersionResult(answer);
        UpgradeProductSlot();
        return;
    } catch (const boost::shared_ptr<ServerException>& failure) {
        choice = handleException(failure);
    } catch (const boost::shared_ptr<ConnectionLostException>& failure) {
        choice = handleException(failure);
    }
    if (choice == ViewResultCancel) {
        Q_EMIT showWelcomeWidget_signal();
    } else if (choice == ViewResultRetry) {
        connect(this, &DownloadContentController::checkMapVersionRetrySignal, this,
                &DownloadContentController::selectDownloadViewNext_slot,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        Q_EMIT checkMapVersionRetrySignal();
    } else if (choice == ViewResultOk) {
        const ContentItem* item = findItem(m_contentItemId);
        m_questionView->setQuestionText(
            text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                   "1494||You are already using the latest map [MapName]. A newer map is not "
                                   "available for your device. Do you still want to start the download?"))
                .replace(QStringLiteral("[MapName]"), item ? item->name.toHtmlEscaped() : QString()));
        m_questionView->raise();
        m_questionView->show();
    }
}

void DownloadContentController::UpgradeProductSlot() {
    const ContentItem* item = findItem(m_contentItemId);
    if (!item)
        return;
    if (item->upgradeProduct != QLatin1String("true")) {
        startInstallation(false);
        return;
    }
    const QString status = m_deviceManager ? m_deviceManager->getCurrentRegistration().registrationStatus : QString();
    if (status == QLatin1String("ACTIVE")) {
        m_statusProgress->startNetworkOperation();
        connect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
                &DownloadContentController::UpgradeProductFinishSlot, Qt::UniqueConnection);
        if (!m_queryManager->startQuery(UPGRADE_PRODUCT, {{QStringLiteral("contentItemID"), m_contentItemId}})) {
            disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
                       &DownloadContentController::UpgradeProductFinishSlot);
            m_statusProgress->runNetworkOperationFinish();
        }
    } else if (status == QLatin1String("UPGRADED")) {
        startInstallation(true);
    } else {
        Q_EMIT showWelcomeWidget_signal();
        handleException(createServerException(makeErrorCode(QStringLiteral("FS205")), false));
    }
}

void DownloadContentController::UpgradeProductFinishSlot() {
    disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
               &DownloadContentController::UpgradeProductFinishSlot);
    m_statusProgress->runNetworkOperationFinish();
    RegistrationResult answer;
    int choice = ViewResultNone;
    if (callQueryGetter(&IQueryManager::getUpgradeProductResult, answer, choice))
        startInstallation(true);
    else if (choice == ViewResultRetry)
        UpgradeProductSlot();
}

// ---- the installation, its report and its result ----

void DownloadContentController::startInstallation(bool upgrade) {
    m_renewUrlsBeforeRetry = false;
    m_deviceUpgrade = upgrade;
    const QString waitText =
        text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                               "1411||[ContName] is being installed. Please wait until the installation is "
                               "complete. Do not remove the card or disconnect the device until then."))
            .replace(QStringLiteral("[ContName]"), m_packageName);
    switch (integrityChoice(m_settingsManager->getUserSettings().checkFileHash, m_smallDownload)) {
    case IntegrityChoice::Check:
        m_integrityCheck = true;
        break;
    case IntegrityChoice::Skip:
        m_integrityCheck = false;
        break;
    case IntegrityChoice::AskUser:
        m_integrityCheck = m_integrityCheckPopUp && m_integrityCheckPopUp->ask();
        // A question ended without an answer starts nothing: the user is back on the selected page.
        if (m_integrityCheckPopUp && m_integrityCheckPopUp->wasAborted()) {
            m_statusProgress->hideWaitView();
            return;
        }
        break;
    }
    if (m_deviceManager) {
        m_installationDevice = m_deviceManager->getCurrentDevice();
        const RegistrationRecord registration = m_deviceManager->getCurrentRegistration();
        if (!registration.id.isEmpty()) {
            m_installationRegistration = registration;
            m_installationRegistrations = m_deviceManager->getMatchingRegistrations();
        }
    }
    m_commandManager->installPackage(m_packages, false, m_integrityCheck, buildPendingActionDocument());
    if (m_commandManager->getStatus())
        return;
    connect(m_statusProgress, &IStatusProgress::operationFinish_signal, this,
            &DownloadContentController::ClientNotificationSlot, Qt::UniqueConnection);
    m_statusProgress->startOperation(kInstallPackageOperation, waitText);
    m_statusProgress->setAbortDisabledWhileDownloading(upgrade);
}

QString DownloadContentController::buildPendingActionDocument() const {
    const UserSettingsRecord settings = m_settingsManager->getUserSettings();
    ActionRecord record;
    record[QStringLiteral("actionType")] =
        m_deviceUpgrade ? QStringLiteral("UPGRADE_DEVICE") : QStringLiteral("INSTALL_PACKAGE");
    record[QStringLiteral("packageName")] = m_packageName;
    record[QStringLiteral("locale")] = settings.languageToken + QLatin1Char('-') + settings.country;
    record[QStringLiteral("stringForDevice")] = QString();
    record[QStringLiteral("startDate")] = QDateTime::currentDateTime().toString(Qt::ISODate);
    record[QStringLiteral("confirmedByUser")] = QStringLiteral("false");
    return writeActionXml(record);
}

void DownloadContentController::CallInstallPackageFromRetrySlot() {
    // The device the installation started on, not the one read since: another device in its drive is
    // no reconnection.
    if (sameDeviceConnected(m_installationDevice)) {
        restoreInstallationRegistration();
        startInstallation(m_deviceUpgrade);
        return;
    }
    m_confirmationView->showRetryButton();
    m_confirmationView->showInformationMessage(
        text(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                               "1638||Please make sure you have reconnected the device and then press retry!")));
}

void DownloadContentController::ClientNotificationSlot(int) {
    disconnect(m_statusProgress, &IStatusProgress::operationFinish_signal, this,
               &DownloadContentController::ClientNotificationSlot);
    m_statusProgress->startNetworkOperation();
    InstallEvent event;
    event.contentItemId = m_contentItemId;
    event.eventKey = m_deviceUpgrade ? kEventUpgradeDevice : kEventDownloadPackage;
    event.packageIds = m_downloadPackageIds;
    if (m_deviceManager) {
        event.device = m_deviceManager->getCurrentDevice();
        event.registrationId = m_deviceManager->getCurrentRegistration().id;
    }
    m_statusProgress->getBackendStatus(event.status);
    connect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
            &DownloadContentController::downloadFinish_slot,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (!m_queryManager->startQuery(NOTIFY_CLIENT_EVENT, installEventParameters(event))) {
        // The outcome is shown also when its report could not go out.
        disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
                   &DownloadContentController::downloadFinish_slot);
        QMetaObject::invokeMethod(this, &DownloadContentController::downloadFinish_slot, Qt::QueuedConnection);
    }
}

void DownloadContentController::downloadFinish_slot() {
    m_renewUrlsBeforeRetry = false;
    disconnect(m_queryManager, &IQueryManager::ServerReplyFinish_signal, this,
               &DownloadContentController::downloadFinish_slot);
    int choice = ViewResultNone;
    const bool installed = installResultOk(choice);
    if (installed)
        showResult(InstallationResultPage::Outcome::Installed);
    BackendStatusRecord status;
    m_statusProgress->getBackendStatus(status);
    const bool retry = !installed && choice == ViewResultRetry;
    const bool renewAddresses = retry && status.exitCode == kExpiredAddressExitCode;
    // New addresses are asked for while the registration is still known: reading the device may end
    // in a device error, which clears it.
    m_retryAfterDeviceUpdate = retry && !renewAddresses;
    m_deviceUpdateRunning = true;
    if (renewAddresses) {
        // The download server refused the package: its address has expired.
        m_renewUrlsBeforeRetry = true;
        RequestContentUrl_slot(m_contentItemId, m_urlPackageIds);
    }
    updateCurrentDevice();
    restoreInstallationRegistration();
    m_deviceUpdateRunning = false;
    m_statusProgress->runNetworkOperationFinish();
    if (m_retryAfterDeviceUpdate) {
        m_retryAfterDeviceUpdate = false;
        CallInstallPackageFromRetrySlot();
    }
}

void DownloadContentController::restoreInstallationRegistration() {
    if (!m_deviceManager || m_installationRegistration.id.isEmpty() ||
        !m_deviceManager->getCurrentRegistration().id.isEmpty())
        return;
    const GETINFORESPONSEFORDRIVE_T device = m_deviceManager->getCurrentDevice();
    if (device.software.deviceUID != m_installationDevice.software.deviceUID ||
        device.software.serialNumber != m_installationDevice.software.serialNumber ||
        !sameDeviceConnected(m_installationDevice))
        return;
    QVector<RegistrationRecord> registrations(m_installationRegistrations.begin(),
                                              m_installationRegistrations.end());
    int index = -1;
    for (int i = 0; i < registrations.size() && index < 0; ++i) {
        if (registrations[i].id == m_installationRegistration.id)
            index = i;
    }
    if (index < 0) {
        registrations << m_installationRegistration;
        index = registrations.size() - 1;
    }
    m_deviceManager->setRegistrations(registrations);
    m_deviceManager->selectRegistration(index);
    if (IUserInteractionManager* manager = IUserInteractionManager::registered())
        manager->RefreshDeviceInformation();
}

bool DownloadContentController::installResultOk(int& choice) {
    try {
        BackendStatusRecord status;
        m_statusProgress->checkBackendStatus(status);
        return true;
    } catch (const boost::shared_ptr<CliException>& failure) {
        const boost::shared_ptr<ErrorCode> code = failure->getErrorCode();
        if (code->previousStatus == kValidationStatus) {
            showResult(code->finalStatus == kAbortStatus ? InstallationResultPage::Outcome::CheckAborted
                                                         : InstallationResultPage::Outcome::CheckFailed);
        } else if (code->finalStatus != kAbortStatus) {
            choice = handleException(failure);
        }
        return false;
    }
}

void DownloadContentController::updateCurrentDevice() {
    updateCurrentDeviceWithRetry();
}

void DownloadContentController::selectDownloadViewBack_slot() {
    const ContentItem* item = findItem(m_contentItemId);
    if (item && hasOptionalPackages(*item) && m_productGroupSelectionView) {
        // The product group page still holds the item: its size checks go on.
        m_productGroupSelectionView->startSizeCheckTimer();
        if (IUserInteractionManager* manager = IUserInteractionManager::registered())
            manager->setGroupSelectionStopFlag(0);
    } else if (m_startedFromStartFile) {
        Q_EMIT showWelcomeWidget_signal();
    }
}

void DownloadContentController::deviceDisconnected_slot(DownloadComponentView* row) {
    const int choice = handleException(createApplicationException(QStringLiteral("CG2004"), false));
    if (choice == ViewResultRetry && row)
        row->on_downloadButton_clicked();
    else
        Q_EMIT showWelcomeWidget_signal();
}

void DownloadContentController::HideViews() {
    m_questionView->hide();
    m_confirmationView->closeView();
    m_resultPage->close();
}

void DownloadContentController::ProductGroupHidden() {
    if (m_startedFromStartFile)
        Q_EMIT showWelcomeWidget_signal();
}

void DownloadContentController::showResult(InstallationResultPage::Outcome outcome) {
    const ContentItem* item = findItem(m_contentItemId);
    m_resultPage->show(outcome, item ? *item : ContentItem(), m_deviceUpgrade, m_integrityCheck);
}

const ContentItem* DownloadContentController::currentItem() const {
    return findItem(m_contentItemId);
}

const ContentItem* DownloadContentController::findItem(const QString& id) const {
    for (const ContentItem& item : m_contentList.items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

} // namespace ZorivanLorix

/*
 * Fetches the content list for the selected registration, sorts it into a purchased and a free
 * list, and hands the item picked by the user or named by a start file to the installation object.
 * Both ways in share one query; its answer either fills the lists or goes straight to the start
 * file's item. From there an item with optional packages passes through the product group page,
 * while another goes directly to the request for its package addresses. While packages are being
 * picked, a back-end operation checks the space and writes its result to that page. init has to
 * run before the first request, because it fills in the managers used here.
 */
#include "gui/controllers/download/DownloadContentController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "gui/backend/BackendAnswer.h"
#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/download/DownloadInstallation.h"
#include "gui/controllers/download/DownloadListRules.h"
#include "gui/controllers/download/DownloadQueryAnswer.h"
#include "gui/controllers/download/GroupSelectionStopFlag.h"
#include "gui/controllers/download/GroupSizeChecks.h"
#include "gui/core/Constants.h"
#include "gui/core/DevicePath.h"
#include "gui/core/DownloadTexts.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/ISettingsManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/core/StartFileReader.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/RowsInView.h"
#include "gui/views/features/download/DownloadComponentView.h"
#include "gui/views/features/download/DownloadContentView.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"
#include "gui/views/features/download/SelectDownloadView.h"

namespace ZorivanLorix {

namespace {
// Has to be the context named in the QT_TRANSLATE_NOOP marks below: the macro only marks a text
// for extraction, and a lookup under another context would find no translation.
const char kDownloadContext[] = "ZorivanLorix::DownloadContentController";
// A row of either list.
const QSize kRowSize(580, 89);
// The back-end operation of the space check.
constexpr int kCheckSizeOperation = 8;

// The key is the whole source text, including its number and bars. Where no translation is found,
// Qt returns that same text.
QString downloadText(const char* key) {
    return QCoreApplication::translate(kDownloadContext, key);
}
} // namespace

// Any of the pages may be null; the helpers that belong to a missing page are then not made.
// m_contentList is declared before m_installation, so it already exists when it is passed on here.
DownloadContentController::DownloadContentController(IWorkArea& work, QWidget* workArea,
                                                     DownloadContentView* lists, SelectDownloadView* chosen,
                                                     ProductGroupSelectionView* groupView,
                                                     IntegrityCheckPopUp* integrityCheckPopUp)
    : QObject(nullptr), m_parentWidget(workArea), m_downloadContentView(lists),
      m_productGroupSelectionView(groupView), m_selectDownloadView(chosen),
      m_installation(new DownloadInstallation(work, workArea, m_contentList, integrityCheckPopUp)) {
    // m_sizeChecks stays null without the page, so code that uses it has to test the page first,
    // as selectDownloadViewBack_slot does.
    if (m_productGroupSelectionView) {
        m_productGroupSelectionView->setStopFlag(groupSelectionStopFlag());
        m_sizeChecks = new GroupSizeChecks(m_productGroupSelectionView, groupSelectionStopFlag().isSet, this);
    }
    if (m_downloadContentView) {
        // The position given to the row maker counts within its own list; makeRow turns it into an
        // index of the content list. The maker captures this, which is why the destructor empties
        // both lists.
        m_purchasedRows = new RowsInView(m_downloadContentView->purchasedList(), kRowSize,
                                         [this](int position) { return makeRow(true, position); });
        m_freeRows = new RowsInView(m_downloadContentView->freeList(), kRowSize,
                                    [this](int position) { return makeRow(false, position); });
        // The rows the page shows first are there when it shows.
        m_purchasedRows->setMakeFirstRowsAtOnce(true);
        m_freeRows->setMakeFirstRowsAtOnce(true);
    }
    // The installation's signals are passed on as signals of this class, so the shell connects to
    // one object only.
    connect(m_installation.get(), &DownloadInstallation::showWelcomeWidget_signal, this,
            &DownloadContentController::showWelcomeWidget_signal);
    connect(m_installation.get(), &DownloadInstallation::removeDevice_signal, this,
            &DownloadContentController::removeDevice_signal);
    connect(m_installation.get(), &DownloadInstallation::hideInfoView, this,
            &DownloadContentController::hideInfoView);
}

DownloadContentController::~DownloadContentController() {
    // The lists belong to the window, which may outlive this: nothing is left for them to make rows of.
    for (RowsInView* rows : {m_purchasedRows.data(), m_freeRows.data()}) {
        // Null when there was no list page, or when the rows object has already been deleted with
        // the window.
        if (rows)
            rows->clear();
    }
    // QObject would cut these connections itself, but only in its own destructor, which runs after
    // the members of this class are gone. Until then a signal could still enter a slot that uses
    // them.
    if (m_productGroupSelectionView) {
        disconnect(m_productGroupSelectionView, &ProductGroupSelectionView::CallCheckSize_signal, this,
                   nullptr);
        disconnect(m_productGroupSelectionView, &ProductGroupSelectionView::RequestContentUrl_signal, this,
                   nullptr);
    }
    if (m_selectDownloadView)
        m_selectDownloadView->disconnect(this);
    if (m_peers.queries)
        m_peers.queries->disconnect(this);
    if (m_peers.progress)
        m_peers.progress->disconnect(this);
}

// The empty set of peers leaves the other overload to fill in the program's own managers.
void DownloadContentController::init(StartFileReader* startFile) {
    init(startFile, ControllerPeers());
}

OperationalInformationView* DownloadContentController::resultPage() const {
    return m_installation->resultPage();
}

GeneralConfirmationView* DownloadContentController::confirmationView() const {
    return m_installation->confirmationView();
}

DeleteBackupView* DownloadContentController::questionView() const {
    return m_installation->questionView();
}

const QVector<DownloadPackage_T>& DownloadContentController::packages() const {
    return m_installation->packages();
}

bool DownloadContentController::integrityCheck() const {
    return m_installation->integrityCheck();
}

// Meant to be called once: the connections are plain ones, so a second call would run each
// connected slot twice per signal.
void DownloadContentController::init(StartFileReader* startFile, const ControllerPeers& peers) {
    m_startFile = startFile ? startFile : StartFileReader::instance(QString());
    m_peers = peers.filled(ControllerPeers::Queries | ControllerPeers::Devices | ControllerPeers::Progress |
                           ControllerPeers::Commands | ControllerPeers::Settings);
    if (m_productGroupSelectionView) {
        connect(m_productGroupSelectionView, &ProductGroupSelectionView::CallCheckSize_signal, this,
                &DownloadContentController::CallCheckSize_slot);
        connect(m_productGroupSelectionView, &ProductGroupSelectionView::RequestContentUrl_signal, this,
                &DownloadContentController::RequestContentUrl_slot);
        connect(m_productGroupSelectionView, &ProductGroupSelectionView::productGroup_hidden, this,
                &DownloadContentController::ProductGroupHidden);
    }
    if (m_selectDownloadView)
        connect(m_selectDownloadView, &SelectDownloadView::selectDownloadBack_signal, this,
                &DownloadContentController::selectDownloadViewBack_slot);
    // Comes after the peers are filled in, because the installation keeps its own copy of them. It
    // connects the chosen page's Next, while Back was connected here.
    m_installation->init(m_peers, m_selectDownloadView);
}

// The work is done in readDownloadQuery, which DownloadInstallation uses in the same way. The
// lambda gives that shared function its way to this class's welcome signal.
template <class Result>
bool DownloadContentController::callQueryGetter(void (IQueryManager::*getter)(Result&), Result& result,
                                                int& choice) {
    return readDownloadQuery(*m_peers.queries, getter, result, findItem(m_contentItemId), *m_peers.progress,
                             choice, [this]() { Q_EMIT showWelcomeWidget_signal(); });
}

// The id is kept here as well as in the installation, because selectDownloadViewBack_slot looks
// the item up by it to decide which page Back leads to.
void DownloadContentController::RequestContentUrl_slot(QString itemId, QVector<QString> packageIds) {
    m_contentItemId = itemId;
    m_installation->RequestContentUrl_slot(itemId, packageIds);
}

void DownloadContentController::HideViews() {
    m_installation->HideViews();
}

// Clearing the item id is what sends the answer to the lists: GetContentListFinish_slot takes the
// start file's way only when id and version are both set. A version left from an earlier start
// file therefore has no effect.
void DownloadContentController::RunDownloadProcess() {
    m_startedFromStartFile = false;
    m_contentItemId.clear();
    startContentListQuery();
}

// The id and the version together name the item, and the client type limits it to one kind of
// device. If the id or the version is empty, the answer fills the lists as in a normal start.
void DownloadContentController::requestContentList() {
    m_startedFromStartFile = true;
    StartFileReader* start = m_startFile;
    m_contentItemId = start->getParameter(QStringLiteral("MP_PRODUCT_KEY"));
    m_clientTypeFilter = start->getParameter(QStringLiteral("CLIENT_TYPE"));
    m_contentItemVersion = start->getParameter(QStringLiteral("CONTENT_ITEM_VERSION"));
    startContentListQuery();
}

void DownloadContentController::startContentListQuery() {
    // Asked before the network operation starts, so that a flow stopped here leaves no operation
    // open.
    if (!m_peers.queries || closeStopsFlow(*m_peers.progress, "the content list"))
        return;
    m_peers.progress->startNetworkOperation();
    // The second callback serves a query that could not go out. Without it the network operation
    // started above would never be ended, as no answer would come to end it.
    queryOnce(
        *m_peers.queries, GET_CONTENT_LIST, {}, this, [this]() { GetContentListFinish_slot(); },
        [this]() { m_peers.progress->runNetworkOperationFinish(); });
}

void DownloadContentController::GetContentListFinish_slot() {
    ContentListResult answer;
    int choice = ViewResultNone;
    if (!callQueryGetter(&IQueryManager::getContentListResult, answer, choice)) {
        if (choice == ViewResultRetry)
            RunDownloadProcess();
        return;
    }
    // Both ways on from here end the network operation begun for the query, so a new branch or an
    // early return in either of them has to do the same.
    m_contentList = answer;
    if (m_contentItemId.isEmpty() || m_contentItemVersion.isEmpty()) {
        buildDownloadLists();
        return;
    }
    handleStartFileItem();
}

// Checks in turn the device type, whether the list holds the item, and whether the user may have
// it. A start file made for another kind of device leads to the normal lists, not to an error.
void DownloadContentController::handleStartFileItem() {
    const GETINFORESPONSEFORDRIVE_T device =
        m_peers.devices ? m_peers.devices->getCurrentDevice() : GETINFORESPONSEFORDRIVE_T();
    const QString clientType = clientTypeOf(device.software);
    // An empty filter fits any device.
    if (!m_clientTypeFilter.isEmpty() && m_clientTypeFilter != clientType) {
        buildDownloadLists();
        return;
    }
    const RegistrationRecord registration =
        m_peers.devices ? m_peers.devices->getCurrentRegistration() : RegistrationRecord();
    const int found = findStartFileItem(m_contentList.items, m_contentItemId, m_contentItemVersion);
    if (found < 0) {
        // An item that is not in the list is an error only for a registration that is already
        // upgraded. With any other status the user gets the lists to choose from.
        if (registration.registrationStatus != QLatin1String("UPGRADED")) {
            buildDownloadLists();
            return;
        }
        // Ended before the error dialog, which waits for the user's choice.
        m_peers.progress->runNetworkOperationFinish();
        boost::shared_ptr<ErrorCode> code = makeErrorCode(QStringLiteral("FS202_b"));
        code->parameters[QStringLiteral("REGISTRATION_NAME")] = registration.name;
        handleException(createServerException(code, false));
        Q_EMIT showWelcomeWidget_signal();
        return;
    }
    // A copy, so that neither the dialog below nor the item's further way depends on the list
    // staying as it is.
    const ContentItem item = m_contentList.items.at(found);
    // Refuses an item only if it is marked as not purchased and also costs something. With "false"
    // and a price of zero it goes on, and so does an item whose mark is anything other than
    // "false".
    if (item.purchased == QLatin1String("false") && !priceIsZero(item.price)) {
        m_peers.progress->runNetworkOperationFinish();
        boost::shared_ptr<ErrorCode> code = makeErrorCode(QStringLiteral("FS202_a"));
        code->parameters[QStringLiteral("device name")] = registration.name;
        code->parameters[QStringLiteral("PackageName")] = item.name;
        handleException(createServerException(code, false));
        Q_EMIT showWelcomeWidget_signal();
        return;
    }
    m_peers.progress->runNetworkOperationFinish();
    goOnWith(item, false);
}

// Both branches end in RequestContentUrl_slot: the product group page sends its signal there with
// the picked packages, while the else branch calls it at once. If the page does not exist, an item
// with optional packages takes the direct way too.
void DownloadContentController::goOnWith(const ContentItem& item, bool allPackages) {
    if (!allPackages && hasOptionalPackages(item) && m_productGroupSelectionView)
        m_productGroupSelectionView->showContentItem(item, groupShortDescription(item));
    else
        RequestContentUrl_slot(item.id, allPackageIds(item));
}

void DownloadContentController::buildDownloadLists() {
    // From here the user picks from the lists, even if a start file began the flow. With the flag
    // cleared, Back and the hidden product group page no longer lead to the welcome page.
    m_startedFromStartFile = false;
    // The patterns have to be set before rows are appended below, because the first rows are made
    // at once and already use them.
    m_megabytePattern =
        downloadText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1217||[Size] MB"));
    m_kilobytePattern =
        downloadText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1218||[Size] KB"));
    // Sorting comes before the index lists are built, as they hold positions in the sorted list.
    // If the sorted items are purchased, free, in neither list, and purchased, m_purchasedItems
    // becomes 0, 3 and m_freeItems becomes 1; row 1 of the purchased list then shows item 3.
    sortContentItems(m_contentList.items);
    m_purchasedItems.clear();
    m_freeItems.clear();
    for (int i = 0; i < m_contentList.items.size(); ++i) {
        const DownloadListKind kind = downloadListOf(m_contentList.items.at(i));
        if (kind != DownloadListKind::None)
            (kind == DownloadListKind::Purchased ? m_purchasedItems : m_freeItems).append(i);
    }
    const bool purchasedAdded = !m_purchasedItems.isEmpty();
    const bool freeAdded = !m_freeItems.isEmpty();
    if (m_productGroupSelectionView)
        m_productGroupSelectionView->setStopFlag(groupSelectionStopFlag());
    if (m_downloadContentView) {
        // The old rows go before the new counts are added. Otherwise positions would run on after
        // them and past the end of the new index lists.
        m_purchasedRows->clear();
        m_freeRows->clear();
        m_purchasedRows->append(int(m_purchasedItems.size()));
        m_freeRows->append(int(m_freeItems.size()));
    }
    // Stands before the return, so that the operation is also ended when there is no list page.
    m_peers.progress->runNetworkOperationFinish();
    if (!m_downloadContentView)
        return;
    // One text for both tabs: whichever list is empty shows it.
    const QString nothingPurchased = downloadText(
        QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                          "1220||Up until now you have not purchased any maps or services for the specified "
                          "device, or the connected ZORIVAN device has not been registered."));
    m_downloadContentView->setPurchasedText(
        purchasedAdded
            ? downloadText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                             "1219||Welcome to your personal overview page!\n\nThe following "
                                             "maps and services are available for downloading:"))
            : nothingPurchased);
    m_downloadContentView->setFreeDownloadsText(
        freeAdded ? downloadText(
                        QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController",
                                          "1221||The following free downloads are available for your ZORIVAN "
                                          "device:"))
                  : nothingPurchased);
    // The free tab opens first only when it alone has items. With both lists filled, or both
    // empty, the purchased tab opens.
    if (freeAdded && !purchasedAdded)
        m_downloadContentView->showFreeTab();
    else
        m_downloadContentView->showPurchasedTab();
    m_downloadContentView->raise();
    m_downloadContentView->show();
}

QWidget* DownloadContentController::makeRow(bool purchased, int position) {
    // The position selects an entry of the index list, and that entry selects the item. Both lists
    // have to match the current content list for this to hit the right item.
    const ContentItem& item =
        m_contentList.items.at((purchased ? m_purchasedItems : m_freeItems).at(position));
    auto* row = new DownloadComponentView(m_parentWidget);
    row->setContentItem(item);
    row->setTitle(item.name);
    row->setDescription(
        shortDescription(item, purchased ? DownloadListKind::Purchased : DownloadListKind::Free));
    row->setSize(listSizeText(item, m_megabytePattern, m_kilobytePattern));
    row->setMoreInfoText(moreInfoText(item));
    row->setValidUntil(item.subscriptionEndDate);
    // The end of the subscription is measured against the server's time from the answer, not the
    // computer's clock. downloadClicked_slot later reads the info mode from the row and then
    // passes by the product group page.
    if (subscriptionEnded(item, m_contentList.serverTime))
        row->setInfoMode(
            downloadText(QT_TRANSLATE_NOOP("ZorivanLorix::DownloadContentController", "1808||Info")));
    connect(row, &DownloadComponentView::downloadClicked, this,
            &DownloadContentController::downloadClicked_slot);
    return row;
}

// ---- the space check while the user picks packages ----

void DownloadContentController::CallCheckSize_slot(QString itemId, QVector<QString> packageNames) {
    // Kept for a retry, which CheckSizeFinish_slot starts with the same item and packages.
    m_checkSizeItemId = itemId;
    m_checkSizePackageNames = packageNames;
    // Due while the server is asked (the page's next tick asks again); a close that waits is settled
    // first.
    if (m_peers.progress->isNetworkOperationRunning() ||
        closeStopsFlow(*m_peers.progress, "the size check")) {
        if (m_productGroupSelectionView)
            m_productGroupSelectionView->sizeCheckPending = true;
        return;
    }
    QVector<DownloadPackage_T> packages = sizeCheckPackages(findItem(itemId), packageNames);
    m_peers.commands->checkSize(packages);
    // A set status ends the check before the slot is connected. Otherwise the finish of some later
    // operation would be taken for the answer to this one.
    if (m_peers.commands->getStatus())
        return;
    // The monitor's finish signal serves other operations too, the installation among them, so the
    // slot is connected for this one alone and disconnected as soon as it runs. Connecting before
    // the start makes sure that a quick finish is not missed.
    connect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
            &DownloadContentController::CheckSizeFinish_slot, Qt::UniqueConnection);
    m_peers.progress->startOperation(kCheckSizeOperation, QString());
}

void DownloadContentController::CheckSizeFinish_slot() {
    disconnect(m_peers.progress, &IStatusProgress::operationFinish_signal, this,
               &DownloadContentController::CheckSizeFinish_slot);
    int choice = ViewResultNone;
    if (checkSizeAnswerOk(choice)) {
        // Of the answers that raise no failure, only this code changes the memory display; with
        // another one the page keeps what it shows.
        if (m_checkSizeAnswer.stat == QLatin1String("11") && m_productGroupSelectionView) {
            // Without a device manager the total counts as 0.
            const qint64 total =
                m_peers.devices ? m_peers.devices->getCurrentDevice().totalSpace.toLongLong() : 0;
            const qint64 freeAfter = freeAfterInstallation(m_checkSizeAnswer);
            m_productGroupSelectionView->setMemoryUsage(unsigned(memoryUsagePercent(total, freeAfter)));
            m_productGroupSelectionView->setMemoryText(memoryAvailableText().replace(
                QStringLiteral("[FreeMemory]"), formatMegabytesDecimal(QString::number(freeAfter))));
        }
        return;
    }
    // This can be filled in although the check failed, because readCheckSizeAnswer reads the
    // document before it tests the status.
    if (m_checkSizeAnswer.stat == QLatin1String("10") && m_productGroupSelectionView) {
        // The greatest unsigned value, 4294967295 with 32 bits, takes the place of a percentage
        // here and marks the missing space.
        m_productGroupSelectionView->setMemoryUsage(unsigned(-1));
        m_productGroupSelectionView->setMemoryText(memoryMissingText().replace(
            QStringLiteral("[MissingSpace]"),
            formatMegabytesDecimal(QString::number(missingSpace(m_checkSizeAnswer)))));
    }
    if (choice == ViewResultRetry)
        CallCheckSize_slot(m_checkSizeItemId, m_checkSizePackageNames);
}

// Turns a raised failure into false and the user's choice. The catch fits exactly this pointer
// type: a shared pointer to a derived exception is a different class and would pass through.
bool DownloadContentController::checkSizeAnswerOk(int& choice) {
    try {
        readCheckSizeAnswer();
        return true;
    } catch (const boost::shared_ptr<CliException>& failure) {
        // Done before the dialog opens, so that Next is already disabled while the user reads the
        // error.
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
    // Cleared first, so that CheckSizeFinish_slot does not act on the code of an earlier check if
    // reading the new document fails. The status is tested last, because its failure would
    // otherwise keep the missing amount from being read.
    m_checkSizeAnswer.clearKeepingDrives();
    readCheckSizeDocument(readBackendAnswer(12), m_peers.settings->getGeneralSettings().backendBaseName,
                          m_checkSizeAnswer);
    // The back end answers a selection that fits with its own codes; only a failure status raises.
    BackendStatusRecord status;
    m_peers.progress->checkBackendStatus(status);
}

void DownloadContentController::selectDownloadViewBack_slot() {
    // Back has three outcomes: the product group page for an item with optional packages, the
    // welcome page for another item of a start file, and otherwise no step here.
    const ContentItem* item = findItem(m_contentItemId);
    if (item && hasOptionalPackages(*item) && m_productGroupSelectionView) {
        // The product group page still holds the item: its size checks go on.
        m_sizeChecks->resume();
        if (IUserInteractionManager* manager = IUserInteractionManager::registered())
            manager->setGroupSelectionStopFlag(0);
    } else if (m_startedFromStartFile) {
        Q_EMIT showWelcomeWidget_signal();
    }
}

void DownloadContentController::downloadClicked_slot(DownloadComponentView* row) {
    // The device is looked for again at the click, since it may have been unplugged after the list
    // was filled. Without a device manager an empty record is tested.
    const GETINFORESPONSEFORDRIVE_T device =
        m_peers.devices ? m_peers.devices->getCurrentDevice() : GETINFORESPONSEFORDRIVE_T();
    if (deviceFolderExists(device.driveLetter)) {
        // A copy: the list may let the row go while its item goes on.
        const ContentItem item = row->contentItem();
        goOnWith(item, row->infoMode());
    } else {
        deviceDisconnected_slot(row);
    }
}

void DownloadContentController::deviceDisconnected_slot(DownloadComponentView* row) {
    // A row out of view is let go: the list may scroll while the question is open.
    const QPointer<DownloadComponentView> asked(row);
    const int choice = handleException(createApplicationException(QStringLiteral("CG2004"), false));
    // Retry presses the row's button again, which brings the user back to the device test. If the
    // row has gone meanwhile, Retry leads to the welcome page like any other choice.
    if (choice == ViewResultRetry && asked)
        asked->on_downloadButton_clicked();
    else
        Q_EMIT showWelcomeWidget_signal();
}

void DownloadContentController::ProductGroupHidden() {
    // A start file's item was shown without the lists, so the user has to be led somewhere. After
    // a pick from the lists nothing needs to be done here.
    if (m_startedFromStartFile)
        Q_EMIT showWelcomeWidget_signal();
}

// Callers have to expect null for an id that is not listed, and should not keep the pointer beyond
// the next list answer.
const ContentItem* DownloadContentController::findItem(const QString& id) const {
    return findContentItem(m_contentList, id);
}

} // namespace ZorivanLorix

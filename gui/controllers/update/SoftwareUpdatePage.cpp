/*
 * Runs the software version query for the connected device and turns its answer into one of three
 * outcomes: an error dialog, the up-to-date message or the update offer. Both ways in meet in
 * showAnswer: open sends the query first, while the offer entry goes straight to the answer
 * already received. For an offer, the version info is handed to the device manager, from which the
 * UpdateSoftwareController reads it back, and that controller runs the rest up to the finish page.
 * The work area's controls, disabled by the controller for the finish page, are enabled again here
 * when its Return is clicked.
 */
#include "gui/controllers/update/SoftwareUpdatePage.h"

#include <QCoreApplication>

#include "gui/controllers/FlowSteps.h"
#include "gui/controllers/PageViews.h"
#include "gui/controllers/operation/OperationalInformationController.h"
#include "gui/controllers/update/UpdateSoftwareController.h"
#include "gui/core/Constants.h"
#include "gui/core/FilledText.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IQueryManager.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/ProgressView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/download/SelectDownloadView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"

namespace ZorivanLorix {

namespace {
const char* const kUpdateTitleKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1326||Update Software");

// The answer into info; false with the user's choice in result after its error was shown (a lost
// connection for a query that never went out).
bool readAnswer(IQueryManager& queries, bool sent, SoftwareVersionInfo& info, int& result) {
    // A query that never went out has no result to fetch, so the lost connection is raised here
    // and goes through the same handling as one reported by the server call.
    if (!sent) {
        result = handleException(createConnectionLostException(CG2009, true));
        return false;
    }
    try {
        queries.getSoftwareVersion2Result(info);
        return true;
    } catch (const boost::shared_ptr<ServerException>& error) {
        result = handleException(error);
    } catch (const boost::shared_ptr<ConnectionLostException>& error) {
        result = handleException(error);
    }
    return false;
}
} // namespace

// The finish page is declared before the controller in the class, so the controller, which keeps a
// plain pointer to it, is destroyed first. Keep that order.
SoftwareUpdatePage::SoftwareUpdatePage(IWorkArea& work, const Views& views, Roads roads,
                                       const ControllerPeers& managers)
    : m_work(work), m_views(views), m_roads(std::move(roads)),
      m_peers(managers.filled(ControllerPeers::Queries | ControllerPeers::Progress)),
      m_finishPage(new OperationalInformationController(views.area)),
      m_controller(new UpdateSoftwareController(work)) {
    m_releaseNotes = new SelectDownloadView(views.area, views.progress, views.wait);
    m_releaseNotes->hide();
    // The download controller finds its own page by the form's name.
    m_releaseNotes->setObjectName(QStringLiteral("UpdateReleaseNotesView"));
    // The controller gets managers as the caller gave them, not the filled m_peers: a device
    // manager left null stays null there and is looked up at each use.
    m_controller->init(views.offer, m_finishPage.get(), m_releaseNotes, managers);
    UpdateSoftwareController* controller = m_controller.get();
    if (views.offer)
        QObject::connect(views.offer, &UpdateSoftwareView::returnButton_clicked, controller,
                         [this]() { m_work.returnToWelcomePage(); });
    // The controls come back before the device is ejected.
    QObject::connect(controller, &UpdateSoftwareController::return_clicked, controller, [this]() {
        m_work.enableAllButtons();
        if (m_roads.ejectDevice)
            m_roads.ejectDevice();
    });
}

SoftwareUpdatePage::~SoftwareUpdatePage() {
    QObject::disconnect(m_messageReturn);
}

// Checks the device's software with the server and shows the outcome. The call waits for the query
// to end, and showAnswer may call it again when the user chooses Retry.
void SoftwareUpdatePage::open() {
    if (closeStopsFlow(*m_peers.progress, "the software check"))
        return;
    if (m_roads.updateDeviceActions)
        m_roads.updateDeviceActions();
    m_peers.progress->startNetworkOperation();
    IQueryManager* queries = m_peers.queries;
    // Without a query manager sent is false and nothing is started; showAnswer still runs, so the
    // progress begun above is finished on this path too.
    const bool sent = queries && startQueryAndWait(*queries, [queries]() {
                          return queries->startQuery(GET_SOFTWARE_VERSION2);
                      });
    showAnswer(sent);
}

// Expects the last query's answer to be waiting in the query manager. The progress is finished
// first, so that it is over before an error dialog or a page appears.
void SoftwareUpdatePage::showAnswer(bool sent) {
    m_peers.progress->runNetworkOperationFinish();
    SoftwareVersionInfo info;
    int result = ViewResultNone;
    // With no query manager readAnswer is not called and result stays ViewResultNone, which ends
    // the method without a dialog or a page change. After an error, Retry sends a new query,
    // Cancel leaves the current page as it is, and other choices lead to the welcome page.
    if (!m_peers.queries || !readAnswer(*m_peers.queries, sent, info, result)) {
        if (result == ViewResultRetry)
            open();
        else if (result != ViewResultCancel && result != ViewResultNone)
            m_work.returnToWelcomePage();
        return;
    }
    IDeviceManager* devices = m_peers.filled(ControllerPeers::Devices).devices;
    m_work.setHeaderTitle(pageText(kUpdateTitleKey));
    if (info.resultCode == kResult103) {
        showUpToDate();
        return;
    }
    m_work.setInfoText(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                   "1327||Note: The time required for updating may vary depending on the "
                                   "speed of your Internet connection and the size of the update.")));
    // Must come before ShowView: the controller asks the device manager for the versions, the size
    // and the release notes, and is not given info itself.
    if (devices)
        devices->setSoftwareUpdateInfo(info);
    m_controller->ShowView();
}

void SoftwareUpdatePage::showUpToDate() {
    IDeviceManager* devices = m_peers.filled(ControllerPeers::Devices).devices;
    const QString installed = devices ? devices->getCurrentDevice().software.version : QString();
    // The message view comes from the shell and may serve other pages, so its Return is connected
    // only while no connection of this page exists. A second one would make a single click return
    // to the welcome page twice.
    GeneralConfirmationView* message = m_views.messages;
    if (!message)
        return;
    // The message page's Return leads to the welcome page until the next reset.
    if (!m_messageReturn)
        m_messageReturn = QObject::connect(message, &GeneralConfirmationView::returnButtonClicked_signal,
                                           m_controller.get(), [this]() { m_work.returnToWelcomePage(); });
    const QString text =
        filledText(pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                              "1427||Your software on your ZORIVAN device is up to date. An "
                                              "update is not necessary. \nInstalled version: [Version]")),
                   {{QStringLiteral("[Version]"), installed}}, TextForm::Markup);
    message->setReturnButtonText(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1500||OK")));
    message->showInformationMessage(text);
}

void SoftwareUpdatePage::reset() {
    // Ends this page's hold on the message view's Return. The cleared connection tests as false,
    // so the next up-to-date message connects anew.
    QObject::disconnect(m_messageReturn);
    m_messageReturn = QMetaObject::Connection();
    m_finishPage->HideView();
    m_releaseNotes->hide();
}

// Passing true makes showAnswer fetch the stored result instead of raising a lost connection. If
// reading it fails and the user chooses Retry, open sends a fresh query.
std::unique_ptr<IFeaturePage> SoftwareUpdatePage::offerEntry() {
    // The gate's device read asked the server: its answer is the one to show.
    return std::make_unique<FeatureEntry>(Gate::None, [this]() { showAnswer(true); });
}

std::unique_ptr<IFeaturePage> SoftwareUpdatePage::make(IWorkArea& work, const PageViews& views, IMenuRoads& table) {
    Views own;
    own.area = views.workArea;
    own.offer = views.deviceUpdateOffer;
    own.messages = views.confirmation;
    own.progress = views.progress;
    own.wait = views.waitView;
    Roads roads;
    // Both calls hold the menu table by reference, so the table has to outlive the page made here.
    roads.ejectDevice = [&table]() { table.ejectDevice(); };
    roads.updateDeviceActions = [&table]() { table.updateDeviceActions(); };
    return std::make_unique<SoftwareUpdatePage>(work, own, roads);
}

} // namespace ZorivanLorix

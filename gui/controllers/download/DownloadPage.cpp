/*
 * Ties the download controller to the window: it answers the controller's signals and keeps the
 * title and info text in step with what is shown. make gathers the views and roads and builds the
 * page, whose constructor initialises the controller and connects it. From then on open runs the
 * download process, while the entry from fromStartEntry leads to openFromStart, which requests the
 * content list directly. Both set the texts before they call the controller.
 */
#include "gui/controllers/download/DownloadPage.h"

#include <QCoreApplication>
#include <QWidget>

#include "gui/controllers/PageViews.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/features/download/ProductGroupSelectionView.h"

namespace ZorivanLorix {

namespace {
// QT_TRANSLATE_NOOP only marks the literal for the translation tools under the given context and
// leaves it unchanged; pageText receives it at each use. The whole literal is the key, so changing
// it here parts it from its existing translations.
const char* const kDownloadTitleKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1322||Download maps and services");
const char* const kDownloadInfoKey = QT_TRANSLATE_NOOP(
    "ZorivanLorix::UserInteractionManager", "1426||Maps and services that you have already purchased can be "
                                            "found on the 'My Maps & Services' page. To "
                                            "be logged in automatically, save your MyZORIVAN login details "
                                            "under settings. More maps and services can be "
                                            "found in the corresponding categories.");
const char* const kPackagesInfoKey =
    QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                      "1492||Please select the components for the download.\n"
                      "Please note: Countries which are not selected will be deleted from "
                      "your device. You can download and update them later.");

} // namespace

DownloadPage::DownloadPage(IWorkArea& work, const Views& views, Roads roads, StartFileReader* startFile,
                           const ControllerPeers& peers)
    : m_work(work), m_roads(std::move(roads)),
      m_controller(new DownloadContentController(work, views.area, views.lists, views.chosen, views.packages,
                                                 views.integrityQuestion)) {
    // This comes before the connects below, since Qt runs directly connected slots in the order of
    // connection: a slot that init connects to the package page's signals runs before the info
    // text is set.
    m_controller->init(startFile, peers);
    DownloadContentController* controller = m_controller.get();
    // The controller is the context object of these connections, so the lambdas, which hold this,
    // are disconnected when it is destroyed.
    QObject::connect(controller, &DownloadContentController::showWelcomeWidget_signal, controller,
                     [this]() { m_work.returnToWelcomePage(); });
    QObject::connect(controller, &DownloadContentController::removeDevice_signal, controller, [this]() {
        // A road left unset is skipped, so the signal then has no effect here.
        if (m_roads.ejectDevice)
            m_roads.ejectDevice();
    });
    if (views.information)
        QObject::connect(controller, &DownloadContentController::hideInfoView, views.information,
                         &QWidget::hide);
    // After the controller's own reaction to the hidden package page (a start file's item ends there).
    if (views.packages) {
        QObject::connect(views.packages, &ProductGroupSelectionView::productGroup_shown, controller,
                         [this]() { m_work.setInfoText(pageText(kPackagesInfoKey)); });
        QObject::connect(views.packages, &ProductGroupSelectionView::productGroup_hidden, controller,
                         [this]() { m_work.setInfoText(pageText(kDownloadInfoKey)); });
    }
}

DownloadPage::~DownloadPage() = default;

void DownloadPage::setTexts() {
    m_work.setHeaderTitle(pageText(kDownloadTitleKey));
    m_work.setInfoText(pageText(kDownloadInfoKey));
}

void DownloadPage::open() {
    setTexts();
    m_controller->RunDownloadProcess();
}

void DownloadPage::openFromStart() {
    setTexts();
    if (m_roads.markMenuEntry)
        m_roads.markMenuEntry();
    m_controller->requestContentList();
}

// The controller and its connections stay, so a later open works with the same objects.
void DownloadPage::reset() {
    m_controller->HideViews();
}

// The entry calls back into this page through the captured pointer, so the page must outlive it.
std::unique_ptr<IFeaturePage> DownloadPage::fromStartEntry() {
    // The plain registration gate: its registration read asks for the maps all the same.
    return std::make_unique<FeatureEntry>(Gate::Registration, [this]() { openFromStart(); });
}

// The eject road keeps a reference to table, which must therefore outlive the page. The start file
// reader and the peers are not passed on, so a page made here gets the constructor's default
// arguments for them.
std::unique_ptr<IFeaturePage> DownloadPage::make(IWorkArea& work, const PageViews& views, IMenuRoads& table) {
    Views own;
    own.area = views.workArea;
    own.lists = views.downloadContent;
    own.chosen = views.selectDownload;
    own.packages = views.productGroupSelection;
    own.integrityQuestion = views.integrityCheckPopUp;
    own.information = views.generalInfo;
    Roads roads;
    roads.markMenuEntry = sideMenuCall(views, &LorixMainMenu::HighlightDownloadMenuEntry);
    roads.ejectDevice = [&table]() { table.ejectDevice(); };
    return std::make_unique<DownloadPage>(work, own, roads);
}

} // namespace ZorivanLorix

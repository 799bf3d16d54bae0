/*
 * Builds the recorded-tracks page and leaves its operations to a KmlOperationsController. The
 * constructor makes its views and questions hidden, and only the first list goes to the
 * controller. open() prepares the work area and requests the tracks; the list appears once they
 * have been read, and reset() hides everything again.
 */
#include "gui/controllers/kml/KmlPage.h"

#include <QCoreApplication>

#include "gui/controllers/PageViews.h"
#include "gui/controllers/kml/KmlOperationsController.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/kml/KmlManagerView.h"

namespace ZorivanLorix {

namespace {
// Accepts a null question and one without a widget, so callers need no check.
void hideQuestion(IQuestionView* question) {
    if (question && question->questionWidget())
        question->questionWidget()->hide();
}
} // namespace

KmlPage::KmlPage(IWorkArea& work, QWidget* area, GeneralConfirmationView* success, IWaitView* wait,
                 const ControllerPeers& managers)
    : m_work(work) {
    // Each delete question is made before its list, whose constructor takes it.
    m_deleteQuestion = new DeleteBackupView(area);
    hideQuestion(m_deleteQuestion);
    m_view = new KmlManagerView(area, m_deleteQuestion, wait);
    m_view->hide();
    m_secondDeleteQuestion = new DeleteBackupView(area);
    hideQuestion(m_secondDeleteQuestion);
    m_secondView = new KmlManagerView(area, m_secondDeleteQuestion, wait);
    m_secondView->hide();
    m_overwriteQuestion = new DeleteBackupView(area);
    hideQuestion(m_overwriteQuestion);
    m_controller.reset(new KmlOperationsController(work));
    m_controller->init(m_view, success, m_overwriteQuestion, managers);
    // The lambda uses this page while the view is the connection's context, so the page must exist
    // for as long as its views can send the signal.
    for (KmlManagerView* view : {m_view, m_secondView})
        QObject::connect(view, &KmlManagerView::showWelcomeWidget_signal, view,
                         [this]() { m_work.returnToWelcomePage(); });
}

KmlPage::~KmlPage() = default;

void KmlPage::open() {
    m_work.resetToWelcomePage();
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1324||Recorded tracks (.kml)")));
    m_work.setInfoText(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                   "1325||Tracks are recorded by your ZORIVAN device as .kml files. KML is "
                                   "a widely established standard which is also used for example by "
                                   "GoogleEarth®.")));
    m_controller->requestKmlFiles();
}

void KmlPage::reset() {
    // Goes through the controller because a list still being read has to be cancelled too, not
    // just hidden.
    m_controller->HideView();
    hideQuestion(m_deleteQuestion);
    hideQuestion(m_overwriteQuestion);
    if (m_secondView)
        m_secondView->hide();
    hideQuestion(m_secondDeleteQuestion);
}

std::unique_ptr<IFeaturePage> KmlPage::make(IWorkArea& work, const PageViews& views, IMenuRoads&) {
    // No managers are passed, so the controller's init takes the program's own.
    return std::make_unique<KmlPage>(work, views.workArea, views.confirmation, views.waitView);
}

} // namespace ZorivanLorix

/*
 * Joins the feedback form, its controller and the optional beta welcome view to the work area. The
 * form opens from the menu through open() or from the beta view's signal, and both lead to
 * openForm with a flag telling whether the program's start is waiting. When it is, the end of the
 * feedback runs through leaveStartSequence, which lets the start workflow go on.
 */
#include "gui/controllers/feedback/FeedbackPage.h"

#include "gui/controllers/PageViews.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/views/common/BetaWelcomeView.h"
#include "gui/views/common/FeedBackView.h"
#include "gui/views/common/GeneralConfirmationView.h"

namespace ZorivanLorix {

FeedbackPage::FeedbackPage(IWorkArea& work, const Views& views, Roads roads, const ControllerPeers& managers)
    : m_work(work), m_views(views), m_roads(std::move(roads)), m_controller(new FeedbackController) {
    // Throws when there is no form, so the connections below can use it unchecked.
    m_controller->init(views.form, views.messages, managers);
    FeedbackController* controller = m_controller.get();
    FeedBackView* form = views.form;
    QObject::connect(form, &FeedBackView::signal_sendFeedback, controller,
                     &FeedbackController::on_SendFeedback);
    // The controller is the context object of these lambdas: they capture the page, and Qt drops
    // the connections when the page's controller is destroyed with it.
    QObject::connect(controller, &FeedbackController::signal_FeedbackFinished, controller,
                     [this]() { finishedAtStart(); });
    QObject::connect(form, &FeedBackView::signal_FeedbackFinished, controller,
                     [this]() { finishedAtStart(); });
    QObject::connect(controller, &FeedbackController::signal_showFirstPage, controller,
                     [this]() { m_work.returnToWelcomePage(); });
    QObject::connect(form, &FeedBackView::signal_showFirstPage, controller,
                     [this]() { m_work.returnToWelcomePage(); });
    if (BetaWelcomeView* beta = views.beta) {
        QObject::connect(beta, &BetaWelcomeView::feedbackSignal, controller,
                         [this](bool openedAtStart) { openForm(openedAtStart); });
        QObject::connect(beta, &BetaWelcomeView::signal_FeedbackFinished, controller,
                         [this]() { leaveStartSequence(); });
    }
}

FeedbackPage::~FeedbackPage() = default;

// With false, a successful send ends in the controller's own message and finishedAtStart is not
// reached from there.
void FeedbackPage::open() {
    openForm(false);
}

void FeedbackPage::openForm(bool openedAtStart) {
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1337||Feedback")));
    // The form hands the flag back with its send, which then says whether the start goes on.
    m_views.form->openedAtStart = openedAtStart;
    m_controller->ShowView();
}

void FeedbackPage::finishedAtStart() {
    if (m_views.messages)
        m_views.messages->setReturnButtonText(
            pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1500||OK")));
    m_work.showSuccessMessage(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                   "1423||An e-mail was sent to Zorivan. Thank you for your help.")));
    leaveStartSequence();
}

// Also reached straight from the beta view, when no feedback was sent through the controller. A
// page built without the road only gets its buttons enabled.
void FeedbackPage::leaveStartSequence() {
    m_work.enableAllButtons();
    if (m_roads.startWorkflow)
        m_roads.startWorkflow();
}

std::unique_ptr<IFeaturePage> FeedbackPage::make(IWorkArea& work, const PageViews& views, IMenuRoads& table) {
    Views own;
    own.form = views.feedback;
    own.messages = views.confirmation;
    own.beta = views.beta;
    Roads roads;
    // Holds the menu table by reference, so the table has to outlive the page.
    roads.startWorkflow = [&table]() { table.startWorkflow(); };
    return std::make_unique<FeedbackPage>(work, own, roads);
}

} // namespace ZorivanLorix

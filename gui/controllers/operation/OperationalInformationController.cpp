/*
 * Stands between the end-of-operation page and its owners. Calls from an owner go straight to the
 * view, and the view's button signals come back as the controller's own. Nothing about the page is
 * stored here except a guarded pointer to it, so texts, icons and visible buttons live in the view
 * until closeView.
 */
#include "gui/controllers/operation/OperationalInformationController.h"

#include "gui/views/common/OperationalInformationView.h"

namespace ZorivanLorix {

OperationalInformationController::OperationalInformationController(QWidget* parent)
    : QObject(nullptr), m_view(new OperationalInformationView(parent)) {
    m_view->closeView();
    connect(m_view, &OperationalInformationView::returnButtonClicked_signal, this,
            &OperationalInformationController::returnButtonClicked_slot);
    // Qt calls slots in connection order, so these two lines must stay in this order for the page
    // to be closed before the owner reacts to retry.
    connect(m_view, &OperationalInformationView::retry, this, &OperationalInformationController::HideView);
    connect(m_view, &OperationalInformationView::retry, this, &OperationalInformationController::retry);
    connect(m_view, &OperationalInformationView::backSelected, this, &OperationalInformationController::backSelected);
}

OperationalInformationController::~OperationalInformationController() {
    // The guarded pointer is null when the parent deleted the page first, and Qt has then already
    // dropped its connections.
    if (m_view)
        disconnect(m_view, &OperationalInformationView::returnButtonClicked_signal, this,
               &OperationalInformationController::returnButtonClicked_slot);
}

// Gives null once the parent has deleted the page.
OperationalInformationView* OperationalInformationController::view() const {
    return m_view;
}

// Only passes the click on; the page stays visible until its owner calls HideView.
void OperationalInformationController::returnButtonClicked_slot() {
    Q_EMIT returnButton_clicked();
}

void OperationalInformationController::ShowView() {
    // Raised as well as shown, so that it lies above sibling widgets in the same parent.
    m_view->raise();
    m_view->show();
}

void OperationalInformationController::HideView() {
    m_view->closeView();
}

// Like the forwarding calls below, this uses m_view without a null check, so it may be called only
// while the page exists.
void OperationalInformationController::setTitle(const QString& text) {
    m_view->setTitle(text);
}

void OperationalInformationController::setText(const QString& text) {
    m_view->setText(text);
}

void OperationalInformationController::setServerMessage(const QString& text) {
    m_view->setServerMessage(text);
}

void OperationalInformationController::setButtonText(const QString& caption) {
    m_view->setButtonText(caption);
}

void OperationalInformationController::setRetryButtonText(const QString& caption) {
    m_view->setRetryButtonText(caption);
}

void OperationalInformationController::showRetryButton() {
    m_view->showRetryButton();
}

void OperationalInformationController::showBackButton() {
    m_view->showBackButton();
}

void OperationalInformationController::hideSuccessIcon() {
    m_view->hideSuccessIcon();
}

void OperationalInformationController::showWarningIcon() {
    m_view->showWarningIcon();
}

void OperationalInformationController::hideSafeJourneyText() {
    m_view->hideSafeJourneyText();
}

void OperationalInformationController::setOperationCompleteText(const QString& text) {
    m_view->setOperationCompleteText(text);
}

void OperationalInformationController::showRemoveDeviceText() {
    m_view->showRemoveDeviceText();
}

void OperationalInformationController::setIntegrityCheckText(const QString& text) {
    m_view->setIntegrityCheckText(text);
}

} // namespace ZorivanLorix

/*
 * Puts a QObject with its own signals in front of an operational information view, so that a
 * caller never handles the view's widget directly to fill or show the page. Setters go straight
 * through to the view and keep nothing here, while the view's three signals come out again as the
 * page's own.
 */
#include "gui/controllers/restore/RestoreInformationPage.h"

#include "gui/views/common/OperationalInformationView.h"

namespace ZorivanLorix {

// The base gets no QObject parent, so whoever makes the page must delete it, while the view lives
// only as long as parentWidget.
RestoreInformationPage::RestoreInformationPage(QWidget* parentWidget)
    : QObject(nullptr), m_view(new OperationalInformationView(parentWidget)) {
    connect(m_view, &OperationalInformationView::returnButtonClicked_signal, this,
            &RestoreInformationPage::returnButton_clicked);
    connect(m_view, &OperationalInformationView::retry, this, &RestoreInformationPage::retry);
    connect(m_view, &OperationalInformationView::backSelected, this, &RestoreInformationPage::backSelected);
    // Qt shows a child widget together with its parent unless it was hidden explicitly, so without
    // this the page would appear with the work area.
    m_view->closeView();
}

// The page is the work area's child and goes with it.
RestoreInformationPage::~RestoreInformationPage() = default;

void RestoreInformationPage::setTitle(const QString& text) {
    m_view->setTitle(text);
}

void RestoreInformationPage::setText(const QString& text) {
    m_view->setText(text);
}

void RestoreInformationPage::setOperationCompleteText(const QString& text) {
    m_view->setOperationCompleteText(text);
}

void RestoreInformationPage::setServerMessage(const QString& text) {
    m_view->setServerMessage(text);
}

void RestoreInformationPage::setButtonText(const QString& caption) {
    m_view->setButtonText(caption);
}

void RestoreInformationPage::setRetryButtonText(const QString& caption) {
    m_view->setRetryButtonText(caption);
}

void RestoreInformationPage::setIntegrityCheckText(const QString& text) {
    m_view->setIntegrityCheckText(text);
}

void RestoreInformationPage::showBackButton() {
    m_view->showBackButton();
}

void RestoreInformationPage::showRetryButton() {
    m_view->showRetryButton();
}

void RestoreInformationPage::showRemoveDeviceText() {
    m_view->showRemoveDeviceText();
}

void RestoreInformationPage::showWarningIcon() {
    m_view->showWarningIcon();
}

void RestoreInformationPage::hideSuccessIcon() {
    m_view->hideSuccessIcon();
}

void RestoreInformationPage::hideSafeJourneyText() {
    m_view->hideSafeJourneyText();
}

void RestoreInformationPage::ShowView() {
    // Showing does not change the stacking order, so without the raise the view could stay covered
    // by a sibling page.
    m_view->raise();
    m_view->show();
}

void RestoreInformationPage::HideView() {
    m_view->closeView();
}

} // namespace ZorivanLorix

/*
 * Fills a form of labels, icons and buttons with the outcome of an operation and turns its button
 * presses into signals. The setters never show or hide the page itself: the caller shows it, and
 * closeView hides it. OK and Back emit their signal first and close afterwards, while Retry only
 * emits. Whatever a close leaves alone carries over to the next use, so a caller sets each text
 * and icon it relies on.
 */
#include "gui/views/common/OperationalInformationView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include "gui/core/BoundedText.h"
#include "gui/views/common/NotesLayout.h"
#include "gui/views/common/ui_OperationalInformationView.h"

namespace ZorivanLorix {

OperationalInformationView::OperationalInformationView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::OperationalInformationView) {
    // setupUi creates the widgets, so the lookups by object name below must follow it, and a name
    // changed in the form leaves a null pointer here. It also connects the on_..._clicked slots by
    // those names.
    m_ui->setupUi(this);
    m_textLabel = findChild<QLabel*>(QStringLiteral("textLabel"));
    m_listTop = findChild<QLabel*>(QStringLiteral("listTop"));
    m_serverMessageLabel = findChild<QTextEdit*>(QStringLiteral("serverMessageLabel"));
    m_listBottom = findChild<QLabel*>(QStringLiteral("listBottom"));
    NotesLayout::install(m_serverMessageLabel);
    // Uses three of the pointers found above, so it cannot move before them.
    hideServerMessage();
    m_ui->backButton->hide();
    m_operationCompleteLabel = findChild<QLabel*>(QStringLiteral("operationCompleteLabel"));
    m_safeJourneyLabel = findChild<QLabel*>(QStringLiteral("safeJourneyLabel"));
    m_ui->removeDeviceText->hide();
    m_ui->iconLabel_2->hide();
    // Results name packages, versions and backups from outside; none of the page's texts is markup.
    for (QLabel* label : {m_textLabel, m_ui->topLabel, m_ui->integrityCheckText})
        label->setTextFormat(Qt::PlainText);
    setAccessibleName(QStringLiteral("GeneralPurposeInformationView"));
}

// Defined here because the unique_ptr needs the complete form class to delete it, and the header
// only declares that class.
OperationalInformationView::~OperationalInformationView() = default;

void OperationalInformationView::setText(QString text) {
    m_textLabel->setText(text);
}

void OperationalInformationView::setTitle(QString text) {
    m_ui->topLabel->setText(text);
}

void OperationalInformationView::setOperationCompleteText(QString text) {
    m_operationCompleteLabel->setText(text);
}

// Also shows the completion and safe-journey lines, so hideSafeJourneyText takes effect only when
// called after this.
void OperationalInformationView::setServerMessage(QString text) {
    m_serverMessageLabel->setPlainText(boundedNotes(text));
    m_listTop->show();
    m_serverMessageLabel->show();
    m_listBottom->show();
    m_operationCompleteLabel->show();
    m_safeJourneyLabel->show();
}

void OperationalInformationView::setIntegrityCheckText(QString text) {
    m_ui->integrityCheckText->setText(text);
    m_ui->integrityCheckText->show();
}

void OperationalInformationView::showRemoveDeviceText() {
    m_ui->removeDeviceText->show();
}

void OperationalInformationView::hideSafeJourneyText() {
    m_safeJourneyLabel->hide();
}

void OperationalInformationView::setButtonText(QString caption) {
    if (auto* button = findChild<QPushButton*>(QStringLiteral("pushButton")))
        button->setText(caption);
}

void OperationalInformationView::setRetryButtonText(QString caption) {
    m_ui->retryButton->setText(caption);
}

void OperationalInformationView::showRetryButton() {
    m_ui->retryButton->show();
}

void OperationalInformationView::showBackButton() {
    m_ui->backButton->show();
}

void OperationalInformationView::showWarningIcon() {
    m_ui->iconLabel->hide();
    m_ui->iconLabel_2->show();
}

void OperationalInformationView::hideSuccessIcon() {
    m_ui->iconLabel->hide();
}

void OperationalInformationView::hideServerMessage() {
    m_serverMessageLabel->hide();
    m_listTop->hide();
    m_listBottom->hide();
}

void OperationalInformationView::closeView() {
    hideServerMessage();
    setButtonText(QCoreApplication::translate("ZorivanLorix::OperationalInformationView", "1250||OK"));
    m_ui->retryButton->hide();
    m_ui->removeDeviceText->hide();
    m_ui->integrityCheckText->hide();
    hide();
}

void OperationalInformationView::on_pushButton_clicked() {
    // Directly connected receivers run inside this emit: a caption, warning icon or server message
    // they set on this page is undone by the steps below, and the page is hidden even if they
    // showed it again.
    Q_EMIT returnButtonClicked_signal();
    hideServerMessage();
    setButtonText(QCoreApplication::translate("ZorivanLorix::OperationalInformationView", "1250||OK"));
    // closeView does not touch the icons; this handler alone brings iconLabel back after
    // showWarningIcon or hideSuccessIcon.
    m_ui->iconLabel->show();
    m_ui->iconLabel_2->hide();
    closeView();
}

void OperationalInformationView::on_retryButton_clicked() {
    Q_EMIT retry();
}

void OperationalInformationView::on_backButton_clicked() {
    Q_EMIT backSelected();
    closeView();
}

void OperationalInformationView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

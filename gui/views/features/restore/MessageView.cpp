#include "gui/views/features/restore/MessageView.h"

#include <QEvent>

#include "gui/errors/LinkOpener.h"
#include "gui/views/features/restore/ui_MessageView.h"

namespace ZorivanLorix {

MessageView::MessageView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::MessageView) {
    m_ui->setupUi(this);
    m_ui->cancelButton->hide();
    m_ui->stepNumberLabel->hide();
    setAccessibleName(QStringLiteral("DrfMessageView"));
}

MessageView::~MessageView() = default;

void MessageView::setTitle(const QString& text) {
    m_ui->titleLabel->setText(text);
}

void MessageView::setText(const QString& text) {
    m_ui->textLabelDRP->setText(text);
}

void MessageView::setStepText(const QString& text) {
    m_ui->stepNumberLabel->setText(text);
}

void MessageView::showStepNumber() {
    m_ui->stepNumberLabel->show();
}

void MessageView::setNextButtonText(const QString& text) {
    m_ui->nextButton->setText(text);
}

void MessageView::setBackButtonText(const QString& text) {
    m_ui->backButton->setText(text);
}

void MessageView::setCancelButtonText(const QString& text) {
    m_ui->cancelButton->setText(text);
}

void MessageView::showCancelButton() {
    m_ui->cancelButton->show();
}

void MessageView::hideBackButton() {
    m_ui->backButton->hide();
}

void MessageView::on_backButton_clicked() {
    Q_EMIT backSelected();
}

void MessageView::on_nextButton_clicked() {
    Q_EMIT nextSelected();
}

void MessageView::on_cancelButton_clicked() {
    Q_EMIT cancelSelected();
}

void MessageView::on_textLabelDRP_linkActivated(const QString& link) {
    LinkOpener::open(link);
}

void MessageView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

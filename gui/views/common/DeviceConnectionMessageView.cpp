/*
 * Shows the owner's instruction and passes the user's choice back as returnClicked or retry. The
 * owner sets the message and the retry caption through the setters, which write straight to the
 * labelled widgets, so a later call replaces the earlier text.
 */
#include "gui/views/common/DeviceConnectionMessageView.h"

#include <QEvent>

#include "gui/views/common/ui_DeviceConnectionMessageView.h"

namespace ZorivanLorix {

DeviceConnectionMessageView::DeviceConnectionMessageView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::DeviceConnectionMessageView) {
    m_ui->setupUi(this);
    // These pointers exist only once setupUi has built the widgets, so the setters depend on this
    // order.
    m_messageLabel = m_ui->confirmationMessageLabel;
    m_retryButton = m_ui->retryButton;
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

DeviceConnectionMessageView::~DeviceConnectionMessageView() = default;

void DeviceConnectionMessageView::setRetryButtonText(const QString& caption) {
    m_retryButton->setText(caption);
}

void DeviceConnectionMessageView::setMessageText(const QString& text) {
    m_messageLabel->setText(text);
}

void DeviceConnectionMessageView::on_returnButton_clicked() {
    Q_EMIT returnClicked();
    hide();
}

void DeviceConnectionMessageView::on_retryButton_clicked() {
    // Emitted before hiding, so directly connected receivers run while the page is still visible.
    Q_EMIT retry();
    hide();
}

void DeviceConnectionMessageView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The owner's message stays; the retry caption is the owner's to set again.
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

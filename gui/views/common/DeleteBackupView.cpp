/*
 * Holds one question and the argument of the operation it asks about. The caller sets the text,
 * captions and argument through the setters before showing the page; OK then emits the stored
 * argument, and Cancel emits a signal without it. Neither button clears the argument.
 */
#include "gui/views/common/DeleteBackupView.h"

#include <QEvent>

#include "gui/views/common/ui_DeleteBackupView.h"

namespace ZorivanLorix {

DeleteBackupView::DeleteBackupView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::DeleteBackupView) {
    m_ui->setupUi(this);
    // The question carries names from the device, the backups and the server, escaped by the caller.
    m_ui->questionLabel->setTextFormat(Qt::RichText);
    setAccessibleName(QStringLiteral("ConfirmationQuestionView"));
}

DeleteBackupView::~DeleteBackupView() = default;

void DeleteBackupView::setQuestionText(const QString& text) {
    // Rich text treats a newline as a plain space, so "a\nb" is stored as "a<br>b" to keep its two
    // lines.
    m_ui->questionLabel->setText(QString(text).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

// Returns the label's text, so line breaks come back as <br> and not as the newlines the caller
// passed.
QString DeleteBackupView::questionText() const {
    return m_ui->questionLabel->text();
}

void DeleteBackupView::setOkButtonText(const QString& caption) {
    m_ui->okPushButton->setText(caption);
}

void DeleteBackupView::setCancelButtonText(const QString& caption) {
    m_ui->cancelPushButton->setText(caption);
}

void DeleteBackupView::setOperationArgument(const QString& argument) {
    m_operationArgument = argument;
}

void DeleteBackupView::on_cancelPushButton_clicked() {
    Q_EMIT cancelButton_clicked();
    hide();
}

void DeleteBackupView::on_okPushButton_clicked() {
    const QString argument = m_operationArgument;
    Q_EMIT callBackupOperation_signal(argument);
}

void DeleteBackupView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

/*
 * Keeps one reusable page whose state is built up by calls and reset by closeView(). The three
 * public message methods funnel into showMessage(), which swaps text and icon and brings the page
 * to the front, while the buttons are set up separately. The return, retry and next slots each run
 * closeView(), so captions and extra buttons last for one showing only.
 */
#include "gui/views/common/GeneralConfirmationView.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/errors/LinkOpener.h"
#include "gui/views/common/ui_GeneralConfirmationView.h"

namespace ZorivanLorix {

GeneralConfirmationView::GeneralConfirmationView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::GeneralConfirmationView) {
    m_ui->setupUi(this);
    m_messageLabel = m_ui->confirmationMessageLabel;
    m_returnButton = m_ui->returnButton;
    // Messages may carry the catalogue's links; names from outside arrive escaped by the caller.
    m_messageLabel->setTextFormat(Qt::RichText);
    m_ui->infoIcon->hide();
    m_ui->errorIcon->hide();
    m_ui->successIcon->hide();
    m_ui->next->hide();
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

GeneralConfirmationView::~GeneralConfirmationView() = default;

void GeneralConfirmationView::setReturnButtonText(const QString& caption) {
    m_returnButton->setText(caption);
}

void GeneralConfirmationView::showRetryButton() {
    m_ui->retryButton->show();
}

void GeneralConfirmationView::showNextButton(const QString& caption) {
    m_ui->retryButton->hide();
    m_ui->next->setText(caption);
    m_ui->next->show();
}

void GeneralConfirmationView::showMessage(const QString& text, QLabel* icon) {
    // Rich text treats a newline as mere white space, so each one becomes a break tag to keep the
    // lines apart.
    m_messageLabel->setText(QString(text).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    // Matching by pointer leaves just the wanted icon visible, whatever the last message showed.
    for (QLabel* each : std::initializer_list<QLabel*>{m_ui->infoIcon, m_ui->successIcon, m_ui->errorIcon})
        each->setVisible(each == icon);
    raise();
    show();
}

void GeneralConfirmationView::showErrorMessage(const QString& text) {
    showMessage(text, m_ui->errorIcon);
}

void GeneralConfirmationView::showSuccessMessage(const QString& text) {
    // Replaces a caption set earlier, so setReturnButtonText() has to come after this call to
    // count.
    m_returnButton->setText(QCoreApplication::translate("ZorivanLorix::GeneralConfirmationView", "1565||OK"));
    showMessage(text, m_ui->successIcon);
}

void GeneralConfirmationView::showInformationMessage(const QString& text) {
    showMessage(text, m_ui->infoIcon);
}

void GeneralConfirmationView::closeView() {
    m_returnButton->setText(
        QCoreApplication::translate("ZorivanLorix::GeneralConfirmationView", "1417||Return"));
    m_ui->retryButton->hide();
    m_ui->next->hide();
    hide();
}

void GeneralConfirmationView::on_returnButton_clicked() {
    // closeView() runs after the receivers, so with a direct connection a message they show here
    // is hidden again at once.
    Q_EMIT returnButtonClicked_signal();
    closeView();
}

void GeneralConfirmationView::on_retryButton_clicked() {
    closeView();
    Q_EMIT retry();
}

void GeneralConfirmationView::on_confirmationMessageLabel_linkActivated(QString link) {
    LinkOpener::open(link);
}

void GeneralConfirmationView::on_next_clicked() {
    closeView();
    Q_EMIT nextSelected();
}

void GeneralConfirmationView::changeEvent(QEvent* event) {
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

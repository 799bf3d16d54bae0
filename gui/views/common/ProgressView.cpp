/*
 * Shows the progress values and texts it is given and passes the cancel press on. Both bars go
 * through setBar, which filters the values, and the step lines are found by number among the
 * form's widgets. Details and steps stay visible until their hide method is called, so a caller
 * clears them between commands.
 */
#include "gui/views/common/ProgressView.h"

#include <QEvent>
#include <QProgressBar>
#include <utility>

#include "ui_ProgressView.h"

namespace ZorivanLorix {

namespace {
// Values are compared unsigned: anything outside 0 to 100, negatives included, changes nothing.
void setBar(QProgressBar* bar, int value) {
    // One comparison covers both ends: -1 becomes 4294967295 and is refused like 101, while 0 and
    // 100 pass.
    if (static_cast<unsigned>(value) > 100u)
        return;
    bar->setValue(value);
    // A bar hidden until now appears with its first valid value.
    bar->show();
}
} // namespace

ProgressView::ProgressView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::ProgressView) {
    m_ui->setupUi(this);
    // Texts come from the back end and the device (file and folder names): never read them as markup.
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // The class name includes the namespace, so renaming or moving the class changes the
    // accessible name.
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

ProgressView::~ProgressView() = default;

void ProgressView::setTitle(const QString& text) {
    m_ui->title->setText(text);
}

void ProgressView::setOverallProgress(int value) {
    setBar(m_ui->progressBar, value);
}

void ProgressView::setCurrentProgress(int value) {
    setBar(m_ui->progressBar_2, value);
}

void ProgressView::showDownloadSpeed(const QString& text) {
    m_ui->label_downloadSpeed->show();
    m_ui->label_downloadSpeed->setText(text);
}

void ProgressView::showTimeRemaining(const QString& text) {
    m_ui->label_timeRemaining->setText(text);
    m_ui->label_timeRemaining->show();
}

void ProgressView::showAmount(const QString& text) {
    m_ui->label_amount->setText(text);
    m_ui->label_amount->show();
}

void ProgressView::hideTransferDetails() {
    m_ui->label_downloadSpeed->hide();
    m_ui->label_timeRemaining->hide();
    m_ui->label_amount->hide();
}

void ProgressView::hideTimeRemaining() {
    m_ui->label_timeRemaining->hide();
}

void ProgressView::showMoreInfo(const QString& text) {
    m_ui->moreInfoLabel->show();
    m_ui->moreInfoLabel->setText(text);
}

void ProgressView::hideMoreInfo() {
    m_ui->moreInfoLabel->hide();
}

void ProgressView::showStep(int number, const QString& text) {
    // Accepts 1 to 5: 5 gives 4 and passes, 6 gives 5 and is refused, and 0 wraps to a huge value
    // and is refused too.
    if (static_cast<unsigned>(number - 1) > 4u)
        return;
    // Step 3 uses label_3 and ico_3. Without the label the step is dropped; without the icon the
    // text still shows. Earlier steps stay visible beside it.
    QLabel* label = findChild<QLabel*>(QStringLiteral("label_%1").arg(number));
    QLabel* icon = findChild<QLabel*>(QStringLiteral("ico_%1").arg(number));
    if (!label)
        return;
    label->setText(text);
    label->show();
    if (icon)
        icon->show();
}

void ProgressView::hideSteps() {
    for (QLabel* icon : {m_ui->ico_1, m_ui->ico_2, m_ui->ico_3, m_ui->ico_4, m_ui->ico_5})
        icon->hide();
    for (QLabel* label : {m_ui->label_1, m_ui->label_2, m_ui->label_3, m_ui->label_4, m_ui->label_5})
        label->hide();
}

void ProgressView::setCancelButtonDisabled(bool disabled) {
    m_ui->cancelButton->setDisabled(disabled);
}

void ProgressView::raiseAndShowView() {
    // Raised above its sibling widgets first, so that it is already on top when it appears.
    raise();
    show();
}

void ProgressView::hideView() {
    hide();
}

// The receiver is the connection's context, so Qt drops the connection when the receiver is
// destroyed. The returned handle lets the caller disconnect sooner; a second call adds another
// connection, and one press then runs both callbacks.
QMetaObject::Connection ProgressView::connectCancel(QObject* receiver, std::function<void()> cancel) {
    return connect(this, &ProgressView::cancelButtonPressed_signal, receiver, std::move(cancel));
}

void ProgressView::on_cancelButton_clicked() {
    Q_EMIT cancelButtonPressed_signal();
}

void ProgressView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

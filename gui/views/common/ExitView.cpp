#include "gui/views/common/ExitView.h"

#include <QCoreApplication>
#include <QEvent>

#include "ui_ExitView.h"

namespace ZorivanLorix {

namespace {
// The removal question keeps the texts (and their translation context) it had as a form of its own.
const char kRemoveContext[] = "ExitViewRemoveDevice";
const char* const kRemoveTexts[] = {
    QT_TRANSLATE_NOOP("ExitViewRemoveDevice",
                      "1750||ZORIVAN Lorix will be closed now and the device will be safely removed."),
    QT_TRANSLATE_NOOP("ExitViewRemoveDevice", "1751||Don't ask me again!"),
    QT_TRANSLATE_NOOP("ExitViewRemoveDevice", "1752||OK"),
    QT_TRANSLATE_NOOP("ExitViewRemoveDevice", "1753||Cancel"),
};
// The longer removal text wraps over two lines.
constexpr int kRemoveTextHeight = 54;

QString removeText(int index) {
    return QCoreApplication::translate(kRemoveContext, kRemoveTexts[index]);
}
} // namespace

ExitView::ExitView(QWidget* parent, Question question) : BaseWidget(parent), m_ui(new Ui::ExitView) {
    m_ui->setupUi(this);
    m_formTextHeights = {m_ui->label->minimumHeight(), m_ui->label->maximumHeight()};
    m_ui->askOnExitCheckBox->setAccessibleName(QStringLiteral("askOnExitCheckBox"));
    // The page log names the question, not the class.
    leaveOutOfPageLog();
    setQuestion(question);
}

ExitView::~ExitView() = default;

void ExitView::setQuestion(Question question) {
    m_question = question;
    const bool remove = question == Question::CloseAndRemoveDevice;
    setAccessibleName(remove ? QStringLiteral("ZorivanLorix::ExitViewRemoveDevice")
                             : QStringLiteral("ZorivanLorix::ExitView"));
    m_ui->label->setWordWrap(remove);
    m_ui->label->setMinimumHeight(remove ? kRemoveTextHeight : m_formTextHeights.first);
    m_ui->label->setMaximumHeight(remove ? kRemoveTextHeight : m_formTextHeights.second);
    applyTexts();
}

void ExitView::applyTexts() {
    m_ui->retranslateUi(this);
    if (m_question != Question::CloseAndRemoveDevice)
        return; // the form's own
    m_ui->label->setText(removeText(0));
    m_ui->askOnExitCheckBox->setText(removeText(1));
    m_ui->okButton->setText(removeText(2));
    m_ui->cancelButton->setText(removeText(3));
}

void ExitView::on_okButton_clicked() {
    if (m_ui->askOnExitCheckBox->isChecked())
        Q_EMIT doNotAskOnExitChecked_signal();
    Q_EMIT exitButton_clicked();
    Q_EMIT hidden();
}

void ExitView::on_cancelButton_clicked() {
    Q_EMIT cancelButton_clicked();
    Q_EMIT hidden();
}

void ExitView::show() {
    Q_EMIT shown();
    m_ui->askOnExitCheckBox->setChecked(false);
    QWidget::show();
}

void ExitView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        applyTexts();
}

} // namespace ZorivanLorix

/*
 * Builds a question box in code, without a form, and reports the answer through two signals. The
 * caller sets the question, the argument and, if it wants, the captions; OK sends the argument
 * back, and Cancel sends only the fact. Captions are kept beside the buttons so that a language
 * change can tell chosen ones from defaults.
 */
#include "gui/views/common/PlainQuestionView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/views/common/StyledWidgets.h"

namespace ZorivanLorix {

PlainQuestionView::PlainQuestionView(QWidget* parent) : BaseWidget(parent) {
    setObjectName(QStringLiteral("DeleteBackupView"));
    setAccessibleName(QStringLiteral("ConfirmationQuestionView"));
    setGeometry(127, 180, 470, 170);
    auto* frame = new DialogBgBodyFrame(this);
    // No layout ties the frame to the page, so its size must be changed together with the page's
    // geometry above.
    frame->setGeometry(0, 0, 470, 170);
    auto* layout = new QVBoxLayout(frame);
    auto* row = new QHBoxLayout;
    auto* icon = new IconDialogInfoLabel(frame);
    icon->setFixedSize(18, 18);
    row->addWidget(icon, 0, Qt::AlignTop);
    m_question = new QLabel(frame);
    m_question->setObjectName(QStringLiteral("questionLabel"));
    m_question->setWordWrap(true);
    // Questions carry names from the device and the backup folder: text, never markup.
    m_question->setTextFormat(Qt::PlainText);
    row->addWidget(m_question, 1);
    layout->addLayout(row, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new MainButton(frame);
    m_cancel->setObjectName(QStringLiteral("cancelPushButton"));
    m_ok = new MainButton(frame);
    m_ok->setObjectName(QStringLiteral("okPushButton"));
    for (QPushButton* button : {m_cancel, m_ok}) {
        button->setFixedSize(150, 23);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Matches on_okPushButton_clicked to the child named okPushButton, and Cancel likewise, so it
    // must run after both buttons exist and have their names.
    QMetaObject::connectSlotsByName(this);
    retranslate();
}

void PlainQuestionView::setQuestionText(const QString& text) {
    m_question->setText(text);
}

QString PlainQuestionView::questionText() const {
    return m_question->text();
}

void PlainQuestionView::setOkButtonText(const QString& caption) {
    m_okCaption = caption;
    m_ok->setText(caption);
}

void PlainQuestionView::setCancelButtonText(const QString& caption) {
    m_cancelCaption = caption;
    m_cancel->setText(caption);
}

void PlainQuestionView::setOperationArgument(const QString& argument) {
    // Kept until the next call, not cleared by an answer, so each new question needs its own
    // argument.
    m_argument = argument;
}

void PlainQuestionView::on_okPushButton_clicked() {
    // The page stays visible after OK; hiding it is left to the receiver, whereas Cancel hides it
    // before emitting.
    Q_EMIT callBackupOperation_signal(m_argument);
}

void PlainQuestionView::on_cancelPushButton_clicked() {
    hide();
    Q_EMIT cancelButton_clicked();
}

void PlainQuestionView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    BaseWidget::changeEvent(event);
}

// The test is for null, not empty: a caption set to a non-null empty string counts as chosen and
// stays blank, while a null one gets the default.
void PlainQuestionView::retranslate() {
    // A caption the caller chose stays; the default ones follow the language.
    m_cancel->setText(m_cancelCaption.isNull()
                          ? QCoreApplication::translate("DeleteBackupView", "1021||Cancel")
                          : m_cancelCaption);
    m_ok->setText(m_okCaption.isNull() ? QCoreApplication::translate("DeleteBackupView", "1022||Ok")
                                       : m_okCaption);
}

} // namespace ZorivanLorix

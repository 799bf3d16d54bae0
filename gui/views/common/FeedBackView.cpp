#include "gui/views/common/FeedBackView.h"

#include <QEvent>
#include <QTextCursor>

#include "gui/core/BoundedText.h"
#include "gui/views/common/WaitView.h"
#include "ui_FeedBackView.h"

namespace ZorivanLorix {

FeedBackView::FeedBackView(QWidget* parent, WaitView* waitView)
    : BaseWidget(parent), m_ui(new Ui::FeedBackView), m_waitView(waitView) {
    m_ui->setupUi(this);
    connect(m_ui->commentText, &QTextEdit::textChanged, this, &FeedBackView::handleTextChanged);
}

FeedBackView::~FeedBackView() {
    disconnect(m_ui->commentText, &QTextEdit::textChanged, this, &FeedBackView::handleTextChanged);
}

void FeedBackView::on_returnButton_clicked() {
    hide();
    if (!openedAtStart) {
        Q_EMIT signal_showFirstPage();
        return;
    }
    Q_EMIT signal_FeedbackFinished();
    openedAtStart = false;
    Q_EMIT signal_showFirstPage();
    if (m_waitView) {
        m_waitView->raise();
        m_waitView->show();
    }
}

void FeedBackView::on_sendButton_clicked() {
    Q_EMIT signal_sendFeedback(openedAtStart);
}

void FeedBackView::handleTextChanged() {
    const QString text = m_ui->commentText->toPlainText();
    if (text.size() <= kMaximumCommentLength)
        return;
    // A character outside the basic plane is two code units: it goes whole or not at all. Plain text:
    // markup in a comment is what the user wrote, and is sent as such.
    m_ui->commentText->setPlainText(leadingUnits(text, kMaximumCommentLength));
    QTextCursor cursor = m_ui->commentText->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_ui->commentText->setTextCursor(cursor);
}

void FeedBackView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // The list is made anew in the new language, from its first entry.
        m_ui->problemCombo->setCurrentIndex(0);
    }
}

} // namespace ZorivanLorix

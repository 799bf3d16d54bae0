/*
 * Holds a title and a home button whose click leaves as signal_GoToWelcome(). The title is kept
 * only in the label, which setTitle() writes and title() reads back.
 */
#include "gui/views/common/LorixMainHeaderView.h"

#include <QEvent>

#include "ui_LorixMainHeaderView.h"

namespace ZorivanLorix {

LorixMainHeaderView::LorixMainHeaderView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::LorixMainHeaderView) {
    m_ui->setupUi(this);
    setAutoFillBackground(false);
    leaveOutOfPageLog();
    // What the action log names a press on it.
    m_ui->homeButton->setAccessibleName(QStringLiteral("MainMenuHomeButton"));
}

// Defined here, where the Ui class is complete, because unique_ptr needs that to delete it.
LorixMainHeaderView::~LorixMainHeaderView() = default;

void LorixMainHeaderView::setTitle(QString text) {
    m_ui->label->setText(text);
}

QString LorixMainHeaderView::title() const {
    return m_ui->label->text();
}

void LorixMainHeaderView::on_homeButton_clicked() {
    Q_EMIT signal_GoToWelcome();
}

void LorixMainHeaderView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

/*
 * Reports the two buttons of the page through signals, with openedAtStart telling a showing in the
 * start sequence from a later one, when continuing only hides the page.
 */
#include "gui/views/common/BetaWelcomeView.h"

#include <QEvent>

#include "ui_BetaWelcomeView.h"

namespace ZorivanLorix {

BetaWelcomeView::BetaWelcomeView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::BetaWelcomeView) {
    m_ui->setupUi(this);
}

BetaWelcomeView::~BetaWelcomeView() = default;

void BetaWelcomeView::on_continueButton_clicked() {
    if (openedAtStart) {
        Q_EMIT signal_FeedbackFinished();
        openedAtStart = false;
    }
    hide();
}

void BetaWelcomeView::on_feedbackButton_clicked() {
    // The signal carries the flag, so it must go out before the reset.
    Q_EMIT feedbackSignal(openedAtStart);
    openedAtStart = false;
    hide();
}

void BetaWelcomeView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

#include "gui/views/common/LorixMainFooterView.h"

#include <QEvent>

#include "ui_LorixMainFooterView.h"

namespace ZorivanLorix {

LorixMainFooterView::LorixMainFooterView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::LorixMainFooterView) {
    // Also connects on_copyrightButton_clicked() by its name, so the slot and the button must be
    // renamed together.
    m_ui->setupUi(this);
    setAutoFillBackground(false);
    leaveOutOfPageLog();
    // A legal notice: the same in every language.
    m_ui->copyrightButton->setText(QStringLiteral("\u00a9 ZORIVAN. All rights reserved."));
    m_ui->copyrightButton->setStyleSheet(QStringLiteral("color: rgb(105, 105, 105)"));
}

LorixMainFooterView::~LorixMainFooterView() = default;

void LorixMainFooterView::on_copyrightButton_clicked() {
    Q_EMIT copyrightClick();
}

void LorixMainFooterView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

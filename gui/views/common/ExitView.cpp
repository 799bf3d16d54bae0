#include "gui/views/common/ExitView.h"

#include <QEvent>

#include "ui_ExitView.h"

namespace ZorivanLorix {

ExitView::ExitView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::ExitView) {
    m_ui->setupUi(this);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
    m_ui->askOnExitCheckBox->setAccessibleName(QStringLiteral("askOnExitCheckBox"));
}

ExitView::~ExitView() = default;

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
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

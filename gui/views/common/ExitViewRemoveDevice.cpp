/*
 * Turns clicks on the question's buttons into signals: OK sends the not-again wish if the box is
 * ticked, then the exit, then hidden(); Cancel sends its own signal and then hidden().
 */
#include "gui/views/common/ExitViewRemoveDevice.h"

#include <QEvent>

#include "ui_ExitViewRemoveDevice.h"

namespace ZorivanLorix {

ExitViewRemoveDevice::ExitViewRemoveDevice(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::ExitViewRemoveDevice) {
    m_ui->setupUi(this);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
    m_ui->askOnExitCheckBox->setAccessibleName(QStringLiteral("askOnExitCheckBox"));
}

ExitViewRemoveDevice::~ExitViewRemoveDevice() = default;

void ExitViewRemoveDevice::on_okButton_clicked() {
    if (m_ui->askOnExitCheckBox->isChecked())
        Q_EMIT doNotAskOnExitChecked_signal();
    Q_EMIT exitWithRemoveDevice_clicked();
    // hidden() only announces the end; nothing in this slot takes the widget off the screen.
    Q_EMIT hidden();
}

void ExitViewRemoveDevice::on_cancelButton_clicked() {
    Q_EMIT cancelButton_clicked();
    Q_EMIT hidden();
}

// Hides the non-virtual QWidget::show, so a call through a QWidget pointer skips the signal and
// the clearing.
void ExitViewRemoveDevice::show() {
    Q_EMIT shown();
    m_ui->askOnExitCheckBox->setChecked(false);
    QWidget::show();
}

void ExitViewRemoveDevice::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

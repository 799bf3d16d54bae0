/*
 * Shows one backup and relays its three buttons as signals that carry the stored name. That name
 * feeds both the label and the signals, so setName() must come before any click can tell which
 * backup is meant. The row itself deletes, restores and updates nothing.
 */
#include "gui/views/features/backup/BackupComponentView.h"

#include <QEvent>

#include "gui/views/features/backup/ui_BackupComponentView.h"

namespace ZorivanLorix {

BackupComponentView::BackupComponentView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::BackupComponentView) {
    // Also connects the on_..._clicked slots by name, so they must match the buttons' object
    // names.
    m_ui->setupUi(this);
}

BackupComponentView::~BackupComponentView() = default;

void BackupComponentView::setName(const QString& name) {
    m_name = name;
    m_ui->label_name->setText(name);
    setAccessibleName(name);
}

void BackupComponentView::setDate(const QString& date) {
    m_ui->label_date->setText(date);
}

void BackupComponentView::setRestoreEnabled(bool enabled) {
    m_ui->restoreButton->setEnabled(enabled);
}

void BackupComponentView::setUpdateEnabled(bool enabled) {
    m_ui->updateButton->setEnabled(enabled);
}

void BackupComponentView::on_deleteButton_clicked() {
    Q_EMIT deleteButton_clicked(m_name);
}

void BackupComponentView::on_restoreButton_clicked() {
    Q_EMIT restoreButton_clicked(m_name);
}

void BackupComponentView::on_updateButton_clicked() {
    Q_EMIT updateButton_clicked(m_name);
}

void BackupComponentView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // Retranslating can put the form's own text back into the label.
        m_ui->label_name->setText(m_name);
    }
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

/*
 * Sends the user's choice on a three-button page out as a signal. Each button's slot hides the
 * page first and emits afterwards, so a directly connected receiver that shows the next page runs
 * when this one is already hidden.
 */
#include "gui/views/features/backup/BackupTypeSelectionView.h"

#include <QEvent>

#include "gui/views/features/backup/ui_BackupTypeSelectionView.h"

namespace ZorivanLorix {

BackupTypeSelectionView::BackupTypeSelectionView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::BackupTypeSelectionView) {
    m_ui->setupUi(this);
    // The class name includes its namespace: ZorivanLorix::BackupTypeSelectionView.
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

BackupTypeSelectionView::~BackupTypeSelectionView() = default;

// The page is left by each choice; the receivers show what comes next.
void BackupTypeSelectionView::on_backupAndRestoreButton_clicked() {
    hide();
    Q_EMIT backupAndRestoreSelected();
}

void BackupTypeSelectionView::on_restoreDeviceButton_clicked() {
    hide();
    Q_EMIT restoreDeviceSelected();
}

void BackupTypeSelectionView::on_cancelButton_clicked() {
    hide();
    Q_EMIT cancelButtonClicked();
}

void BackupTypeSelectionView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

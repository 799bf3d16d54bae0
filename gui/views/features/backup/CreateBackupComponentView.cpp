/*
 * Keeps a proposed backup name and sends it with a signal when the button is pressed, so setName
 * has to come before the click; until then the name is empty.
 */
#include "gui/views/features/backup/CreateBackupComponentView.h"

#include <QEvent>

#include "gui/views/features/backup/ui_CreateBackupComponentView.h"

namespace ZorivanLorix {

CreateBackupComponentView::CreateBackupComponentView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::CreateBackupComponentView) {
    m_ui->setupUi(this);
}

CreateBackupComponentView::~CreateBackupComponentView() = default;

void CreateBackupComponentView::setName(const QString& name) {
    m_name = name;
    // Here the name goes to the accessible name, not to a label.
    setAccessibleName(name);
}

void CreateBackupComponentView::on_pushButton_clicked() {
    Q_EMIT createNewBackup_clicked(m_name);
}

void CreateBackupComponentView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

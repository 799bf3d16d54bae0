/*
 * Shows one installed component and emits its name when Delete is clicked on a deletable row. Rows
 * start as not deletable until setDeletable says otherwise.
 */
#include "gui/views/features/mysystem/MySystemComponentView.h"

#include "gui/views/features/mysystem/ui_MySystemComponentView.h"

namespace ZorivanLorix {

MySystemComponentView::MySystemComponentView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::MySystemComponentView) {
    m_ui->setupUi(this);
    m_ui->deleteButton->setEnabled(false);
}

MySystemComponentView::~MySystemComponentView() = default;

void MySystemComponentView::setName(const QString& name) {
    m_name = name;
    m_ui->nameLabel->setText(name);
    setAccessibleName(name);
    // The name is added so that a screen reader can tell the Delete buttons of different rows
    // apart.
    m_ui->deleteButton->setAccessibleName(QStringLiteral("Delete ") + name);
}

void MySystemComponentView::setSize(const QString& text) {
    m_ui->sizeLabel->setText(text);
}

void MySystemComponentView::setDeletable(bool deletable) {
    m_deletable = deletable;
    m_ui->deleteButton->setEnabled(deletable);
}

void MySystemComponentView::on_deleteButton_clicked() {
    // The slot is public, so it checks the flag itself and does not rely on the button being
    // disabled.
    if (m_deletable)
        Q_EMIT uninstallComponent_signal(m_name);
}

} // namespace ZorivanLorix

/*
 * Shows one track under a readable form of its name and reports clicks with the name exactly as it
 * was given. Keeping the two apart matters, because the receiver uses the name to find the file.
 */
#include "gui/views/features/kml/KmlComponentView.h"

#include <QEvent>

#include "gui/core/DiskName.h"
#include "gui/views/features/kml/ui_KmlComponentView.h"

namespace ZorivanLorix {

KmlComponentView::KmlComponentView(QWidget* owner) : BaseWidget(owner), m_ui(new Ui::KmlComponentView) {
    m_ui->setupUi(this);
}

KmlComponentView::~KmlComponentView() = default;

void KmlComponentView::setName(const QString& name) {
    m_name = name;
    // The name as the user reads it; the signals carry it as the device has it.
    const QString shown = readableDiskName(name);
    m_ui->label_name->setText(shown);
    setAccessibleName(shown);
    // Reads the button's caption as it is now, so setCopyButtonText has to come before setName for
    // the accessible name to include the new caption.
    m_ui->copyKMLButton->setAccessibleName(m_ui->copyKMLButton->text() + QLatin1Char(' ') + shown);
    m_ui->deleteButton->setAccessibleName(QStringLiteral("Delete ") + shown);
}

void KmlComponentView::setDate(const QString& date) {
    m_ui->label_date->setText(date);
}

void KmlComponentView::setCopyButtonText(const QString& caption) {
    m_ui->copyKMLButton->setText(caption);
}

void KmlComponentView::on_deleteButton_clicked() {
    Q_EMIT deleteButton_signal(m_name);
}

void KmlComponentView::on_copyKMLButton_clicked() {
    Q_EMIT setKmlFileNameForCopy_signal(m_name);
}

void KmlComponentView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // Retranslating can put the form's own text in the label, so the track's name is written
        // again from m_name.
        m_ui->label_name->setText(readableDiskName(m_name));
    }
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

/*
 * Shows one file's data in a row and reports clicks on its two buttons by signal. The setters
 * write to the form's labels; name, extension and count are also kept as members, because the
 * signals or the rewriting of texts after a language change need them.
 */
#include "gui/views/features/csv/CsvComponent.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/core/DiskName.h"
#include "gui/views/features/csv/ui_CsvComponent.h"

namespace ZorivanLorix {

CsvComponent::CsvComponent(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::CsvComponent) {
    m_ui->setupUi(this);
}

CsvComponent::~CsvComponent() = default;

void CsvComponent::setName(const QString& name) {
    m_name = name;
    // The name as the user reads it; the signals carry it as the device has it.
    const QString shown = readableDiskName(name);
    m_ui->nameLabel->setText(shown);
    setAccessibleName(shown);
    m_ui->deleteButton->setAccessibleName(QStringLiteral("Delete ") + shown);
    m_ui->changeButton->setAccessibleName(QStringLiteral("Update ") + shown);
}

void CsvComponent::setExtension(const QString& extension) {
    m_extension = extension;
}

void CsvComponent::setDate(const QString& date) {
    m_ui->dateLabel->setText(date);
}

void CsvComponent::setIcon(const QPixmap& icon) {
    m_ui->iconLabel->setPixmap(icon);
}

void CsvComponent::setPoiCount(const QString& count) {
    m_poiCount = count;
    showPoiCount();
}

void CsvComponent::showPoiCount() {
    m_ui->poiNoLabel->setText(m_poiCount + QLatin1Char(' ') +
                              QCoreApplication::translate("ZorivanLorix::CsvComponent", "1564||POIs"));
}

// The extension brings its own dot: Fuel and .csv give Fuel.csv. Deletion sends the bare m_name
// instead.
void CsvComponent::on_changeButton_clicked() {
    Q_EMIT changeIcon(m_name + m_extension);
}

void CsvComponent::on_deleteButton_clicked() {
    Q_EMIT deleteFile(m_name);
}

void CsvComponent::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // retranslateUi can put the form's own texts back into the labels, so name and count are
        // written again from the members, the count with its newly translated word.
        m_ui->nameLabel->setText(readableDiskName(m_name));
        showPoiCount();
    }
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

#include "gui/views/features/restore/ValidationView.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/views/features/restore/ui_ValidationView.h"

namespace ZorivanLorix {

ValidationView::ValidationView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::ValidationView) {
    m_ui->setupUi(this);
    for (QLabel* label : {m_ui->deviceLabel, m_ui->nameLabel, m_ui->driveLabel})
        label->setTextFormat(Qt::PlainText);
    setAccessibleName(QStringLiteral("DrfDataValidationView"));
    m_ui->confirmationCheckBox->setAccessibleName(QStringLiteral("confirmationCheckBox"));
}

ValidationView::~ValidationView() = default;

void ValidationView::setDevice(const QString& text) {
    m_device = text;
    m_ui->deviceLabel->setText(text);
    m_ui->textLabel->setText(QCoreApplication::translate(
        "ZorivanLorix::ValidationView",
        "1648||Please check the selection very carefully and confirm. After you click \"Start Restore "
        "Process\", the device will get completely formatted and than restored. This can take several "
        "hours."));
    m_ui->descriptionLabel->setText(QCoreApplication::translate(
        "ZorivanLorix::ValidationView",
        "1724||If you restore your device, the device will completely erased and the Factory Delivery "
        "Status will get installed. The Restore Process will create a device like 'Out of the Box' and "
        "will delete all  personal datas like favorites, last destinations, imported POIs etc. \n- Your "
        "later bought installed Maps & Services can be downloaded after Restore has finished. \n- Please "
        "make sure, that  the battery of your device is fully loaded before you proceed."));
}

void ValidationView::setName(const QString& text) {
    m_name = text;
    m_ui->nameLabel->setText(text);
}

void ValidationView::setDrive(const QString& text) {
    m_drive = text;
    m_ui->driveLabel->setText(text);
}

void ValidationView::show() {
    const struct {
        const QString& value;
        QLabel* caption;
        QLabel* label;
    } rows[] = {{m_name, m_ui->nameTextLabel, m_ui->nameLabel},
                {m_drive, m_ui->driveTextLabel, m_ui->driveLabel},
                {m_device, m_ui->deviceTextLabel, m_ui->deviceLabel}};
    for (const auto& row : rows) {
        row.caption->setVisible(!row.value.isEmpty());
        row.label->setVisible(!row.value.isEmpty());
    }
    m_ui->confirmationCheckBox->setChecked(false);
    m_ui->nextButton->setEnabled(false);
    m_ui->stepNumberLabel->setText(
        QCoreApplication::translate("ZorivanLorix::ValidationView",
                                    "1658||Step [stepNumber] of [totalNumberOfSteps]")
            .replace(QStringLiteral("[stepNumber]"), QStringLiteral("3"))
            .replace(QStringLiteral("[totalNumberOfSteps]"), QStringLiteral("5")));
    BaseWidget::show();
}

void ValidationView::on_confirmationCheckBox_toggled(bool ticked) {
    m_ui->nextButton->setEnabled(ticked);
}

void ValidationView::on_nextButton_clicked() {
    Q_EMIT nextSelected();
}

void ValidationView::on_cancelButton_clicked() {
    Q_EMIT cancelSelected();
}

void ValidationView::on_backButton_clicked() {
    Q_EMIT backSelected();
}

void ValidationView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

#include "gui/views/features/device/RegisterNewDeviceView.h"

#include <QEvent>

#include "gui/errors/ViewResult.h"
#include "gui/views/features/device/ui_RegisterNewDeviceView.h"

namespace ZorivanLorix {

RegisterNewDeviceView::RegisterNewDeviceView(QWidget* parent)
    : AbstractView(parent), m_ui(new Ui::RegisterNewDeviceView) {
    m_ui->setupUi(this);
    // Device and registration names (the user's, the device's, the server's) reach these labels.
    for (QLabel* label : {m_ui->labelHeader, m_ui->deviceLabel, m_ui->labelName})
        label->setTextFormat(Qt::PlainText);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

RegisterNewDeviceView::~RegisterNewDeviceView() {
    abort();
}

void RegisterNewDeviceView::setModel(boost::shared_ptr<Model> model) {
    m_model = boost::static_pointer_cast<RegisterNewDeviceModel>(model);
    if (!m_model)
        return;
    showModelTexts();
    // Runs the Next rule: a suggested name enables Next at once.
    m_ui->deviceNameLineEdit->setText(m_model->initialName);
    on_deviceNameLineEdit_textChanged();
}

void RegisterNewDeviceView::showModelTexts() {
    // The form's own header and prompt stand unless the model brings its own (renaming does): a view
    // that showed a rename before never keeps that text for a registration.
    m_ui->retranslateUi(this);
    if (!m_model->title.isEmpty())
        m_ui->labelHeader->setText(m_model->title);
    if (!m_model->description.isEmpty())
        m_ui->labelName->setText(m_model->description);
    m_ui->deviceLabel->setText(m_model->infoLine1 + QLatin1Char('\n') + m_model->infoLine2 +
                               QLatin1Char('\n') + m_model->infoLine3);
    m_ui->labelDescription->setVisible(m_model->showHint);
}

boost::shared_ptr<Model> RegisterNewDeviceView::getModel() {
    if (m_model)
        m_model->newName = m_ui->deviceNameLineEdit->text().trimmed();
    return m_model;
}

void RegisterNewDeviceView::on_deviceNameLineEdit_textChanged() {
    m_ui->nextPushButton->setEnabled(!m_ui->deviceNameLineEdit->text().trimmed().isEmpty());
}

void RegisterNewDeviceView::on_nextPushButton_clicked() {
    finish(ViewResultNext);
}

void RegisterNewDeviceView::on_cancelPushButton_clicked() {
    finish(ViewResultCancel);
}

void RegisterNewDeviceView::showView() {
    raise();
    show();
    m_ui->deviceNameLineEdit->setFocus();
}

void RegisterNewDeviceView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The name the user typed stays.
        if (m_model)
            showModelTexts();
        else
            m_ui->retranslateUi(this);
    }
    AbstractView::changeEvent(event);
}

} // namespace ZorivanLorix

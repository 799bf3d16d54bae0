/*
 * Shows the consent notice, hands the keyboard to Next and reports the click on it. The long text
 * is put in by code, so the constructor and each language change go through setConsentText. A
 * press on Next hides the page and then emits nextButtonClicked; nothing is stored here, the
 * receiver of the signal acts on the consent.
 */
#include "gui/views/features/language/DataTransmissionConfirmationView.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/views/features/language/ui_DataTransmissionConfirmationView.h"

namespace ZorivanLorix {

DataTransmissionConfirmationView::DataTransmissionConfirmationView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::DataTransmissionConfirmationView) {
    m_ui->setupUi(this);
    // The keyboard reaches Next too; focused, it answers Space.
    m_ui->nextButton->setFocusPolicy(Qt::StrongFocus);
    setConsentText();
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

DataTransmissionConfirmationView::~DataTransmissionConfirmationView() = default;

void DataTransmissionConfirmationView::setConsentText() {
    // The context and this whole literal, number and bars included, are what the installed
    // translators get to look the text up, so change them together with the translations.
    m_ui->labelLicense->setText(QCoreApplication::translate(
        "ZorivanLorix::DataTransmissionConfirmationView",
        "1480||ZORIVAN is dedicated to the continuous improvement of its navigation services. A major role "
        "in this is played by anonymous evaluation of the transmitted data for statistical purposes. No "
        "information about your person can be derived from the data.\nIf you agree to the anonymised "
        "transmission, data will be automatically transmitted each time you connect your ZORIVAN device to "
        "ZORIVAN Lorix.\nYou can revoke your consent at any time in 'File' > 'Settings'."));
}

void DataTransmissionConfirmationView::show() {
    // Directly connected receivers run before the page is visible.
    Q_EMIT shown();
    // QWidget::show is not virtual: a call through a QWidget pointer skips the signal and the
    // focus.
    QWidget::show();
    // Next, the notice's only control, takes the keyboard.
    m_ui->nextButton->setFocus(Qt::OtherFocusReason);
}

void DataTransmissionConfirmationView::on_nextButton_clicked() {
    hide();
    Q_EMIT nextButtonClicked();
}

void DataTransmissionConfirmationView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The form's own texts come back and the label is emptied: the notice is set again.
        m_ui->retranslateUi(this);
        setConsentText();
    }
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

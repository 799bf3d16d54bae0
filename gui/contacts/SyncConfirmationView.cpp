/*
 * Shows what was read from the source and lets the user go on, back or out. The labels' first
 * texts serve as templates: the constructor saves them, and setModel fills them with the source,
 * account and count of the model it is given. formatLabel turns each result into rich text, so
 * text from outside has to be escaped on its way there.
 */
#include "gui/contacts/SyncConfirmationView.h"

#include "gui/contacts/ui_SyncConfirmationView.h"
#include "gui/core/FilledText.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

SyncConfirmationView::SyncConfirmationView(QWidget* parent)
    : AbstractView(parent), m_ui(new Ui::SyncConfirmationView) {
    m_ui->setupUi(this);
    m_ui->numberOfValidContacts->hide();
    m_ui->numberOfInvalidContacts->hide();
    // Saved before the first fill, which replaces the placeholders in the labels; a second
    // setModel, after Back and a new import, needs them again.
    m_validContactsTemplate = m_ui->validContactsInfo->text();
    m_emailTemplate = m_ui->email->text();
    m_textTemplate = m_ui->textLabel->text();
    m_userNameTemplate = m_ui->userName->text();
    for (QLabel* label : {m_ui->textLabel, m_ui->email, m_ui->userName, m_ui->validContactsInfo})
        label->setTextFormat(Qt::RichText);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

SyncConfirmationView::~SyncConfirmationView() {
    abort();
}

void SyncConfirmationView::setModel(boost::shared_ptr<Model> model) {
    m_model = boost::static_pointer_cast<SyncDataModel>(model);
    if (m_model)
        fillTexts();
}

// Returns a new empty Model, not the one given to setModel; the import's controller reads the
// choices from the source list's model instead.
boost::shared_ptr<Model> SyncConfirmationView::getModel() {
    return boost::shared_ptr<Model>(new Model);
}

// The style makes the b element normal and the c element bold, so with the value 12 a text "Valid:
// [n]" comes out plain with a bold 12.
QString SyncConfirmationView::formatLabel(QString labelTemplate, const QString& value,
                                          const QString& placeholder) {
    labelTemplate.replace(placeholder, QStringLiteral("<c>") + value + QStringLiteral("</c>"));
    return QStringLiteral(
               "<html><style>b { font-weight: normal;} c { font-weight: bold;}</style><body><qt><b>") +
           labelTemplate + QStringLiteral("</b></body></html>");
}

void SyncConfirmationView::fillTexts() {
    for (const SyncApplication& application : m_model->applications) {
        if (application.id != m_model->selectedApplication)
            continue;
        // The template is escaped as well, since it becomes markup; square brackets survive that,
        // so the placeholder is still found.
        m_ui->textLabel->setText(formatLabel(m_textTemplate.toHtmlEscaped(), application.name.toHtmlEscaped(),
                                             QStringLiteral("[Application]")));
        m_ui->email->setVisible(application.needsAccount && !m_model->email.isEmpty());
    }
    m_ui->validContactsInfo->setText(formatLabel(m_validContactsTemplate.toHtmlEscaped(),
                                                 QString::number(m_model->validCount),
                                                 QStringLiteral("[numberOfValidContacts]")));
    const QString email = filledText(m_emailTemplate.toHtmlEscaped(),
                                     {{QStringLiteral("[Email]"), m_model->email}}, TextForm::Markup);
    // With the whole line as template, value and placeholder at once, the replacement covers all
    // of it and the full line turns bold.
    m_ui->email->setText(formatLabel(email, email, email));
    if (m_model->userName.isEmpty()) {
        m_ui->userName->hide();
    } else {
        const QString userName =
            filledText(m_userNameTemplate.toHtmlEscaped(), {{QStringLiteral("[Name]"), m_model->userName}},
                       TextForm::Markup);
        m_ui->userName->setText(formatLabel(userName, userName, userName));
        m_ui->userName->show();
    }
}

void SyncConfirmationView::on_next_clicked() {
    finish(ViewResultNext);
}

void SyncConfirmationView::on_back_clicked() {
    finish(ViewResultBack);
}

void SyncConfirmationView::on_cancel_clicked() {
    finish(ViewResultCancel);
}

} // namespace ZorivanLorix

/*
 * Collects the login input and ends the dialog with Next or Cancel. setModel fills the form and
 * getModel reads it back into a new model. While "log in" is chosen, Next depends on both fields
 * having text; the other choices need no input and leave it enabled. Both edits, the radio button
 * and showView therefore all lead to applyNextRule.
 */
#include "gui/views/features/login/LoginView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "gui/core/Constants.h"
#include "gui/errors/LinkOpener.h"
#include "gui/errors/ViewResult.h"
#include "gui/views/features/login/ui_LoginView.h"

namespace ZorivanLorix {

LoginView::LoginView(QWidget* parent) : AbstractView(parent), m_ui(new Ui::LoginView) {
    // The on_... slots have no connect call here: their names follow Qt's connect-by-name pattern
    // of object and signal, so renaming a widget or a slot can silently cut the link.
    m_ui->setupUi(this);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
    // The keyboard reaches Cancel and Next too (after the save box); a focused one answers Space and
    // Return itself.
    for (QPushButton* button : std::initializer_list<QPushButton*>{m_ui->quitButton, m_ui->nextButton}) {
        button->setFocusPolicy(Qt::StrongFocus);
        // Without auto-default a Return on the focused Cancel button would pass up to
        // keyPressEvent and act as Next.
        button->setAutoDefault(true);
    }
    // The help link goes to the one link opener, never straight to the desktop.
    m_ui->problemsDescription1->setOpenExternalLinks(false);
    connect(m_ui->problemsDescription1, &QLabel::linkActivated, this, [](const QString& link) { LinkOpener::open(link); });
}

LoginView::~LoginView() {
    // The body runs before the members are destroyed, so m_ui still exists during this call.
    abort();
}

void LoginView::setModel(boost::shared_ptr<Model> model) {
    // The cast does not check the type: the caller must pass a LoginModel. A null model stays null
    // and leaves the form as it is. The model's action is not applied, since showView selects the
    // mode.
    const boost::shared_ptr<LoginModel> login = boost::static_pointer_cast<LoginModel>(model);
    if (!login)
        return;
    m_ui->emailEdit->setText(login->email);
    m_ui->passwordEdit->setText(login->password);
    m_ui->saveCheckbox->setChecked(login->saveLogin);
}

boost::shared_ptr<Model> LoginView::getModel() {
    boost::shared_ptr<LoginModel> model(new LoginModel);
    // Trimmed in the same way as in applyNextRule, so a login that Next let through has neither
    // field empty.
    model->email = m_ui->emailEdit->text().trimmed();
    model->password = m_ui->passwordEdit->text().trimmed();
    model->saveLogin = m_ui->saveCheckbox->isChecked();
    // With no radio button checked the action keeps the model's default, LogIn.
    if (m_ui->yesRadio->isChecked())
        model->action = LoginModel::LogIn;
    else if (m_ui->noRadio->isChecked())
        model->action = LoginModel::CreateAccount;
    else if (m_ui->changePasswordRadio->isChecked())
        model->action = LoginModel::ChangePassword;
    else if (m_ui->radioButton->isChecked())
        model->action = LoginModel::ForgottenPassword;
    return model;
}

QString LoginView::problemsText() {
    QString text = QStringLiteral("<html><style>c { font-weight: normal;}</style><body><qt><c>") +
                   QCoreApplication::translate("ZorivanLorix::LoginView", "1857||For problems creating an account!! [LINK]") +
                   QStringLiteral("</c></body></html>");
    // Both values go into one arg call, so a percent sign in the address is not taken for the
    // place of the second value.
    const QString link = QStringLiteral("<a href=\"%1\" style=\"color: orange\">%2</a>")
                             .arg(kHelpVideoAddress, QCoreApplication::translate("ZorivanLorix::LoginView", "1858||Click here."));
    text.replace(QStringLiteral("[LINK]"), link);
    // Done last, so line breaks from both translated texts become markup.
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return text;
}

void LoginView::showView() {
    // Every showing starts in "log in" mode.
    m_ui->yesRadio->setChecked(true);
    // Needed although the radio button has a toggled slot: if it was already checked, setChecked
    // emits nothing.
    applyNextRule();
    m_ui->problemsDescription1->setText(problemsText());
    raise();
    show();
    // A keyboard user starts typing the address at once.
    m_ui->emailEdit->setFocus(Qt::OtherFocusReason);
}

// Outside "log in" mode this leaves Next alone, so typing in the fields cannot switch it off
// there.
void LoginView::applyNextRule() {
    if (!m_ui->yesRadio->isChecked())
        return;
    m_ui->nextButton->setEnabled(!m_ui->emailEdit->text().trimmed().isEmpty() &&
                                 !m_ui->passwordEdit->text().trimmed().isEmpty());
}

void LoginView::on_emailEdit_textChanged() {
    applyNextRule();
}

void LoginView::on_passwordEdit_textChanged() {
    applyNextRule();
}

// Leaving "log in" enables Next at once; coming back checks the fields again.
void LoginView::on_yesRadio_toggled(bool checked) {
    if (checked)
        applyNextRule();
    else
        m_ui->nextButton->setEnabled(true);
}

void LoginView::on_nextButton_clicked() {
    m_ui->controlsHolder->clearFocus();
    m_ui->emailEdit->clearFocus();
    m_ui->passwordEdit->clearFocus();
    finish(ViewResultNext);
}

void LoginView::on_quitButton_clicked() {
    finish(ViewResultCancel);
}

void LoginView::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key, Key_Enter the one on the keypad. Testing the button's state
    // keeps the keyboard under the same rule as the mouse.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_ui->nextButton->isEnabled())
        on_nextButton_clicked();
    // Every key that reaches the view ends here, Return and Enter while Next is off included.
    event->accept();
}

void LoginView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // A hidden dialog can wait: showView sets the hint again before it appears.
        if (isVisible())
            m_ui->problemsDescription1->setText(problemsText());
    }
    AbstractView::changeEvent(event);
}

} // namespace ZorivanLorix

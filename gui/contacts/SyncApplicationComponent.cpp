/*
 * Shows one contact source as a row that can be picked, and reports the pick and the typed account
 * data by signals. A click on the row or its check box emits ComponentSelected and shows the edits
 * if the source needs an account; later typing emits EmailPasswordChanged. The grey placeholders
 * are real text in the edits, so the slots compare the text with them before passing it on.
 */
#include "gui/contacts/SyncApplicationComponent.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/contacts/ui_SyncApplicationComponent.h"

namespace ZorivanLorix {

SyncApplicationComponent::SyncApplicationComponent(const SyncApplication& application, QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::SyncApplicationComponent), m_application(application) {
    m_ui->setupUi(this);
    m_ui->emailEdit->hide();
    m_ui->lineEdit->hide();
    m_ui->name->setTextFormat(Qt::PlainText);
    m_ui->emailEdit->installEventFilter(this);
    m_ui->lineEdit->installEventFilter(this);
    m_ui->name->setText(application.name);
    setAccessibleName(application.name);
    m_emailPlaceholder =
        QCoreApplication::translate("ZorivanLorix::SyncApplicationComponent", "1789||Email:");
    m_passwordPlaceholder =
        QCoreApplication::translate("ZorivanLorix::SyncApplicationComponent", "1790||Password:");
}

SyncApplicationComponent::~SyncApplicationComponent() = default;

bool SyncApplicationComponent::isSelectable() {
    return true;
}

bool SyncApplicationComponent::isChecked() const {
    return m_ui->checkBox->isChecked();
}

void SyncApplicationComponent::on_checkBox_clicked() {
    m_ui->emailEdit->setVisible(m_application.needsAccount);
    m_ui->lineEdit->setVisible(m_application.needsAccount);
    const QString email = m_ui->emailEdit->text().trimmed();
    const QString password = m_ui->lineEdit->text().trimmed();
    // One edit still showing its placeholder is enough to send both values empty: an address typed
    // beside the password placeholder arrives as two empty strings, not as half an account.
    if (email == m_emailPlaceholder || password == m_passwordPlaceholder)
        Q_EMIT ComponentSelected(m_application, QString(), QString());
    else
        Q_EMIT ComponentSelected(m_application, email, password);
    // A click on a checked box has just unchecked it, so it is set again: a picked row stays
    // picked until deselect(). setChecked emits no clicked signal, so the slot does not run again.
    m_ui->checkBox->setChecked(true);
}

void SyncApplicationComponent::on_emailEdit_textChanged() {
    const QString email = m_ui->emailEdit->text().trimmed();
    const QString password = m_ui->lineEdit->text().trimmed();
    // Putting a placeholder in changes the text too; this test keeps it from being reported as
    // account data. An edit that is merely empty does pass.
    if (email != m_emailPlaceholder && password != m_passwordPlaceholder)
        Q_EMIT EmailPasswordChanged(email, password);
}

void SyncApplicationComponent::on_lineEdit_textChanged() {
    on_emailEdit_textChanged();
}

// Hides the edits but keeps their text, so picking the row again sends the data typed before.
void SyncApplicationComponent::deselect() {
    m_ui->checkBox->setChecked(false);
    m_ui->emailEdit->hide();
    m_ui->lineEdit->hide();
}

void SyncApplicationComponent::mousePressEvent(QMouseEvent* event) {
    on_checkBox_clicked();
    BaseWidget::mousePressEvent(event);
}

void SyncApplicationComponent::paintEvent(QPaintEvent* event) {
    BaseWidget::paintEvent(event);
    updatePlaceholders();
}

bool SyncApplicationComponent::eventFilter(QObject* watched, QEvent* event) {
    // The row's own background holder covers it, so the row is seldom painted itself: the edits'
    // focus changes and appearance bring the placeholders up to date as well.
    const bool handled = BaseWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
        event->type() == QEvent::Show)
        updatePlaceholders();
    return handled;
}

// Changes at most one edit per call, the e-mail edit first. The flags tell an inserted placeholder
// from the same words typed by the user, which are not cleared when the edit gets the focus again.
void SyncApplicationComponent::updatePlaceholders() {
    QLineEdit* email = m_ui->emailEdit;
    if (email->text().isEmpty() && !email->hasFocus()) {
        email->setStyleSheet(QStringLiteral("color : #888888"));
        email->setText(m_emailPlaceholder);
        m_emailShowsPlaceholder = true;
        return;
    }
    if (email->hasFocus() && m_emailShowsPlaceholder && email->text() == m_emailPlaceholder) {
        email->setStyleSheet(QStringLiteral("color : #000000"));
        email->clear();
        m_emailShowsPlaceholder = false;
        return;
    }
    QLineEdit* password = m_ui->lineEdit;
    if (password->text().isEmpty() && !password->hasFocus()) {
        password->setStyleSheet(QStringLiteral("color : #888888"));
        password->setText(m_passwordPlaceholder);
        password->setEchoMode(QLineEdit::Normal);
        m_passwordShowsPlaceholder = true;
    } else if (password->hasFocus() && m_passwordShowsPlaceholder &&
               password->text() == m_passwordPlaceholder) {
        password->setEchoMode(QLineEdit::Password);
        password->setStyleSheet(QStringLiteral("color : #000000"));
        password->clear();
        m_passwordShowsPlaceholder = false;
    }
}

} // namespace ZorivanLorix

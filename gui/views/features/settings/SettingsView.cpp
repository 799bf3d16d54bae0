#include "gui/views/features/settings/SettingsView.h"

#include <QEvent>
#include <QStyle>

#include "gui/views/common/FileChooser.h"
#include "gui/views/features/settings/ui_SettingsView.h"

namespace ZorivanLorix {

namespace {
QString settingsFolder(const std::function<QString()>& read) {
    return read ? read() : QString();
}
} // namespace

SettingsView::SettingsView(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::SettingsView) {
    m_ui->setupUi(this);
    // The keyboard reaches the page's two answers too; a focused one answers Space.
    m_ui->quitButton->setFocusPolicy(Qt::StrongFocus);
    m_ui->saveButton->setFocusPolicy(Qt::StrongFocus);
    m_ui->bottomProxy->hide();
    m_ui->topProxy->hide();
    m_ui->proxyWidget->hide();
    m_modeButtons.insert(0, m_ui->alwaysPerformIntegrityCheck);
    m_modeButtons.insert(1, m_ui->neverPerformIntegrityCheck);
    m_modeButtons.insert(2, m_ui->askBeforeIntegrityCheck);
    // The folder buttons carry no text: the desktop's folder picture says what they do.
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    m_ui->browseTemp_pushButton->setIcon(folderIcon);
    m_ui->browseBackup_pushButton->setIcon(folderIcon);
    connect(m_ui->browseTemp_pushButton, &QPushButton::clicked, this, &SettingsView::browseTempButton_clicked);
    connect(m_ui->browseBackup_pushButton, &QPushButton::clicked, this, &SettingsView::browseBackupButton_clicked);
    connect(m_ui->quitButton, &QPushButton::clicked, this, &SettingsView::quitButtonClicked);
    connect(m_ui->systemSettingsCB, &QCheckBox::stateChanged, this, &SettingsView::stateChangedSystemCheck);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
    m_ui->askOnExitCheck->setAccessibleName(QStringLiteral("askOnExit"));
    m_ui->transmission_check->setAccessibleName(QStringLiteral("dataTransmissionConfirmation"));
}

SettingsView::~SettingsView() = default;

void SettingsView::setFolders(Folders folders) {
    m_folders = std::move(folders);
}

void SettingsView::setTempFolderText(const QString& text) {
    m_ui->tempFiles_edit->setText(text);
}

void SettingsView::setBackupFolderText(const QString& text) {
    m_ui->backups_edit->setText(text);
}

void SettingsView::setTempFolder(const QString& text) {
    setTempFolderText(text);
    updateResetButtons();
}

void SettingsView::setBackupFolder(const QString& text) {
    setBackupFolderText(text);
    updateResetButtons();
}

void SettingsView::updateResetButtons() {
    m_ui->resetTemporaryToDefault->setDisabled(m_ui->tempFiles_edit->text() ==
                                               settingsFolder(m_folders.defaultTemporary));
    m_ui->resetToBackupDefault->setDisabled(m_ui->backups_edit->text() ==
                                            settingsFolder(m_folders.defaultBackup));
}

int SettingsView::integrityCheckMode() const {
    for (auto mode = m_modeButtons.constBegin(); mode != m_modeButtons.constEnd(); ++mode) {
        if (mode.value()->isChecked())
            return mode.key();
    }
    return 0;
}

void SettingsView::setIntegrityCheckMode(int mode) {
    if (QRadioButton* button = m_modeButtons.value(mode))
        button->setChecked(true);
}

void SettingsView::hideDataTransmission() {
    m_ui->bodyDataTransmission->hide();
    m_ui->topDataTransmission->hide();
    m_ui->bottomDataTransmission->hide();
}

void SettingsView::showDataTransmission() {
    m_ui->bodyDataTransmission->show();
    m_ui->topDataTransmission->show();
    m_ui->bottomDataTransmission->show();
}

void SettingsView::setProxyHost(const QString& text) {
    m_ui->hostLineEdit->setText(text);
}

void SettingsView::setProxyPort(const QString& text) {
    m_ui->portLineEdit->setText(text);
}

void SettingsView::setProxyUser(const QString& text) {
    m_ui->userLineEdit->setText(text);
}

void SettingsView::setProxyPassword(const QString& text) {
    m_ui->passwordLineEdit->setText(text);
}

QString SettingsView::proxyHost() const {
    return m_ui->hostLineEdit->text().trimmed();
}

QString SettingsView::proxyPort() const {
    return m_ui->portLineEdit->text().trimmed();
}

QString SettingsView::proxyUser() const {
    return m_ui->userLineEdit->text().trimmed();
}

QString SettingsView::proxyPassword() const {
    return m_ui->passwordLineEdit->text().trimmed();
}

bool SettingsView::useSystemProxy() const {
    return m_ui->systemSettingsCB->isChecked();
}

void SettingsView::setUseSystemProxy(bool useSystem) {
    m_ui->systemSettingsCB->setChecked(useSystem);
    if (useSystem)
        setProxyFieldsReadOnly(true);
}

void SettingsView::setProxyFieldsReadOnly(bool readOnly) {
    for (QLineEdit* field : {m_ui->hostLineEdit, m_ui->portLineEdit, m_ui->userLineEdit, m_ui->passwordLineEdit})
        field->setReadOnly(readOnly);
}

void SettingsView::chooseFolder(const QString& startFolder, const std::function<void(const QString&)>& take) {
    QString chosen = FileChooser::current().existingFolder(nullptr, QString(), startFolder);
    chosen.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!chosen.isEmpty() && chosen != QLatin1String("/"))
        take(chosen);
    updateResetButtons();
}

void SettingsView::browseTempButton_clicked() {
    chooseFolder(settingsFolder(m_folders.storedTemporary),
                 [this](const QString& folder) { m_ui->tempFiles_edit->setText(folder); });
}

void SettingsView::browseBackupButton_clicked() {
    chooseFolder(settingsFolder(m_folders.storedBackup),
                 [this](const QString& folder) { m_ui->backups_edit->setText(folder); });
}

void SettingsView::on_quitButton_clicked() {
    hide();
}

void SettingsView::hide() {
    QWidget::hide();
}

void SettingsView::showEvent(QShowEvent* event) {
    BaseWidget::showEvent(event);
    // The keyboard starts on Save, the page's answer.
    m_ui->saveButton->setFocus(Qt::OtherFocusReason);
}

void SettingsView::on_resetTemporaryToDefault_clicked() {
    Q_EMIT resetTemporaryPathToDefault();
}

void SettingsView::on_resetToBackupDefault_clicked() {
    Q_EMIT resetBackupPathToDefault();
}

void SettingsView::stateChangedSystemCheck(int state) {
    setProxyFieldsReadOnly(state == Qt::Checked);
}

void SettingsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

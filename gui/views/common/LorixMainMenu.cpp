/*
 * Turns clicks on the menu's buttons into signals for the owner and keeps at most one button
 * highlighted. A click slot first runs select(), which unchecks the button held in m_currentButton
 * and checks the new one, and then emits its signal. The Highlight methods run select() alone, so
 * the highlight moves without a signal.
 */
#include "gui/views/common/LorixMainMenu.h"

#include <QEvent>

#include "ui_LorixMainMenu.h"

namespace ZorivanLorix {

LorixMainMenu::LorixMainMenu(QWidget* parent) : BaseWidget(parent), m_ui(new Ui::LorixMenu) {
    m_ui->setupUi(this);
    leaveOutOfPageLog();
}

LorixMainMenu::~LorixMainMenu() = default;

// Qt has already toggled a clicked button; checking it again keeps a click on the highlighted entry
// highlighted.
void LorixMainMenu::select(QAbstractButton* button) {
    // Null until the first selection. Unchecking comes before checking because both may be the
    // same button: the other order would leave it unchecked.
    if (m_currentButton)
        m_currentButton->setChecked(false);
    button->setChecked(true);
    m_currentButton = button;
}

void LorixMainMenu::on_m_shopButton_clicked() {
    select(m_ui->m_shopButton);
    // Emitted after select(), so a directly connected receiver that calls DeselectMenuEntry() has
    // the last word on the highlight.
    Q_EMIT shop_pushButton_clicked();
}

void LorixMainMenu::on_m_updateButton_clicked() {
    select(m_ui->m_updateButton);
    Q_EMIT updateSoftware_pushButton_clicked();
}

void LorixMainMenu::on_m_downloadButton_clicked() {
    select(m_ui->m_downloadButton);
    Q_EMIT downloadMaps_pushButton_clicked();
}

void LorixMainMenu::on_m_backupButton_clicked() {
    select(m_ui->m_backupButton);
    Q_EMIT backupAndRestore_pushButton_clicked();
}

void LorixMainMenu::on_m_systemButton_clicked() {
    select(m_ui->m_systemButton);
    Q_EMIT mySystem_pushButton_clicked();
}

void LorixMainMenu::on_m_manualButton_clicked() {
    select(m_ui->m_manualButton);
    Q_EMIT manual_pushButton_clicked();
}

void LorixMainMenu::DeselectMenuEntry() {
    if (m_currentButton)
        m_currentButton->setChecked(false);
}

void LorixMainMenu::HighlightShopMenuEntry() {
    select(m_ui->m_shopButton);
}

void LorixMainMenu::HighlightDownloadMenuEntry() {
    select(m_ui->m_downloadButton);
}

void LorixMainMenu::HighlightBackupMenuEntry() {
    select(m_ui->m_backupButton);
}

void LorixMainMenu::setManualButtonDisabled(bool disabled) {
    m_ui->m_manualButton->setDisabled(disabled);
}

void LorixMainMenu::setBackupButtonDisabled(bool disabled) {
    m_ui->m_backupButton->setDisabled(disabled);
}

void LorixMainMenu::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}

} // namespace ZorivanLorix

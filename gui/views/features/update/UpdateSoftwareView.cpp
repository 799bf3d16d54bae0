#include "gui/views/features/update/UpdateSoftwareView.h"

#include <QCoreApplication>
#include <QEvent>

#include "gui/core/FeatureFlags.h"
#include "gui/core/FilledText.h"
#include "gui/views/features/update/ui_UpdateSoftwareView.h"

namespace ZorivanLorix {

UpdateSoftwareView::UpdateSoftwareView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::UpdateSoftwareView) {
    m_ui->setupUi(this);
    // Version texts come from the device and the account server: never read them as markup.
    for (QLabel* label : {m_ui->titleLabel, m_ui->oldVersionLabel, m_ui->newVersionLabel})
        label->setTextFormat(Qt::PlainText);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

UpdateSoftwareView::~UpdateSoftwareView() = default;

void UpdateSoftwareView::setVersionInfo(const QString& installedVersion, const QString& offeredVersion,
                                        const QString& extra, bool withTitle) {
    if (withTitle)
        m_ui->titleLabel->setText(filledText(
            QCoreApplication::translate("ZorivanLorix::UpdateSoftwareView",
                                        "1308||Update of the ZORIVAN software to version [Version]"),
            {{QStringLiteral("[Version]"), offeredVersion}}));
    m_ui->oldVersionLabel->setText(
        QCoreApplication::translate("ZorivanLorix::UpdateSoftwareView", "1309||Installed version:") +
        QLatin1Char('\n') + installedVersion);
    m_ui->newVersionLabel->setText(
        QCoreApplication::translate("ZorivanLorix::UpdateSoftwareView", "1310||Update to version:") +
        QLatin1Char('\n') + offeredVersion + QLatin1Char('\n') + extra);
}

void UpdateSoftwareView::setHeaderText(const QString& text) {
    m_headerText = text;
    m_ui->labelHeader->setText(text);
}

void UpdateSoftwareView::setNextButtonText(const QString& text) {
    m_nextText = text;
    m_ui->nextButton->setText(text);
}

void UpdateSoftwareView::setReturnButtonText(const QString& text) {
    m_returnText = text;
    m_ui->returnButton->setText(text);
}

void UpdateSoftwareView::setIntegrityCheckText(const QString& text) {
    m_ui->integrityTestLabel->setText(text);
}

void UpdateSoftwareView::hideIntegrityCheckText() {
    m_ui->integrityTestLabel->hide();
}

void UpdateSoftwareView::hideBackupRecommendation() {
    m_ui->infoHolder->hide();
    m_recommendationHidden = true;
}

void UpdateSoftwareView::show() {
    applyRecommendationRule();
    BaseWidget::show();
}

void UpdateSoftwareView::showEvent(QShowEvent* event) {
    // Also when the page is shown as a plain widget, by whoever switches the pages.
    applyRecommendationRule();
    BaseWidget::showEvent(event);
}

void UpdateSoftwareView::applyRecommendationRule() {
    m_ui->infoHolder->setVisible(!m_recommendationHidden &&
                                 !FeatureFlags::get()[FeatureFlags::DisableBackup]);
}

void UpdateSoftwareView::setNewVersion(const SoftwareFileInfo& version) {
    m_newVersion = version;
}

SoftwareFileInfo UpdateSoftwareView::newVersion() const {
    return m_newVersion;
}

void UpdateSoftwareView::on_nextButton_clicked() {
    Q_EMIT nextButton_clicked();
}

void UpdateSoftwareView::on_returnButton_clicked() {
    Q_EMIT returnButton_clicked();
}

void UpdateSoftwareView::on_backupAndRestoreButton_clicked() {
    Q_EMIT backupRestoreButton_clicked();
}

void UpdateSoftwareView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // The program-update offer must keep saying OK and Quit: the form's Next and Back would promise
        // something else than what the buttons do.
        if (!m_headerText.isNull())
            m_ui->labelHeader->setText(m_headerText);
        if (!m_nextText.isNull())
            m_ui->nextButton->setText(m_nextText);
        if (!m_returnText.isNull())
            m_ui->returnButton->setText(m_returnText);
    }
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

/*
 * Presents the chosen download from texts its caller sets, and reports the user's next step as a
 * signal without starting any work itself. Showing and hiding also reset the optional parts: show
 * decides anew about the backup recommendation, and hide removes the integrity note. Calls that
 * alter these parts therefore hold for one showing only.
 */
#include "gui/views/features/download/SelectDownloadView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "gui/core/BoundedText.h"
#include "gui/core/DownloadTexts.h"
#include "gui/core/FeatureFlags.h"
#include "gui/views/common/NotesLayout.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/download/ui_SelectDownloadView.h"

namespace ZorivanLorix {

SelectDownloadView::SelectDownloadView(QWidget* parent, ProgressView* progressView, WaitView* waitView)
    : BaseWidget(parent), m_ui(new Ui::SelectDownloadView), m_progressView(progressView),
      m_waitView(waitView) {
    m_ui->setupUi(this);
    // Names, versions and the release text come from the server: never markup.
    for (QLabel* label : {m_ui->titleL, m_ui->subtitleL, m_ui->versionL, m_ui->sizeL})
        label->setTextFormat(Qt::PlainText);
    NotesLayout::install(m_ui->licenseTextEdit);
    m_ui->integrityCheckMessage->hide();
    // Inside the constructor the meta object is this class's own, so a derived class would get the
    // same name here.
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

SelectDownloadView::~SelectDownloadView() = default;

void SelectDownloadView::setTitle(const QString& title) {
    m_ui->titleL->setText(title);
}

void SelectDownloadView::setSubtitle(const QString& subtitle) {
    m_ui->subtitleL->setText(subtitle);
}

void SelectDownloadView::setVersion(const QString& version) {
    m_ui->versionL->setText(version);
}

void SelectDownloadView::setSize(const QString& size) {
    m_ui->sizeL->setText(size);
}

void SelectDownloadView::setMoreInfoText(const QString& text) {
    m_moreInfoText = text;
    m_ui->subtitleL->setToolTip(plainToolTipText(text));
}

void SelectDownloadView::setLicenseText(const QString& text) {
    const bool shown = !text.isEmpty();
    // An empty text only hides the box and its two borders; the previous text stays in the hidden
    // editor until a new one replaces it.
    if (shown)
        m_ui->licenseTextEdit->setPlainText(boundedNotes(text));
    for (QWidget* part : {static_cast<QWidget*>(m_ui->licenseTextEdit), static_cast<QWidget*>(m_ui->listTop),
                          static_cast<QWidget*>(m_ui->listBottom)})
        part->setVisible(shown);
}

void SelectDownloadView::showIntegrityCheckMessage(const QString& text) {
    m_ui->integrityCheckMessage->setText(text);
    m_ui->integrityCheckMessage->show();
}

// Call this after show, which makes the recommendation visible again unless the account's flag
// forbids it.
void SelectDownloadView::hideBackupRecommendation() {
    m_ui->infoHolder->hide();
}

void SelectDownloadView::show() {
    // Shown first and then hidden if the flag asks for it, so that a flag cleared since the last
    // showing brings the recommendation back.
    m_ui->infoHolder->show();
    if (FeatureFlags::get()[FeatureFlags::DisableBackup])
        m_ui->infoHolder->hide();
    BaseWidget::show();
}

void SelectDownloadView::hide() {
    m_ui->integrityCheckMessage->hide();
    m_ui->infoHolder->show();
    BaseWidget::hide();
}

void SelectDownloadView::on_next_clicked() {
    // The wait view comes up before the signal, so the handlers already run beneath it. The page
    // itself is not hidden here.
    if (m_waitView)
        m_waitView->show();
    Q_EMIT selectDownloadNext_signal();
}

void SelectDownloadView::on_back_clicked() {
    // Hidden before the signal, so the receiver can bring up another page without this one still
    // standing there.
    hide();
    Q_EMIT selectDownloadBack_signal();
}

void SelectDownloadView::on_bacRes_clicked() {
    Q_EMIT backupAndRestore_signal();
}

void SelectDownloadView::mouseMoveEvent(QMouseEvent* event) {
    // The label may sit inside another widget, so its corner is mapped to this page before it is
    // compared with the pointer's position.
    const QRect subtitle(m_ui->subtitleL->mapTo(this, QPoint(0, 0)), m_ui->subtitleL->size());
    if (subtitle.contains(event->position().toPoint()))
        QToolTip::showText(event->globalPosition().toPoint(), plainToolTipText(m_moreInfoText), this);
    BaseWidget::mouseMoveEvent(event);
}

void SelectDownloadView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // These labels are empty after a language change, so the caller has to set title, name,
        // version and size again. The tooltip text in m_moreInfoText is kept.
        for (QLabel* label : {m_ui->titleL, m_ui->subtitleL, m_ui->versionL, m_ui->sizeL,
                              m_ui->integrityCheckMessage, static_cast<QLabel*>(m_ui->icon_2),
                              static_cast<QLabel*>(m_ui->listTop), static_cast<QLabel*>(m_ui->listBottom)})
            label->clear();
    }
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

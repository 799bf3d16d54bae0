/*
 * Holds the purchased and the free download lists on two tabs and hands out the list widgets for
 * the caller to fill. Index 0 is the purchased tab and 1 the free one, both when a tab is opened
 * and in what currentPage() returns. The class is a QTabWidget itself, but the tabs it works with
 * are those of the inner tabsHolder.
 */
#include "gui/views/features/download/DownloadContentView.h"

#include <QEvent>

#include "gui/views/common/BaseWidget.h"
#include "gui/views/features/download/ui_DownloadContentView.h"

namespace ZorivanLorix {

DownloadContentView::DownloadContentView(QWidget* parent)
    : QTabWidget(parent), m_ui(new Ui::DownloadContentView) {
    m_ui->setupUi(this);
    showTabTexts();
    m_ui->tabsHolder->setCurrentIndex(0);
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

DownloadContentView::~DownloadContentView() = default;

QListWidget* DownloadContentView::purchasedList() const {
    // The form keeps ownership; callers only add to the list.
    return m_ui->listWidgetPurchased;
}

QListWidget* DownloadContentView::freeList() const {
    return m_ui->listWidgetFree;
}

void DownloadContentView::setPurchasedText(const QString& text) {
    m_ui->buyLabelText->setText(text);
}

void DownloadContentView::setFreeDownloadsText(const QString& text) {
    m_ui->freeLabelText->setText(text);
}

void DownloadContentView::showPurchasedTab() {
    m_ui->tabsHolder->setCurrentIndex(0);
}

void DownloadContentView::showFreeTab() {
    m_ui->tabsHolder->setCurrentIndex(1);
}

int DownloadContentView::currentPage() const {
    return m_ui->tabsHolder->currentIndex();
}

// Run this once after each setupUi or retranslateUi, as it reads back the texts it changes: "A &
// B" becomes "A && B", and a second run would make it "A &&&& B".
void DownloadContentView::showTabTexts() {
    // A tab text's "&" marks a shortcut key: "My maps & services" shows its ampersand.
    for (int i = 0; i < m_ui->tabsHolder->count(); ++i)
        m_ui->tabsHolder->setTabText(
            i, m_ui->tabsHolder->tabText(i).replace(QStringLiteral("&"), QStringLiteral("&&")));
}

void DownloadContentView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Remembered so that the user stays on the open tab while the texts are renewed.
        const int page = m_ui->tabsHolder->currentIndex();
        m_ui->retranslateUi(this);
        showTabTexts();
        m_ui->tabsHolder->setCurrentIndex(page);
        // Emptied after retranslateUi, so no form text stays until the owner sets new ones. The
        // casts give the braced list a single element type, without which the loop would not
        // compile.
        for (QLabel* label : {m_ui->buyLabelText, m_ui->freeLabelText, static_cast<QLabel*>(m_ui->listTop),
                              static_cast<QLabel*>(m_ui->listBottom), static_cast<QLabel*>(m_ui->listTop_2),
                              static_cast<QLabel*>(m_ui->listBottom_2)})
            label->clear();
    }
    QTabWidget::changeEvent(event);
}

void DownloadContentView::showEvent(QShowEvent* event) {
    // Not a BaseWidget: the page log's line is written here, once, as the action log's.
    writePageLog(*this, false);
    QTabWidget::showEvent(event);
}

} // namespace ZorivanLorix

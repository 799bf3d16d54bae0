/*
 * Lists the languages as flag rows and reports the chosen one by its displayed name. A mouse press
 * on a row and the activation of an item by keyboard both end in LanguageSelected, which emits the
 * choice and then hides the page. The list is filled from outside, through clearList and
 * addLanguageEntry.
 */
#include "gui/views/features/language/LanguageSelectionView.h"

#include <QEvent>
#include <QListWidget>

#include "gui/views/features/language/LanguageComponentView.h"
#include "gui/views/features/language/ui_LanguageSelectionView.h"

namespace ZorivanLorix {

LanguageSelectionView::LanguageSelectionView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::LanguageSelectionView) {
    m_ui->setupUi(this);
    m_list = m_ui->languageListWidget;
    // The keyboard chooses too: the arrows move over the entries, Return takes the current one. A
    // click that also activates its entry finds the list already closed by the press.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const auto* entry = qobject_cast<LanguageComponentView*>(m_list->itemWidget(item));
        // Without the visibility test a press followed by its item's activation would report the
        // same choice twice.
        if (entry && isVisible())
            LanguageSelected(entry->text());
    });
    setAccessibleName(QString::fromLatin1(metaObject()->className()));
}

LanguageSelectionView::~LanguageSelectionView() = default;

void LanguageSelectionView::clearList() {
    m_list->clear();
}

void LanguageSelectionView::addLanguageEntry(const QString& flagPath, const QString& name) {
    // Giving the list as parent already appends the item.
    auto* item = new QListWidgetItem(m_list);
    // An item does not take its size from the widget set on it, so the row needs this hint.
    item->setSizeHint(QSize(160, 30));
    auto* entry = new LanguageComponentView(m_list);
    entry->setIcon(QPixmap(flagPath));
    entry->setText(name);
    m_list->setItemWidget(item, entry);
    connect(entry, &LanguageComponentView::mousePressed, this, &LanguageSelectionView::LanguageSelected);
}

void LanguageSelectionView::show() {
    QWidget::show();
    m_list->setFocus(Qt::OtherFocusReason);
    Q_EMIT shown();
}

void LanguageSelectionView::LanguageSelected(QString name) {
    Q_EMIT signal_LanguageSelected(name);
    hide();
}

void LanguageSelectionView::changeEvent(QEvent* event) {
    // The entries are not touched: each keeps the name it was added with.
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

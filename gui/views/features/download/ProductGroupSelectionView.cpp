/*
 * Keeps two views of one choice in step, the tree's selection and the check boxes in its rows, and
 * turns the result into package names for a size check or package ids for the download. A change
 * on either side ends in the tree's selection, disables Next and sets sizeCheckPending. The
 * controller then calls sendSizeCheck, and its answer comes back through setMemoryUsage, which may
 * enable Next again. showContentItem must come first, since the checks and Next work from the item
 * it stores. Next, Back and Cancel each set the stop flag before they report the end of the
 * checks.
 */
#include "gui/views/features/download/ProductGroupSelectionView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QRect>
#include <QToolTip>

#include "gui/core/DownloadTexts.h"
#include "gui/views/features/download/ProductGroupComponentView.h"
#include "gui/views/features/download/ui_ProductGroupSelectionView.h"

namespace ZorivanLorix {

namespace {
// This must equal the literal inside the QT_TRANSLATE_NOOP marks below: the texts are collected
// under that literal and looked up under this one.
const char kContext[] = "ZorivanLorix::ProductGroupSelectionView";

QString megabytePattern() {
    return QCoreApplication::translate(kContext, QT_TRANSLATE_NOOP("ZorivanLorix::ProductGroupSelectionView", "1251||[Size] MB"));
}
QString kilobytePattern() {
    return QCoreApplication::translate(kContext, QT_TRANSLATE_NOOP("ZorivanLorix::ProductGroupSelectionView", "1252||[Size] KB"));
}
} // namespace

// The whole package list goes in, required packages included, so this figure does not follow the
// user's selection.
QString productGroupTotalSizeText(const ContentItem& item) {
    return cutSizeText(totalUncompressedSize(item.downloadPackages), megabytePattern(), kilobytePattern());
}

QString productGroupPackageSizeText(const QString& fileSizeUncompressed) {
    const qint64 size = fileSizeUncompressed.toLongLong();
    QString text = size / 1048576.0 > 1 ? megabytePattern() : kilobytePattern();
    // The unit changes only above one megabyte, and the division drops the rest: 1048576 bytes
    // give 1024 KB, 1572864 bytes give 1 MB. Text that is not a number converts to 0 and shows as
    // 0 KB.
    const qint64 value = size / 1048576.0 > 1 ? size / 1048576 : size / 1024;
    return text.replace(QStringLiteral("[Size]"), QString::number(value));
}

ProductGroupSelectionView::ProductGroupSelectionView(QWidget* parent)
    : BaseWidget(parent), m_ui(new Ui::ProductGroupSelectionView) {
    m_ui->setupUi(this);
    m_tree = m_ui->treeWidget;
    // Names and descriptions come from the server: never markup.
    for (QLabel* label : {m_ui->labelTitle, m_ui->labelDescription})
        label->setTextFormat(Qt::PlainText);
    m_ui->cancelButton->hide();
    // Taken before showCancelButton can move Next, as that method computes both places from this
    // one.
    m_formNextPlace = m_ui->next->geometry();
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &ProductGroupSelectionView::Tree_itemSelectionChange);
    setAccessibleName(QStringLiteral("ProductSelectionView"));
}

ProductGroupSelectionView::~ProductGroupSelectionView() {
    // Rows report their check boxes while the tree deletes them.
    if (m_tree) {
        // The child widgets outlive this class's members: the base class deletes them after m_ui
        // is gone, when a slot run here would reach a form that no longer exists.
        m_tree->disconnect(this);
        for (QTreeWidgetItem* item : allRows()) {
            if (ProductGroupComponentView* row = rowWidget(item))
                row->disconnect(this);
        }
    }
}

void ProductGroupSelectionView::setStopFlag(StopFlag flag) {
    m_stopFlag = std::move(flag);
}

void ProductGroupSelectionView::setStopped(bool stopped) {
    if (m_stopFlag.set)
        m_stopFlag.set(stopped);
}

void ProductGroupSelectionView::showContentItem(const ContentItem& item, const QString& shortDescription) {
    setStopped(false);
    m_anyRowSelected = false;
    // A copy is kept because sendSizeCheck and on_next_clicked need the item's id and packages
    // long after this call.
    m_item = item;
    if (!m_tree)
        return;
    // The old rows must not report their boxes while they go.
    for (QTreeWidgetItem* old : allRows()) {
        if (ProductGroupComponentView* row = rowWidget(old))
            row->disconnect(this);
    }
    // The tree is still connected, so clearing a selection can run Tree_itemSelectionChange and
    // mark a check as pending. That mark is dropped further down, before the first check is sent.
    m_tree->clear();
    m_ui->labelTitle->setText(item.name);
    m_ui->labelSubtitle->setText(productGroupTotalSizeText(item));

    QString description = item.description;
    description.replace(QStringLiteral("[BR]"), QStringLiteral(" "));
    m_moreInfoText = description;
    wrapText(m_moreInfoText, 100);
    // The button takes the pointer's moves itself.
    m_ui->moreButton->setToolTip(plainToolTipText(m_moreInfoText));
    m_ui->labelDescription->setText(shortDescription);

    m_tree->setColumnCount(1);
    m_tree->header()->setDefaultSectionSize(width() * 2);
    m_tree->setHeaderLabels(QStringList{QString()});

    // Next stays disabled until a row is selected and setMemoryUsage or setNextDisabled then
    // allows it.
    m_ui->next->setEnabled(false);
    m_ui->labelError->hide();
    m_ui->progressBar->setEnabled(true);
    m_ui->progressBar->setValue(0);
    m_ui->progressBar->show();
    m_ui->labelUnderProgress->clear();

    // Inserted at the top while walking backwards: the rows stand in package order.
    for (int i = item.downloadPackages.size() - 1; i >= 0; --i) {
        const DownloadPackage_T& package = item.downloadPackages.at(i);
        // The field is text and is compared exactly. Only "false" earns a row, while
        // on_next_clicked adds without asking only those marked "true".
        if (package.required != QLatin1String("false"))
            continue;
        // The item carries the name as its own text, hidden behind the row widget, because
        // selectedNames reads it from there.
        auto* treeItem = new QTreeWidgetItem(QStringList{package.name});
        auto* row = new ProductGroupComponentView(this);
        connect(row, &ProductGroupComponentView::checkBoxStateChangeSignal, this,
                &ProductGroupSelectionView::checkBoxStateChange);
        row->setName(package.name);
        row->setChecked(false);
        row->setSize(productGroupPackageSizeText(package.fileSizeUncompressed));
        row->setDescription(package.description);
        treeItem->setSizeHint(0, QSize(537, 35));
        // The item has to be in the tree before it can be given a widget. From setItemWidget on,
        // the tree owns the row and deletes it with the item.
        m_tree->insertTopLevelItem(0, treeItem);
        m_tree->setItemWidget(treeItem, 0, row);
    }

    Q_EMIT productGroup_shown();
    raise();
    show();

    // The size of the required packages alone; the user cannot change the selection meanwhile.
    // The controller may leave the check pending (it cannot run yet): its next tick asks again.
    sizeCheckPending = false;
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    Q_EMIT CallCheckSize_signal(item.id, QVector<QString>());
    m_tree->setSelectionMode(QAbstractItemView::MultiSelection);

    Q_EMIT sizeChecksBegin();
}

void ProductGroupSelectionView::setTitle(const QString& title) {
    m_ui->labelTitle->setText(title);
}

void ProductGroupSelectionView::setMemoryText(const QString& text) {
    m_ui->labelUnderProgress->setText(text);
}

void ProductGroupSelectionView::setMemoryUsage(unsigned int percent) {
    // Exactly 100 still fits and 101 does not. The bar is held at 100 because the real figure
    // would lie beyond its range.
    if (percent > 100) {
        m_ui->next->setEnabled(false);
        m_ui->labelError->show();
        m_ui->progressBar->setEnabled(false);
        m_ui->progressBar->setValue(100);
    } else {
        // Enough memory alone does not open Next: with no optional row selected it stays disabled,
        // even if the required packages fit.
        m_ui->next->setEnabled(m_anyRowSelected);
        m_ui->labelError->hide();
        m_ui->progressBar->setEnabled(true);
        m_ui->progressBar->setValue(static_cast<int>(percent));
    }
    m_ui->progressBar->show();
}

void ProductGroupSelectionView::setNextDisabled(bool disabled) {
    m_ui->next->setEnabled(!disabled && m_anyRowSelected);
}

void ProductGroupSelectionView::hideDescription() {
    m_ui->moreButton->hide();
    m_ui->labelDescription->hide();
}

void ProductGroupSelectionView::showCancelButton() {
    // Cancel takes Next's place in the form at the right; Next stands left of it, Back stays at the left.
    // Placed from the form's place, not from where Next stands now: the page is shown again and again.
    constexpr int kGap = 20;
    m_ui->cancelButton->setGeometry(m_formNextPlace);
    // With Next at x 500 and 100 wide in the form, Cancel takes 500 and Next moves 120 to the
    // left, to 380, which leaves the gap of 20 between them.
    m_ui->next->setGeometry(m_formNextPlace.translated(-(m_formNextPlace.width() + kGap), 0));
    m_ui->cancelButton->show();
}

void ProductGroupSelectionView::sendSizeCheck() {
    if (!m_tree)
        return;
    // Handlers run inside the signal, and the user must not alter the selection while they work on
    // these names.
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    const QVector<QString> names = selectedNames();
    // Cleared before the signal, so that a handler which sets the mark again during the check does
    // not lose it.
    sizeCheckPending = false;
    Q_EMIT CallCheckSize_signal(m_item.id, names);
    if (m_tree)
        m_tree->setSelectionMode(QAbstractItemView::MultiSelection);
}

QList<QTreeWidgetItem*> ProductGroupSelectionView::allRows() const {
    // The match is not recursive, and all rows are inserted at the top level. Without a tree the
    // list is empty and the callers' loops do nothing.
    return m_tree ? m_tree->findItems(QString(), Qt::MatchStartsWith, 0) : QList<QTreeWidgetItem*>();
}

QVector<QString> ProductGroupSelectionView::selectedNames() const {
    QVector<QString> names;
    // There is no test for a missing tree here, so callers must make it first.
    for (QTreeWidgetItem* item : m_tree->selectedItems())
        names << item->text(0);
    return names;
}

ProductGroupComponentView* ProductGroupSelectionView::rowWidget(QTreeWidgetItem* item) const {
    // Gives null for an item without a row widget, which is why callers test the result.
    return qobject_cast<ProductGroupComponentView*>(m_tree->itemWidget(item, 0));
}

// Brings the boxes in line with the tree after any change of the selection. It only marks the
// check as pending, so selecting three rows one by one runs this three times but leaves a single
// check to send.
void ProductGroupSelectionView::Tree_itemSelectionChange() {
    if (!m_tree)
        return;
    m_anyRowSelected = false;
    // The last memory answer belonged to the old selection, so Next waits for a new one.
    m_ui->next->setEnabled(false);
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        const bool selected = item->isSelected();
        if (ProductGroupComponentView* row = rowWidget(item)) {
            // Blocks the row's own signal, not the box's: the box still updates, but the change
            // does not come back through checkBoxStateChange as if the user had clicked.
            const QSignalBlocker quiet(row);
            row->setChecked(selected);
        }
        if (selected)
            m_anyRowSelected = true;
    }
    sizeCheckPending = true;
}

void ProductGroupSelectionView::checkBoxStateChange(const ProductGroupComponentView* row, int state) {
    if (!m_tree)
        return;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        if (m_tree->itemWidget(item, 0) == row) {
            // If this changes the selection, Tree_itemSelectionChange runs at once and sets Next
            // and the pending mark. The box already has the right state by then, so the two slots
            // do not call each other endlessly.
            item->setSelected(state != 0);
            break;
        }
    }
    sizeCheckPending = true;
}

void ProductGroupSelectionView::on_pushButtonSelectAll_clicked() {
    for (QTreeWidgetItem* item : allRows()) {
        if (!item->isSelected())
            item->setSelected(true);
        // Selecting the item has normally ticked the box already. This call then changes nothing,
        // and it mends a row whose box differed from an item that was selected before.
        if (ProductGroupComponentView* row = rowWidget(item))
            row->setChecked(true);
    }
}

void ProductGroupSelectionView::on_pushButtonCancelSelection_clicked() {
    for (QTreeWidgetItem* item : allRows()) {
        if (item->isSelected())
            item->setSelected(false);
        if (ProductGroupComponentView* row = rowWidget(item))
            row->setChecked(false);
    }
}

// The way out shared by Back and Cancel. The flag is set first, so whoever handles sizeChecksEnd
// already finds the checks stopped.
void ProductGroupSelectionView::leave() {
    setStopped(true);
    Q_EMIT sizeChecksEnd();
}

// Builds the request from ids, not names: the required packages first, then the selected ones.
// With A required and B and C optional, selecting C asks for the ids of A and C. The page stays
// visible; hiding it is left to the receiver.
void ProductGroupSelectionView::on_next_clicked() {
    setStopped(true);
    if (m_tree)
        m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    Q_EMIT sizeChecksEnd();
    QVector<QString> ids;
    for (const DownloadPackage_T& package : m_item.downloadPackages) {
        if (package.required == QLatin1String("true"))
            ids << package.id;
    }
    // A row stands for the first package of its name.
    for (const QString& name : m_tree ? selectedNames() : QVector<QString>()) {
        for (const DownloadPackage_T& package : m_item.downloadPackages) {
            if (package.name == name) {
                ids << package.id;
                break;
            }
        }
    }
    Q_EMIT RequestContentUrl_signal(m_item.id, ids);
    if (m_tree)
        m_tree->setSelectionMode(QAbstractItemView::MultiSelection);
}

void ProductGroupSelectionView::on_back_clicked() {
    leave();
    Q_EMIT productGroup_hidden();
    hide();
}

// Unlike Back, this does not hide the page but leaves that to whoever handles cancelSelected.
void ProductGroupSelectionView::on_cancelButton_clicked() {
    leave();
    Q_EMIT cancelSelected();
}

void ProductGroupSelectionView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const QRect more = m_ui->moreButton->geometry();
    // The button's geometry is relative to its parent, while the event's position is relative to
    // this page. A button at (10, 5) in a panel at (100, 200) is therefore tested at (110, 205).
    const QPoint inView = m_ui->moreButton->parentWidget()->mapTo(this, more.topLeft());
    if (m_ui->moreButton->isVisible() && QRect(inView, more.size()).contains(position))
        QToolTip::showText(event->globalPosition().toPoint(), plainToolTipText(m_moreInfoText), this);
    BaseWidget::mouseMoveEvent(event);
}

void ProductGroupSelectionView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    BaseWidget::changeEvent(event);
}

} // namespace ZorivanLorix

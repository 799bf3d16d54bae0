#include "gui/views/common/RowsInView.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QListWidget>
#include <QListWidgetItem>
#include <QScrollBar>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>
#include <algorithm>
#include <utility>

namespace ZorivanLorix {

namespace {
const int kSpareRows = 3;

// Every item has the size of a row: the items need no size of their own, and the list lays them out
// without asking each one. A row made by the caller carries its own.
class FixedSizeItems : public QStyledItemDelegate {
public:
    FixedSizeItems(const QSize& size, QObject* parent) : QStyledItemDelegate(parent), m_size(size) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const QVariant own = index.data(Qt::SizeHintRole);
        return own.isValid() ? own.toSize() : m_size;
    }

private:
    QSize m_size;
};
} // namespace

RowsInView::RowsInView(QListWidget* list, const QSize& itemSize, RowMaker makeRow)
    : QObject(list), m_list(list), m_itemSize(itemSize), m_rowHeight(std::max(1, itemSize.height())),
      m_makeRow(std::move(makeRow)) {
    m_list->setItemDelegate(new FixedSizeItems(itemSize, this));
    m_list->setUniformItemSizes(true);
    m_list->viewport()->installEventFilter(this);
    // A fast wheel or a touchpad's fling sends its steps faster than rows are made, and a turn that made
    // rows for every step would hold the window while more steps queue up behind it: the position
    // follows every step, the rows only where the turn's steps have led.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowsInView::showRowsInViewSoon);
}

RowsInView::~RowsInView() = default;

void RowsInView::append(int count) {
    if (count <= 0)
        return;
    const int first = m_list->count();
    // One insertion for all of them: the view takes note of it once.
    m_list->addItems(QStringList(count));
    m_layoutDue = true;
    // A list read again where the user had scrolled it does not show its first rows.
    if (m_firstRowsAtOnce && m_list->verticalScrollBar()->value() == m_list->verticalScrollBar()->minimum())
        makeFirstRows(first);
    showRowsInViewSoon();
}

void RowsInView::appendMade(QWidget* row, const QSize& size) {
    auto* item = new QListWidgetItem;
    item->setSizeHint(size);
    m_list->addItem(item);
    m_layoutDue = true;
    // The rows are no longer all of one size: the list asks each item for its own.
    if (size != m_itemSize)
        m_list->setUniformItemSizes(false);
    m_list->setItemWidget(item, row);
}

void RowsInView::makeFirstRows(int from) {
    // The rows a viewport of the list's height shows at most, a row cut at either edge counting.
    const int shown = m_list->maximumViewportSize().height() / m_rowHeight + 2;
    QAbstractItemModel* model = m_list->model();
    QAbstractItemView* view = m_list;
    for (int row = from; row < std::min(shown, m_list->count()); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (view->indexWidget(index))
            continue;
        view->setIndexWidget(index, m_makeRow(row));
        m_made.append(row);
    }
}

void RowsInView::clear() {
    // Filled anew while hidden, the list is that of a new visit of its page (the work area's reset hides
    // the page before it opens, also when the user chooses the page that shows): it shows from its top.
    // Filled anew while it shows, it is the same page's list read again after a copy, a replacement or a
    // deletion: it stays where the user had scrolled it, as far as the new list reaches (its layout
    // clamps the position).
    const bool newVisit = !m_list->isVisible();
    // The list's reset lets go of the rows' widgets.
    m_list->clear();
    m_made.clear();
    m_list->setUniformItemSizes(true);
    m_layoutDue = true;
    // The reset keeps the scroll bar's position until the list's next layout, which a hidden list does
    // not run: the top is set here.
    if (newVisit)
        m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->minimum());
}

void RowsInView::showRowsInViewSoon() {
    // Once for all the appends and scroll steps of this turn of the event loop, after them. Posted rather
    // than timed: posted calls come before the paint the steps asked for (Qt posts it at a lower
    // priority), so that no frame shows the items in view without their rows.
    if (m_showPending)
        return;
    m_showPending = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (m_showPending)
                showRowsInView();
        },
        Qt::QueuedConnection);
}

void RowsInView::showRowsInView() {
    m_showPending = false;
    if (!m_list->isVisible() || m_list->count() == 0)
        return;
    // Items appended since the list's last layout have no place until it runs, and it runs from the
    // event loop after this, or as the list shows, after its viewport (where this comes first): the rows
    // would be made as if the list were at its top, wherever its position is. Laid out now, the list has
    // its range and its clamped position, and the rows are made for where it really is.
    if (m_layoutDue) {
        m_layoutDue = false;
        m_list->doItemsLayout();
    }
    const QRect area = m_list->viewport()->rect();
    const QModelIndex first = m_list->indexAt(area.topLeft());
    const QModelIndex last = m_list->indexAt(QPoint(area.left(), area.bottom()));
    const int from = first.isValid() ? first.row() : 0;
    // Never more rows than the view can show, whatever the list's layout says.
    const int to =
        std::min(last.isValid() ? last.row() : m_list->count() - 1, from + area.height() / m_rowHeight + 1);
    QAbstractItemModel* model = m_list->model();
    // The list's own overloads take items; the rows go by the model's indexes.
    QAbstractItemView* view = m_list;
    // A few rows on either side stay made, so that scrolling a row or two makes nothing anew.
    const auto outOfReach = [&](int row) { return row < from - kSpareRows || row > to + kSpareRows; };
    for (const int row : std::as_const(m_made)) {
        if (outOfReach(row))
            view->closePersistentEditor(model->index(row, 0));
    }
    m_made.erase(std::remove_if(m_made.begin(), m_made.end(), outOfReach), m_made.end());
    for (int row = from; row <= to; ++row) {
        const QModelIndex index = model->index(row, 0);
        if (view->indexWidget(index))
            continue;
        view->setIndexWidget(index, m_makeRow(row));
        m_made.append(row);
    }
}

bool RowsInView::eventFilter(QObject* watched, QEvent* event) {
    // A viewport that appears or changes its size may show items without their rows yet.
    if (watched == m_list->viewport() && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        showRowsInView();
    return QObject::eventFilter(watched, event);
}

} // namespace ZorivanLorix

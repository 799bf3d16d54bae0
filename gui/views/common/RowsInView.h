#pragma once
// A list whose rows are widgets, for lists that grow with the device: the list holds one plain item
// per row, all of one size, and a row's widget exists only while its item is in view (or a few rows
// away). Filling, laying out and painting then cost what the view shows, not what the list holds; a
// row that scrolls out of reach is let go, and made anew when it comes back. The list scrolls with
// every step of the wheel or the scroll bar, but the rows are made once a turn of the event loop, after
// all the steps it took, for where they led: however fast the steps come, no turn makes more rows than
// the view shows. A row the caller makes itself (appendMade) may have a size of its own and stays for
// the list's life.

#include <QObject>
#include <QSize>
#include <QVector>
#include <functional>

class QEvent;
class QListWidget;
class QWidget;

namespace ZorivanLorix {

class RowsInView : public QObject {
    Q_OBJECT
public:
    // Makes the widget of the row at an index; the list's viewport becomes its parent.
    using RowMaker = std::function<QWidget*(int index)>;

    // Every item of the list gets `itemSize`; the list must not be sorted.
    RowsInView(QListWidget* list, const QSize& itemSize, RowMaker makeRow);
    ~RowsInView() override;

    // Appends `count` rows after the last; their widgets come with the next turn of the event loop, or
    // at once for the rows the unscrolled list shows when makeFirstRowsAtOnce is set.
    void append(int count);
    // Appends a row whose widget is already made, with its own size; it is never let go.
    void appendMade(QWidget* row, const QSize& size);
    // Whether the rows the unscrolled list shows are made as they are appended, before the list shows.
    void setMakeFirstRowsAtOnce(bool atOnce) { m_firstRowsAtOnce = atOnce; }
    // Lets go of every row. The list filled anew while hidden (a new visit of its page) shows from its
    // top; filled anew while it shows (the page's list read again), it keeps its position.
    void clear();
    // Makes the widgets of the rows in view that have none and lets go of those out of reach.
    void showRowsInView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRowsInViewSoon();
    // Makes the rows of the unscrolled list that have none, from `from` on.
    void makeFirstRows(int from);

    QListWidget* m_list;
    QSize m_itemSize;
    int m_rowHeight;
    RowMaker m_makeRow;
    QVector<int> m_made; // the rows that have their widget
    bool m_showPending = false;
    bool m_firstRowsAtOnce = false;
    bool m_layoutDue = false; // items appended since the rows were last made
};

} // namespace ZorivanLorix

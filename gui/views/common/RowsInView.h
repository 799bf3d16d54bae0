#pragma once
// A list whose rows are widgets, for lists that grow with the device: the list holds one plain item
// per row, all of one size, and a row's widget exists only while its item is in view (or a few rows
// away). Filling, laying out and painting then cost what the view shows, not what the list holds; a
// row that scrolls out of reach is let go, and made anew when it comes back.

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

    // Appends `count` rows after the last; their widgets come with the next turn of the event loop.
    void append(int count);
    void clear();
    // Makes the widgets of the rows in view that have none and lets go of those out of reach.
    void showRowsInView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRowsInViewSoon();

    QListWidget* m_list;
    int m_rowHeight;
    RowMaker m_makeRow;
    QVector<int> m_made; // the rows that have their widget
    bool m_showPending = false;
};

} // namespace ZorivanLorix

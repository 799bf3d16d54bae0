// The lazy row list under a fast wheel: the scroll position follows every step, the rows are made once
// a turn of the event loop, for where the turn's steps have led, and before the paint that shows them.
// A list scrolled, left and shown again, or filled anew, shows the rows of the items in view; a list
// filled anew shows from its top on a new visit of its page and stays where it was when read again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QVector>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

#include "gui/views/common/RowsInView.h"
#include "gui/views/common/StyledWidgets.h"

using namespace ZorivanLorix;

namespace {

constexpr int kRowHeight = 30;
constexpr int kRows = 1000;

// The rows whose items the list's view shows, in order.
QVector<int> rowsInView(QListWidget& list) {
    QVector<int> rows;
    const QRect area = list.viewport()->rect();
    for (int y = area.top(); y <= area.bottom();) {
        const QModelIndex index = list.indexAt(QPoint(area.left() + 1, y));
        if (!index.isValid())
            break;
        rows << index.row();
        y = std::max(y + 1, list.visualRect(index).bottom() + 1);
    }
    return rows;
}

// The rows in view without their row, or with another row's.
QVector<int> rowsInViewWithoutTheirRow(QListWidget& list) {
    QVector<int> without;
    for (const int row : rowsInView(list)) {
        const auto* label = qobject_cast<QLabel*>(list.indexWidget(list.model()->index(row, 0)));
        if (!label || label->text() != QString::number(row))
            without << row;
    }
    return without;
}

// Notches of a mouse wheel (down for a positive count), each handled as the list handles a user's.
void turnWheel(QListWidget& list, int notches) {
    const QPoint at = list.viewport()->rect().center();
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent notch(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &notch);
    }
}

// Runs `onFirstPaint` at the first paint of the watched widget.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* widget, std::function<void()> onFirstPaint)
        : m_widget(widget), m_onFirstPaint(std::move(onFirstPaint)) {
        m_widget->installEventFilter(this);
    }
    ~FirstPaint() override { m_widget->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_onFirstPaint)
            std::exchange(m_onFirstPaint, nullptr)();
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_onFirstPaint;
};

// A content list as the pages have it, of 1,000 items of one height whose rows are labels with their
// index, 10 1/2 rows high; every row made is noted.
class RowsInViewTest : public ::testing::Test {
protected:
    void open(QAbstractItemView::ScrollMode mode) {
        list = std::make_unique<ContBodyListWidget>();
        list->setVerticalScrollMode(mode);
        list->resize(300, kRowHeight * 21 / 2);
        rows = new RowsInView(list.get(), QSize(280, kRowHeight), [this](int index) {
            made << index;
            return new QLabel(QString::number(index));
        });
        rows->append(kRows);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        QCoreApplication::processEvents();
        ASSERT_EQ(rowsInViewWithoutTheirRow(*list), QVector<int>());
        made.clear();
    }

    std::unique_ptr<ContBodyListWidget> list;
    RowsInView* rows = nullptr;
    QVector<int> made;
};

struct ScrollCase {
    const char* what;
    std::function<void(QListWidget&)> before; // in turns of its own
    std::function<void(QListWidget&)> steps;  // in one turn
    bool moves;
};

TEST_F(RowsInViewTest, TheStepsOfATurnMakeTheRowsOnceWhereTheyLedBeforeThePaint) {
    const auto wheel = [](int notches) { return [notches](QListWidget& l) { turnWheel(l, notches); }; };
    const ScrollCase cases[] = {
        {"one notch down", nullptr, wheel(1), true},
        {"forty notches down", nullptr, wheel(40), true},
        {"notches past the end", nullptr, wheel(kRows / 2), true},
        {"forty notches up from the end", [](QListWidget& l) { l.scrollToBottom(); }, wheel(-40), true},
        {"down and back where it was", nullptr,
         [](QListWidget& l) {
             turnWheel(l, 40);
             turnWheel(l, -40);
         },
         false},
        {"the scroll bar dragged over half the list", nullptr,
         [](QListWidget& l) {
             QScrollBar* bar = l.verticalScrollBar();
             for (int step = 1; step <= 50; ++step)
                 bar->setValue(bar->maximum() * step / 100);
         },
         true},
    };
    for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
        for (const ScrollCase& scroll : cases) {
            SCOPED_TRACE(testing::Message()
                         << scroll.what
                         << (mode == QAbstractItemView::ScrollPerItem ? ", per item" : ", per pixel"));
            open(mode);
            if (scroll.before) {
                scroll.before(*list);
                QCoreApplication::processEvents();
                made.clear();
            }
            const int from = list->verticalScrollBar()->value();
            scroll.steps(*list);
            EXPECT_EQ(made, QVector<int>()) << "rows made while the turn's steps were taken";
            EXPECT_EQ(list->verticalScrollBar()->value() != from, scroll.moves)
                << "the position follows every step";

            QVector<int> atFirstPaint{-1};
            {
                FirstPaint paint(list->viewport(), [&] { atFirstPaint = rowsInViewWithoutTheirRow(*list); });
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(atFirstPaint, QVector<int>()) << "rows in view without their row at the first paint";

            // Made once, and only for the rows now in view: none for a place passed on the way.
            const QVector<int> inView = rowsInView(*list);
            EXPECT_EQ(rowsInViewWithoutTheirRow(*list), QVector<int>());
            QVector<int> sorted = made;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a row made twice";
            QVector<int> outOfView;
            std::copy_if(made.cbegin(), made.cend(), std::back_inserter(outOfView),
                         [&](int row) { return !inView.contains(row); });
            EXPECT_EQ(outOfView, QVector<int>()) << "rows made out of view";
        }
    }
}

// The rows in view whose row the viewport does not show: none, another row's, or one hidden or placed
// elsewhere than its item.
QVector<int> rowsInViewNotShown(QListWidget& list) {
    QVector<int> notShown;
    for (const int row : rowsInView(list)) {
        const QModelIndex index = list.model()->index(row, 0);
        const auto* label = qobject_cast<QLabel*>(list.indexWidget(index));
        if (!label || label->text() != QString::number(row) || !label->isVisible() ||
            label->geometry() != list.visualRect(index))
            notShown << row;
    }
    return notShown;
}

// A page of the window holding a content list, as the program's pages hold theirs: the page hides when
// the user goes to another (or chooses it again) and shows when it opens; the list is filled as the
// controllers fill theirs (cleared, then all its rows at once), on a new visit while the page is hidden,
// when read again after a copy or a deletion while it shows. Every row made is noted.
class ListPage {
public:
    ListPage(QAbstractItemView::ScrollMode mode, bool firstRowsAtOnce) : page(new QWidget(&window)) {
        window.resize(400, 400);
        page->setGeometry(0, 0, 400, 400);
        list = new ContBodyListWidget(page);
        list->setVerticalScrollMode(mode);
        list->setGeometry(10, 10, 300, kRowHeight * 21 / 2);
        rows = new RowsInView(list, QSize(280, kRowHeight), [this](int index) {
            made << index;
            return new QLabel(QString::number(index));
        });
        rows->setMakeFirstRowsAtOnce(firstRowsAtOnce);
    }
    void fill(int count) {
        rows->clear();
        rows->append(count);
    }

    QWidget window;
    QWidget* page;
    ContBodyListWidget* list;
    RowsInView* rows;
    QVector<int> made;
};

// What brings the page back to the user's eyes.
enum class Return {
    NewVisit,  // the list filled anew while the page is hidden: it shows from its top
    ReadAgain, // the list filled anew while the page shows: it stays where it was, as far as it reaches
    Uncovered, // the page hidden and shown again, its list as it was: it stays where it was
};

struct VisitCase {
    const char* what;
    std::function<void(ListPage&)> between; // from the scroll to the page shown again
    Return back;
};

TEST(RowsInViewVisitTest, AListShowsTheRowsOfItsItemsInViewFromItsTopOnANewVisitAndWhereItWasWhenReadAgain) {
    const std::pair<const char*, std::function<void(QListWidget&)>> scrolls[] = {
        {"four notches of the wheel", [](QListWidget& l) { turnWheel(l, 4); }},
        {"one notch of the wheel", [](QListWidget& l) { turnWheel(l, 1); }},
        {"the scroll bar dragged to the end",
         [](QListWidget& l) { l.verticalScrollBar()->setValue(l.verticalScrollBar()->maximum()); }},
        // The list takes no keys (no focus, no current row): its scroll bar does.
        {"two pages down by the keys",
         [](QListWidget& l) {
             QTest::keyClick(l.verticalScrollBar(), Qt::Key_PageDown);
             QTest::keyClick(l.verticalScrollBar(), Qt::Key_PageDown);
         }},
    };
    const VisitCase visits[] = {
        // A new visit: the page hidden by the work area's reset, its list read and filled, the page shown.
        {"filled anew while hidden",
         [](ListPage& p) {
             p.page->hide();
             p.fill(kRows);
             p.page->show();
         },
         Return::NewVisit},
        {"filled anew with a shorter list while hidden",
         [](ListPage& p) {
             p.page->hide();
             p.fill(5);
             p.page->show();
         },
         Return::NewVisit},
        {"filled anew and made taller while hidden",
         [](ListPage& p) {
             p.page->hide();
             p.list->resize(300, kRowHeight * 25 / 2);
             p.fill(kRows);
             p.page->show();
         },
         Return::NewVisit},
        {"hidden, then filled anew and shown turns later",
         [](ListPage& p) {
             p.page->hide();
             QCoreApplication::processEvents();
             p.fill(kRows);
             p.page->show();
         },
         Return::NewVisit},
        // The list read again while its page shows (under a wait view): the same count after a
        // replacement, one row less after a deletion, one more after a copy.
        {"filled anew while shown", [](ListPage& p) { p.fill(kRows); }, Return::ReadAgain},
        {"filled anew with a row less while shown", [](ListPage& p) { p.fill(kRows - 1); },
         Return::ReadAgain},
        {"filled anew with a row more while shown", [](ListPage& p) { p.fill(kRows + 1); },
         Return::ReadAgain},
        {"filled anew with a shorter list while shown", [](ListPage& p) { p.fill(5); }, Return::ReadAgain},
        {"made taller while hidden",
         [](ListPage& p) {
             p.page->hide();
             p.list->resize(300, kRowHeight * 25 / 2);
             p.page->show();
         },
         Return::Uncovered},
        {"hidden and shown again",
         [](ListPage& p) {
             p.page->hide();
             p.page->show();
         },
         Return::Uncovered},
    };
    for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
        for (const bool firstRowsAtOnce : {false, true}) {
            for (const auto& scroll : scrolls) {
                for (const VisitCase& visit : visits) {
                    SCOPED_TRACE(testing::Message()
                                 << scroll.first << ", " << visit.what
                                 << (mode == QAbstractItemView::ScrollPerItem ? ", per item" : ", per pixel")
                                 << (firstRowsAtOnce ? ", first rows made at once" : ""));
                    ListPage page(mode, firstRowsAtOnce);
                    page.fill(kRows);
                    page.window.show();
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
                    QCoreApplication::processEvents();
                    scroll.second(*page.list);
                    QCoreApplication::processEvents();
                    QScrollBar* bar = page.list->verticalScrollBar();
                    const int scrolledTo = bar->value();
                    ASSERT_GT(scrolledTo, 0);
                    ASSERT_EQ(rowsInViewNotShown(*page.list), QVector<int>());
                    page.made.clear();

                    QVector<int> atFirstPaint{-1};
                    {
                        FirstPaint paint(page.list->viewport(),
                                         [&] { atFirstPaint = rowsInViewNotShown(*page.list); });
                        visit.between(page);
                        QCoreApplication::processEvents();
                    }
                    EXPECT_EQ(atFirstPaint, QVector<int>()) << "rows in view not shown at the first paint";
                    EXPECT_EQ(rowsInViewNotShown(*page.list), QVector<int>()) << "rows in view not shown";
                    if (visit.back == Return::NewVisit) {
                        EXPECT_EQ(bar->value(), 0);
                        EXPECT_EQ(rowsInView(*page.list).value(0, -1), 0)
                            << "the first row is not the first in view";
                        continue;
                    }
                    EXPECT_EQ(bar->value(), std::min(scrolledTo, bar->maximum())) << "the place is lost";
                    if (visit.back == Return::ReadAgain) {
                        // Made for where the list is, not for its top.
                        const QVector<int> inView = rowsInView(*page.list);
                        QVector<int> outOfView;
                        std::copy_if(page.made.cbegin(), page.made.cend(), std::back_inserter(outOfView),
                                     [&](int row) { return !inView.contains(row); });
                        EXPECT_EQ(outOfView, QVector<int>()) << "rows made out of view";
                    }
                }
            }
        }
    }
}

} // namespace

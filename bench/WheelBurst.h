#pragma once
// A fast mouse wheel over a list, as a free-spinning wheel or a touchpad's fling sends it: NOTCHES wheel
// notches GAP_MS apart, sent through the X server by another process (bench/wheel_burst.py, named by
// LORIX_BENCH_WHEEL) with the pointer over the list's viewport. The notches reach the program as a user's
// wheel does: they queue up in its connection while a turn of its event loop holds it, and whatever the
// list does for one notch it does for every notch that waited.
//
// The burst ends once the list has taken every notch (counted as they reach its viewport), or when the
// sender has ended and no notch came for a second (`notches()` then says how many came). Counted besides:
// the row widgets the list made in the meantime (the widgets that became the viewport's children).

#include <QAbstractItemView>
#include <QChildEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "bench/StallProbe.h"

class WheelBurst : public QObject {
public:
    WheelBurst(QAbstractItemView* list, int notches, int gapMs)
        : m_list(list), m_wanted(notches), m_gapMs(gapMs) {
        m_list->viewport()->installEventFilter(this);
        m_idle.setInterval(1000);
        m_idle.setSingleShot(true);
        QObject::connect(&m_idle, &QTimer::timeout, [this] { finish(); });
        QObject::connect(&m_sender, &QProcess::finished, [this] { senderEnded(); });
        // A sender that does not start sends nothing: the burst ends a second later with no notch.
        QObject::connect(&m_sender, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                senderEnded();
        });
    }

    // Starts the sender; `done` runs once, when the burst has ended. False when there is no sender.
    bool start(std::function<void()> done) {
        const QString sender = QString::fromLocal8Bit(qgetenv("LORIX_BENCH_WHEEL"));
        if (sender.isEmpty()) {
            std::fprintf(stderr, "LORIX_BENCH_WHEEL names no wheel sender\n");
            return false;
        }
        m_onDone = std::move(done);
        const QPoint at = m_list->viewport()->mapToGlobal(m_list->viewport()->rect().center());
        m_sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_sender.start(QStringLiteral("python3"), {sender, QString::number(at.x()), QString::number(at.y()),
                                                   QString::number(m_wanted), QString::number(m_gapMs)});
        return true;
    }

    int notches() const { return m_notches; }
    int rowsMade() const { return m_rowsMade; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_list->viewport() && !m_done) {
            if (event->type() == QEvent::Wheel && ++m_notches >= m_wanted)
                QTimer::singleShot(0, this, [this] { finish(); });
            else if (event->type() == QEvent::Wheel && m_senderDone)
                m_idle.start();
            else if (event->type() == QEvent::ChildAdded &&
                     static_cast<QChildEvent*>(event)->child()->isWidgetType())
                ++m_rowsMade;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void senderEnded() {
        m_senderDone = true;
        if (!m_done)
            m_idle.start();
    }

    void finish() {
        if (m_done)
            return;
        m_done = true;
        m_idle.stop();
        if (m_onDone)
            m_onDone();
    }

    QAbstractItemView* m_list;
    int m_wanted;
    int m_gapMs;
    QProcess m_sender;
    QTimer m_idle;
    std::function<void()> m_onDone;
    int m_notches = 0;
    int m_rowsMade = 0;
    bool m_senderDone = false;
    bool m_done = false;
};

// What a burst over a list came to: the notches the list took, the row widgets it made, the event loop's
// longest stall from the first notch sent to a settled list (with the GUI thread's own time in it), the
// scroll bar's end value, and the rows then in view that had no widget; the span on the monotonic clock.
struct WheelResult {
    int notches = 0;
    int rowsMade = 0;
    qint64 worstStallMs = 0;
    long long stallCpuMs = 0;
    int endValue = 0;
    int rowsInViewWithout = 0;
    long long fromNs = 0;
    long long toNs = 0;
};

// The rows whose items are in the list's view and that have no widget.
inline int rowsInViewWithoutWidget(QAbstractItemView* list) {
    int without = 0;
    const QRect area = list->viewport()->rect();
    for (int y = area.top(); y <= area.bottom();) {
        const QModelIndex index = list->indexAt(QPoint(area.left() + 1, y));
        if (!index.isValid())
            break;
        without += list->indexWidget(index) ? 0 : 1;
        y = std::max(y + 1, list->visualRect(index).bottom() + 1);
    }
    return without;
}

// A setting of the burst from the bench script's environment (LORIX_BENCH_WHEEL_NOTCHES and
// LORIX_BENCH_WHEEL_GAP_MS, its WHEEL_NOTCHES and WHEEL_GAP_MS), else `otherwise`.
inline int wheelSetting(const char* name, int otherwise) {
    bool isNumber = false;
    const int value = qEnvironmentVariableIntValue(name, &isNumber);
    return isNumber && value > 0 ? value : otherwise;
}

// Runs a burst of 1,000 notches 8 ms apart (or as the script says) over the list in an event loop of its
// own, and 300 ms more for what the list does after the last notch (rows, layout, paint).
inline WheelResult runWheelBurst(QAbstractItemView* list,
                                 int notches = wheelSetting("LORIX_BENCH_WHEEL_NOTCHES", 1000),
                                 int gapMs = wheelSetting("LORIX_BENCH_WHEEL_GAP_MS", 8)) {
    WheelResult result;
    QElapsedTimer clock;
    StallProbe probe(clock);
    WheelBurst burst(list, notches, gapMs);
    QEventLoop loop;
    result.fromNs = monotonicNs();
    clock.start();
    probe.start();
    if (!burst.start([&] { QTimer::singleShot(300, &loop, &QEventLoop::quit); }))
        return result;
    loop.exec();
    result.toNs = monotonicNs();
    result.notches = burst.notches();
    result.rowsMade = burst.rowsMade();
    result.worstStallMs = probe.worstMs();
    result.stallCpuMs = probe.worstCpuMs();
    result.endValue = list->verticalScrollBar()->value();
    result.rowsInViewWithout = rowsInViewWithoutWidget(list);
    return result;
}

// The line the stall bench reads: the case, the list's rows, then the result.
inline void printWheelResult(const char* name, int rows, const WheelResult& result) {
    std::printf("case=%s rows=%d notches=%d rows_made=%d worst_stall_ms=%lld stall_cpu_ms=%lld end_value=%d "
                "rows_in_view_without_widget=%d from_ns=%lld to_ns=%lld\n",
                name, rows, result.notches, result.rowsMade, static_cast<long long>(result.worstStallMs),
                result.stallCpuMs, result.endValue, result.rowsInViewWithout, result.fromNs, result.toNs);
    std::fflush(stdout);
}

#pragma once
// The event loop's longest stall while it runs: a 10 ms timer's worst lateness, read on the caller's
// clock from the moment the probe starts.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

class StallProbe {
public:
    explicit StallProbe(const QElapsedTimer& clock) : m_clock(clock) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_worst = std::max(m_worst, now - m_last - kPeriodMs);
            m_last = now;
            ++m_ticks;
        });
    }
    void start() {
        m_last = m_clock.elapsed();
        m_timer.start(kPeriodMs);
    }
    qint64 worstMs() const { return m_worst; }
    qint64 ticks() const { return m_ticks; }

private:
    static constexpr int kPeriodMs = 10;
    const QElapsedTimer& m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    qint64 m_ticks = 0;
};

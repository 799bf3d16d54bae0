#pragma once
// The event loop's longest stall while it runs: a 10 ms timer's worst lateness, read on the caller's
// clock from the moment the probe starts; and the processor time the GUI thread itself spent within
// that stall, which a busy machine does not stretch as it stretches the stall.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>

class StallProbe {
public:
    explicit StallProbe(const QElapsedTimer& clock) : m_clock(clock) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            const double cpu = threadCpuMs();
            if (now - m_last - kPeriodMs > m_worst) {
                m_worst = now - m_last - kPeriodMs;
                m_worstCpu = cpu - m_lastCpu;
            }
            m_last = now;
            m_lastCpu = cpu;
            ++m_ticks;
        });
    }
    void start() {
        m_last = m_clock.elapsed();
        m_lastCpu = threadCpuMs();
        m_timer.start(kPeriodMs);
    }
    qint64 worstMs() const { return m_worst; }
    long long worstCpuMs() const { return static_cast<long long>(m_worstCpu + 0.5); }
    qint64 ticks() const { return m_ticks; }

private:
    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    static constexpr int kPeriodMs = 10;
    const QElapsedTimer& m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    double m_lastCpu = 0;
    double m_worstCpu = 0;
    qint64 m_ticks = 0;
};

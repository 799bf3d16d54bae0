#pragma once
// The event loop's longest stall while it runs: a 10 ms timer's worst lateness, read on the caller's
// clock from the moment the probe starts; and the processor time the GUI thread itself spent within
// that stall, which a busy machine does not stretch as it stretches the stall.
//
// The same stall seen from outside, as the window manager sees it, is taken by another process
// (bench/window_ping.cpp) that pings the program's window: the program waits for its first answer before
// it starts the work (waitForOutsideProbe) and prints the span of the work on the machine's monotonic
// clock (monotonicNs), over which the script reads the longest answer. A ping waits for more than one
// turn of the event loop: the window's events are handled after the timers and posted events that are
// due when the loop wakes, so a turn that ends while another is due holds the answer for both.

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

inline long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// With LORIX_BENCH_PINGED set (the file the outside probe makes on its first answer), runs the event
// loop until that file is there and a few quiet turns after it, so that the work starts on a settled
// window; false when it did not come within 10 s. At once without it.
inline bool waitForOutsideProbe() {
    const QString pinged = QString::fromLocal8Bit(qgetenv("LORIX_BENCH_PINGED"));
    if (pinged.isEmpty())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    qint64 came = -1;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (came < 0 && QFileInfo::exists(pinged))
            came = waited.elapsed();
        if ((came >= 0 && waited.elapsed() > came + 300) || waited.elapsed() > 10000)
            loop.quit();
    });
    waited.start();
    poll.start(5);
    loop.exec();
    return came >= 0;
}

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

// The bench's application: with LORIX_BENCH_TRACE set, every event of the GUI thread that takes longer
// than 3 ms is written to stderr with its start on the monotonic clock, its length, its receiver's class
// and its type (the turns that the window's answers wait for, to set beside the pinger's log).
template <class Application> class Traced : public Application {
public:
    using Application::Application;
    bool notify(QObject* receiver, QEvent* event) override {
        static const bool tracing = qEnvironmentVariableIsSet("LORIX_BENCH_TRACE");
        // The GUI thread's outermost events only (network events of other threads come here too).
        if (!tracing || m_depth > 0 || QThread::currentThread() != this->thread())
            return Application::notify(receiver, event);
        // Taken before: the event may delete its receiver.
        const char* receiverClass = receiver->metaObject()->className();
        const int type = int(event->type());
        const long long start = monotonicNs();
        ++m_depth;
        const bool result = Application::notify(receiver, event);
        --m_depth;
        const long long took = monotonicNs() - start;
        if (took > 3000000)
            std::fprintf(stderr, "TRACE %lld %.1f ms %s %d\n", start, double(took) / 1e6, receiverClass,
                         type);
        return result;
    }

private:
    int m_depth = 0;
};

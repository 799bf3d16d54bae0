#pragma once
// The program's end when the system asks for it (EndSignals.h), through its normal end: the log is
// finished and the picture decoder ended by main's last steps, as after File > Exit. A back-end run under
// way is first asked to stop as the user's Cancel asks (the abort file) and waited for, at most
// kBackendWaitMs: a run that has not stopped by then is ended at once, so that no device is left being
// written with nobody to follow it. Then the flows stop where they are, nothing new starts, and every
// event loop ends, so that main goes on to its end whatever waited (the start, a server's answer, a
// dialog). No question is asked and no device is removed: the system waits for no user.

#include <QObject>
#include <functional>

namespace ZorivanLorix {

class OrderlyEnd : public QObject {
    Q_OBJECT
public:
    // What the end needs of the back end's run.
    struct BackendRun {
        std::function<bool()> running;
        // As the user's Cancel asks: the back end stops at its next check and ends.
        std::function<void()> abort;
        std::function<void()> kill;
    };
    // What the program is told once the end has begun, before the back end is waited for: from then on
    // its flows stop at the step under way and nothing new starts.
    using Closing = std::function<void()>;

    OrderlyEnd(BackendRun backend, Closing closing, QObject* parent = nullptr);

    // The longest the end waits for a run asked to stop (or LORIX_TIMEOUT_MS): with the log's own wait for
    // the disk (GuiLogger::kEndWaitMs) and the rest of the end, within the 10 s a desktop session gives a
    // program before it kills it.
    static constexpr int kBackendWaitMs = 4000;
    // Tests: another bound, and what ends the event loops in place of QCoreApplication::exit (which would
    // end every loop of the test program from then on).
    void setBackendWait(int milliseconds) { m_backendWaitMs = milliseconds; }
    void setEndOfLoops(std::function<void()> endOfLoops) { m_endOfLoops = std::move(endOfLoops); }

public Q_SLOTS:
    // Ends the program as the signal of this number asks; a second request while the first goes on is
    // only logged.
    void end(int signalNumber);
    // A back-end run has ended: the end's wait for it is over.
    void backendRunEnded();

Q_SIGNALS:
    void backendWaitOver();

private:
    void waitForBackend();

    BackendRun m_backend;
    Closing m_closing;
    int m_backendWaitMs;
    std::function<void()> m_endOfLoops;
    bool m_ending = false;
};

} // namespace ZorivanLorix

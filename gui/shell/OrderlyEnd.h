#pragma once
// The program's end when the system asks for it (EndSignals.h), through its normal end: the log is
// finished and the picture decoder ended by main's last steps, as after File > Exit. A back-end run under
// way is first asked to stop as the user's Cancel asks (the abort file) and waited for, at most
// kBackendWaitMs: a run that has not stopped by then is ended at once, so that no device is left being
// written with nobody to follow it. Then the flows stop where they are, nothing new starts, and every
// event loop ends, so that main goes on to its end whatever waited (the start, a server's answer, a
// dialog). No question is asked and no device is removed: the system waits for no user.
// The loss of the display ends the program the same way as far as the back end goes, but with neither a
// window nor an event loop (each would ask the display that is gone): the back end is asked by its abort
// file alone and waited for on its process, within the same bound, and the caller ends the process.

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
        // For the end without a display: the same request without a window, and a wait of at most the
        // given time for the run's process to end that needs no event loop (true when it has ended).
        std::function<void()> abortWithoutDisplay;
        std::function<bool(int)> waitWithoutEvents;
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

    // The display is gone: the back end's run under way is asked to stop and waited for, then ended, as
    // by end(), without a window or an event loop; an end on a signal under way stops waiting for it in
    // its loop, which will not come back. Nothing of the program runs after it: the caller ends the
    // process, so the flows are not told.
    void endWithoutDisplay();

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

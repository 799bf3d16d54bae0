#pragma once
// The system's requests to end the program: the end of a desktop session (SIGTERM), a hang-up of the
// terminal it was started from (SIGHUP), Ctrl+C there (SIGINT). Left to their default, each would kill the
// program at once, in the middle of whatever it does. Caught here, the handler only writes the signal's
// number into a socket pair of the program's own (nothing else may be done inside a handler: no Qt, no
// log, no allocation); the other end is read on the window's thread, which hears of it as endRequested and
// ends the program the orderly way (OrderlyEnd.h).

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace ZorivanLorix {

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Catches the three signals from here on (one catcher at a time; needs the application object).
    explicit EndSignals(QObject* parent = nullptr);
    // The signals' earlier handling comes back.
    ~EndSignals() override;

    // Whether the signals are caught (false when the socket pair or a handler could not be set up).
    bool isCatching() const { return m_catching; }
    // Stops telling of the signals while they stay caught: from here on one that comes is dropped, so
    // that it does not cut short the end already under way (main's last steps, after the event loops).
    void stopTelling();

Q_SIGNALS:
    // Once for every signal that came, in the order they came.
    void endRequested(int signalNumber);

private Q_SLOTS:
    void readSignals();

private:
    bool m_catching = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace ZorivanLorix

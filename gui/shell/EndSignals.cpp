#include "gui/shell/EndSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include <sys/socket.h>
#include <unistd.h>

namespace ZorivanLorix {

namespace {
const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
const std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The pair's end the handler writes to; -1 while no catcher is set up. Read by the handler only.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;
struct sigaction earlier[kSignalCount];

// Only what a handler may do: one send of one byte, which never blocks (a full pair drops it: an end is
// asked for already) and never raises SIGPIPE; errno is left as the interrupted code had it.
void onSignal(int number) {
    const int saved = errno;
    const int end = writeEnd;
    if (end >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        (void)::send(end, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    errno = saved;
}
} // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
    if (writeEnd >= 0)
        return;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    readEnd = pair[0];
    writeEnd = pair[1];
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The calls the signal interrupts go on as if it had not come.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &earlier[i]);
    m_notifier.reset(new QSocketNotifier(readEnd, QSocketNotifier::Read));
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &EndSignals::readSignals);
    m_catching = true;
}

EndSignals::~EndSignals() {
    if (!m_catching)
        return;
    m_notifier.reset();
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &earlier[i], nullptr);
    const int end = writeEnd;
    writeEnd = -1;
    ::close(end);
    ::close(readEnd);
    readEnd = -1;
}

void EndSignals::stopTelling() {
    m_notifier.reset();
}

void EndSignals::readSignals() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t count = ::read(readEnd, numbers, sizeof numbers);
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT endRequested(numbers[i]);
    }
}

} // namespace ZorivanLorix

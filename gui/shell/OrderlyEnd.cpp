/*
 * Brings a back-end run to a stop and then ends the program, by one of two paths that share the
 * callbacks and the ending flag. Both ask the run to stop, wait within a bound and kill it if it
 * is still there. The signal path waits in a nested event loop, which backendRunEnded() wakes
 * through backendWaitOver; the path without a display waits through a callback instead.
 */
#include "gui/shell/OrderlyEnd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <boost/shared_ptr.hpp>

#include "gui/core/GuiLogger.h"
#include "gui/core/ProgramEnvironment.h"

namespace ZorivanLorix {

namespace {
void log(const QString& text) {
    GuiLogger::instance()->addEntry(text);
}
} // namespace

OrderlyEnd::OrderlyEnd(BackendRun backend, Closing closing, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)), m_closing(std::move(closing)),
      m_backendWaitMs(timeoutMilliseconds(kBackendWaitMs)), m_endOfLoops([] { QCoreApplication::exit(0); }) {}

void OrderlyEnd::end(int signalNumber) {
    if (m_ending) {
        log(QStringLiteral("Signal %1 while the program ends").arg(signalNumber));
        return;
    }
    // Set before the wait, whose nested loop still delivers events: a second signal can arrive
    // during it and must find the flag.
    m_ending = true;
    log(QStringLiteral("Signal %1: the program ends").arg(signalNumber));
    if (m_closing)
        m_closing();
    if (m_backend.running && m_backend.running()) {
        log(QStringLiteral("The back end is asked to stop"));
        if (m_backend.abort)
            m_backend.abort();
        waitForBackend();
        // The loop returns alike on the timeout and on the run's end, so only asking again tells
        // which it was.
        if (m_backend.running()) {
            log(QStringLiteral("The back end has not stopped in time: it is ended"));
            if (m_backend.kill)
                m_backend.kill();
        }
    }
    // Every loop ends, the nested ones of a flow too, and none starts any more: main goes on to its end.
    m_endOfLoops();
}

void OrderlyEnd::endWithoutDisplay() {
    log(QStringLiteral("The display is lost: the program ends"));
    m_ending = true;
    if (!m_backend.running || !m_backend.running())
        return;
    log(QStringLiteral("The back end is asked to stop"));
    if (m_backend.abortWithoutDisplay)
        m_backend.abortWithoutDisplay();
    if (m_backend.waitWithoutEvents && m_backend.waitWithoutEvents(m_backendWaitMs))
        return;
    log(QStringLiteral("The back end has not stopped in time: it is ended"));
    if (m_backend.kill)
        m_backend.kill();
}

void OrderlyEnd::waitForBackend() {
    QEventLoop loop;
    connect(this, &OrderlyEnd::backendWaitOver, &loop, &QEventLoop::quit);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(m_backendWaitMs);
    // If the run ended during the abort call, its signal came before exec() and quit() had no
    // effect on a loop not yet running; without this check the wait would last the whole bound.
    if (m_backend.running())
        loop.exec();
}

void OrderlyEnd::backendRunEnded() {
    if (!m_backend.running || !m_backend.running())
        Q_EMIT backendWaitOver();
}

} // namespace ZorivanLorix

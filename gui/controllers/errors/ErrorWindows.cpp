/*
 * Counts the error windows on screen through scoped Open objects and signals only the first
 * opening and the last answer.
 */
#include "gui/controllers/errors/ErrorWindows.h"

namespace ZorivanLorix {

// The earlier instance must be remembered before this one registers over it.
ErrorWindows::ErrorWindows() : m_replaced(registered()) {
    registerInstance(this);
}

ErrorWindows::~ErrorWindows() {
    if (registered() == this)
        registerInstance(m_replaced);
}

bool ErrorWindows::anyRegisteredOpen() {
    const ErrorWindows* windows = registered();
    return windows && windows->anyOpen();
}

ErrorWindows::Open::Open() : m_windows(registered()) {
    if (m_windows && ++m_windows->m_open == 1)
        Q_EMIT m_windows->opened();
}

// With two windows open, closing one leaves 1 and stays silent; the second reaches 0 and signals.
ErrorWindows::Open::~Open() {
    if (m_windows && --m_windows->m_open == 0)
        Q_EMIT m_windows->allAnswered();
}

} // namespace ZorivanLorix

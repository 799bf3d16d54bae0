#include "gui/controllers/login/AccountWebPageDialogs.h"

#include <QElapsedTimer>

namespace ZorivanLorix {

AccountWebPageDialogs::AccountWebPageDialogs(Clock clock) : m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] {
            static QElapsedTimer since = [] {
                QElapsedTimer started;
                started.start();
                return started;
            }();
            return since.elapsed();
        };
    }
}

void AccountWebPageDialogs::newDocument() {
    m_shown = 0;
    m_stopped = false;
}

bool AccountWebPageDialogs::mayShow() const {
    if (m_stopped)
        return false;
    return !m_lastAnswer || m_clock() - *m_lastAnswer >= kMomentMs;
}

void AccountWebPageDialogs::answered(bool stop) {
    ++m_shown;
    m_stopped = m_stopped || stop;
    m_lastAnswer = m_clock();
}

void AccountWebPageDialogs::answeredWithoutWindow() {
    m_lastAnswer = m_clock();
}

} // namespace ZorivanLorix

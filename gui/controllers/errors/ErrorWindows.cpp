#include "gui/controllers/errors/ErrorWindows.h"

namespace ZorivanLorix {

ErrorWindows& ErrorWindows::instance() {
    static ErrorWindows windows;
    return windows;
}

ErrorWindows::Open::Open() {
    ++instance().m_open;
}

ErrorWindows::Open::~Open() {
    ErrorWindows& windows = instance();
    if (--windows.m_open == 0)
        Q_EMIT windows.allAnswered();
}

} // namespace ZorivanLorix

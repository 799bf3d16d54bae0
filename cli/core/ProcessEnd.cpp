#include "cli/core/ProcessEnd.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace ZorivanLorix {

namespace {

std::atomic<ProcessExitFunction> g_standIn{nullptr};

} // namespace

void setProcessExitStandIn(ProcessExitFunction standIn) {
    g_standIn = standIn;
}

void endProcess(int code) {
    if (ProcessExitFunction standIn = g_standIn.load()) {
        standIn(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace ZorivanLorix

#include "cli/core/ProcessEnd.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "cli/core/StatusXml.h"

namespace ZorivanLorix {

namespace {

std::atomic<ProcessExitFunction> g_standIn{nullptr};

} // namespace

void setProcessExitStandIn(ProcessExitFunction standIn) {
    g_standIn = standIn;
}

void endProcess(int code) {
    // The run's last report stands in file mode's status file, whatever its rate kept back.
    StatusXml::instance().writeKeptReport();
    if (ProcessExitFunction standIn = g_standIn.load()) {
        standIn(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace ZorivanLorix

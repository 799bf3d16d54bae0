#include "cli/core/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

namespace ZorivanLorix {

void endProcess(int code, ProcessExitFunction standIn) {
    if (standIn) {
        standIn(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace ZorivanLorix

#include "gui/shell/UserRequest.h"

#include "gui/controllers/FlowSteps.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/ServerFlow.h"

namespace ZorivanLorix {

void UserRequest::run(const std::function<void()>& work) {
    // A close kept for the end of the busy state is overtaken by the request: it never comes after it,
    // and what it held goes on.
    dropWaitingClose(*IStatusProgress::instance());
    ServerFlow::begin();
    work();
}

} // namespace ZorivanLorix

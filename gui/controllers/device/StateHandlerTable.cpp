#include "gui/controllers/device/StateHandlerTable.h"

#include "gui/core/IStatusProgress.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

void StateHandlerTable::add(int state, Handler handler) {
    m_handlers[state] = std::move(handler);
}

int StateHandlerTable::run(int state) const {
    // A close of the program waits for the step under way: no further state runs, and the machine gives
    // up as over an operation that did not start, so that the close comes right after that step.
    if (IStatusProgress::instance()->isExitWaiting())
        return ViewResultNone;
    const auto found = m_handlers.find(state);
    return found == m_handlers.end() ? ViewResultCancel : found->second();
}

} // namespace ZorivanLorix

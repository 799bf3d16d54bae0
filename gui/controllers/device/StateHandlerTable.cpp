#include "gui/controllers/device/StateHandlerTable.h"

#include "gui/controllers/FlowSteps.h"
#include "gui/core/IStatusProgress.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

void StateHandlerTable::add(int state, Handler handler) {
    m_handlers[state] = std::move(handler);
}

int StateHandlerTable::run(int state) const {
    // A close of the program that waited for the step under way is settled before the next state runs:
    // given up, the machine goes on from here; ending the program, it gives up as over an operation that
    // did not start.
    if (closeStopsFlow(*IStatusProgress::instance(), "the device's next state"))
        return ViewResultNone;
    const auto found = m_handlers.find(state);
    return found == m_handlers.end() ? ViewResultCancel : found->second();
}

} // namespace ZorivanLorix

#include "gui/controllers/device/StateHandlerTable.h"

#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

void StateHandlerTable::add(int state, Handler handler) {
    m_handlers[state] = std::move(handler);
}

int StateHandlerTable::run(int state) const {
    const auto found = m_handlers.find(state);
    return found == m_handlers.end() ? ViewResultCancel : found->second();
}

} // namespace ZorivanLorix

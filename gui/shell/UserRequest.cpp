#include "gui/shell/UserRequest.h"

#include "gui/core/ServerFlow.h"

namespace ZorivanLorix {

void UserRequest::run(const std::function<void()>& work) {
    ServerFlow::begin();
    work();
}

} // namespace ZorivanLorix

#include "gui/core/IUserInteractionManager.h"

namespace ZorivanLorix {

namespace {
IUserInteractionManager* theManager = nullptr;
}

IUserInteractionManager* IUserInteractionManager::registered() {
    return theManager;
}

void IUserInteractionManager::registerInstance(IUserInteractionManager* manager) {
    theManager = manager;
}

} // namespace ZorivanLorix

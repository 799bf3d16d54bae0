/*
 * Keeps the one pointer behind registered(): a later registration replaces the earlier one, and
 * null means that no manager is there.
 */
#include "gui/core/IUserInteractionManager.h"

namespace ZorivanLorix {

namespace {
IUserInteractionManager* theInteractionManager = nullptr;
}

IUserInteractionManager* IUserInteractionManager::registered() {
    return theInteractionManager;
}

void IUserInteractionManager::registerInstance(IUserInteractionManager* manager) {
    theInteractionManager = manager;
}

} // namespace ZorivanLorix

/*
 * Keeps one unowned pointer to the account manager, null until registerInstance runs; each further
 * call overwrites it.
 */
#include "gui/core/IAccountManager.h"

namespace ZorivanLorix {

namespace {
IAccountManager* theAccountManager = nullptr;
}

IAccountManager* IAccountManager::registered() {
    return theAccountManager;
}

void IAccountManager::registerInstance(IAccountManager* manager) {
    theAccountManager = manager;
}

} // namespace ZorivanLorix

/*
 * Holds the command manager's pointer without owning it; registered() returns null until
 * registerInstance has stored one.
 */
#include "gui/core/ICommandManager.h"

namespace ZorivanLorix {

namespace {
ICommandManager* theCommandManager = nullptr;
}

ICommandManager* ICommandManager::registered() {
    return theCommandManager;
}

void ICommandManager::registerInstance(ICommandManager* manager) {
    theCommandManager = manager;
}

} // namespace ZorivanLorix

/*
 * Stores the device manager last passed to registerInstance, unowned; registered() hands it back,
 * null before that.
 */
#include "gui/core/IDeviceManager.h"

namespace ZorivanLorix {

namespace {
IDeviceManager* theDeviceManager = nullptr;
}

IDeviceManager* IDeviceManager::registered() {
    return theDeviceManager;
}

void IDeviceManager::registerInstance(IDeviceManager* manager) {
    theDeviceManager = manager;
}

} // namespace ZorivanLorix

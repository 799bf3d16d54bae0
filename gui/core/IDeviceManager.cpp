#include "gui/core/IDeviceManager.h"

namespace ZorivanLorix {

namespace {
IDeviceManager* theManager = nullptr;
}

IDeviceManager* IDeviceManager::registered() {
    return theManager;
}

void IDeviceManager::registerInstance(IDeviceManager* manager) {
    theManager = manager;
}

} // namespace ZorivanLorix

#include "gui/controllers/restore/ControllerFactory.h"

#include "gui/controllers/restore/DeviceDetectionController.h"
#include "gui/controllers/restore/DeviceRestoreController.h"
#include "gui/controllers/restore/RegistrationDetectionController.h"

namespace ZorivanLorix {

ControllerFactory::ControllerFactory(QWidget* parentWidget)
    : QObject(nullptr), m_parentWidget(parentWidget) {}

DeviceDetectionController* ControllerFactory::createDeviceDetectionController() {
    return new DeviceDetectionController(m_parentWidget);
}

RegistrationDetectionController* ControllerFactory::createRegistrationDetectionController() {
    return new RegistrationDetectionController(m_parentWidget);
}

DeviceRestoreController* ControllerFactory::createDeviceRestoreController() {
    return new DeviceRestoreController(m_parentWidget);
}

} // namespace ZorivanLorix

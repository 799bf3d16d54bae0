/*
 * Builds the controllers of the restore workflow from one set of surroundings, so whoever runs the
 * workflow needs to know none of their constructor arguments. It only creates them; linking one
 * step to the next is left to the caller.
 */
#include "gui/controllers/restore/ControllerFactory.h"

#include "gui/controllers/restore/DeviceDetectionController.h"
#include "gui/controllers/restore/DeviceRestoreController.h"
#include "gui/controllers/restore/RegistrationDetectionController.h"

namespace ZorivanLorix {

ControllerFactory::ControllerFactory(IWorkArea& work, QWidget* parentWidget,
                                     IntegrityCheckPopUp* integrityQuestion)
    : QObject(nullptr), m_work(work), m_parentWidget(parentWidget), m_integrityQuestion(integrityQuestion) {}

// Each call makes a new controller with new views, and the factory keeps no pointer to it.
DeviceDetectionController* ControllerFactory::createDeviceDetectionController() {
    return new DeviceDetectionController(m_parentWidget);
}

RegistrationDetectionController* ControllerFactory::createRegistrationDetectionController() {
    return new RegistrationDetectionController(m_parentWidget);
}

DeviceRestoreController* ControllerFactory::createDeviceRestoreController() {
    return new DeviceRestoreController(m_work, m_parentWidget, m_integrityQuestion);
}

} // namespace ZorivanLorix

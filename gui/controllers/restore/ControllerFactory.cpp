#include "gui/controllers/restore/ControllerFactory.h"

#include <QWidget>

#include "gui/controllers/restore/DeviceDetectionController.h"
#include "gui/controllers/restore/DeviceRestoreController.h"
#include "gui/controllers/restore/RegistrationDetectionController.h"
#include "gui/views/common/IntegrityCheckPopUp.h"

namespace ZorivanLorix {

ControllerFactory::ControllerFactory(IWorkArea& work, QWidget* parentWidget)
    : QObject(nullptr), m_work(work), m_parentWidget(parentWidget) {}

DeviceDetectionController* ControllerFactory::createDeviceDetectionController() {
    return new DeviceDetectionController(m_parentWidget);
}

RegistrationDetectionController* ControllerFactory::createRegistrationDetectionController() {
    return new RegistrationDetectionController(m_parentWidget);
}

DeviceRestoreController* ControllerFactory::createDeviceRestoreController() {
    // The main window's integrity question, which the window's form made.
    IntegrityCheckPopUp* popUp =
        m_parentWidget ? m_parentWidget->window()->findChild<IntegrityCheckPopUp*>(QStringLiteral("integrityCheckPopUp"))
                       : nullptr;
    return new DeviceRestoreController(m_work, m_parentWidget, popUp);
}

} // namespace ZorivanLorix

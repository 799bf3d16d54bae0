/*
 * Makes the restore steps through the factory and links them, so that a run passes from device
 * detection to the restore while Cancel, Back and Retry travel the other way. The steps are kept
 * for the builder's whole life and serve one run after another.
 */
#include "gui/controllers/restore/DeviceRestoreWorkflowBuilder.h"

#include "gui/controllers/restore/ControllerFactory.h"
#include "gui/controllers/restore/DeviceDetectionController.h"
#include "gui/controllers/restore/DeviceRestoreController.h"
#include "gui/controllers/restore/RegistrationDetectionController.h"

namespace ZorivanLorix {

DeviceRestoreWorkflowBuilder::DeviceRestoreWorkflowBuilder(IWorkArea& work, QWidget* parentWidget,
                                                           IntegrityCheckPopUp* integrityQuestion)
    : QObject(nullptr), m_factory(new ControllerFactory(work, parentWidget, integrityQuestion)) {}

// The steps go before the factory; the later steps first, so no step outlives the one it signals to.
DeviceRestoreWorkflowBuilder::~DeviceRestoreWorkflowBuilder() {
    m_third.reset();
    m_second.reset();
    m_first.reset();
}

void DeviceRestoreWorkflowBuilder::buildChain() {
    if (!m_first)
        m_first.reset(m_factory->createDeviceDetectionController());
    if (!m_second)
        m_second.reset(m_factory->createRegistrationDetectionController());
    if (!m_third)
        m_third.reset(m_factory->createDeviceRestoreController());
    // Linked only once all steps exist, because setNext connects to the signals of the step it is
    // given.
    m_first->setNext(m_second.get());
    m_second->setNext(m_third.get());
}

IController* DeviceRestoreWorkflowBuilder::getFirstStep() const {
    return m_first.get();
}

} // namespace ZorivanLorix

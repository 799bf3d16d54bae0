/*
 * Attaches the controller to the event filter while it lives, so that the filter's update and the
 * HideView slot both abort the view.
 */
#include "gui/controllers/device/DeviceDialogController.h"

#include "gui/core/GuiEventListner.h"
#include "gui/core/IDeviceManager.h"

namespace ZorivanLorix {

DeviceDialogController::DeviceDialogController(boost::shared_ptr<IView> view)
    : m_view(view), m_deviceManager(IDeviceManager::registered()) {
    EventListenerHolder::instance()->getEventFilter()->attach(this);
}

DeviceDialogController::~DeviceDialogController() {
    // The filter was given a bare pointer, which must not outlast this object.
    EventListenerHolder::instance()->getEventFilter()->detach(this);
}

void DeviceDialogController::update() {
    m_view->abort();
}

void DeviceDialogController::HideView() {
    m_view->abort();
}

} // namespace ZorivanLorix

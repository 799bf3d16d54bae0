/*
 * Settles which of the matching registrations becomes current. A single match on a device already
 * registered is selected at once; otherwise the candidates go to the view in a model, and the
 * dialog's result picks the member function to run from a table filled in the constructor.
 */
#include "gui/controllers/device/DeviceSelectionController.h"

#include "gui/core/IDeviceManager.h"
#include "gui/views/features/device/DeviceSelectionModel.h"

namespace ZorivanLorix {

DeviceSelectionController::DeviceSelectionController(boost::shared_ptr<IView> view)
    : DeviceDialogController(view) {
    m_resultTable[ViewResultNext] = &DeviceSelectionController::SaveCurrentDevice;
}

int DeviceSelectionController::ShowView() {
    const QList<RegistrationRecord> registrations = m_deviceManager->getMatchingRegistrations();
    if (registrations.size() == 1 && m_deviceManager->isCurrentDeviceRegistered()) {
        m_deviceManager->selectRegistration(0);
        return ViewResultOk;
    }

    m_deviceManager->showSelectFunctionInfo();
    boost::shared_ptr<DeviceSelectionModel> model(new DeviceSelectionModel);
    model->registrations = registrations;
    model->deviceName = m_deviceManager->getCurrentDevice().generalDeviceName;
    m_view->setModel(model);
    const int result = m_view->showModal();
    // A result without an entry, such as a cancel, changes nothing and reaches the caller as it
    // is.
    const auto operation = m_resultTable.find(result);
    if (operation != m_resultTable.end())
        (this->*operation->second)();
    return result;
}

void DeviceSelectionController::SaveCurrentDevice() {
    const boost::shared_ptr<DeviceSelectionModel> model =
        boost::static_pointer_cast<DeviceSelectionModel>(m_view->getModel());
    m_deviceManager->selectRegistration(model ? model->selectedIndex : -1);
}

} // namespace ZorivanLorix

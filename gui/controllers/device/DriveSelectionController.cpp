/*
 * Makes one connected device current, asking the user when there are several. ShowView fills a
 * model with copies of the devices, runs the dialog and dispatches its result through a table.
 * SaveCurrentDrive then checks the chosen row with the device manager and reports a failure back
 * to ShowView through the flag m_chosenDriveGone, since the table's operations return nothing.
 */
#include "gui/controllers/device/DriveSelectionController.h"

#include "gui/controllers/device/DeviceDisplayNameQuery.h"
#include "gui/core/Constants.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/views/features/device/DriveSelectionModel.h"

namespace ZorivanLorix {

DriveSelectionController::DriveSelectionController(boost::shared_ptr<IView> view)
    : DeviceDialogController(view) {
    m_resultTable[ViewResultNext] = &DriveSelectionController::SaveCurrentDrive;
    m_resultTable[ViewResultCancel] = &DriveSelectionController::HideView;
}

int DriveSelectionController::ShowView() {
    const QList<GETINFORESPONSEFORDRIVE_T> devices = m_deviceManager->getDeviceList();
    if (devices.isEmpty())
        return ViewResultCancel;
    if (devices.size() == 1) {
        m_view->abort();
        m_deviceManager->selectDevice(0);
        return ViewResultOk;
    }

    boost::shared_ptr<DriveSelectionModel> model(new DriveSelectionModel);
    model->devices = devices;
    // The rows show what the server says of each type; the device manager's records stay as they are.
    QList<GETINFORESPONSEFORDRIVE_T*> offered;
    // Looping over the non-const list detaches it from `devices`, so these pointers lead to the
    // model's own elements. They could dangle if the list grew before completeOfferedDevices is
    // done with them.
    for (GETINFORESPONSEFORDRIVE_T& device : model->devices)
        offered << &device;
    completeOfferedDevices(offered);
    m_view->setModel(model);
    const int result = m_view->showModal();
    const auto operation = m_resultTable.find(result);
    if (operation != m_resultTable.end())
        (this->*operation->second)();

    if (m_chosenDriveGone) {
        m_chosenDriveGone = false;
        // On Retry the user interaction manager is handed the drive selection again; this call
        // still ends as a cancel, so its caller does not take a device as chosen here.
        if (handleDeviceException(createDeviceException(CG2004)) == ViewResultRetry) {
            if (IUserInteractionManager* manager = IUserInteractionManager::registered())
                manager->slot_driveSelectionHandler();
        }
        return ViewResultCancel;
    }
    return result;
}

void DriveSelectionController::SaveCurrentDrive() {
    m_chosenDriveGone = false;
    const boost::shared_ptr<DriveSelectionModel> model =
        boost::static_pointer_cast<DriveSelectionModel>(m_view->getModel());
    const int index = model ? model->selectedIndex : -1;
    // No row is no drive: the device manager's test reads the list at the index.
    if (index >= 0 && m_deviceManager->isDeviceConnected(index))
        m_deviceManager->selectDevice(index);
    else
        m_chosenDriveGone = true;
}

} // namespace ZorivanLorix

/*
 * Reads the devices without requiring software on them. When none has any, the work copy and the
 * current information are both switched to the full drive list, and m_allDrivesTaken makes a later
 * choice go directly to the drive dialog.
 */
#include "gui/controllers/device/CurrentDeviceWithoutVersionUpdater.h"

#include "gui/backend/DeviceInformation.h"
#include "gui/controllers/IDialogControllerFactory.h"
#include "gui/controllers/device/ConnectedDevicesReader.h"
#include "gui/controllers/device/DriveSelectionController.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

CurrentDeviceWithoutVersionUpdater::CurrentDeviceWithoutVersionUpdater(QObject* parent)
    : DeviceInformationUpdater(parent) {}

int CurrentDeviceWithoutVersionUpdater::readDevices() {
    // Not run(), which throws CG2026 when no device has software and no pending action is found.
    const int result = ConnectedDevicesReader(m_work).readConnectedDevices();
    // A read that did not happen left the work copy empty: taking it over would forget every device.
    if (result != ViewResultOk)
        return result;
    m_allDrivesTaken = m_work->getDevices().isEmpty();
    if (m_allDrivesTaken) {
        // The work copy is switched first, because the current information then receives its lists
        // from it.
        m_work->useAllDevices();
        m_current->setAllDevices(m_work->getAllDevices());
        m_current->setDevices(m_work->getDevices());
        m_current->useAllDevices();
    }
    return result;
}

int CurrentDeviceWithoutVersionUpdater::chooseDeviceAgain() {
    // The flag is that of the last read that succeeded.
    if (!m_allDrivesTaken)
        return DeviceInformationUpdater::chooseDeviceAgain();
    return IDialogControllerFactory::registered()->createDriveSelectionController()->ShowView();
}

} // namespace ZorivanLorix

#pragma once
// Lets the user choose the connected device to work with when more than one is connected: the dialog's
// rows are copies of the devices, completed first with what the account server says of their types. Made
// for one choice; while its dialog runs, a notification of the observer registry aborts it.

#include <map>

#include "gui/controllers/device/DeviceDialogController.h"

namespace ZorivanLorix {

class DriveSelectionController : public DeviceDialogController {
    Q_OBJECT
public:
    explicit DriveSelectionController(boost::shared_ptr<IView> view);

public Q_SLOTS:
    // 0 when the only device was taken without a dialog, 3 when the chosen one became current, 1 when
    // nothing was chosen or the chosen drive is gone ("CG2004"). Throws the device manager's
    // DeviceException when no device is connected.
    int ShowView();
    void SaveCurrentDrive();

private:
    std::map<int, void (DriveSelectionController::*)()> m_resultTable;
    bool m_chosenDriveGone = false;
};

} // namespace ZorivanLorix

#pragma once
// Lets the user choose which of the account's registrations is the connected device when more than
// one could be. Made for one choice; while its dialog runs, a notification of the observer registry
// aborts it.

#include <map>

#include "gui/controllers/device/DeviceDialogController.h"

namespace ZorivanLorix {

class DeviceSelectionController : public DeviceDialogController {
    Q_OBJECT
public:
    explicit DeviceSelectionController(boost::shared_ptr<IView> view);

public Q_SLOTS:
    // 0 when the one registration of the device was taken without a dialog, else the dialog's result
    // (3 after the chosen registration became current).
    int ShowView();
    void SaveCurrentDevice();

private:
    std::map<int, void (DeviceSelectionController::*)()> m_resultTable;
};

} // namespace ZorivanLorix

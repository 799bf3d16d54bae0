#pragma once
// Makes the dialog controllers, each with new views from the view factory.

#include "gui/controllers/IDialogControllerFactory.h"

namespace ZorivanLorix {

class SyncController;

class DialogControllerFactory : public IDialogControllerFactory {
public:
    // The program's maker, registered as the dialogs' maker unless another one is.
    static DialogControllerFactory* instance();

    boost::shared_ptr<ErrorHandlerController> createErrorHandlerController() override;
    boost::shared_ptr<DriveSelectionController> createDriveSelectionController() override;
    boost::shared_ptr<DeviceSelectionController> createDeviceSelectionController() override;
    boost::shared_ptr<RegisterNewDeviceController> createRegisterNewDeviceController() override;
    // A contacts import for one run, with its source list and its confirmation page (made, like the
    // wizard, by the contacts library, which alone calls it).
    boost::shared_ptr<SyncController> createSyncController();

private:
    DialogControllerFactory() = default;
};

} // namespace ZorivanLorix

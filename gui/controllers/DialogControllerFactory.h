#pragma once
// Makes the dialog controllers, each with new views from the view factory.

#include <boost/shared_ptr.hpp>

#include "gui/controllers/errors/ErrorHandlerController.h"

namespace ZorivanLorix {

class DeviceSelectionController;
class DriveSelectionController;
class RegisterNewDeviceController;
class SyncController;

class DialogControllerFactory {
public:
    static DialogControllerFactory* instance();

    // A new error view and a new catalogue (in the language active now) for every dialog.
    boost::shared_ptr<ErrorHandlerController> createErrorHandlerController();
    boost::shared_ptr<DriveSelectionController> createDriveSelectionController();
    boost::shared_ptr<DeviceSelectionController> createDeviceSelectionController();
    boost::shared_ptr<RegisterNewDeviceController> createRegisterNewDeviceController();
    // A contacts import for one run, with its source list and its confirmation page (made, like the
    // wizard, by the contacts library).
    boost::shared_ptr<SyncController> createSyncController();

private:
    DialogControllerFactory() = default;
};

} // namespace ZorivanLorix

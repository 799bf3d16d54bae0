#pragma once
// What the device workflow and the error handling ask of the dialogs' maker: a new controller with new
// views for each dialog. The maker itself sits above the folders whose controllers it makes
// (gui/controllers/dialogs); the shell registers it when it starts, and tests register it (or a double)
// the same way.

#include <boost/shared_ptr.hpp>

#include "gui/core/Registration.h"

namespace ZorivanLorix {

class DeviceSelectionController;
class DriveSelectionController;
class ErrorHandlerController;
class RegisterNewDeviceController;

class IDialogControllerFactory : public Registration<IDialogControllerFactory> {
public:
    virtual ~IDialogControllerFactory() = default;

    // A new error view and a new catalogue (in the language active now) for every dialog.
    virtual boost::shared_ptr<ErrorHandlerController> createErrorHandlerController() = 0;
    virtual boost::shared_ptr<DriveSelectionController> createDriveSelectionController() = 0;
    virtual boost::shared_ptr<DeviceSelectionController> createDeviceSelectionController() = 0;
    virtual boost::shared_ptr<RegisterNewDeviceController> createRegisterNewDeviceController() = 0;
};

} // namespace ZorivanLorix

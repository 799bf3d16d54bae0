/*
 * Builds the dialog controllers, each with a view from the view factory, and hands them out in
 * shared pointers. The pages reach these methods through the registered IDialogControllerFactory,
 * so instance() has to run, or another factory be registered, before a page opens its dialog.
 */
#include "gui/controllers/dialogs/DialogControllerFactory.h"

#include "gui/controllers/ViewFactory.h"
#include "gui/controllers/device/DeviceSelectionController.h"
#include "gui/controllers/device/DriveSelectionController.h"
#include "gui/controllers/device/RegisterNewDeviceController.h"
#include "gui/controllers/errors/ErrorHandlerController.h"

namespace ZorivanLorix {

DialogControllerFactory* DialogControllerFactory::instance() {
    static DialogControllerFactory* factory = new DialogControllerFactory;
    // A factory registered earlier stays in place; the object returned here is then not the one
    // the pages use.
    if (!IDialogControllerFactory::registered())
        IDialogControllerFactory::registerInstance(factory);
    return factory;
}

boost::shared_ptr<ErrorHandlerController> DialogControllerFactory::createErrorHandlerController() {
    // Beside the view, the error handler takes a data reader, made new for each call.
    return boost::shared_ptr<ErrorHandlerController>(
        new ErrorHandlerController(ViewFactory::instance()->createErrorHandlerView(),
                                   boost::shared_ptr<ErrorDataReader>(new ErrorDataReader)));
}

boost::shared_ptr<DriveSelectionController> DialogControllerFactory::createDriveSelectionController() {
    return boost::shared_ptr<DriveSelectionController>(
        new DriveSelectionController(ViewFactory::instance()->createDriveSelectionView()));
}

boost::shared_ptr<DeviceSelectionController> DialogControllerFactory::createDeviceSelectionController() {
    return boost::shared_ptr<DeviceSelectionController>(
        new DeviceSelectionController(ViewFactory::instance()->createDeviceSelectionView()));
}

boost::shared_ptr<RegisterNewDeviceController> DialogControllerFactory::createRegisterNewDeviceController() {
    return boost::shared_ptr<RegisterNewDeviceController>(
        new RegisterNewDeviceController(ViewFactory::instance()->createRegisterNewDeviceView()));
}

} // namespace ZorivanLorix

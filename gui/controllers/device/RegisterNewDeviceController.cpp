/*
 * Asks the user for a device name in one dialog that serves two purposes. ShowView and
 * showRenameDialog each let makeModel fill the lines common to both, add their own texts and
 * starting name, and pass the model to runDialog, which gives back the result and the name. The
 * name then goes to the device manager, to register the device in the first case and to rename its
 * registration in the second.
 */
#include "gui/controllers/device/RegisterNewDeviceController.h"

#include <QCoreApplication>

#include "gui/core/Constants.h"
#include "gui/core/DeviceOnDrive.h"
#include "gui/core/IDeviceManager.h"
#include "gui/views/features/device/RegisterNewDeviceModel.h"

namespace ZorivanLorix {

RegisterNewDeviceController::RegisterNewDeviceController(boost::shared_ptr<IView> view)
    : DeviceDialogController(view) {}

boost::shared_ptr<RegisterNewDeviceModel>
RegisterNewDeviceController::makeModel(const GETINFORESPONSEFORDRIVE_T& device) const {
    boost::shared_ptr<RegisterNewDeviceModel> model(new RegisterNewDeviceModel);
    model->infoLine1 = deviceOnDrive(device.name, device.driveLetter, DriveSpacing::Apart);
    model->infoLine3 =
        QCoreApplication::translate("ZorivanLorix::RegisterNewDeviceController", "1567||Version:") +
        QLatin1Char(' ') + device.software.version;
    return model;
}

int RegisterNewDeviceController::runDialog(const boost::shared_ptr<RegisterNewDeviceModel>& model,
                                           QString& newName) {
    m_view->setModel(model);
    const int result = m_view->showModal();
    // Cleared first, so a caller's old value cannot pass for a name when the dialog ends with
    // anything but Next.
    newName.clear();
    if (result == ViewResultNext) {
        const boost::shared_ptr<RegisterNewDeviceModel> answer =
            boost::static_pointer_cast<RegisterNewDeviceModel>(m_view->getModel());
        if (answer)
            newName = answer->newName;
    }
    return result;
}

int RegisterNewDeviceController::ShowView() {
    for (;;) {
        // Read again in each round, so the dialog after a refused name starts from the device
        // manager's present data. It is a copy, and the references below stay valid until the
        // round ends.
        const GETINFORESPONSEFORDRIVE_T device = m_deviceManager->getCurrentDevice();
        const QString& registrationName = device.registrationDeviceName;
        const QString& generalName = device.generalDeviceName;

        boost::shared_ptr<RegisterNewDeviceModel> model = makeModel(device);
        if (!registrationName.isEmpty()) {
            model->infoLine2 = model->initialName = registrationName;
        } else if (!generalName.isEmpty()) {
            model->infoLine2 = model->initialName = generalName;
        } else {
            // With both names empty, the shown line and the starting name differ: for a platform
            // "P1" the line is the default prefix followed by "P1", while the initial name is "P1"
            // alone.
            model->infoLine2 = kDefaultDeviceNamePrefix + device.software.platform;
            model->initialName = device.software.platform;
        }
        model->showHint = true;

        QString newName;
        const int result = runDialog(model, newName);
        if (result != ViewResultNext)
            return result;
        // Back is the answer to a name the account already uses: the user names the device again.
        const int registered = m_deviceManager->registerDevice(newName);
        if (registered != ViewResultBack)
            return registered;
    }
}

int RegisterNewDeviceController::showRenameDialog() {
    const GETINFORESPONSEFORDRIVE_T device = m_deviceManager->getCurrentDevice();
    const RegistrationRecord registration = m_deviceManager->getCurrentRegistration();

    boost::shared_ptr<RegisterNewDeviceModel> model = makeModel(device);
    model->infoLine2 = model->initialName = registration.name;
    model->title = QCoreApplication::translate("ZorivanLorix::RegisterNewDeviceController",
                                               "1253||Change your device name");
    model->description = QCoreApplication::translate(
        "ZorivanLorix::RegisterNewDeviceController",
        "1712||You can change the existing name of the connected ZORIVAN device. At "
        "the moment the following name is used:");
    model->showHint = false;

    QString newName;
    const int result = runDialog(model, newName);
    // After any other result the registration keeps its name; the value returned is the dialog's
    // in either case.
    if (result == ViewResultNext)
        m_deviceManager->renameDevice(newName);
    return result;
}

} // namespace ZorivanLorix

#pragma once
// The one dialog in which the user names a device: to register a connected device that no registration
// of the account matches, or to rename the current registration. Made for one dialog; while it runs, a
// notification of the observer registry aborts it.

#include "gui/controllers/device/DeviceDialogController.h"

namespace ZorivanLorix {

struct GETINFORESPONSEFORDRIVE_T;
struct RegisterNewDeviceModel;

class RegisterNewDeviceController : public DeviceDialogController {
    Q_OBJECT
public:
    explicit RegisterNewDeviceController(boost::shared_ptr<IView> view);

    // The rename dialog: 3 after the confirmed name went to the server, else the dialog's result.
    int showRenameDialog();

public Q_SLOTS:
    // The register dialog: the result of the registration after Next (the dialog comes back while the
    // user answers a taken name with Back), else the dialog's result.
    int ShowView();

private:
    // The device line and the version line, the same in both dialogs.
    boost::shared_ptr<RegisterNewDeviceModel> makeModel(const GETINFORESPONSEFORDRIVE_T& device) const;
    // Shows the model and returns the dialog's result; newName is the name confirmed with Next, else empty.
    int runDialog(const boost::shared_ptr<RegisterNewDeviceModel>& model, QString& newName);
};

} // namespace ZorivanLorix

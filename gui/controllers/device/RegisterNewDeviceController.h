#pragma once
// The one dialog in which the user names a device: to register a connected device that no registration
// of the account matches, or to rename the current registration. Made for one dialog; while it runs, a
// notification of the observer registry aborts it.

#include <QObject>
#include <boost/shared_ptr.hpp>

#include "gui/core/IObserver.h"
#include "gui/views/common/IView.h"

namespace ZorivanLorix {

class IDeviceManager;
struct GETINFORESPONSEFORDRIVE_T;
struct RegisterNewDeviceModel;

class RegisterNewDeviceController : public QObject, public IObserver {
    Q_OBJECT
public:
    explicit RegisterNewDeviceController(boost::shared_ptr<IView> view);
    ~RegisterNewDeviceController() override;

    void update() override;
    // The rename dialog: 3 after the confirmed name went to the server, else the dialog's result.
    int showRenameDialog();

public Q_SLOTS:
    // The register dialog: the result of the registration after Next (the dialog comes back while the
    // user answers a taken name with Back), else the dialog's result.
    int ShowView();

private:
    // The device line and the version line, the same in both dialogs.
    boost::shared_ptr<RegisterNewDeviceModel> makeModel(const GETINFORESPONSEFORDRIVE_T& device) const;
    // Shows the model; the name the user confirmed with Next, else an empty text.
    int runDialog(const boost::shared_ptr<RegisterNewDeviceModel>& model, QString& newName);

    boost::shared_ptr<IView> m_view;
    IDeviceManager* m_deviceManager = nullptr;
};

} // namespace ZorivanLorix

#pragma once
// What the drive, registration and naming dialogs' controllers share: the view they show, the device
// manager their answers go to, and their place in the observer registry for exactly their lifetime,
// which aborts a dialog that is up when the user leaves the page.

#include <QObject>
#include <boost/shared_ptr.hpp>

#include "gui/core/IObserver.h"
#include "gui/views/common/IView.h"

namespace ZorivanLorix {

class IDeviceManager;

class DeviceDialogController : public QObject, public IObserver {
    Q_OBJECT
public:
    ~DeviceDialogController() override;

    void update() override;

public Q_SLOTS:
    void HideView();

protected:
    explicit DeviceDialogController(boost::shared_ptr<IView> view);

    boost::shared_ptr<IView> m_view;
    IDeviceManager* m_deviceManager = nullptr;
};

} // namespace ZorivanLorix

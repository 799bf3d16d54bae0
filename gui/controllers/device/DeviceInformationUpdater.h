#pragma once
// Makes sure that what the GUI knows about the device is still true before a workflow starts: reads the
// devices again into a work copy and takes it over when the current device is still there, or lets the
// user choose again when it is gone. Ends by redrawing the device information panel.

#include <QObject>
#include <boost/shared_ptr.hpp>

#include "gui/controllers/device/StateHandlerTable.h"
#include "gui/controllers/device/StateTransitionTable.h"
#include "gui/core/IDeviceHelperFactory.h"

namespace ZorivanLorix {

class DeviceInformation;

class DeviceInformationUpdater : public QObject, public IDeviceStateMachine {
    Q_OBJECT
public:
    explicit DeviceInformationUpdater(QObject* parent = nullptr);

    // 0 when the current device was found again, else the result of choosing again (or of reading);
    // a DeviceException from reading the devices leaves the run.
    int run() override;

protected:
    // Reads the devices into the work copy.
    virtual int readDevices() = 0;
    // Lets the user choose the device again; by default the drive choice of the current-device machine.
    virtual int chooseDeviceAgain();

    boost::shared_ptr<DeviceInformation> m_current;
    boost::shared_ptr<DeviceInformation> m_work;

private:
    // 0 when the current device is in the work copy (and the work copy is taken over), 3 when it is gone.
    int compare();

    StateTransitionTable m_transitions;
    StateHandlerTable m_handlers;
};

} // namespace ZorivanLorix

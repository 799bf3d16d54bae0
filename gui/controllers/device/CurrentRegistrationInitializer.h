#pragma once
// Takes a connected device to a device known to the signed-in account: establishes the current device,
// completes its names from the server, loads the account's registrations, lets the user choose the
// matching one or register the device, then reports the registration and the device's report files to
// the server. Before every step it makes sure the device is still plugged in. Made for one run.

#include <QObject>
#include <boost/shared_ptr.hpp>

#include "gui/controllers/device/StateHandlerTable.h"
#include "gui/controllers/device/StateTransitionTable.h"
#include "gui/core/IDeviceHelperFactory.h"

namespace ZorivanLorix {

class CurrentDeviceInitializer;
class IDeviceManager;

class CurrentRegistrationInitializer : public QObject, public IDeviceStateMachine {
    Q_OBJECT
public:
    explicit CurrentRegistrationInitializer(boost::shared_ptr<CurrentDeviceInitializer> deviceInitializer);

    // From establishing the device; the result of the last step that ran. A DeviceException from
    // reading the devices leaves the run.
    int run() override;
    // From the registration choice (the registrations are loaded already).
    int runFromRegistrationSelection();
    // False only when the user gave up on a vanished device; a vanished device otherwise sends the run
    // back to establishing the device.
    bool isDeviceStillConnected();

private:
    int runStates(int startState);
    int establishDevice();
    int loadRegistrations();
    int chooseOrRegister();
    int updateRegistration();
    int queryUploadAddress();
    int uploadReportFiles();

    boost::shared_ptr<CurrentDeviceInitializer> m_deviceInitializer;
    IDeviceManager* m_deviceManager = nullptr;
    StateTransitionTable m_transitions;
    StateHandlerTable m_handlers;
    int m_state = 0;
};

} // namespace ZorivanLorix

#pragma once
// Brings the device and its registration up to date before a workflow that needs both: updates the
// device, completes its names from the server, and checks that the current registration still exists
// on the account, falling back to the registration choice. Ends by redrawing the device information
// panel.

#include <QObject>

#include "gui/controllers/device/StateHandlerTable.h"
#include "gui/controllers/device/StateTransitionTable.h"
#include "gui/core/IDeviceHelperFactory.h"

namespace ZorivanLorix {

class IDeviceManager;

class RegistrationInformationUpdater : public QObject, public IDeviceStateMachine {
    Q_OBJECT
public:
    explicit RegistrationInformationUpdater(QObject* parent = nullptr);

    // 0 when device and registration are still current, else the result of the registration choice,
    // of the device update or of the registration list's error dialog. A DeviceException from reading
    // the devices leaves the run.
    int run() override;

private:
    int updateDevice();
    // 0 found, 3 gone (the registrations are forgotten), 1 or 6 as the list's error dialog gave them.
    int checkRegistration();
    int chooseRegistration();

    StateTransitionTable m_transitions;
    StateHandlerTable m_handlers;
    IDeviceManager* m_deviceManager = nullptr;
};

} // namespace ZorivanLorix

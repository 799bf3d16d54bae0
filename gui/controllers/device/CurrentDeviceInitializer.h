#pragma once
// Establishes the current device: reads the connected devices, lets the user choose the drive (or takes
// the only one), reports an unfinished operation left on it, and asks the account server for its
// software offer and its client information. Made for one run.

#include <QObject>

#include "gui/controllers/device/StateHandlerTable.h"
#include "gui/controllers/device/StateTransitionTable.h"
#include "gui/core/IDeviceHelperFactory.h"

namespace ZorivanLorix {

class IDeviceManager;

class CurrentDeviceInitializer : public QObject, public IDeviceStateMachine {
    Q_OBJECT
public:
    explicit CurrentDeviceInitializer(QObject* parent = nullptr);

    // From reading the devices: the drive choice's result (0 or 3), 1 when nothing was chosen, 6 when
    // the back end did not start or an unfinished operation was reported. A DeviceException from
    // reading the devices ("CG2026" when nothing usable is connected) leaves the run.
    int run() override;
    // The same from the drive choice, over the devices already read.
    int runFromDriveSelection();
    // Reports a pending-action file on the current device's drive: 0 when there is none, else the
    // user's choice in the error dialog.
    int checkPendingAction();

private:
    int runStates(int startState);
    int readDevices();
    int chooseDrive();
    int checkSoftware();
    int readClientInformation();

    StateTransitionTable m_transitions;
    StateHandlerTable m_handlers;
    IDeviceManager* m_deviceManager = nullptr;
    int m_lastResult = 0;
};

} // namespace ZorivanLorix

/*
 * Runs four steps as a state machine: the handler table executes the current state, and the
 * transition table turns its result into the next one until the state is 0. Steps 1 and 2 put
 * their result into m_lastResult, which is the run's answer; steps 3 and 4 only steer the
 * transitions. Both public runs share this loop and differ in their start state.
 */
#include "gui/controllers/device/CurrentDeviceInitializer.h"

#include "gui/controllers/DeviceInformationHolder.h"
#include "gui/controllers/IDialogControllerFactory.h"
#include "gui/controllers/device/ConnectedDevicesReader.h"
#include "gui/controllers/device/DriveSelectionController.h"
#include "gui/controllers/device/PendingActionCheck.h"
#include "gui/core/IDeviceManager.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

CurrentDeviceInitializer::CurrentDeviceInitializer(QObject* parent) : QObject(parent) {
    m_handlers.add(1, [this]() { return readDevices(); });
    m_handlers.add(2, [this]() { return chooseDrive(); });
    m_handlers.add(3, [this]() { return checkSoftware(); });
    m_handlers.add(4, [this]() { return readClientInformation(); });

    // A Retry in states 1, 3 and 4 repeats the same step. A pair that is not listed, such as state
    // 4 with Ok, ends the run.
    m_transitions.add(1, ViewResultOk, 2);
    m_transitions.add(1, ViewResultRetry, 1);
    m_transitions.add(2, ViewResultOk, 3);
    m_transitions.add(2, ViewResultNext, 3);
    m_transitions.add(3, ViewResultOk, 4);
    m_transitions.add(3, ViewResultRetry, 3);
    m_transitions.add(4, ViewResultRetry, 4);

    m_deviceManager = IDeviceManager::registered();
}

int CurrentDeviceInitializer::run() {
    return runStates(1);
}

int CurrentDeviceInitializer::runFromDriveSelection() {
    return runStates(2);
}

int CurrentDeviceInitializer::runStates(int startState) {
    int state = startState;
    while (state != 0) {
        const int result = m_handlers.run(state);
        // None ends the run from any state before the table is asked, and overrides m_lastResult:
        // a drive chosen with 0 whose pending action stops the run still answers 6.
        if (result == ViewResultNone)
            return ViewResultNone;
        state = m_transitions.next(state, result);
    }
    // If the drive choice gave 0 and checkSoftware then gives 1, state 3 has no entry for it, the
    // loop ends, and the answer is still 0.
    return m_lastResult;
}

int CurrentDeviceInitializer::readDevices() {
    ConnectedDevicesReader reader(DeviceInformationHolder::instance()->getDeviceInformation());
    m_lastResult = reader.run();
    return m_lastResult;
}

int CurrentDeviceInitializer::chooseDrive() {
    boost::shared_ptr<DriveSelectionController> controller =
        IDialogControllerFactory::registered()->createDriveSelectionController();
    m_lastResult = controller->ShowView();
    if (m_lastResult == ViewResultOk || m_lastResult == ViewResultNext) {
        // Asked only once a drive was chosen, as the check looks at the current device's drive.
        // Cancel and None both become None here, which stops runStates; any other choice goes on
        // with the drive choice's own result.
        const int pending = checkPendingAction();
        if (pending == ViewResultCancel || pending == ViewResultNone)
            return ViewResultNone;
    }
    return m_lastResult;
}

int CurrentDeviceInitializer::checkSoftware() {
    return m_deviceManager->checkSoftwareVersion();
}

int CurrentDeviceInitializer::readClientInformation() {
    return m_deviceManager->queryClientInfo();
}

int CurrentDeviceInitializer::checkPendingAction() {
    int result = ViewResultOk;
    // False means that nothing was reported, so Ok is answered without looking at result.
    if (!reportPendingAction(m_deviceManager->getCurrentDevice().driveLetter, result))
        return ViewResultOk;
    return result;
}

} // namespace ZorivanLorix

/*
 * Runs six steps through a handler table and a transition table, with a check before each step
 * that the device's drive is still there. The state is a member because that check may set it back
 * to 1 while the loop is running. The result of the last step, or Cancel from the check, is the
 * run's answer. Device and registrations pass from step to step through the device manager.
 */
#include "gui/controllers/device/CurrentRegistrationInitializer.h"

#include "gui/controllers/IDialogControllerFactory.h"
#include "gui/controllers/device/CurrentDeviceInitializer.h"
#include "gui/controllers/device/CurrentDeviceUpdater.h"
#include "gui/controllers/device/DeviceDisplayNameQuery.h"
#include "gui/controllers/device/DeviceSelectionController.h"
#include "gui/controllers/device/RegisterNewDeviceController.h"
#include "gui/core/Constants.h"
#include "gui/core/DevicePath.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/IDeviceManager.h"
#include "gui/errors/ExceptionFactories.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

CurrentRegistrationInitializer::CurrentRegistrationInitializer(
    boost::shared_ptr<CurrentDeviceInitializer> deviceInitializer)
    : m_deviceInitializer(deviceInitializer), m_deviceManager(IDeviceManager::registered()) {
    m_handlers.add(1, [this]() { return establishDevice(); });
    m_handlers.add(2, [this]() { return loadRegistrations(); });
    m_handlers.add(3, [this]() { return chooseOrRegister(); });
    m_handlers.add(4, [this]() { return updateRegistration(); });
    m_handlers.add(5, [this]() { return queryUploadAddress(); });
    m_handlers.add(6, [this]() { return uploadReportFiles(); });

    // Ok and Next both lead on from the first three states, but only Ok leads on from states 4 and
    // 5. State 2 alone repeats on Retry; a result without an entry ends the run.
    m_transitions.add(1, ViewResultOk, 2);
    m_transitions.add(1, ViewResultNext, 2);
    m_transitions.add(2, ViewResultRetry, 2);
    m_transitions.add(2, ViewResultOk, 3);
    m_transitions.add(2, ViewResultNext, 3);
    m_transitions.add(3, ViewResultOk, 4);
    m_transitions.add(3, ViewResultNext, 4);
    m_transitions.add(4, ViewResultOk, 5);
    m_transitions.add(5, ViewResultOk, 6);
}

int CurrentRegistrationInitializer::run() {
    return runStates(1);
}

int CurrentRegistrationInitializer::runFromRegistrationSelection() {
    return runStates(3);
}

int CurrentRegistrationInitializer::runStates(int startState) {
    m_state = startState;
    int result = ViewResultOk;
    while (m_state != 0) {
        // The check may send the run back to state 1: the handler of the state it leaves runs.
        result = isDeviceStillConnected() ? m_handlers.run(m_state) : int(ViewResultCancel);
        // m_state is read after the check may have changed it. If the drive vanishes before state
        // 4 and is read again, the check leaves 1, establishDevice runs, and its Ok leads to 2. If
        // the check fails, Cancel has no entry for state 1 and the loop ends.
        m_state = m_transitions.next(m_state, result);
    }
    return result;
}

bool CurrentRegistrationInitializer::isDeviceStillConnected() {
    const QString driveLetter = m_deviceManager->getCurrentDevice().driveLetter;
    // Before a device has been chosen there is nothing that could have vanished, and establishing the
    // device is what comes next anyway.
    if (m_state == 1 && driveLetter.isEmpty())
        return true;
    if (deviceFolderExists(driveLetter))
        return true;

    const int choice = handleDeviceException(createDeviceException(CG2001));
    // Set before the choice is looked at, so that the run resumes with establishing the device
    // whether or not the user asked for a retry.
    m_state = 1;
    if (choice != ViewResultRetry)
        return true;

    int result = ViewResultOk;
    try {
        // Failures of this read are shown in the dialog here and do not leave the check as
        // exceptions.
        result = CurrentDeviceUpdater().run();
    } catch (const boost::shared_ptr<DeviceException>& error) {
        result = handleDeviceException(error);
    }
    m_state = 1;
    // The check starts over with the state at 1, where an empty drive letter now counts as nothing
    // lost.
    if (result == ViewResultRetry)
        return isDeviceStillConnected();
    // Cancel alone stops the run; None, for example, still lets establishDevice try.
    return result != ViewResultCancel;
}

int CurrentRegistrationInitializer::establishDevice() {
    // The next GET_INFO start reads this request and clears it, so it has to be set right before
    // each run of the initializer.
    GetInfoRequestFlag::set(true);
    const int result = m_deviceInitializer->run();
    if (result != ViewResultOk && result != ViewResultNext)
        return result;
    // The names are stored into the current device, so they are asked for only after a drive was
    // chosen.
    queryDeviceDisplayNames(*m_deviceManager);
    return result;
}

int CurrentRegistrationInitializer::loadRegistrations() {
    ServerListResult<RegistrationRecord> registrations;
    const int result = m_deviceManager->queryRegistrationList(registrations);
    // Next also leads to the choice, but then with the registrations the manager already had.
    if (result == ViewResultOk)
        m_deviceManager->setRegistrations(registrations.entries);
    return result;
}

int CurrentRegistrationInitializer::chooseOrRegister() {
    // The selection dialog needs at least one matching registration; with none, the user is led to
    // register the device.
    if (!m_deviceManager->getMatchingRegistrations().isEmpty())
        return IDialogControllerFactory::registered()->createDeviceSelectionController()->ShowView();
    return IDialogControllerFactory::registered()->createRegisterNewDeviceController()->ShowView();
}

int CurrentRegistrationInitializer::updateRegistration() {
    return m_deviceManager->updateRegistration();
}

int CurrentRegistrationInitializer::queryUploadAddress() {
    return m_deviceManager->queryFtpUploadUrl();
}

// State 6 has no transitions, so whatever this gives is the answer of the whole run.
int CurrentRegistrationInitializer::uploadReportFiles() {
    return m_deviceManager->uploadFiles();
}

} // namespace ZorivanLorix

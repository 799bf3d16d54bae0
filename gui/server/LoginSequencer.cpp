/*
 * Runs the login dialog and then the update that fits its outcome: the registration's after a
 * login, the device's after a cancel without one. Any other outcome updates nothing. Both updates
 * end with a refresh of the device information, whatever their result. init() has to come before
 * run(), which uses the dialog and the accounts unchecked.
 */
#include "gui/server/LoginSequencer.h"

#include "gui/core/FeatureFlags.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/IDeviceHelperFactory.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IUserInteractionManager.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

LoginSequencer::LoginSequencer(QObject* parent) : QObject(parent) {}

void LoginSequencer::init(boost::shared_ptr<ILoginDialog> loginController, const ProgramPeers& managers) {
    m_loginController = loginController;
    m_deviceManager = IDeviceManager::registered();
    m_accounts = managers.filled(ProgramPeers::Accounts).accounts;
}

void LoginSequencer::run() {
    // The device information that follows a login also computes the map information.
    GetInfoRequestFlag::set(true);
    const int result = m_loginController->runLoginDialog();
    // Asked only after the dialog has returned, since the dialog is where the login happens.
    const bool loggedIn = m_accounts->isLoggedIn();
    if (loggedIn && result != ViewResultNone)
        updateRegistration();
    else if (!loggedIn && result == ViewResultCancel)
        updateDevice();
}

void LoginSequencer::updateRegistration() {
    int result = runRegistrationInformationUpdate();
    while (result == ViewResultRetry) {
        // Set before each new attempt, as run() does before the first.
        GetInfoRequestFlag::set(true);
        result = runRegistrationInformationUpdate();
    }
    refreshDeviceInformation();
}

void LoginSequencer::updateDevice() {
    updateDeviceWithoutRegistration(m_deviceManager);
    refreshDeviceInformation();
}

namespace {
// A device error of the run goes to its dialog, whose answer becomes the result.
int runMachine(const boost::shared_ptr<IDeviceStateMachine>& machine) {
    // Only an error thrown as this very pointer type is caught; others pass on to the caller. When
    // the error dialog answers Retry, the callers' loops run the update again.
    try {
        return machine->run();
    } catch (const boost::shared_ptr<DeviceException>& error) {
        return handleDeviceException(error);
    }
}
} // namespace

int updateDeviceWithoutRegistration(IDeviceManager* devices) {
    // Starting at Retry makes the loop run at least once. Each pass clears the registrations again
    // and takes a new machine; without a device manager the clearing is skipped and the update
    // still runs.
    int result = ViewResultRetry;
    while (result == ViewResultRetry) {
        if (devices)
            devices->clearRegistrations();
        result = runMachine(IDeviceHelperFactory::instance()->createCurrentDeviceUpdaterMachine());
    }
    return result;
}

int runRegistrationInformationUpdate() {
    return runMachine(IDeviceHelperFactory::instance()->createRegistrationInformationUpdaterMachine());
}

void LoginSequencer::refreshDeviceInformation() {
    if (IUserInteractionManager* manager = IUserInteractionManager::registered())
        manager->RefreshDeviceInformation();
}

} // namespace ZorivanLorix

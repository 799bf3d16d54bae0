/*
 * Runs the two flows of the connected device, choosing it again and ejecting it. Choosing clears
 * the window to its state without a device, runs one of two initialisers and lets the host decide
 * whether the refresh follows. Ejecting is split in two: removeDevice sends the command and starts
 * the progress display, and removeDeviceFinished continues when the monitor reports the end. init
 * must have run before either flow, since both use the managers it stores.
 */
#include "gui/shell/DeviceFlows.h"

#include <QCoreApplication>

#include "gui/core/BackendStatusRecord.h"
#include "gui/core/DevicePath.h"
#include "gui/core/FeatureFlags.h"
#include "gui/core/IAccountManager.h"
#include "gui/core/ICommandManager.h"
#include "gui/core/IDeviceHelperFactory.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IDeviceStateMachine.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ExceptionHandling.h"
#include "gui/errors/Exceptions.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/ShellTexts.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"

namespace ZorivanLorix {

namespace {
// The operation number of the safe removal's progress display.
const int kRemoveDeviceOperation = 19;

// Runs one initialiser; a device error goes to its dialog. Retry, the initialiser's or the user's,
// starts over with a new one.
int runInitializer(boost::shared_ptr<IDeviceStateMachine> (IDeviceHelperFactory::*make)()) {
    for (;;) {
        int result = ViewResultNone;
        try {
            // The machine lives only inside the try block, so its local reference is released
            // before the error dialog opens, and the next turn asks the factory for a fresh one.
            const boost::shared_ptr<IDeviceStateMachine> initializer =
                (IDeviceHelperFactory::instance()->*make)();
            result = initializer->run();
        } catch (const boost::shared_ptr<DeviceException>& error) {
            result = handleDeviceException(error);
        }
        // A Retry returned by run() and a Retry chosen in the dialog take the same way back; any
        // other result leaves the loop.
        if (result != ViewResultRetry)
            return result;
    }
}

} // namespace

DeviceFlows::DeviceFlows(IDeviceFlowsHost& host, IWorkArea& work, LorixMainWindow& window,
                         const ShellViews& views)
    : QObject(nullptr), m_host(host), m_work(work), m_window(window), m_views(views) {}

void DeviceFlows::init(const ProgramPeers& managers) {
    const ProgramPeers peers = managers.filled(ProgramPeers::Accounts | ProgramPeers::Progress);
    m_accounts = peers.accounts;
    m_monitor = peers.progress;
    // filled() is asked for accounts and progress only. removeDevice calls the command manager
    // directly, so a caller that ejects devices has to give one.
    m_commands = peers.commands;
}

int DeviceFlows::runDeviceInitializer() {
    return runInitializer(&IDeviceHelperFactory::createCurrentDeviceInitializerMachine);
}

int DeviceFlows::runRegistrationInitializer() {
    return runInitializer(&IDeviceHelperFactory::createCurrentRegistrationInitializerMachine);
}

void DeviceFlows::driveSelection() {
    m_work.deselectMenuEntry();
    m_window.disableRegisterNewDeviceAction();
    m_work.hideAllPages();
    m_views.welcome->show();
    m_work.showWithoutDevice();
    if (IDeviceManager::registered())
        IDeviceManager::registered()->resetDeviceInformation();
    // The four flags go off before the initialiser runs, so that nothing allowed for the previous
    // device stays on during the choice.
    FeatureFlags::set(false, false, false, false);
    const int result = m_accounts->isLoggedIn() ? runRegistrationInitializer() : runDeviceInitializer();
    if (m_host.endsWithDeviceChoice(result))
        return;
    m_host.updateDeviceActions();
    m_work.setHeaderTitle(shellText(kWelcomeTitleKey));
    m_host.RefreshDeviceInformation();
}

void DeviceFlows::removeDevice() {
    m_work.returnToWelcomePage();
    const QString drive = IDeviceManager::registered() ? IDeviceManager::registered()->getCurrentDevice().driveLetter : QString();
    if (!deviceFolderExists(drive)) {
        // Nothing left to eject: the panel forgets the device.
        m_work.showWithoutDevice();
        if (IDeviceManager::registered())
            IDeviceManager::registered()->resetDeviceInformation();
        return;
    }
    // From here the device folder was there. A true status after the command ends the flow with no
    // connection made and no progress display.
    m_commands->removeDevice();
    if (m_commands->getStatus())
        return;
    // Connected before the operation starts, so that a finish signalled during the start is not
    // missed.
    m_removeFinished = connect(m_monitor, &IStatusProgress::operationFinish_signal, this,
                               &DeviceFlows::removeDeviceFinished);
    m_monitor->startOperation(kRemoveDeviceOperation, QString());
}

void DeviceFlows::removeDeviceFinished(int) {
    // Comes first because Retry below connects again: a connection left over would run this slot
    // twice for one finish, and later operations of the same monitor would reach it too.
    disconnect(m_removeFinished);
    BackendStatusRecord status;
    int choice = ViewResultNone;
    // The exit code is ignored; the back end's status alone decides between success and the user's
    // choice.
    if (m_host.checkBackendStatus(status, choice)) {
        m_work.showWithoutDevice();
        if (IDeviceManager::registered())
            IDeviceManager::registered()->resetDeviceInformation();
        m_work.showSuccessMessage(shellText(QT_TRANSLATE_NOOP(
            "ZorivanLorix::UserInteractionManager",
            "1527||Your device has been successfully disconnected.\n\nNow you can disconnect the USB "
            "connection and remove the device from the computer.")));
        return;
    }
    // Starts over with the folder check, so a device unplugged in the meantime takes the short way
    // out there.
    if (choice == ViewResultRetry)
        removeDevice();
}

} // namespace ZorivanLorix

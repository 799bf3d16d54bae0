#pragma once
// The flows of the connected device: choosing it again (with its registration when signed in), the
// request to connect one, registering it to the account or renaming its registration, removing it
// safely, and the choice between a backup and the factory reset.

#include <QMetaObject>
#include <QObject>

#include "gui/shell/IDeviceFlowsHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class IAccountManager;
class ICommandManager;
class IStatusProgress;
class LorixMainWindow;
struct GETINFORESPONSEFORDRIVE_T;

// How the registration warning names the device's type: its registration name, else its general
// name, else brand and platform.
QString deviceTypeName(const GETINFORESPONSEFORDRIVE_T& device);

class DeviceFlows : public QObject {
    Q_OBJECT
public:
    DeviceFlows(IDeviceFlowsHost& host, LorixMainWindow& window, const ShellViews& views);
    // The program's where none is given.
    void init(IAccountManager* accounts = nullptr, IStatusProgress* monitor = nullptr,
              ICommandManager* commands = nullptr);

    // Each repeats itself from its start (a new initialiser) when the user answers a device error with
    // Retry; otherwise the initialiser's result or the user's choice.
    int runDeviceInitializer();
    int runRegistrationInitializer();

    void driveSelection();
    void handleDriveChange();
    void handleDeviceChange();
    void showDeviceConnectionView();

    void showRegisterNewDevicePage();
    void showDeviceAlreadyRegisteredWarning();
    void showDeviceRegistrationView();
    void showUpdateRegistrationPage();

    void removeDevice();
    void removeDeviceFinished(int exitCode);

    void chooseBackupType();

private:
    IDeviceFlowsHost& m_host;
    LorixMainWindow& m_window;
    const ShellViews& m_views;
    IAccountManager* m_accounts = nullptr;
    IStatusProgress* m_monitor = nullptr;
    ICommandManager* m_commands = nullptr;
    QMetaObject::Connection m_removeFinished;
};

} // namespace ZorivanLorix

#pragma once
// The flows of the connected device: choosing it again (with its registration when signed in) and
// removing it safely.

#include <QMetaObject>
#include <QObject>

#include "gui/core/ProgramPeers.h"
#include "gui/shell/IDeviceFlowsHost.h"
#include "gui/shell/ShellViews.h"

namespace ZorivanLorix {

class IWorkArea;

class IAccountManager;
class ICommandManager;
class IStatusProgress;
class LorixMainWindow;

class DeviceFlows : public QObject {
    Q_OBJECT
public:
    DeviceFlows(IDeviceFlowsHost& host, IWorkArea& work, LorixMainWindow& window, const ShellViews& views);
    // The account manager and the monitor are the program's where none is given; the command manager
    // only the one given.
    void init(const ProgramPeers& managers = {});

    // Each repeats itself from its start (a new initialiser) when the user answers a device error with
    // Retry; otherwise the initialiser's result or the user's choice.
    int runDeviceInitializer();
    int runRegistrationInitializer();

    void driveSelection();

    void removeDevice();
    void removeDeviceFinished(int exitCode);

private:
    IDeviceFlowsHost& m_host;
    IWorkArea& m_work;
    LorixMainWindow& m_window;
    const ShellViews& m_views;
    IAccountManager* m_accounts = nullptr;
    IStatusProgress* m_monitor = nullptr;
    ICommandManager* m_commands = nullptr;
    QMetaObject::Connection m_removeFinished;
};

} // namespace ZorivanLorix

#pragma once
// One login sequence: the login dialog, then the registration information brought up to date, or,
// when the user cancelled without signing in, the device information alone.

#include <QObject>
#include <boost/shared_ptr.hpp>

#include "gui/core/ProgramPeers.h"
#include "gui/server/ILoginDialog.h"

namespace ZorivanLorix {

class IAccountManager;
class IDeviceManager;

class LoginSequencer : public QObject {
    Q_OBJECT
public:
    explicit LoginSequencer(QObject* parent = nullptr);

    // The account manager is the program's where none is given.
    void init(boost::shared_ptr<ILoginDialog> loginController, const ProgramPeers& managers = {});
    void run();

private:
    void updateRegistration();
    void updateDevice();
    void refreshDeviceInformation();

    boost::shared_ptr<ILoginDialog> m_loginController;
    IDeviceManager* m_deviceManager = nullptr;
    IAccountManager* m_accounts = nullptr;
};

// The registrations forgotten and the current device established anew; a device error goes to its
// dialog, whose Retry repeats both. Returns the last result.
int updateDeviceWithoutRegistration(IDeviceManager* devices);

// Runs a new registration update; a device error goes to its dialog. Returns the update's result, or the
// dialog's answer (2: Retry).
int runRegistrationInformationUpdate();

} // namespace ZorivanLorix

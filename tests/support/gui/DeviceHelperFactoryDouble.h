#pragma once
// The device workflow's state machines, registered while the double lives: every run is recorded, with the
// GET_INFO request flag as it stood (which the run then takes back, as a GET_INFO would), and answered
// with the next scripted result; a result of -1 throws a device error instead: the next of errorCodes,
// "CG2012" once they are used up.

#include <QList>
#include <QStringList>
#include <functional>

#include "gui/core/FeatureFlags.h"
#include "gui/core/IDeviceHelperFactory.h"
#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

class DeviceHelperFactoryDouble : public IDeviceHelperFactory {
public:
    QStringList runs;
    QList<int> results; // answered in order; 0 once they are used up
    QStringList errorCodes;
    // Called at the start of every run, with what runs: what the run finds or changes in the world.
    std::function<void(const QString&)> onRun;

    // Stands in while it lives; then the factory it replaced is back, so later tests meet the program's.
    DeviceHelperFactoryDouble() : m_replaced(registered()) { registerInstance(this); }
    ~DeviceHelperFactoryDouble() override { registerInstance(m_replaced); }

    boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceInitializerMachine() override {
        return make(QStringLiteral("device initializer"));
    }
    boost::shared_ptr<IDeviceStateMachine> createCurrentRegistrationInitializerMachine() override {
        return make(QStringLiteral("registration initializer"));
    }
    boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceUpdaterMachine() override {
        return make(QStringLiteral("device"));
    }
    boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceWithoutVersionUpdaterMachine() override {
        return make(QStringLiteral("device without version"));
    }
    boost::shared_ptr<IDeviceStateMachine> createRegistrationInformationUpdaterMachine() override {
        return make(QStringLiteral("registration"));
    }

private:
    IDeviceHelperFactory* m_replaced;
    boost::shared_ptr<IDeviceStateMachine> make(const QString& what) {
        return boost::shared_ptr<IDeviceStateMachine>(new Updater(*this, what));
    }

    class Updater : public IDeviceStateMachine {
    public:
        Updater(DeviceHelperFactoryDouble& owner, const QString& what) : m_owner(owner), m_what(what) {}
        int run() override {
            const bool flag = *GetInfoRequestFlag::get();
            GetInfoRequestFlag::set(false);
            m_owner.runs << m_what + (flag ? QStringLiteral(" +flag") : QString());
            if (m_owner.onRun)
                m_owner.onRun(m_what);
            const int result = m_owner.results.isEmpty() ? 0 : m_owner.results.takeFirst();
            if (result == -1) {
                const QString code =
                    m_owner.errorCodes.isEmpty() ? QStringLiteral("CG2012") : m_owner.errorCodes.takeFirst();
                throw boost::shared_ptr<DeviceException>(new DeviceException(code));
            }
            return result;
        }

    private:
        DeviceHelperFactoryDouble& m_owner;
        QString m_what;
    };
};

} // namespace ZorivanLorix

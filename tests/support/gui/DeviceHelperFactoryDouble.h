#pragma once
// The device workflow's updaters, registered while the double lives: every run is recorded, with the
// GET_INFO request flag as it stood (which the run then takes back, as a GET_INFO would), and answered
// with the next scripted result; a result of -1 throws a device error "CG2012" instead.

#include <QList>
#include <QStringList>

#include "gui/core/DeviceHelperFactory.h"
#include "gui/core/FeatureFlags.h"
#include "gui/errors/Exceptions.h"

namespace ZorivanLorix {

class DeviceHelperFactoryDouble : public IDeviceHelperFactory {
public:
    QStringList runs;
    QList<int> results; // answered in order; 0 once they are used up

    DeviceHelperFactoryDouble() { registerInstance(this); }
    ~DeviceHelperFactoryDouble() override { registerInstance(nullptr); }

    boost::shared_ptr<DeviceInformationUpdater> createCurrentDeviceUpdater() override {
        return boost::shared_ptr<DeviceInformationUpdater>(new Updater(*this, QStringLiteral("device")));
    }
    boost::shared_ptr<DeviceInformationUpdater> createRegistrationInformationUpdater() override {
        return boost::shared_ptr<DeviceInformationUpdater>(new Updater(*this, QStringLiteral("registration")));
    }

private:
    class Updater : public DeviceInformationUpdater {
    public:
        Updater(DeviceHelperFactoryDouble& owner, const QString& what) : m_owner(owner), m_what(what) {}
        int run() override {
            const bool flag = *GetInfoRequestFlag::get();
            GetInfoRequestFlag::set(false);
            m_owner.runs << m_what + (flag ? QStringLiteral(" +flag") : QString());
            const int result = m_owner.results.isEmpty() ? 0 : m_owner.results.takeFirst();
            if (result == -1)
                throw boost::shared_ptr<DeviceException>(new DeviceException(QStringLiteral("CG2012")));
            return result;
        }

    private:
        DeviceHelperFactoryDouble& m_owner;
        QString m_what;
    };
};

} // namespace ZorivanLorix

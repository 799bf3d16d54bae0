/*
 * Chooses between a registered factory and a built-in one whose updaters only write a log line and
 * return 0. Callers go through the instance lookup at each use, so a factory registered later
 * takes effect from the next call on.
 */
#include "gui/core/DeviceHelperFactory.h"

#include <QString>

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

namespace {
class LoggingUpdater : public DeviceInformationUpdater {
public:
    explicit LoggingUpdater(const QString& what) : m_what(what) {}
    int run() override {
        GuiLogger::instance()->addEntry(m_what + QStringLiteral(" update: no device workflow yet"));
        return 0;
    }

private:
    QString m_what;
};

class StandInFactory : public IDeviceHelperFactory {
public:
    boost::shared_ptr<DeviceInformationUpdater> createCurrentDeviceUpdater() override {
        return boost::shared_ptr<DeviceInformationUpdater>(new LoggingUpdater(QStringLiteral("Current device")));
    }
    boost::shared_ptr<DeviceInformationUpdater> createRegistrationInformationUpdater() override {
        return boost::shared_ptr<DeviceInformationUpdater>(new LoggingUpdater(QStringLiteral("Registration")));
    }
};

IDeviceHelperFactory* theFactory = nullptr;
} // namespace

IDeviceHelperFactory* IDeviceHelperFactory::instance() {
    static StandInFactory standIn;
    return theFactory ? theFactory : &standIn;
}

void IDeviceHelperFactory::registerInstance(IDeviceHelperFactory* factory) {
    theFactory = factory;
}

// The temporary shared pointer lives until the full expression ends, so the updater outlasts its
// run.
int runRegistrationInformationUpdate() {
    return IDeviceHelperFactory::instance()->createRegistrationInformationUpdater()->run();
}

} // namespace ZorivanLorix

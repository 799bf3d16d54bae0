#include "gui/core/IDeviceHelperFactory.h"

#include <QString>

#include "gui/core/GuiLogger.h"

namespace ZorivanLorix {

namespace {
class LoggingMachine : public IDeviceStateMachine {
public:
    explicit LoggingMachine(const QString& what) : m_what(what) {}
    int run() override {
        GuiLogger::instance()->addEntry(m_what + QStringLiteral(" update: no device workflow yet"));
        // Neither 2 (repeat) nor 6 (gave up), so the caller sees an ordinary end.
        return 0;
    }

private:
    QString m_what;
};

class StandInFactory : public IDeviceHelperFactory {
public:
    boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceInitializerMachine() override {
        return make(QStringLiteral("Current device"));
    }
    boost::shared_ptr<IDeviceStateMachine> createCurrentRegistrationInitializerMachine() override {
        return make(QStringLiteral("Current registration"));
    }
    boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceUpdaterMachine() override {
        // Logs the same entry as the initializer: "Current device update: no device workflow yet".
        return make(QStringLiteral("Current device"));
    }
    boost::shared_ptr<IDeviceStateMachine> createCurrentDeviceWithoutVersionUpdaterMachine() override {
        return make(QStringLiteral("Device without version"));
    }
    boost::shared_ptr<IDeviceStateMachine> createRegistrationInformationUpdaterMachine() override {
        return make(QStringLiteral("Registration"));
    }

private:
    static boost::shared_ptr<IDeviceStateMachine> make(const QString& what) {
        return boost::shared_ptr<IDeviceStateMachine>(new LoggingMachine(what));
    }
};
} // namespace

IDeviceHelperFactory* IDeviceHelperFactory::instance() {
    // Built on the first call and kept until program exit; callers must not delete it.
    static StandInFactory standIn;
    return registeredOr(standIn);
}

} // namespace ZorivanLorix

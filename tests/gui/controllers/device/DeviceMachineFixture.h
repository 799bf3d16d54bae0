#pragma once
// What the tests of the device state machines share: the simulated device's drives E: and F:, the fake
// back end answering GET_INFO with the devices a test names, the shared device information read through
// the program's own command manager and readers, a device manager double over that information, and
// scripted dialogs in place of the device views; the machines as the program's factory hands them out.

#include <QDir>

#include "gui/backend/DeviceInformation.h"
#include "gui/controllers/DeviceInformationHolder.h"
#include "gui/controllers/device/DeviceHelperFactory.h"
#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"
#include "tests/support/gui/CommandTestSupport.h"
#include "tests/support/gui/DeviceInformationManagerDouble.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/ViewFactoryDouble.h"

namespace ZorivanLorix {

// One device of a GET_INFO answer; without a platform or version the software part has none.
struct DeviceEntry {
    QString letter = QStringLiteral("E:");
    bool withSoftware = true;
    QString deviceUID = QStringLiteral("U1");
    QString platform = QStringLiteral("P1");
    QString brand = QStringLiteral("ZORIVAN");
    QString version = QStringLiteral("7.1.0");
    QString hardwareID = QStringLiteral("H1");

    QString xml() const {
        const QString software =
            withSoftware
                ? QStringLiteral("<software><brand>%1</brand><platform>%2</platform><version>%3</version>"
                                 "<deviceUID>%4</deviceUID><hardwareID>%5</hardwareID></software>")
                      .arg(brand, platform, version, deviceUID, hardwareID)
                : QString();
        return QStringLiteral(
                   "<removable type=\"single\"><kml>no</kml><driveletter>%1</driveletter><name>NAVI</name>"
                   "<serialNumber>7</serialNumber><space><total>1000</total><free>400</free></space>%2"
                   "</removable>")
            .arg(letter, software);
    }
};

inline DeviceEntry withoutSoftware(const QString& letter) {
    DeviceEntry entry;
    entry.letter = letter;
    entry.withSoftware = false;
    return entry;
}

inline DeviceEntry withSoftware(const QString& letter, const QString& deviceUID) {
    DeviceEntry entry;
    entry.letter = letter;
    entry.deviceUID = deviceUID;
    return entry;
}

inline RegistrationRecord registrationOf(const QString& id, const QString& deviceUID,
                                         const QString& name = QString()) {
    RegistrationRecord registration;
    registration.id = id;
    registration.name = name.isEmpty() ? id : name;
    registration.deviceUID = deviceUID;
    registration.hardwareID = QStringLiteral("H1");
    return registration;
}

class DeviceMachineTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        drives = std::make_unique<SimulatedDrives>(tree);
        information = DeviceInformationHolder::instance()->getDeviceInformation();
        information->reset();
        deviceManager = std::make_unique<DeviceInformationManagerDouble>(information);
        IStatusProgress::registerInstance(&progress);
        // The readers the machines make use the program's command manager.
        CommandManager::instance()->init(deviceManager.get(), &progress, store.get());
        GetInfoRequestFlag::set(false);
    }
    void TearDown() override {
        IStatusProgress::registerInstance(nullptr);
        deviceManager.reset();
        information->reset();
        drives.reset();
        CommandTest::TearDown();
    }

    // Every GET_INFO from now on describes these devices.
    void answerGetInfo(const QList<DeviceEntry>& devices) {
        QString answer = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><LorixCLI>");
        for (const DeviceEntry& device : devices)
            answer += device.xml();
        script({QStringLiteral("write ") + answer + QStringLiteral("</LorixCLI>"), QStringLiteral("exit 0")});
    }
    // The device's drive folder is gone, as when it is unplugged.
    void unplug(const QString& folder) { QDir(folder).removeRecursively(); }

    QString pendingFile() const { return drives->internal() + QStringLiteral("/lorix-action.xml"); }
    void placePendingAction(const QString& actionType) {
        ActionRecord record;
        record[QStringLiteral("actionType")] = actionType;
        writeAt(pendingFile(), writeActionXml(record).toUtf8());
    }
    // The device manager's calls that reach the server or the back end, in order.
    QStringList serverSteps() const {
        QStringList steps;
        for (const QString& call : deviceManager->calls) {
            if (!call.startsWith(QLatin1String("select")) && !call.startsWith(QLatin1String("set")))
                steps << call;
        }
        return steps;
    }
    // GET_INFO is operation 1 of the progress monitor.
    int getInfoRuns() const { return progress.operations.count(1); }
    // The machines as the layers below the workflow get them: from the factory the program puts in place.
    static IDeviceHelperFactory& machines() {
        DeviceHelperFactory::instance();
        return *IDeviceHelperFactory::instance();
    }

    std::unique_ptr<SimulatedDrives> drives;
    boost::shared_ptr<DeviceInformation> information;
    std::unique_ptr<DeviceInformationManagerDouble> deviceManager;
    ViewFactoryDouble views;
};

} // namespace ZorivanLorix

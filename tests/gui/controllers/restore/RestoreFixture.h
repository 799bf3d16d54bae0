#pragma once
// What the tests of the device-restore steps share: an account server whose registration answers a
// test scripts, the fake back end with a simulated device (E: internal memory, F: card, G: a drive
// whose volume serial cannot be read), device records as GET_INFO gives them, and a next step that
// counts its runs.

#include <QList>
#include <QTranslator>
#include <QVector>

#include "gui/controllers/restore/DeviceRestoreDataStorage.h"
#include "gui/controllers/restore/IController.h"
#include "gui/errors/ExceptionFactories.h"
#include "tests/support/gui/CommandTestSupport.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {

// The registration queries of an account: each list request takes the next scripted answer (a list,
// or an error code the getter throws as a ServerException); a registration adds to the account.
class RegistrationServer : public QueryManagerDouble {
public:
    QVector<RegistrationRecord> account;
    QStringList listFailures; // error codes for the first list requests, in order
    QString registerFailure;  // the register request's error code, empty for success
    QStringList listRequests; // client type and version of each list request
    QList<QMap<QString, QString>> registered;

    bool getRegistrationList(const QString& clientType, const QString& clientVersion, bool append) override {
        if (!QueryManagerDouble::getRegistrationList(clientType, clientVersion, append))
            return false;
        listRequests << clientType + QLatin1Char('|') + clientVersion + (append ? "|drf" : "");
        return true;
    }
    bool registerDevice(const QMap<QString, QString>& entries) override {
        if (!QueryManagerDouble::registerDevice(entries))
            return false;
        registered << entries;
        return true;
    }
    void getRegistrationListResult(ServerListResult<RegistrationRecord>& result) override {
        if (!listFailures.isEmpty())
            throw createServerException(makeErrorCode(listFailures.takeFirst()), true);
        result.resultCode = QStringLiteral("100");
        result.entries = account;
    }
    void getRegisterDeviceResult(RegistrationResult& result) override {
        if (!registerFailure.isEmpty())
            throw createServerException(makeErrorCode(registerFailure), true);
        const QMap<QString, QString>& asked = registered.last();
        RegistrationRecord added;
        added.id = QStringLiteral("R%1").arg(account.size() + 1);
        added.name = asked.value(QStringLiteral("name"));
        added.deviceUID = asked.value(QStringLiteral("deviceUID"));
        added.hardwareID = asked.value(QStringLiteral("hardwareID"));
        added.drfSupported = QStringLiteral("true");
        account << added;
        result.resultCode = QStringLiteral("100");
        result.registration = added;
    }
    // The query types sent, oldest first.
    QList<int> types() const {
        QList<int> sent;
        for (const Started& s : started)
            sent << s.first;
        return sent;
    }
};

inline RegistrationRecord registration(const QString& id, const QString& name, const QString& deviceInfo,
                                       const QString& uid = QString(), const QString& hardware = QString(),
                                       bool drf = true) {
    RegistrationRecord r;
    r.id = id;
    r.name = name;
    r.deviceInfo = deviceInfo;
    r.deviceUID = uid;
    r.hardwareID = hardware;
    r.drfSupported = drf ? QStringLiteral("true") : QStringLiteral("false");
    return r;
}

// A device as GET_INFO gives it; brand, platform and version make it one with software.
inline DeviceRecordPtr deviceRecord(const QString& letter, bool withSoftware, quint32 serial = 0x1A2B3C4D) {
    DeviceRecordPtr device(new GETINFORESPONSEFORDRIVE_T);
    device->driveLetter = letter;
    device->name = QStringLiteral("NAVI");
    device->totalSpace = QStringLiteral("8000000000");
    device->serialNumber = serial;
    if (withSoftware) {
        device->software.brand = QStringLiteral("ZORIVAN");
        device->software.platform = QStringLiteral("P5");
        device->software.version = QStringLiteral("7.1");
    }
    return device;
}

// A next step that only counts its runs.
class NextStep : public IController {
public:
    int runs = 0;
    void run(const boost::shared_ptr<DeviceRestoreDataStorage>&) override { ++runs; }
    void setNext(IController*) override {}
    void hideAllViews() override {}
    void abandonRun() override {}
};

class RestoreTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        drives = std::make_unique<SimulatedDrives>(
            tree, QStringLiteral(" <drive letter=\"G\" root=\"%1/G\" serial=\"00000000\"/>\n"));
        QDir().mkpath(drives->root() + QStringLiteral("/G"));
        EXPECT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
        QCoreApplication::installTranslator(&english);
    }
    void TearDown() override {
        QCoreApplication::removeTranslator(&english);
        drives.reset();
        CommandTest::TearDown();
    }

    QTranslator english;
    WorkAreaDouble work;
    RegistrationServer registrations;
    std::unique_ptr<SimulatedDrives> drives;
};

} // namespace ZorivanLorix

// The device manager's installation of the device software offer, against doubles of the back end,
// the progress monitor, the server client and the error dialog: the pending-action record, the command,
// the client event, the three end signals, the renewal of an expired address and the retries.
#include <gtest/gtest.h>

#include <string>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QWidget>

#include "gui/backend/DeviceInformation.h"
#include "gui/controllers/device/DeviceManager.h"
#include "gui/controllers/exit/ExitController.h"
#include "gui/core/IsolatedText.h"
#include "gui/errors/ExceptionFactories.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/KeptClose.h"
#include "tests/support/gui/ManagerDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

using Outcome = FeatureProgressDouble::Outcome;

SoftwareVersionInfo offer(const QString& version, const QString& packageId) {
    SoftwareVersionInfo info;
    info.resultCode = QStringLiteral("100");
    info.clientVersion = version;
    info.package.id = packageId;
    info.package.name = QStringLiteral("device_software");
    info.package.url = QStringLiteral("http://127.0.0.1/") + packageId + QStringLiteral(".zip");
    return info;
}

class DeviceSoftwareUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.init(ControllerPeers{nullptr, &progress, &settings, nullptr, &queries});
        manager.setInstallCommands(&commands);
        GETINFORESPONSEFORDRIVE_T device;
        device.driveLetter = QStringLiteral("E:");
        device.software.brand = QStringLiteral("ZORIVAN");
        device.software.platform = QStringLiteral("NX4");
        device.software.version = QStringLiteral("7.2");
        DeviceRecordList records{DeviceRecordPtr(new GETINFORESPONSEFORDRIVE_T(device))};
        information->setAllDevices(records);
        information->setDevices(records);
        manager.setWorkArea(&work);
        manager.selectDevice(0);
        manager.setSoftwareUpdateInfo(offer(QStringLiteral("7.7.0"), QStringLiteral("S1")));
    }
    void answer() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The back end ends the installation with `outcome`; the report goes out and its answer is read.
    void finish(Outcome outcome) {
        progress.outcomes = {outcome};
        progress.finish();
        answer();
    }
    int installs() const { return commands.calls.count(QStringLiteral("installPackage")); }

    ManagerDouble shell;
    WorkAreaDouble work;
    QueryManagerDouble queries;
    ErrorDialogDouble errors;
    CommandManagerDouble commands;
    SettingsDouble settings;
    FeatureProgressDouble progress;
    boost::shared_ptr<DeviceInformation> information{new DeviceInformation};
    DeviceManager manager{information};
};

TEST_F(DeviceSoftwareUpdateTest, TheOfferIsInstalledWithItsRecordReportedAndEndsCompleted) {
    QSignalSpy completed(&manager, &IDeviceManager::installationCompleted);
    manager.setForceIntegrityCheck(true);
    manager.InstallLatestVersion();
    ASSERT_EQ(installs(), 1);
    ASSERT_EQ(commands.installedPackages.size(), 1);
    EXPECT_EQ(commands.installedPackages[0].id, "S1");
    EXPECT_TRUE(commands.installFlag);
    EXPECT_TRUE(commands.installCheckHash) << "forced for a device software update";
    EXPECT_EQ(
        progress.operations.last(),
        qMakePair(7, "1406||The update to " + isolatedText(QStringLiteral("7.7.0")) +
                         " is being installed. Please wait until the installation is complete. Do not remove "
                         "the card or disconnect the device until then."));
    // The record lists its five elements in name order.
    const QString& record = commands.pendingAction;
    QList<int> positions;
    for (const char* element : {"<actionType>UPDATE_SOFTWARE<", "<confirmedByUser>false<", "<locale>eng-GBR<",
                                "<startDate>", "<stringForDevice"})
        positions << record.indexOf(QLatin1String(element));
    EXPECT_FALSE(positions.contains(-1)) << record.toStdString();
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << record.toStdString();

    finish({0, 1010});
    const QList<QMap<QString, QString>> events = queries.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value("eventKey"), "UPDATE_SOFTWARE");
    EXPECT_EQ(events[0].value("resultCode"), "CB1010");
    EXPECT_EQ(events[0].value("downloadPackageIDList"), "S1");
    EXPECT_EQ(events[0].value("clientType"), "ZORIVAN_NX4");
    // A device without those values and without a registration sends none of them.
    for (const char* absent : {"hardwareID", "deviceUID", "registrationID"})
        EXPECT_FALSE(events[0].contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(manager.getCurrentDevice().software.version, "7.7.0");
    EXPECT_TRUE(errors.shown.isEmpty());
    EXPECT_EQ(progress.networkStarts, progress.networkEnds);

    // Without the forced check the user's choice counts; a refused start shows and reports nothing.
    manager.setForceIntegrityCheck(false);
    commands.refuse = true;
    manager.InstallLatestVersion();
    EXPECT_EQ(progress.operations.size(), 1);
    EXPECT_FALSE(commands.installCheckHash);
}

TEST_F(DeviceSoftwareUpdateTest, EachEndOfTheInstallationHasItsSignalOrItsDialog) {
    const struct {
        const char* name;
        Outcome outcome;
        const char* signal; // the end signal emitted, or none
        QStringList dialogs;
        bool abortText;
    } cases[] = {
        {"the check cancelled", {8, 1162, 17}, "cancelled", {}, false},
        {"the check failed", {7, 1250, 17}, "failed", {}, false},
        {"aborted by the user", {8, 1162, 5}, "", {}, true},
        {"another failure", {7, 1234, 5}, "", {"CB1234"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy cancelled(&manager, &IDeviceManager::installationCompletedCanceledIntegrityCheck);
        QSignalSpy failed(&manager, &IDeviceManager::installationCompletedFailedIntegrityCheck);
        QSignalSpy completed(&manager, &IDeviceManager::installationCompleted);
        errors.shown.clear();
        work.calls.clear();
        errors.result = ViewResultCancel;
        manager.InstallLatestVersion();
        finish(c.outcome);
        EXPECT_EQ(cancelled.count(), QByteArray(c.signal) == "cancelled" ? 1 : 0);
        EXPECT_EQ(failed.count(), QByteArray(c.signal) == "failed" ? 1 : 0);
        if (failed.count()) {
            EXPECT_EQ(failed.at(0).at(0).toString(), "device_software");
        }
        EXPECT_EQ(completed.count(), 0);
        EXPECT_EQ(errors.shown, c.dialogs);
        EXPECT_EQ(work.calls.contains("info 1162"), c.abortText);
    }
}

TEST_F(DeviceSoftwareUpdateTest, ARetryRenewsAnExpiredAddressOrInstallsAgain) {
    // Status 8 after 17 is the cancelled check, never a retry.
    errors.result = ViewResultRetry;
    manager.InstallLatestVersion();
    finish({8, 1162, 17});
    EXPECT_EQ(installs(), 1);

    // 1142: the offer is asked for again and its new package installed.
    queries.softwareVersion2 = offer(QStringLiteral("7.7.1"), QStringLiteral("S2"));
    errors.answers = {ViewResultRetry};
    errors.result = ViewResultCancel;
    queries.started.clear();
    manager.InstallLatestVersion();
    finish({7, 1142});
    EXPECT_EQ(queries.of(GET_SOFTWARE_VERSION2).size(), 1);
    EXPECT_EQ(installs(), 3);
    EXPECT_EQ(commands.installedPackages[0].id, "S2");
    EXPECT_EQ(manager.getSoftwareUpdateInfo().clientVersion, "7.7.1");

    // A renewal answered "103" (no update any more) installs nothing.
    queries.softwareVersion2.resultCode = QStringLiteral("103");
    errors.answers = {ViewResultRetry};
    finish({7, 1142});
    EXPECT_EQ(installs(), 3);

    // Another failure with Retry installs the same offer again.
    errors.answers = {ViewResultRetry};
    manager.InstallLatestVersion();
    finish({7, 1234});
    EXPECT_EQ(installs(), 5);
    EXPECT_EQ(commands.installedPackages[0].id, "S2");
}

// A close asked for while a step of the update waits (for the server, or the back end) is kept for that
// step's end, and the update holds its next step until the close's question is answered: the installation
// after the renewal of an expired address, the installation or the renewal after an installation whose
// failure the user retries (its report goes out: the failure was real). Cancel, and the update goes on as
// without a close; OK, and it starts nothing more. The question comes once.
TEST_F(DeviceSoftwareUpdateTest, ACloseKeptDuringAStepHoldsTheUpdatesNextStepUntilItIsAnswered) {
    QWidget window;
    window.show();
    KeptClose kept(&window, work, {&commands, &progress, &settings, &manager});
    ExitController& exit = kept.exit;
    constexpr int kInstallation = -2;
    const struct {
        const char* name;
        int closeDuring; // the query the close comes during, or the installation
        Outcome outcome; // the first installation's
        int renewals;    // without a close: the update then installs again
    } rows[] = {
        {"during the renewal of the expired address", GET_SOFTWARE_VERSION2, {7, 1142}, 1},
        {"during the installation, its expired address retried", kInstallation, {7, 1142}, 1},
        {"during the installation, its failure retried", kInstallation, {7, 1234}, 0},
    };
    for (const auto& row : rows) {
        for (const CloseAnswer answer : {CloseAnswer::None, CloseAnswer::Cancel, CloseAnswer::Ok}) {
            SCOPED_TRACE(std::string(row.name) + ", " + closeAnswerName(answer));
            manager.setSoftwareUpdateInfo(offer(QStringLiteral("7.7.0"), QStringLiteral("S1")));
            queries.softwareVersion2 = offer(QStringLiteral("7.7.1"), QStringLiteral("S2"));
            commands.calls.clear();
            queries.started.clear();
            errors.shown.clear();
            work.calls.clear();
            kept.answer = answer;
            queries.duringQuery = [&](int type) {
                if (answer != CloseAnswer::None && type == row.closeDuring)
                    exit.requestExit();
            };
            manager.InstallLatestVersion();
            if (answer != CloseAnswer::None && row.closeDuring == kInstallation)
                exit.requestExit();
            errors.answers = {ViewResultRetry};
            errors.result = ViewResultCancel;
            finish(row.outcome);
            queries.duringQuery = nullptr;

            const bool ends = answer == CloseAnswer::Ok;
            EXPECT_EQ(installs(), ends ? 1 : 2);
            // A renewal under way at the close went to its end.
            EXPECT_EQ(queries.of(GET_SOFTWARE_VERSION2).size(),
                      ends && row.closeDuring == kInstallation ? 0 : row.renewals);
            EXPECT_EQ(errors.shown, QStringList{QStringLiteral("CB%1").arg(row.outcome.exitCode)});
            EXPECT_EQ(queries.events().size(), 1);
            EXPECT_EQ(kept.questions, answer == CloseAnswer::None ? 0 : 1);
            if (!ends)
                finish({0, 1010});
            kept.forget();
        }
    }
}

} // namespace
} // namespace ZorivanLorix

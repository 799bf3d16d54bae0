// Taking the connected device to the signed-in account's registration of it, with the built back end on
// the simulated device, the stand-in account server and the upload server: the one matching registration,
// registering a device the account does not know, and the device's reports when the user allows it.
#include <QJsonArray>
#include <set>
#include <string>

#include "gui/views/features/device/RegisterNewDeviceModel.h"
#include "tests/cli/install/test_upload_support.h"
#include "tests/inprocess/DeviceJourneyFixture.h"

namespace ZorivanLorix {
namespace {

// Up to the registration list, for a device whose names the server knows.
const QStringList kUpToTheList = {QStringLiteral("getSoftwareVersion2"), QStringLiteral("getClientInfo"),
                                  QStringLiteral("getDeviceInformation"),
                                  QStringLiteral("getRegistrationList")};
const QString kUpdate = QStringLiteral("updateRegistration");
// The registration name the stand-in gives the device type ZORIVAN_NX4.
const QString kProposedName = QStringLiteral("ZORIVAN NX4 Navigator");

class RegistrationJourneyTest : public DeviceJourneyTest {
protected:
    void SetUp() override {
        DeviceJourneyTest::SetUp();
        installDevice(drives->internal());
    }
    // The account holds another device's registration, and this device's own one when `own`; the server
    // knows the display names of every device type. `scenario` gives further commands' behaviour.
    void holdRegistrations(bool own, QJsonObject scenario = QJsonObject()) {
        QJsonArray registrations{
            QJsonObject{{"id", "R1"}, {"name", "Van"}, {"deviceUID", "UID-9"}, {"hardwareID", "HW-9"}}};
        if (own)
            registrations.append(QJsonObject{
                {"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}});
        scenario["registrations"] = registrations;
        scenario["displayNames"] = true;
        accountServer.setScenario(scenario);
    }
    void allowFileTransfer(bool allowed) {
        UserSettingsRecord user = store->getUserSettings();
        user.fileTransferEnabled = allowed;
        store->setUserSettings(user);
    }
    QJsonObject lastRequest() const { return accountServer.requestsOfKind(false).last(); }
};

TEST_F(RegistrationJourneyTest, TheOneMatchingRegistrationIsChosenWithoutADialog) {
    holdRegistrations(true);
    EXPECT_EQ(runRegistrationMachine(), ViewResultOk);
    EXPECT_TRUE(views.deviceSelection->shown.isEmpty());
    EXPECT_TRUE(views.registerNewDevice->shown.isEmpty());
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_EQ(deviceManager->getCurrentRegistration().id, "R2");
    EXPECT_EQ(accountServer.commands(), kUpToTheList + QStringList{kUpdate});
    EXPECT_EQ(AccountServerFixture::field(lastRequest(), "registrationID"), "R2");
    EXPECT_EQ(AccountServerFixture::field(lastRequest(), "deviceUID"), "UID-1");
}

TEST_F(RegistrationJourneyTest, AnUnknownDeviceIsOfferedTheRegisterDialogUnderTheServersName) {
    struct Row {
        const char* name;
        int answer;
        int result;
        QStringList queries;
        QString registration; // current afterwards
    };
    // Cancel first: it leaves the account's registrations as they were.
    const Row rows[] = {
        {"cancelled", ViewResultCancel, ViewResultCancel, kUpToTheList, QString()},
        {"the proposal taken", ViewResultNext, ViewResultOk,
         kUpToTheList + QStringList{QStringLiteral("registerDevice"), kUpdate}, "R2"},
    };
    holdRegistrations(false);
    // The user keeps the proposed name.
    views.registerNewDevice->onShow = [](Model& model) {
        auto& naming = static_cast<RegisterNewDeviceModel&>(model);
        naming.newName = naming.initialName;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        information->reset();
        accountServer.clearRequests();
        views.registerNewDevice->shown.clear();
        views.registerNewDevice->result = row.answer;

        EXPECT_EQ(runRegistrationMachine(), row.result);
        EXPECT_TRUE(views.deviceSelection->shown.isEmpty());
        ASSERT_EQ(views.registerNewDevice->shown.size(), 1);
        EXPECT_EQ(views.registerNewDevice->last<RegisterNewDeviceModel>().infoLine2, kProposedName);
        EXPECT_EQ(views.registerNewDevice->last<RegisterNewDeviceModel>().initialName, kProposedName);
        EXPECT_EQ(accountServer.commands(), row.queries);
        EXPECT_TRUE(dialog.shown.isEmpty());
        const RegistrationRecord current = deviceManager->getCurrentRegistration();
        EXPECT_EQ(current.id, row.registration);
        if (row.result != ViewResultOk)
            continue;
        EXPECT_EQ(current.name, kProposedName);
        const QList<QJsonObject> sent = accountServer.requestsOfKind(false);
        const QJsonObject registering = sent.at(sent.size() - 2);
        EXPECT_EQ(AccountServerFixture::field(registering, "name"), kProposedName);
        EXPECT_EQ(AccountServerFixture::field(registering, "deviceUID"), "UID-1");
        EXPECT_EQ(AccountServerFixture::field(lastRequest(), "registrationID"), "R2");
    }
}

TEST_F(RegistrationJourneyTest, TheReportsGoToTheUploadServerOnlyWhenTheUserAllowsFileTransfer) {
    const std::set<std::string> reports = {"MapReports.txt", "crash 1.log"};
    struct Row {
        const char* name;
        bool allowed;
        QStringList queries;
        std::set<std::string> delivered;
    };
    const Row rows[] = {
        {"not allowed", false, kUpToTheList + QStringList{kUpdate}, {}},
        {"allowed", true, kUpToTheList + QStringList{kUpdate, QStringLiteral("getFtpUploadURL")}, reports},
    };
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = tree.path(QStringLiteral("upload %1").arg(++number)).toStdString();
        uploadtest::LocalServer uploads;
        ASSERT_TRUE(
            uploads.start("upload_server.py", {"--root", folder + "/received", "--log", folder + "/log"}));
        const QString address = QString::fromStdString(uploads.address("/reports"));
        holdRegistrations(true, {{"getFtpUploadURL",
                                  QJsonObject{{"payload", "<ftpUploadURL>" + address + "</ftpUploadURL>"}}}});
        for (const char* file : {"ZORIVAN/Dat/MapReports.txt", "ZORIVAN/ErrorReporter/crash 1.log"})
            writeAt(drives->internal() + QLatin1Char('/') + QLatin1String(file), "report");
        allowFileTransfer(row.allowed);
        information->reset();
        accountServer.clearRequests();
        log->entries.clear();

        EXPECT_EQ(runRegistrationMachine(), ViewResultOk);
        EXPECT_EQ(accountServer.commands(), row.queries);
        EXPECT_EQ(log->has(QStringLiteral("Starting UPLOAD_FILES")), row.allowed);
        const std::vector<std::string> delivered = uploadtest::deliveredNames(folder + "/log");
        EXPECT_EQ(std::set<std::string>(delivered.begin(), delivered.end()), row.delivered);
        // What went is deleted from the device; nothing else is touched.
        EXPECT_EQ(QFileInfo::exists(drives->internal() + QStringLiteral("/ZORIVAN/Dat/MapReports.txt")),
                  !row.allowed);
        EXPECT_TRUE(dialog.shown.isEmpty());
    }
}

} // namespace
} // namespace ZorivanLorix

// The device manager against the stand-in account server (the requests are the real ones), over a device
// information of the test's own: registering and renaming, the software offer and the POI-manager action,
// the latest map, the client media, the upload address and its use by the back end, the device-dependent
// actions, and whether a chosen device is still in its drive.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

#include "gui/backend/DeviceInformation.h"
#include "gui/controllers/device/DeviceManager.h"
#include "gui/core/Constants.h"
#include "gui/server/AccountManager.h"
#include "gui/server/QueryManager.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/CommandTestSupport.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

const QString kAbsent = AccountServerFixture::kAbsentField;
const QString kRegistered = QStringLiteral(
    "info: 1161||Registration successful. Your ZORIVAN Lorix device was registered. You can now use all the "
    "functions offered for it by ZORIVAN Lorix.");

// The settings the device manager and the query manager read, with the client types that register by
// their MIS text.
class DeviceSettings : public SettingsDouble {
public:
    QStringList misTypes;
    bool isClientTypeForMis(const QString& clientType) override { return misTypes.contains(clientType); }
};

// Counts the busy states, so a test knows when an answered chain of queries has ended.
class ProgressCounter : public IStatusProgress {
public:
    int starts = 0;
    int finishes = 0;
    void startNetworkOperation() override { ++starts; }
    void runNetworkOperationFinish() override { ++finishes; }
};

GETINFORESPONSEFORDRIVE_T navigator(const QString& version = QStringLiteral("7.6.0"),
                                    const QStringList& mapDigests = {"d1", "d2"},
                                    const QString& mis = QString()) {
    GETINFORESPONSEFORDRIVE_T device;
    device.driveLetter = QStringLiteral("E:");
    device.name = QStringLiteral("NAVI");
    device.serialNumber = 0x1A2B3C4D;
    device.mis = mis;
    DeviceSoftwareRecord& software = device.software;
    software.brand = QStringLiteral("ZORIVAN");
    software.platform = QStringLiteral("P5");
    software.version = version;
    software.deviceUID = QStringLiteral("UID-1");
    software.hardwareID = QStringLiteral("HW-1");
    for (const QString& digest : mapDigests) {
        DeviceMapRecord map;
        map.name = QStringLiteral("Map ") + digest;
        map.md5SumFirst100kb = digest;
        software.maps.append(map);
    }
    return device;
}

// Another device's registration is one with another deviceUID.
RegistrationRecord registrationOf(const QString& id, const QString& name, const QString& uid,
                                  const QString& latestMap = QStringLiteral("true")) {
    RegistrationRecord registration;
    registration.id = id;
    registration.name = name;
    registration.deviceUID = uid;
    registration.hardwareID = QStringLiteral("HW-1");
    registration.latestMapSupported = latestMap;
    return registration;
}

QJsonObject registrationEntry(const QString& id, const QString& name, const QString& uid) {
    const RegistrationRecord r = registrationOf(id, name, uid);
    return QJsonObject{
        {"id", r.id}, {"name", r.name}, {"deviceUID", r.deviceUID}, {"hardwareID", r.hardwareID}};
}

// One device manager with its peers: a query manager signed in to a stand-in account server of its own,
// the doubles of the shell, the error dialog and the device workflow.
class Rig {
public:
    explicit Rig(const QJsonObject& scenario = QJsonObject()) {
        server.setAccounts({{QStringLiteral("a@x.de"), QStringLiteral("pw")}});
        server.setScenario(scenario);
        settings.urls.clientInterface = server.clientAddress();
        settings.urls.siteQuery = server.siteQueryAddress();
        queries.reset(new QueryManager(&settings));
        accounts.reset(new AccountManager(queries.get()));
        devices.reset(new DeviceManager(information));
        devices->setWorkArea(&work);
        queries->init(devices.get(), accounts.get());
        IQueryManager::registerInstance(queries.get());
        devices->init(ControllerPeers{nullptr, &progress, &settings, nullptr, queries.get()});
        accounts->login(QStringLiteral("a@x.de"), QStringLiteral("pw"), false);
        server.clearRequests();
    }
    ~Rig() { IQueryManager::registerInstance(nullptr); }

    bool running() const { return server.running(); }
    void useBackEnd(CommandManager* commands) {
        devices->init(ControllerPeers{commands, &progress, &settings, nullptr, queries.get()});
    }
    void plugIn(const QList<GETINFORESPONSEFORDRIVE_T>& list) {
        DeviceRecordList records;
        for (const GETINFORESPONSEFORDRIVE_T& device : list)
            records.append(DeviceRecordPtr(new GETINFORESPONSEFORDRIVE_T(device)));
        information->setAllDevices(records);
        information->setDevices(records);
        devices->selectDevice(0);
        shell.calls.clear();
    }
    // The account's registrations as the server lists them, taken over as the registration flow does.
    void loadRegistrations() {
        ServerListResult<RegistrationRecord> list;
        ASSERT_EQ(devices->queryRegistrationList(list), ViewResultOk);
        devices->setRegistrations(list.entries);
        server.clearRequests();
    }
    // Until every busy state begun has ended (an answered chain of queries).
    bool waitForAnswers() {
        return waitUntil([this] { return progress.starts > 0 && progress.starts == progress.finishes; });
    }
    // The requests but the client events that raised errors send on their own.
    QList<QJsonObject> requests() const { return server.requestsOfKind(false); }
    QStringList commands() const { return server.commands(); }
    static QString field(const QJsonObject& request, const QString& name) {
        return AccountServerFixture::field(request, name);
    }
    QString lastRegisterAction() const {
        QString last;
        for (const QString& call : shell.calls) {
            if (call.startsWith(QLatin1String("register action")))
                last = call;
        }
        return last;
    }

    AccountServerFixture server;
    RecordingLogScope log;
    DeviceSettings settings;
    ProgressCounter progress;
    ManagerDouble shell;
    // The information texts, recorded among the shell's calls in their order.
    struct InfoAmongShellCalls : WorkAreaDouble {
        QStringList& shellCalls;
        explicit InfoAmongShellCalls(QStringList& calls) : shellCalls(calls) {}
        void setInfoText(const QString& text) override { shellCalls << QStringLiteral("info: ") + text; }
    } work{shell.calls};
    ErrorDialogDouble dialog;
    DeviceHelperFactoryDouble workflow;
    boost::shared_ptr<DeviceInformation> information{new DeviceInformation};
    std::unique_ptr<QueryManager> queries;
    std::unique_ptr<AccountManager> accounts;
    std::unique_ptr<DeviceManager> devices;
};

TEST(DeviceManagerTest, RegisterDevice) {
    const struct {
        const char* what;
        QString name;
        QString mis;
        bool misType; // the device's client type registers by its MIS text
        QStringList maps;
        QString serverResult; // empty: the server registers the device
        QList<int> answers;   // the error dialog's
        int result;
        QStringList shown;
        int sent;          // REGISTER_DEVICE requests
        QString mapInfo;   // of every request sent
    } rows[] = {
        {"the name of another device's registration", "Other", "", false, {"d1"}, "", {ViewResultBack},
         ViewResultBack, {"CG2002"}, 0, ""},
        {"MIS of a MIS type", "Camper", "MIS-TEXT", true, {"d1", "d2"}, "", {}, ViewResultOk, {}, 1,
         "MIS-TEXT"},
        {"MIS of another type: the map digests", "Camper", "MIS-TEXT", false, {"d1", "d2"}, "", {},
         ViewResultOk,
         {}, 1, "d1;d2"},
        {"a MIS type without MIS: the map digests", "Camper", "", true, {"d1"}, "", {}, ViewResultOk, {}, 1,
         "d1"},
        {"neither MIS nor maps: the name only", "Camper", "", false, {}, "", {}, ViewResultOk, {}, 1,
         kAbsent},
        {"refused, Retry repeats with the same name", "Camper", "", false, {"d1"}, "252",
         {ViewResultRetry, ViewResultOk}, ViewResultRetry, {"FS252", "FS252"}, 2, "d1"},
        {"refused, Ok", "Camper", "", false, {"d1"}, "252", {ViewResultOk}, ViewResultCancel, {"FS252"}, 1,
         "d1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QJsonObject scenario{{"registrations", QJsonArray{registrationEntry("R7", "Other", "UID-9")}}};
        if (!row.serverResult.isEmpty())
            scenario["registerDevice"] = QJsonObject{{"result", row.serverResult}};
        Rig rig(scenario);
        ASSERT_TRUE(rig.running());
        if (row.misType)
            rig.settings.misTypes << QStringLiteral("ZORIVAN_P5");
        rig.plugIn({navigator(QStringLiteral("7.6.0"), row.maps, row.mis)});
        rig.loadRegistrations();
        rig.dialog.answers = row.answers;

        EXPECT_EQ(rig.devices->registerDevice(row.name), row.result);
        EXPECT_EQ(rig.dialog.shown, row.shown);
        const QList<QJsonObject> sent = rig.requests();
        EXPECT_EQ(sent.size(), row.sent);
        for (const QJsonObject& request : sent) {
            EXPECT_EQ(Rig::field(request, "cmd"), "registerDevice");
            EXPECT_EQ(Rig::field(request, "name"), row.name);
            EXPECT_EQ(Rig::field(request, "mapInfo"), row.mapInfo);
            EXPECT_EQ(Rig::field(request, "deviceUID"), "UID-1");
        }
        EXPECT_EQ(rig.progress.starts, rig.progress.finishes);
        if (row.result != ViewResultOk) {
            EXPECT_FALSE(rig.shell.calls.contains(kRegistered));
            EXPECT_FALSE(rig.devices->isCurrentDeviceRegistered());
            continue;
        }
        // Registered: the new registration is the current one, the action to register again goes off, and
        // the account lists it from now on.
        EXPECT_TRUE(rig.shell.calls.contains(kRegistered));
        EXPECT_EQ(rig.lastRegisterAction(), "register action disabled");
        EXPECT_EQ(rig.devices->getCurrentRegistration().name, row.name);
        ServerListResult<RegistrationRecord> list;
        ASSERT_EQ(rig.devices->queryRegistrationList(list), ViewResultOk);
        ASSERT_EQ(list.entries.size(), 2);
        EXPECT_EQ(list.entries.at(1).name, row.name);
        EXPECT_EQ(list.entries.at(1).deviceUID, "UID-1");
    }
}

TEST(DeviceManagerTest, RenameDevice) {
    const struct {
        const char* what;
        QString serverResult;
        QList<int> updates; // the registration updates' results (-1: a device error)
        QList<int> answers;
        QStringList shown;
        int sent; // UPDATE_REGISTRATION requests
        bool renamed;
        int updatesRun;
    } rows[] = {
        {"renamed", "", {}, {}, {}, 1, true, 1},
        {"renamed, the update asks for Retry", "", {ViewResultRetry, ViewResultOk}, {}, {}, 1, true, 2},
        {"renamed, the update meets a device error", "", {-1}, {ViewResultCancel}, {"device CG2012"}, 1, true,
         1},
        {"refused, Retry then Ok", "201", {}, {ViewResultRetry, ViewResultOk}, {"FS201", "FS201"}, 2, false,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QJsonObject scenario{{"registrations", QJsonArray{registrationEntry("R1", "My car", "UID-1"),
                                                          registrationEntry("R7", "Other", "UID-9")}}};
        if (!row.serverResult.isEmpty())
            scenario["updateRegistration"] = QJsonObject{{"result", row.serverResult}};
        Rig rig(scenario);
        ASSERT_TRUE(rig.running());
        rig.plugIn({navigator()});
        rig.loadRegistrations();
        rig.devices->selectRegistration(0);
        rig.workflow.results = row.updates;
        rig.dialog.answers = row.answers;

        rig.devices->renameDevice(QStringLiteral("Camper"));
        ASSERT_TRUE(rig.waitForAnswers());
        EXPECT_EQ(rig.dialog.shown, row.shown);
        const QList<QJsonObject> sent = rig.requests();
        ASSERT_EQ(sent.size(), row.sent);
        for (const QJsonObject& request : sent) {
            EXPECT_EQ(Rig::field(request, "cmd"), "updateRegistration");
            EXPECT_EQ(Rig::field(request, "registrationID"), "R1");
            EXPECT_EQ(Rig::field(request, "name"), "Camper");
        }
        EXPECT_EQ(rig.shell.calls.contains("info: 1166||Your device name has been updated"), row.renamed);
        EXPECT_EQ(rig.devices->getCurrentRegistration().name, row.renamed ? "Camper" : "My car");
        EXPECT_EQ(rig.workflow.runs.size(), row.updatesRun);
        EXPECT_EQ(rig.progress.starts, rig.progress.finishes);
    }
}

TEST(DeviceManagerTest, SoftwareVersionDecidesThePoiManagerAndTheOffer) {
    const struct {
        const char* what;
        QString version;
        QString serverResult;
        int result;
        QString action;
        bool upToDate;
        QString offered;
    } rows[] = {
        {"7.5.9, an update", "7.5.9", "100", ViewResultOk, "file manager disabled", false, "7.7.0"},
        {"7.6.0, up to date", "7.6.0", "103", ViewResultOk, "file manager enabled", true, "7.6.0"},
        {"7.10.0, up to date", "7.10.0", "103", ViewResultOk, "file manager enabled", true, "7.10.0"},
        {"no dot", "7", "100", ViewResultOk, "file manager disabled", false, "7.7.0"},
        {"refused: quietly", "7.6.0", "203", ViewResultCancel, "file manager enabled", false, "7.7.0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig(QJsonObject{{"getSoftwareVersion2", QJsonObject{{"result", row.serverResult}}}});
        ASSERT_TRUE(rig.running());
        rig.plugIn({navigator(row.version)});

        EXPECT_EQ(rig.devices->checkSoftwareVersion(), row.result);
        EXPECT_EQ(rig.shell.calls, QStringList{row.action});
        EXPECT_EQ(rig.commands(), QStringList{"getSoftwareVersion2"});
        EXPECT_TRUE(rig.dialog.shown.isEmpty());
        EXPECT_EQ(rig.devices->isSoftwareUpToDate(), row.upToDate);
        EXPECT_EQ(rig.devices->getSoftwareUpdateInfo().clientVersion, row.offered);
        EXPECT_EQ(rig.devices->getCurrentDevice().software.version, row.version);
    }
}

TEST(DeviceManagerTest, LatestMap) {
    const struct {
        const char* what;
        QString supported; // the registration's latestMapSupported
        QStringList maps;
        QJsonObject scenario;
        QList<int> answers;
        QStringList shown;
        QStringList sent;
        int updated; // latestMapUpdated signals
    } rows[] = {
        {"not supported by the registration", "false", {"d1"}, {}, {}, {"CG2017"}, {}, 0},
        {"a device without maps", "true", {}, {}, {}, {"CG2017"}, {}, 0},
        {"221, then the update", "true", {"d1", "d2"},
         {{"latestMap", QJsonObject{{"latestVersion", "2013.1"}}}},
         {}, {}, {"checkLatestMap", "updateLatestMap"}, 1},
        {"221, the update answered 218", "true", {"d1", "d2"},
         {{"latestMap", QJsonObject{{"latestVersion", "2013.1"}, {"update", "218"}}}}, {}, {},
         {"checkLatestMap", "updateLatestMap"}, 1},
        {"100: no newer map", "true", {"d1"}, {{"latestMap", QJsonObject{{"check", "100"}}}}, {}, {"CG2016"},
         {"checkLatestMap"}, 0},
        {"check refused, Retry then Back", "true", {"d1"},
         {{"checkLatestMap", QJsonObject{{"result", "217"}}}},
         {ViewResultRetry, ViewResultBack}, {"FS217", "FS217"}, {"checkLatestMap", "checkLatestMap"}, 0},
        {"update refused, Retry then Back", "true", {"d1"},
         {{"latestMap", QJsonObject{{"latestVersion", "2013.1"}, {"update", "223"}}}},
         {ViewResultRetry, ViewResultBack}, {"FS223", "FS223"},
         {"checkLatestMap", "updateLatestMap", "updateLatestMap"}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig(row.scenario);
        ASSERT_TRUE(rig.running());
        rig.plugIn({navigator(QStringLiteral("7.6.0"), row.maps)});
        rig.devices->setRegistrations({registrationOf("R1", "My car", "UID-1", row.supported)});
        rig.devices->selectRegistration(0);
        rig.dialog.answers = row.answers;
        QSignalSpy updated(rig.devices.get(), &DeviceManager::latestMapUpdated);

        rig.devices->checkLatestMap();
        if (!row.sent.isEmpty()) {
            ASSERT_TRUE(rig.waitForAnswers());
        }
        EXPECT_EQ(rig.dialog.shown, row.shown);
        EXPECT_EQ(rig.commands(), row.sent);
        for (const QJsonObject& request : rig.requests()) {
            EXPECT_EQ(Rig::field(request, "mapInfo"), row.maps.join(';'));
            EXPECT_EQ(Rig::field(request, "registrationID"), "R1");
            if (Rig::field(request, "cmd") == "updateLatestMap") {
                EXPECT_EQ(Rig::field(request, "mapVersion"), "2013.1");
            }
        }
        EXPECT_EQ(updated.count(), row.updated);
        EXPECT_EQ(rig.progress.starts, rig.progress.finishes);
    }
}

TEST(DeviceManagerTest, ClientMediaAreKeptWhenTheQueryFails) {
    Rig rig;
    ASSERT_TRUE(rig.running());
    rig.plugIn({navigator()});
    const QString banner = rig.server.address("/files/banner.png");
    const QString manual = rig.server.address("/files/manual-de.pdf");
    const QString medium =
        QStringLiteral("<medium><mediaType>%1</mediaType><url>%2</url><locale>%3</locale></medium>");
    const QString media =
        medium.arg("image/adv-banner", banner, "en") + medium.arg("application/pdf-manual", manual, "de");
    const QString payload = QStringLiteral("<clientInfo><media>%1</media></clientInfo>").arg(media);
    rig.server.setCommand("getClientInfo", QJsonObject{{"payload", payload}});
    EXPECT_EQ(rig.devices->queryClientInfo(), ViewResultOk);
    EXPECT_EQ(rig.devices->getBannerMedia().url, banner);
    // Only a German manual: an English user has none to open, a German one has.
    EXPECT_FALSE(rig.devices->isManualAvailable());
    rig.settings.user.languageToken = QStringLiteral("de");
    EXPECT_EQ(rig.devices->getManualUrl(), manual);
    EXPECT_TRUE(rig.devices->isManualAvailable());

    // A failed query changes nothing and shows nothing.
    rig.server.setCommand("getClientInfo", QJsonObject{{"result", "200"}});
    EXPECT_EQ(rig.devices->queryClientInfo(), ViewResultOk);
    EXPECT_EQ(rig.devices->getBannerMedia().url, banner);
    EXPECT_TRUE(rig.devices->isManualAvailable());
    EXPECT_TRUE(rig.dialog.shown.isEmpty());
}

TEST(DeviceManagerTest, ARefusedStartIsALostConnectionNotAnEarlierAnswer) {
    Rig rig(QJsonObject{{"getClientInfo", QJsonObject{{"delay", 1.0}}},
                        {"registrations", QJsonArray{registrationEntry("R1", "My car", "UID-1")}}});
    ASSERT_TRUE(rig.running());
    rig.plugIn({navigator()});
    rig.loadRegistrations(); // a registration list is kept in the query manager from now on
    rig.devices->selectRegistration(0);
    ASSERT_TRUE(rig.queries->startQuery(GET_CLIENT_INFO));

    // Shown: the registration list and the latest map; quiet: the software offer.
    rig.dialog.answers = {ViewResultOk, ViewResultBack};
    ServerListResult<RegistrationRecord> list;
    EXPECT_EQ(rig.devices->queryRegistrationList(list), ViewResultCancel);
    EXPECT_TRUE(list.entries.isEmpty());
    rig.devices->checkLatestMap();
    EXPECT_EQ(rig.devices->checkSoftwareVersion(), ViewResultCancel);
    EXPECT_EQ(rig.dialog.shown, QStringList({CG2009, CG2009}));
    EXPECT_EQ(rig.progress.starts, rig.progress.finishes);

    waitUntil([&rig] { return !rig.requests().isEmpty(); });
    EXPECT_EQ(rig.commands(), QStringList{"getClientInfo"});
    // Let the slow answer come in before the rig goes.
    QSignalSpy finished(rig.queries.get(), &IQueryManager::ServerReplyFinish_signal);
    EXPECT_TRUE(finished.wait(5000));
}

TEST(DeviceManagerTest, DeviceModelAndActions) {
    Rig rig;
    ASSERT_TRUE(rig.running());
    // No device: the list is an error, not an empty answer.
    try {
        rig.devices->getDeviceList();
        ADD_FAILURE() << "no error";
    } catch (const boost::shared_ptr<DeviceException>& error) {
        EXPECT_EQ(error->getErrorCode()->code, CG2001);
    }

    GETINFORESPONSEFORDRIVE_T second = navigator();
    second.driveLetter = QStringLiteral("F:");
    second.software.deviceUID = QStringLiteral("UID-2");
    rig.plugIn({navigator(), second});
    EXPECT_EQ(rig.devices->getDeviceList().size(), 2);

    // Choosing a device forgets the registrations of the one before.
    rig.devices->setRegistrations({registrationOf("R1", "My car", "UID-1")});
    rig.devices->selectRegistration(0);
    rig.devices->selectDevice(1);
    EXPECT_EQ(rig.devices->getCurrentDevice().driveLetter, "F:");
    EXPECT_TRUE(rig.devices->getCurrentRegistration().id.isEmpty());
    EXPECT_EQ(rig.shell.calls,
              QStringList({"info: 1159||Select the function you want.", "remove action enabled"}));

    // Matching registrations: none of another device's, and then the register action is on.
    const QVector<RegistrationRecord> account{registrationOf("R7", "Other", "UID-9"),
                                              registrationOf("R2", "Van", "UID-2")};
    rig.devices->selectDevice(0);
    rig.devices->setRegistrations(account);
    rig.shell.calls.clear();
    EXPECT_TRUE(rig.devices->getMatchingRegistrations().isEmpty());
    EXPECT_FALSE(rig.devices->isCurrentDeviceRegistered());
    EXPECT_EQ(rig.shell.calls, QStringList({"register action enabled", "register action enabled"}));
    rig.devices->selectDevice(1);
    rig.devices->setRegistrations(account);
    rig.shell.calls.clear();
    const QList<RegistrationRecord> matching = rig.devices->getMatchingRegistrations();
    ASSERT_EQ(matching.size(), 1);
    EXPECT_EQ(matching.at(0).id, "R2");
    EXPECT_EQ(rig.shell.calls, QStringList{"register action disabled"});

    // Install notes: the line-break marker, in capitals only.
    SoftwareVersionInfo offer;
    offer.installNotes = QStringLiteral("One[BR]Two[br]Three[BR]");
    rig.devices->setSoftwareUpdateInfo(offer);
    EXPECT_EQ(rig.devices->getInstallNotes(), "One\nTwo[br]Three\n");
}

TEST(DeviceManagerTest, IsDeviceConnected) {
    SettingsTestTree tree;
    SimulatedDrives drives(tree);
    Rig rig;
    GETINFORESPONSEFORDRIVE_T card = navigator();
    card.driveLetter = QStringLiteral("F:");
    card.serialNumber = 0x11111111; // another volume is in F: now
    GETINFORESPONSEFORDRIVE_T unreadable = navigator();
    unreadable.driveLetter = QStringLiteral("Q:");
    rig.plugIn({navigator(), card, unreadable});
    const struct {
        int index;
        bool connected;
    } rows[] = {{0, true}, {1, false}, {2, true}, {3, false}, {-1, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(rig.devices->isDeviceConnected(row.index), row.connected);
    }
}

// The upload address from the server, handed to the back end as it came, credentials and all, and
// written to the log without them.
class DeviceManagerUploadTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        rig.reset(new Rig);
        ASSERT_TRUE(rig->running());
        rig->useBackEnd(manager.get());
        rig->settings.user.fileTransferEnabled = true;
    }
    void TearDown() override {
        rig.reset();
        CommandTest::TearDown();
    }
    void answerUploadAddress(const QString& address) {
        const QString payload = QStringLiteral("<ftpUploadURL>%1</ftpUploadURL>").arg(address);
        rig->server.setCommand("getFtpUploadURL", QJsonObject{{"payload", payload}});
    }
    QString uploadUrlSent() const {
        QDomDocument document;
        document.setContent(recorded(QStringLiteral("command.xml")));
        const QDomNodeList found = document.elementsByTagName(QStringLiteral("UploadURL"));
        return found.isEmpty() ? kAbsent : found.at(0).toElement().text();
    }

    std::unique_ptr<Rig> rig;
};

TEST_F(DeviceManagerUploadTest, TheAddressGoesToTheBackEndUnchanged) {
    const QString address = QStringLiteral("https://reporter:s3cret@upload.invalid:2121/reports/");
    answerUploadAddress(address);
    EXPECT_EQ(rig->devices->queryFtpUploadUrl(), ViewResultOk);
    // A failed query later keeps the address.
    rig->server.setCommand("getFtpUploadURL", QJsonObject{{"result", "200"}});
    EXPECT_EQ(rig->devices->queryFtpUploadUrl(), ViewResultOk);
    EXPECT_EQ(rig->commands(), QStringList({"getFtpUploadURL", "getFtpUploadURL"}));

    EXPECT_EQ(rig->devices->uploadFiles(), ViewResultOk);
    EXPECT_EQ(uploadUrlSent(), address);
    const QStringList entries = rig->log.entries();
    EXPECT_TRUE(entries.contains("Url for upload: https://upload.invalid:2121/reports/"));
    for (const QString& entry : entries)
        EXPECT_FALSE(entry.contains("s3cret")) << entry.toStdString();
    EXPECT_EQ(rig->progress.starts, rig->progress.finishes);
    EXPECT_TRUE(rig->dialog.shown.isEmpty());
}

TEST_F(DeviceManagerUploadTest, NothingWithoutFileTransferAndSixWhenTheBackEndIsBusy) {
    rig->settings.user.fileTransferEnabled = false;
    EXPECT_EQ(rig->devices->queryFtpUploadUrl(), ViewResultOk);
    EXPECT_EQ(rig->devices->uploadFiles(), ViewResultOk);
    EXPECT_TRUE(rig->server.requests().isEmpty());
    EXPECT_FALSE(rig->log.entries().contains("Starting UPLOAD_FILES"));

    rig->settings.user.fileTransferEnabled = true;
    script({await(QStringLiteral("refused")), QStringLiteral("exit 0")});
    QSignalSpy getInfo(manager.get(), &CommandManager::getInfo_CommandExecutionFinished);
    ASSERT_TRUE(manager->getInfo(false));
    EXPECT_EQ(rig->devices->uploadFiles(), ViewResultNone);
    EXPECT_EQ(rig->progress.starts, 0);
    openGate(QStringLiteral("refused"));
    EXPECT_TRUE(waitUntil([&getInfo] { return getInfo.count() > 0; }));
}

} // namespace
} // namespace ZorivanLorix

// The start road of the user-interaction manager on a manager started in a program tree of its own
// (a first start, so that nothing of the road runs before the test): the main start workflow, the
// report of an operation the device did not finish, the information panel, the saved sign-in, and the
// start itself running the workflow once the window shows, and the device's picture on the panel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTranslator>
#include <QWebEngineView>
#include <optional>

#include "gui/core/ActionXml.h"
#include "gui/core/IStatusProgress.h"
#include "gui/core/SettingsManager.h"
#include "gui/errors/ViewResult.h"
#include "gui/server/AccountManager.h"
#include "gui/shell/StartRoad.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/ExitView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/features/login/LoginView.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/SettingsTestTree.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/WorkAreaDouble.h"
#include "tests/support/gui/WorkflowHostDouble.h"

namespace ZorivanLorix {
namespace {

QString text(const char* key) {
    return QCoreApplication::translate("ZorivanLorix::UserInteractionManager", key);
}

class StartRoadTest : public ::testing::Test {
protected:
    void TearDown() override {
        AccountManager::instance()->logout();
        standIn.reset();
        dialog.reset();
        if (manager)
            UserInteractionManager::destroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forgetTheGoneShell();
    }

    // Starts the manager; the device manager and the error dialog are the test's from then on (the
    // start registers the program's dialog).
    void start() {
        // The program's name: the settings store keeps the first one it is given for the whole process.
        manager = UserInteractionManager::instance(new QMap<QString, QTranslator*>, nullptr,
                                                   QStringLiteral("ZORIVANLorix_tmp"), nullptr);
        ASSERT_TRUE(manager->init());
        // A first start waits for the language choice with the window busy; the road is tested as after it.
        manager->pages()->forceEnableAllButtons();
        standIn.emplace(&devices);
        dialog.reset(new ErrorDialogDouble);
    }
    // The account server's address for the program's queries, before the start.
    void useServer(const AccountServerFixture& server) {
        tree.write(QStringLiteral("etc/Lorix/app.xml"),
                   "<config><serverSettings><URIs><lorixDefault>" + server.clientAddress().toUtf8() +
                       "</lorixDefault><lorixShop><resolveSite>" + server.siteQueryAddress().toUtf8() +
                       "</resolveSite></lorixShop></URIs></serverSettings></config>\n");
    }
    static void placePendingAction(const QString& folder, const QString& actionType) {
        ActionRecord record;
        record[QStringLiteral("actionType")] = actionType;
        record[QStringLiteral("packageName")] = QStringLiteral("Alps");
        QFile file(folder + QStringLiteral("/lorix-action.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(writeActionXml(record).toUtf8());
    }
    void connectDevice() {
        devices.device.driveLetter = QStringLiteral("E:");
        devices.device.software.version = QStringLiteral("7.6.0");
        devices.summary = {QStringLiteral("NAVI(E:)"), QString(), QStringLiteral("7629 MB"),
                           QStringLiteral("4768 MB"), QStringLiteral("2861 MB")};
    }

    QWidget* panelPart(const char* name) const {
        return ShellProbe::views(*manager).information->findChild<QWidget*>(QLatin1String(name));
    }
    QString panelText(const char* name) const {
        QWidget* widget = panelPart(name);
        auto* label = qobject_cast<QLabel*>(widget);
        return label ? label->text() : qobject_cast<QAbstractButton*>(widget)->text();
    }
    bool actionEnabled(const char* name) const {
        return ShellProbe::mainWindow(*manager)->findChild<QAction*>(QLatin1String(name))->isEnabled();
    }
    QString headerTitle() const {
        return ShellProbe::mainWindow(*manager)
            ->findChild<QWidget*>(QStringLiteral("header"))
            ->findChild<QLabel*>(QStringLiteral("label"))
            ->text();
    }

    SettingsTestTree tree;
    SimulatedDrives drives{tree};
    DeviceHelperFactoryDouble machines; // before the start, so the workflow's updaters are these
    DeviceManagerDouble devices;
    std::optional<DeviceManagerStandIn> standIn;
    std::unique_ptr<ErrorDialogDouble> dialog;
    UserInteractionManager* manager = nullptr;
};

TEST_F(StartRoadTest, ThePendingActionCheckTouchesOnlyTheCurrentDevicesDrive) {
    start();
    // Where an empty drive letter would lead: the program's current folder.
    const QString current = QDir::current().absolutePath();
    const struct {
        const char* name;
        const char* drive;
        const char* actionType;
        QStringList shown;
    } rows[] = {
        {"no device", "", "INSTALL_PACKAGE", {}},
        {"a drive that is not there", "G:", "INSTALL_PACKAGE", {}},
        {"an unfinished installation", "E:", "INSTALL_PACKAGE", {"CG2032"}},
        // The file's own action names the operation, not always the installation.
        {"an unfinished restore", "E:", "RESTORE_DEVICE", {"CG2034"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        placePendingAction(drives.internal(), QLatin1String(row.actionType));
        placePendingAction(current, QLatin1String(row.actionType));
        devices.device.driveLetter = QLatin1String(row.drive);
        dialog->shown.clear();
        // The check ends the main start workflow.
        manager->runMainStartWorkflow();
        EXPECT_EQ(dialog->shown, row.shown);
        EXPECT_EQ(QFile::exists(drives.internal() + QStringLiteral("/lorix-action.xml")),
                  row.shown.isEmpty());
        EXPECT_TRUE(QFile::exists(current + QStringLiteral("/lorix-action.xml")));
        if (!row.shown.isEmpty()) {
            EXPECT_EQ(dialog->last->parameters[QStringLiteral("packageName")], "Alps");
        }
    }
}

TEST_F(StartRoadTest, ThePanelAndTheDeviceActionsFollowTheCurrentDevice) {
    start();
    const struct {
        const char* name;
        bool device;
        const char* version;
        bool kml;
        bool manual;
        bool fileManager;
    } rows[] = {
        {"no device", false, "", false, false, false},
        {"a device with tracks and a manual", true, "7.6.0", true, true, true},
        {"older software", true, "7.5.9", false, false, false},
        {"newer software, compared as numbers", true, "7.10.0", false, true, true},
        {"a two-part version", true, "7.6", false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        devices.summary = DeviceSummary{QStringLiteral("()"), QString(), QString(), QString(), QString()};
        devices.device = GETINFORESPONSEFORDRIVE_T();
        if (row.device)
            connectDevice();
        devices.device.software.version = QLatin1String(row.version);
        devices.kmlSupported = row.kml;
        devices.manualAvailable = row.manual;
        manager->RefreshDeviceInformation();
        EXPECT_EQ(panelPart("deviceInfoToHide")->isHidden(), !row.device);
        if (row.device) {
            EXPECT_EQ(panelText("label_4"), "NAVI(E:)");
            EXPECT_EQ(panelText("label_6"), "7629 MB");
            EXPECT_EQ(panelText("label_10"), "4768 MB");
            EXPECT_EQ(panelText("label_8"), "2861 MB");
        }
        EXPECT_EQ(actionEnabled("actionManage_KML_Files"), row.kml);
        EXPECT_EQ(actionEnabled("actionManual"), row.manual);
        EXPECT_EQ(ShellProbe::views(*manager)
                      .menu->findChild<QWidget*>(QStringLiteral("m_manualButton"))
                      ->isEnabled(),
                  row.manual);
        EXPECT_EQ(actionEnabled("actionFile_manager"), row.fileManager);
    }

    // The device goes: the panel collapses and every action of a device is off.
    manager->enableRemoveDeviceAction();
    manager->slot_noDeviceSelectedHandler();
    EXPECT_TRUE(panelPart("deviceInfoToHide")->isHidden());
    EXPECT_EQ(panelText("deviceButton"), text("1331||My ZORIVAN device"));
    for (const char* action :
         {"actionManage_KML_Files", "actionManual", "actionFile_manager", "actionRemove_device"})
        EXPECT_FALSE(actionEnabled(action)) << action;
    EXPECT_FALSE(
        ShellProbe::views(*manager).menu->findChild<QWidget*>(QStringLiteral("m_manualButton"))->isEnabled());

    // A device error clears the device model too.
    connectDevice();
    manager->RefreshDeviceInformation();
    ShellProbe::views(*manager).information->setDeviceButtonText(QStringLiteral("other"));
    manager->resetDeviceInformation();
    EXPECT_TRUE(devices.calls.contains(QStringLiteral("reset")));
    EXPECT_TRUE(panelPart("deviceInfoToHide")->isHidden());
    EXPECT_EQ(panelText("deviceButton"), text("1331||My ZORIVAN device"));
}

// The panel shows the device's picture once the server's has come (and a failed one as none), and the
// drawn device at once for a device without one.
TEST_F(StartRoadTest, ThePanelShowsTheDevicesPictureFromTheServer) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    server.setScenario(QJsonObject{{"files/missing.png", QJsonObject{{"status", 404}}}});
    start();
    connectDevice();
    const auto picture = [this] { return qobject_cast<QLabel*>(panelPart("label"))->pixmap(); };
    devices.summary.pictureUrl = server.address(QStringLiteral("/files/device.png"));
    manager->RefreshDeviceInformation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picture().isNull(); }, 30000));
    EXPECT_EQ(picture().size(), QSize(52, 34));
    devices.summary.pictureUrl.clear();
    manager->RefreshDeviceInformation();
    EXPECT_TRUE(picture().isNull());

    devices.summary.pictureUrl = server.address(QStringLiteral("/files/device.png"));
    manager->RefreshDeviceInformation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picture().isNull(); }, 30000));
    devices.summary.pictureUrl = server.address(QStringLiteral("/files/missing.png"));
    manager->RefreshDeviceInformation();
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture().isNull(); }, 30000));
}

TEST_F(StartRoadTest, TheMainStartWorkflowReadsTheDeviceShowsItAndThenReportsAnUnfinishedOperation) {
    // The device-software check of an offered update asks the server; it offers a newer version.
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    useServer(server);
    start();
    const char* welcome = "1313||Welcome";
    const char* update = "1326||Update Software";
    const struct {
        const char* name;
        QList<int> results; // of the initialiser, then of the software update's device read
        bool upToDate;
        QStringList runs;
        bool goesOn; // to the panel and the pending-action report
        const char* title;
    } rows[] = {
        {"read", {0}, true, {"device initializer"}, true, welcome},
        // At start nobody asked for a device yet: its error is no dialog.
        {"a device error", {-1}, true, {"device initializer"}, true, welcome},
        {"gave up", {6}, true, {"device initializer"}, false, welcome},
        {"an offered update", {0, 0}, false, {"device initializer", "device"}, false, update},
        {"stopped, with an offered update", {1}, false, {"device initializer"}, true, welcome},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        connectDevice();
        devices.softwareUpToDate = row.upToDate;
        placePendingAction(drives.internal(), QStringLiteral("INSTALL_PACKAGE"));
        machines.runs.clear();
        machines.results = row.results;
        dialog->shown.clear();
        devices.calls.clear();
        manager->runMainStartWorkflow();
        EXPECT_EQ(machines.runs, row.runs);
        EXPECT_EQ(devices.calls.value(0), "reset");
        EXPECT_EQ(dialog->shown, row.goesOn ? QStringList{"CG2032"} : QStringList());
        EXPECT_EQ(QFile::exists(drives.internal() + QStringLiteral("/lorix-action.xml")), !row.goesOn);
        EXPECT_EQ(panelPart("deviceInfoToHide")->isHidden(), !row.goesOn);
        EXPECT_EQ(headerTitle(), text(row.title));
        EXPECT_FALSE(actionEnabled("actionRegister_New_Device"));
    }
}

// A close of the program kept for the step under way holds the main start workflow before its next step
// until the close's question is answered: one asked for before it holds the device read, one that came
// during the device read holds the report of an unfinished operation (a dialog). OK: that step is not
// taken (the record stays on the device for the next start). Cancel: the workflow goes on as without a
// close, the report included.
TEST_F(StartRoadTest, ACloseKeptForTheStepUnderWayHoldsTheMainStartWorkflowUntilItIsAnswered) {
    start();
    LorixMainWindow* window = ShellProbe::mainWindow(*manager);
    // The program's end here is the window's close alone, not the test program's.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->show();
    auto* question = window->findChild<ExitView*>(QStringLiteral("exitView"));
    ASSERT_NE(question, nullptr);
    const char* answerButton = nullptr;
    int questions = 0;
    QObject::connect(question, &ExitView::shown, question, [&] {
        ++questions;
        QTimer::singleShot(0, question, [&] {
            question->findChild<QAbstractButton*>(QLatin1String(answerButton))->click();
        });
    });
    // The File menu's Exit while the step runs: kept for its end.
    const auto keepAClose = [window] {
        IStatusProgress::instance()->startNetworkOperation();
        Q_EMIT window->exit();
        IStatusProgress::instance()->runNetworkOperationFinish();
    };
    const struct {
        const char* name;
        bool before;
        const char* button;
        QStringList runs;
        bool reported;
    } rows[] = {
        {"asked for before, Cancel", true, "cancelButton", {"device initializer"}, true},
        {"asked for before, OK", true, "okButton", {}, false},
        {"asked for during the device read, Cancel", false, "cancelButton", {"device initializer"}, true},
        {"asked for during the device read, OK", false, "okButton", {"device initializer"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        window->show();
        connectDevice();
        placePendingAction(drives.internal(), QStringLiteral("INSTALL_PACKAGE"));
        machines.runs.clear();
        dialog->shown.clear();
        questions = 0;
        answerButton = row.button;
        if (row.before)
            keepAClose();
        machines.onRun = [&](const QString&) {
            if (!row.before)
                keepAClose();
        };
        manager->runMainStartWorkflow();
        machines.onRun = nullptr;
        EXPECT_EQ(machines.runs, row.runs);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(dialog->shown, row.reported ? QStringList{"CG2032"} : QStringList());
        EXPECT_EQ(QFile::exists(drives.internal() + QStringLiteral("/lorix-action.xml")), !row.reported);
        question->hide();
        IStatusProgress::instance()->setExitWaiting(false);
    }
}

TEST_F(StartRoadTest, ASavedSignInIsUsedSilentlyAndTheStartThenReadsTheRegistration) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    useServer(server);
    start();
    const QString prompt = panelText("accountButton");
    const struct {
        const char* name;
        const char* user;
        const char* password;
        bool refused;
        QString button;
        const char* initializer;
    } rows[] = {
        {"no saved password", "anna@example.com", "", false, prompt, "device initializer"},
        {"refused", "anna@example.com", "secret", true, prompt, "device initializer"},
        {"accepted", "anna@example.com", "secret", false, "anna@example.com", "registration initializer"},
    };
    SettingsManager* settings = SettingsManager::instance(QString(), QString());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UserSettingsRecord user = settings->getUserSettings();
        user.user = QLatin1String(row.user);
        user.password = QLatin1String(row.password);
        settings->setUserSettings(user);
        server.setCommand(QStringLiteral("authenticate"),
                          row.refused ? QJsonObject{{"result", "201"}} : QJsonObject());
        server.clearRequests();
        manager->initialLogin();
        int sent = 0;
        for (const QJsonObject& request : server.requests())
            sent += AccountServerFixture::fields(request).contains(QStringLiteral("email=anna@example.com"));
        EXPECT_EQ(sent, *row.password ? 1 : 0);
        EXPECT_EQ(panelText("accountButton"), row.button);
        EXPECT_TRUE(dialog->shown.isEmpty());

        machines.runs.clear();
        manager->runMainStartWorkflow();
        EXPECT_EQ(machines.runs, QStringList{QLatin1String(row.initializer)});
    }
}

TEST_F(StartRoadTest, TheLoginDialogOfTheGatesShowsInTheWorkAreaAndEndsWithThePages) {
    start();
    QWidget* background =
        findFormWidget(*ShellProbe::mainWindow(*manager), QStringLiteral("lorixBackground"));
    const int webViews = background->findChildren<QWebEngineView*>().size();
    bool shown = false;
    QTimer::singleShot(0, [&]() {
        for (LoginView* view : ShellProbe::views(*manager).workArea->findChildren<LoginView*>())
            shown = shown || view->isVisible();
        EXPECT_EQ(background->findChildren<QWebEngineView*>().size(), webViews + 1);
        manager->hideAllPages();
    });
    EXPECT_EQ(manager->runLoginDialog(), ViewResultNone);
    EXPECT_TRUE(shown);
    // The dialog's objects are the operation's alone.
    EXPECT_TRUE(ShellProbe::views(*manager).workArea->findChildren<LoginView*>().isEmpty());
    EXPECT_EQ(background->findChildren<QWebEngineView*>().size(), webViews);
}

// A later start (not the first): the window shows and the start workflow reads the device, asking the
// back end for the map information too.
TEST_F(StartRoadTest, TheStartRunsTheMainStartWorkflowOnceTheWindowShows) {
    AccountServerFixture server;
    ASSERT_TRUE(server.running());
    server.setCommand(QStringLiteral("getSoftwareVersion"), QJsonObject{{"result", "103"}});
    useServer(server);
    start();
    SettingsManager* settings = SettingsManager::instance(QString(), QString());
    UserSettingsRecord user = settings->getUserSettings();
    ASSERT_TRUE(user.firstStart);
    EXPECT_TRUE(machines.runs.isEmpty());
    user.firstStart = false;
    settings->setUserSettings(user);
    TearDown();

    start();
    EXPECT_TRUE(ShellProbe::mainWindow(*manager)->isVisible());
    EXPECT_EQ(machines.runs, QStringList{QStringLiteral("device initializer +flag")});
    EXPECT_EQ(headerTitle(), text("1313||Welcome"));
}

// The start road on its own, in a window of its own: what it asks of its host and of the work area, in
// one list, so that the order of both shows.
class StartRoadHostDouble : public IStartRoadHost {
public:
    explicit StartRoadHostDouble(QStringList& calls) : calls(calls) {}
    QStringList& calls;
    UserSettingsRecord settings;
    int loginWebViewLeft() const override { return 294; }
    UserSettingsRecord userSettings() override { return settings; }
    void runSoftwareUpdate() override { calls << QStringLiteral("software update"); }
    void showDeviceBanner(const MediaRecord& banner) override {
        calls << QStringLiteral("banner ") + banner.url;
    }
};

class StartRoadAloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        views.build(window, nullptr);
        standIn.emplace(&devices);
        road.init(ProgramPeers{nullptr, nullptr, nullptr, nullptr, nullptr, &accounts});
        GetInfoRequestFlag::set(false);
    }
    void TearDown() override { standIn.reset(); }

    DeviceHelperFactoryDouble machines;
    DeviceManagerDouble devices;
    std::optional<DeviceManagerStandIn> standIn;
    AccountDouble accounts;
    ErrorDialogDouble dialog;
    WorkAreaDouble work;
    StartRoadHostDouble host{work.calls};
    LorixMainWindow window;
    ShellViews views;
    StartRoad road{host, work, window, views};
};

TEST_F(StartRoadAloneTest, TheMainStartWorkflowHandsAnOfferToTheUpdateAndABannerToTheHost) {
    const QStringList start = {"hide pages", "welcome without banner", "style sheet"};
    const struct {
        const char* name;
        bool signedIn;
        int result;
        bool upToDate;
        const char* initializer;
        QStringList then;
    } rows[] = {
        {"read", false, 0, true, "device initializer", {"style sheet", "banner http://127.0.0.1:1/b.png"}},
        {"read, signed in",
         true,
         0,
         true,
         "registration initializer",
         {"style sheet", "banner http://127.0.0.1:1/b.png"}},
        {"an offered update", false, 0, false, "device initializer", {"hide pages", "software update"}},
        {"stopped, with an offered update",
         false,
         1,
         false,
         "device initializer",
         {"style sheet", "banner http://127.0.0.1:1/b.png"}},
        {"gave up", false, 6, true, "device initializer", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        devices.summary = {QStringLiteral("NAVI(E:)"), QString(), QStringLiteral("7629 MB"),
                           QStringLiteral("4768 MB"), QStringLiteral("2861 MB")};
        devices.bannerMedia.url = QStringLiteral("http://127.0.0.1:1/b.png");
        devices.softwareUpToDate = row.upToDate;
        accounts.loggedIn = row.signedIn;
        machines.runs.clear();
        machines.results = {row.result};
        host.calls.clear();
        road.runMainStartWorkflow();
        EXPECT_EQ(machines.runs, QStringList{QLatin1String(row.initializer)});
        EXPECT_EQ(host.calls, start + row.then);
        EXPECT_TRUE(dialog.shown.isEmpty());
    }

    // A device without a name is no device: neither the panel nor the banner.
    devices.summary.displayName = QStringLiteral("()");
    host.calls.clear();
    road.refreshDeviceInformation();
    EXPECT_EQ(host.calls, QStringList{"style sheet"});
}

TEST_F(StartRoadAloneTest, ADeviceTheBackEndCouldNotReadIsSaidInThePanelWithoutADialog) {
    const struct {
        const char* name;
        const char* code;
        const char* said; // the start of the panel's text
    } rows[] = {
        {"no device connected", "CG2026", "Select the function you want."},
        {"the back end refused its write-protected backup folder", "CB1004",
         "The backup folder is write-protected"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dialog.shown.clear();
        views.generalInfo->setText(QStringLiteral("Select the function you want."));
        machines.results = {-1};
        machines.errorCodes = {QLatin1String(row.code)};
        road.runMainStartWorkflow();
        // A dialog would hold the start until someone answered it.
        EXPECT_TRUE(dialog.shown.isEmpty());
        EXPECT_TRUE(QTextDocumentFragment::fromHtml(views.generalInfo->text())
                        .toPlainText()
                        .startsWith(QLatin1String(row.said)))
            << views.generalInfo->text().toStdString();
    }
}

TEST_F(StartRoadAloneTest, TheSilentSignInNeedsASavedUserAndPassword) {
    const struct {
        const char* user;
        const char* password;
        int logins;
    } rows[] = {
        {"", "", 0}, {"anna@example.com", "", 0}, {"", "secret", 0}, {"anna@example.com", "secret", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.user) + "/" + row.password);
        accounts.logins = 0;
        host.settings.user = QLatin1String(row.user);
        host.settings.password = QLatin1String(row.password);
        road.initialLogin();
        EXPECT_EQ(accounts.logins, row.logins);
    }
}

} // namespace
} // namespace ZorivanLorix

// A later start of the program as a user meets it: the user-interaction manager in process with the
// built LorixCLI on a simulated device carrying the device software, against the stand-in account
// server. Each case checks the window the user finds and what the server was asked, in order.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "gui/core/GuiLogger.h"
#include "gui/core/IDeviceManager.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/InformationView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

const QString kEmail = QStringLiteral("anna@example.com");
// The panel's name of the simulated device: its own name set apart from the drive the program adds.
const char* const kNaviOnE = "\u2068NAVI\u2069(\u2068E:\u2069)";
const QStringList kSiteAndBanner = {QStringLiteral("getSoftwareVersion"), QStringLiteral("resolveSite"),
                                    QStringLiteral("getClientInfo")};
// What the device machine asks about the device it read: the offer for its software, then its media.
const QStringList kStartDeviceQueries = {QStringLiteral("getSoftwareVersion2"), QStringLiteral("getClientInfo")};
// The registration machine goes on to the account's registration of the device and updates it.
const QStringList kRegistrationQueries =
    kStartDeviceQueries + QStringList{QStringLiteral("getDeviceInformation"),
                                 QStringLiteral("getRegistrationList"), QStringLiteral("updateRegistration")};

struct StartJourney {
    const char* name;
    const char* answer; // to the program-version check; null: the server cannot be reached
    bool savedSignIn;
    bool pendingAction; // an unfinished installation left on the device
    QStringList commands;
    bool offer;             // the program-update offer over the welcome page
    const char* deviceName; // on the information panel; null: no device read
    bool signedIn;
    QStringList dialogs; // the descriptions of the error dialogs the user saw
};

void PrintTo(const StartJourney& journey, std::ostream* out) {
    *out << journey.name;
}

QString panelText(const UserInteractionManager& manager, const char* name) {
    QWidget* part = ShellProbe::views(manager).information->findChild<QWidget*>(QLatin1String(name));
    if (auto* label = qobject_cast<QLabel*>(part))
        return label->text();
    auto* button = qobject_cast<QAbstractButton*>(part);
    return button ? button->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// The GUI log's lines naming a back-end command, wherever the program keeps its logs in the tree.
bool logMentions(const SettingsTestTree& tree, const QByteArray& text) {
    // The log's own thread writes it: what was logged so far first.
    GuiLogger::waitForProcessLog(120000);
    QDirIterator logs(tree.path(QString()), {QStringLiteral("Lorix_*.xml")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains(text))
            return true;
    }
    return false;
}

// The saved sign-in of a user who ticked "remember me": the address and, with no desktop secret store
// in the tests, the password kept encoded in the file.
void saveSignIn(SettingsTestTree& tree) {
    QFile file(tree.userSettingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray settings = file.readAll();
    file.close();
    const QByteArray empty = "<myZorivan><user/><pw/></myZorivan>";
    ASSERT_TRUE(settings.contains(empty));
    settings.replace(empty, "<myZorivan><user>" + kEmail.toUtf8().toBase64() + "</user><pw>" +
                                QByteArray("secret").toBase64() + "</pw></myZorivan>");
    tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
}

class StartJourneyTest : public ::testing::TestWithParam<StartJourney> {};

TEST_P(StartJourneyTest, TheWindowShowsWhatTheStartFoundAndTheServerWasAskedInOrder) {
    const StartJourney& journey = GetParam();
    ShellFixture shell;
    // The device software is up to date, the account holds this device's registration, and the server
    // names every device type.
    shell.server.setScenario(QJsonObject{
        {QStringLiteral("getSoftwareVersion"), serverResult(journey.answer ? journey.answer : "103")},
        {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
        {QStringLiteral("registrations"),
         QJsonArray{
             QJsonObject{{"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
        {QStringLiteral("displayNames"), true}});
    fillProgramTree(shell.tree, journey.answer ? shell.server.port() : closedPort());
    if (journey.savedSignIn)
        saveSignIn(shell.tree);
    // After the tree: the simulated machine replaces the one without drives.
    SimulatedDrives drives(shell.tree);
    installDevice(drives.internal());
    const QString pending =
        journey.pendingAction
            ? placePendingAction(drives.internal(), QStringLiteral("INSTALL_PACKAGE"), QStringLiteral("Alps"))
            : QString();
    DialogWatch dialogs(QStringLiteral("ok"));

    ASSERT_TRUE(shell.start());
    const UserInteractionManager& manager = *shell.manager;
    EXPECT_TRUE(ShellProbe::mainWindow(manager)->isVisible());
    EXPECT_EQ(dialogs.descriptions.join(QLatin1Char('|')).toStdString(),
              journey.dialogs.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(shell.commands().join(QLatin1Char(' ')).toStdString(),
              journey.commands.join(QLatin1Char(' ')).toStdString());

    EXPECT_EQ(ShellProbe::views(manager).programUpdateOffer->isVisible(), journey.offer);
    if (!journey.offer) {
        EXPECT_TRUE(ShellProbe::views(manager).welcome->isVisible());
        EXPECT_EQ(ShellProbe::views(manager).header->title().toStdString(), "Welcome");
        // The last server wait of a start without the server gives its enable back a little later.
        (void)QTest::qWaitFor([&manager]() { return ShellProbe::disabledButtonsCount(manager) == 0; }, 3000);
        EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 0);
    }

    // The device as the back end read it, on the information panel.
    const bool read = journey.deviceName != nullptr;
    const GETINFORESPONSEFORDRIVE_T device = IDeviceManager::registered()->getCurrentDevice();
    EXPECT_EQ(device.driveLetter.toStdString(), read ? "E:" : "");
    EXPECT_EQ(logMentions(shell.tree, "GET_INFO"), read);
    EXPECT_EQ(
        ShellProbe::views(manager).information->findChild<QWidget*>(QStringLiteral("deviceInfoToHide"))->isHidden(),
        !read);
    if (read) {
        EXPECT_EQ(device.software.deviceUID.toStdString(), "UID-1");
        EXPECT_EQ(panelText(manager, "label_4").toStdString(), journey.deviceName);
    }
    EXPECT_EQ(panelText(manager, "accountButton") == kEmail, journey.signedIn);
    // Every query that carries the account carries the signed-in one, or empty texts without a sign-in.
    const QString expected = journey.signedIn ? kEmail + QStringLiteral("|secret") : QStringLiteral("|");
    for (const QJsonObject& request : shell.server.requestsOfKind(false)) {
        const QString cmd = AccountServerFixture::field(request, QStringLiteral("cmd"));
        if (cmd == QLatin1String("authenticate") ||
            !AccountServerFixture::fieldNames(request).contains("email"))
            continue;
        EXPECT_EQ((AccountServerFixture::field(request, QStringLiteral("email")) + QLatin1Char('|') +
                   AccountServerFixture::field(request, QStringLiteral("password")))
                      .toStdString(),
                  expected.toStdString())
            << cmd.toStdString();
    }

    if (journey.pendingAction) {
        EXPECT_FALSE(QFileInfo::exists(pending));
    }
}

// Once the login page shows (the menu choice made next opens it and waits in its own loop), types the
// scenario account's e-mail and the given password with the keyboard and confirms with Return.
void signInWhenTheLoginPageShows(const UserInteractionManager& manager, const QString& password,
                                 bool* typed = nullptr) {
    QTimer::singleShot(0, [&manager, password, typed]() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&]() {
                for (QWidget* login :
                     ShellProbe::mainWindow(manager)->findChildren<QWidget*>(QStringLiteral("LoginView"))) {
                    if (login->isVisible())
                        return true;
                }
                return false;
            },
            30000));
        ShellProbe::mainWindow(manager)->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ShellProbe::mainWindow(manager)));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "emailEdit");
        QTest::keyClicks(QApplication::focusWidget(), kEmail);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), password);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (typed != nullptr)
            *typed = true;
    });
}

// The user signs in through the login page, typing with the keyboard, after choosing the map download:
// the program's own composition sends the typed account with the registration queries, and the panel
// then names the device by its registration.
TEST(StartJourneySignInTest, ATypedSignInReachesTheRegistrationAndThePanelShowsIt) {
    ShellFixture shell;
    shell.server.setScenario(
        QJsonObject{{QStringLiteral("getSoftwareVersion"), serverResult("103")},
                    {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
                    {QStringLiteral("registrations"),
                     QJsonArray{QJsonObject{
                         {"id", "R2"}, {"name", "My car"}, {"deviceUID", "UID-1"}, {"hardwareID", "HW-1"}}}},
                    {QStringLiteral("displayNames"), true}});
    fillProgramTree(shell.tree, shell.server.port());
    SimulatedDrives drives(shell.tree);
    installDevice(drives.internal());
    ASSERT_TRUE(shell.start());
    const UserInteractionManager& manager = *shell.manager;
    EXPECT_EQ(panelText(manager, "label_4").toStdString(), kNaviOnE);
    shell.server.clearRequests();

    QAbstractButton* download = enabledMenuButton(manager, "m_downloadButton");
    ASSERT_NE(download, nullptr);
    bool typed = false;
    signInWhenTheLoginPageShows(manager, QStringLiteral("secret"), &typed);
    download->click();
    ASSERT_TRUE(typed);
    settle(manager);

    const QStringList commands = shell.server.commands();
    EXPECT_TRUE(commands.contains(QStringLiteral("getRegistrationList"))) << commands.join(' ').toStdString();
    EXPECT_TRUE(commands.contains(QStringLiteral("updateRegistration"))) << commands.join(' ').toStdString();
    for (const QJsonObject& request : shell.server.requestsOfKind(false)) {
        if (!AccountServerFixture::fieldNames(request).contains("email"))
            continue;
        EXPECT_EQ((AccountServerFixture::field(request, QStringLiteral("email")) + QLatin1Char('|') +
                   AccountServerFixture::field(request, QStringLiteral("password")))
                      .toStdString(),
                  (kEmail + QStringLiteral("|secret")).toStdString())
            << AccountServerFixture::field(request, QStringLiteral("cmd")).toStdString();
    }
    EXPECT_TRUE(shell.server.requestsOfKind(true).isEmpty()) << "no error was reported";
    EXPECT_EQ(panelText(manager, "label_4").toStdString(), "My car");
    EXPECT_EQ(panelText(manager, "accountButton"), kEmail);
}

// A wrong password: the refusal's error dialog (closed with OK), nobody signed in, and no query of the
// menu choice the user makes next carries the refused credentials or the account at all.
TEST(StartJourneySignInTest, AWrongPasswordIsRefusedAndNeverSentAgain) {
    ShellFixture shell;
    shell.server.setScenario(QJsonObject{{QStringLiteral("getSoftwareVersion"), serverResult("103")},
                                         {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
                                         {QStringLiteral("displayNames"), true}});
    fillProgramTree(shell.tree, shell.server.port());
    SimulatedDrives drives(shell.tree);
    installDevice(drives.internal());
    ASSERT_TRUE(shell.start());
    const UserInteractionManager& manager = *shell.manager;
    shell.server.clearRequests();
    DialogWatch dialogs(QStringLiteral("ok"));

    QAbstractButton* download = enabledMenuButton(manager, "m_downloadButton");
    ASSERT_NE(download, nullptr);
    signInWhenTheLoginPageShows(manager, QStringLiteral("wrong"));
    download->click();
    settle(manager);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_NE(panelText(manager, "accountButton"), kEmail);
    EXPECT_FALSE(shell.tree.read(shell.tree.userSettingsPath()).contains(kEmail.toUtf8().toBase64()));

    // The next choice reads the device and asks the server about it, without an account.
    QAbstractButton* mySystem = enabledMenuButton(manager, "m_systemButton");
    ASSERT_NE(mySystem, nullptr);
    mySystem->click();
    settle(manager);
    const QList<QJsonObject> sent = shell.server.requests();
    int logins = 0;
    int afterwards = 0;
    for (const QJsonObject& request : sent) {
        const QStringList fields = AccountServerFixture::fields(request);
        if (fields.contains(QStringLiteral("cmd=authenticate"))) {
            ++logins;
            EXPECT_TRUE(fields.contains(QStringLiteral("password=wrong")));
            continue;
        }
        if (logins == 0)
            continue;
        ++afterwards;
        EXPECT_FALSE(fields.contains(QStringLiteral("password=wrong"))) << fields.join('&').toStdString();
        EXPECT_NE(AccountServerFixture::field(request, QStringLiteral("email")), kEmail)
            << fields.join('&').toStdString();
    }
    EXPECT_EQ(logins, 1);
    EXPECT_GT(afterwards, 1) << "the refusal's event and the device's queries";
    EXPECT_TRUE(AccountServerFixture::fields(shell.server.requestsOfKind(true).value(0))
                    .contains(QStringLiteral("resultCode=FS206")));
}

const QString kUnfinishedInstallation =
    QStringLiteral("The installation of the product \"\u2068Alps\u2069\" was not executed properly.");

INSTANTIATE_TEST_SUITE_P(
    Starts, StartJourneyTest,
    ::testing::Values(
        // Signed in, the panel names the device by its registration.
        StartJourney{"SignedIn",
                     "103",
                     true,
                     false,
                     kSiteAndBanner + QStringList{QStringLiteral("authenticate")} + kRegistrationQueries,
                     false,
                     "My car",
                     true,
                     {}},
        StartJourney{"NotSignedIn",
                     "103",
                     false,
                     false,
                     kSiteAndBanner + kStartDeviceQueries,
                     false,
                     kNaviOnE,
                     false,
                     {}},
        // The offer holds the start back: no sign-in, and the back end never runs, so nothing reads the
        // device.
        StartJourney{"ProgramUpdateOffered",
                     "100",
                     true,
                     false,
                     {QStringLiteral("getSoftwareVersion")},
                     true,
                     nullptr,
                     false,
                     {}},
        // Without the server the program still serves the device, silently.
        StartJourney{"ServerUnreachable", nullptr, true, false, {}, false, kNaviOnE, false, {}},
        // Reported as soon as the device is read (before the server is asked about it), to the user and to
        // the server, and only once: its file is gone. After OK the start goes on to the panel.
        StartJourney{"UnfinishedInstallation",
                     "103",
                     false,
                     true,
                     kSiteAndBanner + QStringList{QStringLiteral("notifyClientEvent")} + kStartDeviceQueries,
                     false,
                     kNaviOnE,
                     false,
                     {kUnfinishedInstallation}}),
    [](const ::testing::TestParamInfo<StartJourney>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ZorivanLorix

// The program's update check at start and from the menu, the offer and its installation by the real
// back end, and the device-software check's page in the whole shell, against the stand-in account
// server.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "gui/core/IDeviceManager.h"
#include "gui/core/IsolatedText.h"
#include "gui/core/SettingsManager.h"
#include "gui/errors/ViewResult.h"
#include "gui/shell/InstallerStart.h"
#include "gui/shell/UpdateFlows.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/GeneralInfoView.h"
#include "gui/views/common/LorixMainHeaderView.h"
#include "gui/views/common/LorixMainMenu.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/update/UpdateSoftwareView.h"
#include "tests/support/gui/BackendDoubles.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/RecordingInstaller.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

QString labelText(const QWidget* view, const char* name) {
    const auto* label = view->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QString buttonText(const QWidget* view, const char* name) {
    const auto* button = view->findChild<QAbstractButton*>(QLatin1String(name));
    return button ? button->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

void click(const QWidget* view, const char* name) {
    view->findChild<QAbstractButton*>(QLatin1String(name))->click();
}

bool controlsEnabled(const UserInteractionManager& manager) {
    return ShellProbe::views(manager).menu->isEnabled() && ShellProbe::mainWindow(manager)->menuBar()->isEnabled();
}

// One start per case: the program-wide services are made once per process.
struct StartCase {
    const char* name;
    const char* answer; // null: the server cannot be reached
    QStringList commands;
    bool offer;
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdateCheckAtStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(UpdateCheckAtStartTest, TheWindowOpensWithTheAnswerOfTheProgramUpdateCheck) {
    const StartCase& c = GetParam();
    ShellFixture shell;
    if (c.answer)
        shell.server.setCommand(QStringLiteral("getSoftwareVersion"), serverResult(c.answer));
    else
        fillProgramTree(shell.tree, closedPort());
    DialogWatch dialogs;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_TRUE(ShellProbe::mainWindow(manager)->isVisible());
    EXPECT_EQ(shell.commands(), c.commands);
    UpdateSoftwareView* offer = ShellProbe::views(manager).programUpdateOffer;
    EXPECT_EQ(offer->isVisible(), c.offer);
    if (c.offer) {
        EXPECT_EQ(ShellProbe::views(manager).header->title(), QStringLiteral("ZORIVAN Lorix update"));
        EXPECT_EQ(buttonText(offer, "nextButton"), QStringLiteral("OK"));
        EXPECT_EQ(buttonText(offer, "returnButton"), QStringLiteral("Quit"));
        EXPECT_TRUE(labelText(offer, "newVersionLabel").contains(QStringLiteral("3.6.0")));
        EXPECT_FALSE(offer->findChild<QWidget*>(QStringLiteral("infoHolder"))->isVisible());
        // The offer is the only way on: the window's controls wait for its answer.
        EXPECT_FALSE(controlsEnabled(manager));
    } else {
        EXPECT_TRUE(ShellProbe::views(manager).welcome->isVisible());
        EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 0);
        EXPECT_TRUE(controlsEnabled(manager));
    }
    if (QLatin1String(c.name) == QLatin1String("NoUpdate")) {
        EXPECT_EQ(SettingsManager::instance()->getServerUrls().resolvedSite,
                  shell.server.address(QStringLiteral("/site")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateCheckAtStartTest,
    ::testing::Values(
        StartCase{"NoUpdate", "103", {"getSoftwareVersion", "resolveSite", "getClientInfo"}, false},
        StartCase{"AnUpdate", "100", {"getSoftwareVersion"}, true},
        StartCase{"NoServer", nullptr, {}, false}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// In the child of a death test: the start against a server that does not support this program.
void startAgainstUnsupportingServer(int serverPort) {
    SettingsTestTree tree;
    fillProgramTree(tree, serverPort);
    DialogWatch dialogs;
    UserInteractionManager::instance(englishTranslators(tree), nullptr, kShellWorkFolderName, nullptr)
        ->init();
    std::exit(0);
}

TEST(UpdateFlowsDeathTest, AnUnsupportedProgramEndsWithFS203AndExitCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<AccountServerFixture> server;
    const int port = deathTestServerPort(server, [](AccountServerFixture& parents) {
        parents.setCommand(QStringLiteral("getSoftwareVersion"), serverResult("203"));
    });
    EXPECT_EXIT(startAgainstUnsupportingServer(port), ::testing::ExitedWithCode(1), "error dialog shown");
    qunsetenv("LORIX_TEST_SERVER_PORT");
    const QStringList events = clientEvents(*server, QStringLiteral("resultCode"));
    // The refused answer and the end it causes each report it.
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(QSet<QString>(events.begin(), events.end()), QSet<QString>{QStringLiteral("resultCode=FS203")});
}

// Clicks a button of the program-update offer from the program's event loop and runs that loop until
// the program ends; its exit code, or 99 when it has not ended within a minute.
int clickOfferAndRun(UserInteractionManager& manager, const char* button) {
    QTimer::singleShot(0, &manager,
                       [&manager, button]() { click(ShellProbe::views(manager).programUpdateOffer, button); });
    QTimer::singleShot(60000, &manager, []() { QCoreApplication::exit(99); });
    return QApplication::exec();
}

TEST(UpdateFlowsTest, QuitOnTheOfferClosesTheProgramAtOnce) {
    ShellFixture shell;
    shell.server.setCommand(QStringLiteral("getSoftwareVersion"), serverResult("100"));
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    ASSERT_TRUE(ShellProbe::views(manager).programUpdateOffer->isVisible());
    EXPECT_EQ(clickOfferAndRun(manager, "returnButton"), 0);
}

// The package the stand-in server offers: a zip holding one installer script.
QByteArray makeInstallerPackage(const QString& zipPath) {
    QProcess python;
    python.start(QStringLiteral(LORIX_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    z.writestr('lorix_setup', '#!/bin/sh\\nexit 0\\n')\n"),
                  zipPath});
    python.waitForFinished(20000);
    QFile file(zipPath);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Makes the stand-in server offer a package that holds one installer script; false when it could not
// be made.
bool offerInstallerPackage(ShellFixture& shell) {
    const QByteArray package =
        makeInstallerPackage(shell.server.path(QStringLiteral("files/lorix_update.zip")));
    if (package.isEmpty())
        return false;
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex());
    shell.server.setCommand(
        QStringLiteral("getSoftwareVersion"),
        QJsonObject{
            {QStringLiteral("result"), QStringLiteral("100")},
            {QStringLiteral("payload"),
             QStringLiteral("<softwareVersion><clientType>UPD_WIN</clientType><clientVersion>3.6.0"
                            "</clientVersion><file><fileSize>%1</fileSize><fileSizeUncompressed>64"
                            "</fileSizeUncompressed><md5>%2</md5><sha1>00</sha1><url>%3</url></file>"
                            "<releaseDate>2012-05-01</releaseDate><installNotes/></softwareVersion>")
                 .arg(package.size())
                 // Package addresses always carry a query.
                 .arg(md5, shell.server.address(QStringLiteral("/files/lorix_update.zip?version=3.6.0")))}});
    return true;
}

TEST(UpdateFlowsTest, OkOnTheOfferDownloadsThePackageReportsItAndStartsTheInstaller) {
    ShellFixture shell;
    ASSERT_TRUE(offerInstallerPackage(shell));
    RecordingInstaller installer;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    ASSERT_TRUE(ShellProbe::views(manager).programUpdateOffer->isVisible());

    EXPECT_EQ(clickOfferAndRun(manager, "nextButton"), 0);

    const QString download = shell.tree.path(QStringLiteral("data/ZORIVAN Lorix/Temp/ZORIVANLorix_tmp"));
    EXPECT_EQ(installer.started, QStringList{download + QStringLiteral("/lorix_setup")})
        << qPrintable(installer.started.join(QLatin1Char('|')));
    const QStringList events = clientEvents(shell.server, QStringLiteral("eventKey|resultCode"));
    EXPECT_EQ(events, QStringList{QStringLiteral("eventKey=UPDATE_LORIX,resultCode=CB1010")})
        << qPrintable(events.join(QLatin1Char('|')));
}

// The program ends once the installer runs, also when the offer is answered while no event loop of the
// program runs: through its window's close, never by ending loops, which would end every loop the
// process starts later at once.
TEST(UpdateFlowsTest, TheStartedInstallerClosesTheWindowAndLeavesLaterEventLoopsRunning) {
    ShellFixture shell;
    ASSERT_TRUE(offerInstallerPackage(shell));
    RecordingInstaller installer;
    ASSERT_TRUE(shell.start());
    LorixMainWindow* window = ShellProbe::mainWindow(*shell.manager);
    ASSERT_TRUE(window->isVisible());

    click(ShellProbe::views(*shell.manager).programUpdateOffer, "nextButton");
    ASSERT_TRUE(QTest::qWaitFor([&installer]() { return !installer.started.isEmpty(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([window]() { return !window->isVisible(); }, 10000));

    QEventLoop later;
    QTimer::singleShot(0, &later, [&later]() { later.exit(5); });
    EXPECT_EQ(later.exec(), 5) << "a loop started after the update ended at once";
}

TEST(UpdateFlowsTest, AnInstallerPathOutsideTheDownloadFolderIsNeverStarted) {
    ShellFixture shell;
    // A back end that reports a file of the system as the installer it unpacked.
    QFile::remove(shell.tree.path(QStringLiteral("bin/LorixCLI")));
    // A link, not a copy: a copy's write handle, inherited by a child another thread forks meanwhile, can
    // make the back end's start fail with "text file busy".
    ASSERT_TRUE(
        QFile::link(QStringLiteral(LORIX_FAKE_BACKEND), shell.tree.path(QStringLiteral("bin/LorixCLI"))));
    shell.tree.write(
        QStringLiteral("script"),
        "write <LorixCLI><stat>9</stat><description0>/bin/sh</description0><exitCode>1010</exitCode>"
        "</LorixCLI>\nexit 0\n");
    shell.tree.set("LORIX_FAKE_BACKEND_SCRIPT", shell.tree.path(QStringLiteral("script")));
    shell.server.setCommand(QStringLiteral("getSoftwareVersion"), serverResult("100"));
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    RecordingInstaller installer;
    ErrorDialogDouble dialog;
    QTimer end;
    QObject::connect(&end, &QTimer::timeout, [&dialog]() {
        if (!dialog.shown.isEmpty())
            QCoreApplication::exit(7);
    });
    end.start(20);
    // The program goes on after the error.
    EXPECT_EQ(clickOfferAndRun(manager, "nextButton"), 7);
    EXPECT_EQ(dialog.shown, QStringList{QStringLiteral("CB1028")});
    EXPECT_TRUE(installer.started.isEmpty());
    EXPECT_EQ(clientEvents(shell.server, QStringLiteral("eventKey|resultCode")).value(0),
              QStringLiteral("eventKey=UPDATE_LORIX,resultCode=CB1010"));
}

TEST(UpdateFlowsTest, TheMenuCheckSaysSoWhenTheProgramIsUpToDate) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    ShellProbe::mainWindow(manager)->findChild<QAction*>(QStringLiteral("actionUpdate_ZORIVAN_Lorix"))->trigger();
    // The answer comes through the event loop.
    GeneralConfirmationView* page = ShellProbe::views(manager).confirmation;
    ASSERT_TRUE(QTest::qWaitFor([page]() { return page->isVisible(); }, 10000));
    EXPECT_EQ(labelText(page, "confirmationMessageLabel"), QStringLiteral("Your software is up to date."));
    EXPECT_EQ(ShellProbe::views(manager).header->title(), QStringLiteral("Update Software"));
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 0);
    click(page, "returnButton");
    EXPECT_TRUE(ShellProbe::views(manager).welcome->isVisible());
    EXPECT_EQ(ShellProbe::views(manager).header->title(), QStringLiteral("Welcome"));
}

// The device software update's page in the whole shell, against the stand-in server.
TEST(UpdateFlowsTest, TheDeviceSoftwareCheckTellsTheInstalledVersionOrOpensTheOffer) {
    ShellFixture shell;
    ASSERT_TRUE(shell.start());
    UserInteractionManager& manager = *shell.manager;
    DeviceManagerDouble devices;
    devices.device.software.version = QStringLiteral("7.5.9");
    // The program's own device manager registers itself once per run: later shells need it back.
    IDeviceManager* const programDevices = IDeviceManager::registered();
    IDeviceManager::registerInstance(&devices);
    QAction* fileManager = ShellProbe::mainWindow(manager)->findChild<QAction*>(QStringLiteral("actionFile_manager"));
    GeneralConfirmationView* page = ShellProbe::views(manager).confirmation;

    // Up to date: the installed version on the message page.
    shell.server.setCommand(QStringLiteral("getSoftwareVersion2"), serverResult("103"));
    ShellProbe::mainWindow(manager)->enableFileManagerAction();
    ShellProbe::menuTable(manager).openPage(MenuChoice::UpdateSoftware);
    EXPECT_FALSE(fileManager->isEnabled()); // below 7.6.0
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(labelText(page, "confirmationMessageLabel"),
              "Your software on your ZORIVAN device is up to date. An update is not necessary. <br>Installed "
              "version: " +
                  isolatedText(QStringLiteral("7.5.9")));
    EXPECT_EQ(buttonText(page, "returnButton"), QStringLiteral("OK"));
    EXPECT_FALSE(ShellProbe::views(manager).deviceUpdateOffer->isVisible());
    // For a look at the page as users see it: the window at its designed size.
    ShellProbe::mainWindow(manager)->resize(1020, 720);
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    EXPECT_TRUE(ShellProbe::mainWindow(manager)->grab().save(
        QStringLiteral(LORIX_BUILD_DIR "/screenshots/device-software-up-to-date.png")));

    // An offer: it is kept and its page opens.
    manager.pages()->returnToWelcomePage();
    shell.server.setCommand(QStringLiteral("getSoftwareVersion2"), serverResult("100"));
    devices.device.software.version = QStringLiteral("7.6.0");
    ShellProbe::menuTable(manager).openPage(MenuChoice::UpdateSoftware);
    EXPECT_TRUE(fileManager->isEnabled());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(devices.softwareInfo.clientVersion, QStringLiteral("7.7.0"));
    EXPECT_TRUE(ShellProbe::views(manager).deviceUpdateOffer->isVisible());
    EXPECT_TRUE(devices.calls.contains(QStringLiteral("force integrity 1")));
    EXPECT_TRUE(ShellProbe::views(manager).generalInfo->text().startsWith(QStringLiteral("Note: The time required")));

    // A server error: Retry asks again, Cancel ends it.
    shell.server.clearRequests();
    shell.server.setCommand(QStringLiteral("getSoftwareVersion2"), serverResult("204"));
    ErrorDialogDouble dialog;
    dialog.answers = {ViewResultRetry, ViewResultCancel};
    ShellProbe::menuTable(manager).openPage(MenuChoice::UpdateSoftware);
    EXPECT_EQ(dialog.shown, QStringList({QStringLiteral("FS204"), QStringLiteral("FS204")}));
    EXPECT_EQ(shell.commands().count(QStringLiteral("getSoftwareVersion2")), 2);
    EXPECT_EQ(ShellProbe::disabledButtonsCount(manager), 0);
    IDeviceManager::registerInstance(programDevices);
}

// The update flows on their own, in a window of their own, against a server client that refuses every
// query (another one runs): what they ask of their host and which errors they show. The host records in
// the work area's list, so that the order of both shows.
class UpdateHostDouble : public IUpdateFlowsHost {
public:
    explicit UpdateHostDouble(QStringList& calls) : calls(calls) {}
    QStringList& calls;
    void showMainWindow() override { calls << QStringLiteral("window shown"); }
    void runMainStartWorkflow() override { calls << QStringLiteral("main start"); }
    void quitStart() override { calls << QStringLiteral("quit"); }
    bool checkBackendStatus(BackendStatusRecord&, int&) override { return true; }
};

class UpdateFlowsAloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        views.build(window, nullptr);
        queries.refuse = true;
        flows.init(ProgramPeers{nullptr, &monitor, nullptr, nullptr, &queries});
    }

    QueryManagerDouble queries;
    StatusProgressDouble monitor;
    ErrorDialogDouble dialog;
    WorkAreaDouble work;
    UpdateHostDouble host{work.calls};
    LorixMainWindow window;
    ShellViews views;
    UpdateFlows flows{host, work, window, views};
};

TEST_F(UpdateFlowsAloneTest, WithoutAnAnswerTheStartGoesOnSilentlyWhileTheMenusSaySo) {
    // At start: no dialog, the window opens and the device is read all the same.
    EXPECT_EQ(flows.checkProgramVersionSync(), 1);
    EXPECT_EQ(host.calls, QStringList({"window shown", "main start"}));
    EXPECT_TRUE(dialog.shown.isEmpty());

    // From the menu: the lost connection is shown; Retry asks again, Cancel ends it where it is.
    host.calls.clear();
    dialog.answers = {ViewResultRetry, ViewResultCancel};
    flows.checkProgramVersionFromMenu();
    EXPECT_EQ(dialog.shown, QStringList({"CG2009", "CG2009"}));
    EXPECT_EQ(host.calls, QStringList({"reset", "reset"}));
}

} // namespace
} // namespace ZorivanLorix

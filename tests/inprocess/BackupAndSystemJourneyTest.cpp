// The backup and my-system pages as a user goes through them: the user-interaction manager in process
// with the built LorixCLI on a simulated device, against the stand-in account server. A backup is
// created, the device changed, the backup restored (the changed files are back, the new one is gone),
// updated and deleted; an installed map is removed from the my-system page (its file and its entry in
// the update registry are gone, the page lists the device as it is then); a signed-in user activates
// the latest map and is offered the download.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "gui/controllers/mysystem/MySystemController.h"
#include "gui/core/GuiLogger.h"
#include "gui/shell/UserInteractionManager.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/IQuestionView.h"
#include "gui/views/common/LorixMainWindow.h"
#include "gui/views/common/WelcomeView.h"
#include "gui/views/features/backup/BackupComponentView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/CreateBackupComponentView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "gui/views/features/mysystem/MySystemComponentView.h"
#include "gui/views/features/mysystem/MySystemView.h"
#include "tests/support/gui/ShellProbe.h"
#include "tests/support/gui/ShellProgramTree.h"
#include "tests/support/gui/SimulatedDevice.h"
#include "tests/support/gui/SimulatedDrives.h"

namespace ZorivanLorix {
namespace {

constexpr int kSystemPatienceMs = 60000;

QByteArray readSystemFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The end of the GUI log of the run (where a failed step says why).
QByteArray systemGuiLog(const SettingsTestTree& tree) {
    // The log's own thread writes it: what was logged so far first.
    GuiLogger::waitForProcessLog(120000);
    QByteArray text;
    QDirIterator logs(tree.path(QStringLiteral("config")), {QStringLiteral("Lorix_*.xml")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (logs.hasNext())
        text += readSystemFile(logs.next());
    return text.right(4000);
}

// The device: its software with one installed map (registered for removal) and a few user files.
void prepareDevice(const QString& drive) {
    writeDriveFile(
        drive + QStringLiteral("/ZORIVAN/version.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><software><brand>ZORIVAN</brand>"
        "<platform>NX4</platform><version>7.2</version><id>HW-1</id><productid>UID-1</productid>"
        "</software><map><name>Alps</name><company>Zorivan</company><version>1.0</version></map></config>\n");
    writeDriveFile(drive + QStringLiteral("/ZORIVAN/updates.xml"),
                   "<?xml version=\"1.0\"?>\n<updates><update install_location=\"storage_for_software\">"
                   "<company>Zorivan</company><name>Alps</name><version>1.0</version><update>0</update>"
                   "<uninstall>1</uninstall><file><client>Maps/alps.map</client></file>"
                   "<xmlentry><file>ZORIVAN/version.xml</file><key creationflag=\"3\"><base>config/map</base>"
                   "<condition>name/Alps</condition></key></xmlentry></update></updates>\n");
    writeDriveFile(drive + QStringLiteral("/Maps/alps.map"), QByteArray(3 * 1048576 / 2, 'm'));
    writeDriveFile(drive + QStringLiteral("/Routes/home.route"), "home");
    writeDriveFile(drive + QStringLiteral("/Settings/user.txt"), "original");
}

class BackupAndSystemJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell.server.setScenario(QJsonObject{
            {QStringLiteral("getSoftwareVersion"), serverResult("103")},
            {QStringLiteral("getSoftwareVersion2"), serverResult("103")},
            {QStringLiteral("registrations"), QJsonArray{QJsonObject{{"id", "R2"},
                                                                     {"name", "My car"},
                                                                     {"deviceUID", "UID-1"},
                                                                     {"hardwareID", "HW-1"},
                                                                     {"latestMapSupported", "true"}}}},
            {QStringLiteral("latestMap"), QJsonObject{{"check", "221"}, {"update", "100"}}},
            {QStringLiteral("displayNames"), true}});
        fillProgramTree(shell.tree, shell.server.port());
        drives.reset(new SimulatedDrives(shell.tree));
        prepareDevice(drives->internal());
    }
    const ShellViews& views() const { return ShellProbe::views(*shell.manager); }

    // A side-menu page once its button can be clicked.
    void open(const char* button) {
        QAbstractButton* menuButton = enabledMenuButton(*shell.manager, button);
        ASSERT_NE(menuButton, nullptr) << button;
        menuButton->click();
    }
    static void click(QWidget* parent, const char* name) { clickWhenShown(parent, name, kSystemPatienceMs); }
    static void confirm(IQuestionView* question) {
        ASSERT_TRUE(
            QTest::qWaitFor([question]() { return question->questionWidget()->isVisible(); }, kSystemPatienceMs));
        click(question->questionWidget(), "okPushButton");
    }
    // The success message of the operation, once the page shows it.
    QString message() {
        QLabel* label = views().confirmation->findChild<QLabel*>(QStringLiteral("confirmationMessageLabel"));
        (void)QTest::qWaitFor([this]() { return views().confirmation->isVisible(); }, kSystemPatienceMs);
        settle(*shell.manager);
        return views().confirmation->isVisible() ? label->text() : QStringLiteral("<no message>");
    }
    // The one row of the device's backup on the overview.
    BackupComponentView* backupRow() {
        QListWidget* list = views().backupManager->backupList();
        if (!QTest::qWaitFor([&]() { return views().backupManager->isVisible() && list->count() == 1; },
                             kSystemPatienceMs))
            return nullptr;
        return qobject_cast<BackupComponentView*>(list->itemWidget(list->item(0)));
    }
    QByteArray guiLog() const { return ZorivanLorix::systemGuiLog(shell.tree); }
    QString backupFolder() const { return shell.tree.path(QStringLiteral("data/ZORIVAN Lorix/Backup")); }

    ShellFixture shell;
    std::unique_ptr<SimulatedDrives> drives;
};

TEST_F(BackupAndSystemJourneyTest, ABackupIsCreatedRestoredUpdatedAndDeleted) {
    ASSERT_TRUE(shell.start());
    DialogWatch dialogs;

    // No backup yet: the create row proposes the server's name for the device type.
    open("m_backupButton");
    QListWidget* list = views().backupManager->backupList();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return views().backupManager->isVisible() && list->count() == 1; },
                                kSystemPatienceMs))
        << dialogs.descriptions.join(QLatin1Char('|')).toStdString() << guiLog().toStdString();
    settle(*shell.manager);
    // The page is the user's again: no busy state left behind by the reading and the server's name.
    EXPECT_EQ(ShellProbe::disabledButtonsCount(*shell.manager), 0);
    auto* create = qobject_cast<CreateBackupComponentView*>(list->itemWidget(list->item(0)));
    ASSERT_NE(create, nullptr);
    click(create, "pushButton");
    ASSERT_TRUE(views().createBackupView->isVisible());
    const QString name = views().createBackupView->getName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Backup_"))) << name.toStdString();
    EXPECT_NE(name, QStringLiteral("Backup_NX4_full")); // the server's name, not the platform
    click(views().createBackupView, "nextButton");
    EXPECT_EQ(message().toStdString(), "Create backup completed successfully!");
    EXPECT_TRUE(QDir(backupFolder() + QLatin1Char('/') + name).exists());

    // The device changes: a file edited, one deleted, one added.
    writeDriveFile(drives->internal() + QStringLiteral("/Settings/user.txt"), "changed");
    QFile::remove(drives->internal() + QStringLiteral("/Routes/home.route"));
    writeDriveFile(drives->internal() + QStringLiteral("/Routes/new.route"), "new");

    open("m_backupButton");
    BackupComponentView* row = backupRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name(), name);
    click(row, "restoreButton");
    confirm(views().backupRestoreQuestion);
    EXPECT_EQ(message().toStdString(), "Restore backup completed successfully!");
    EXPECT_EQ(readSystemFile(drives->internal() + QStringLiteral("/Settings/user.txt")), QByteArray("original"));
    EXPECT_EQ(readSystemFile(drives->internal() + QStringLiteral("/Routes/home.route")), QByteArray("home"));
    EXPECT_FALSE(QFile::exists(drives->internal() + QStringLiteral("/Routes/new.route")));
    // From here on the welcome page's own button opens the page (the side menu may still be busy).

    click(views().welcome, "backupButton");
    row = backupRow();
    ASSERT_NE(row, nullptr);
    click(row, "updateButton");
    confirm(views().backupUpdateQuestion);
    EXPECT_EQ(message().toStdString(), "Update backup completed successfully!");

    click(views().welcome, "backupButton");
    row = backupRow();
    ASSERT_NE(row, nullptr);
    click(row, "deleteButton");
    confirm(views().backupDeleteQuestion);
    EXPECT_EQ(message().toStdString(), "Delete backup completed successfully!");
    EXPECT_FALSE(QDir(backupFolder() + QLatin1Char('/') + name).exists());

    EXPECT_EQ(dialogs.descriptions, QStringList());
    EXPECT_EQ(
        clientEvents(shell.server, QStringLiteral("eventKey|resultCode|clientType")),
        (QStringList{QStringLiteral("clientType=ZORIVAN_NX4,eventKey=CREATE_BACKUP,resultCode=CB1010"),
                     QStringLiteral("clientType=ZORIVAN_NX4,eventKey=RESTORE_BACKUP,resultCode=CB1010"),
                     QStringLiteral("clientType=ZORIVAN_NX4,eventKey=CREATE_BACKUP,resultCode=CB1010")}));
}

TEST_F(BackupAndSystemJourneyTest, AnInstalledMapIsRemovedFromMySystem) {
    ASSERT_TRUE(shell.start());
    DialogWatch dialogs;
    open("m_systemButton");
    MySystemView* page =
        ShellProbe::mainWindow(*shell.manager)->findChild<MySystemView*>(QStringLiteral("MySystemView"));
    ASSERT_NE(page, nullptr);
    auto* maps = page->findChild<QListWidget*>(QStringLiteral("mapsListWidget"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return page->isVisible() && maps->count() == 1; }, kSystemPatienceMs));
    auto* alps = qobject_cast<MySystemComponentView*>(maps->itemWidget(maps->item(0)));
    ASSERT_NE(alps, nullptr);
    EXPECT_EQ(alps->name(), QStringLiteral("Alps"));
    EXPECT_EQ(alps->findChild<QLabel*>(QStringLiteral("sizeLabel"))->text(), QStringLiteral("1.5 MB"));
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("device_label"))->text(),
              QStringLiteral("ZORIVAN NX4"));

    click(alps, "deleteButton");
    confirm(views().mySystemFirstQuestion);
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() { return !QFile::exists(drives->internal() + QStringLiteral("/Maps/alps.map")); },
        kSystemPatienceMs));
    settle(*shell.manager);
    EXPECT_FALSE(readSystemFile(drives->internal() + QStringLiteral("/ZORIVAN/updates.xml")).contains("Alps"));
    EXPECT_FALSE(QFile::exists(drives->internal() + QStringLiteral("/lorix-action.xml")));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return page->isVisible() && maps->count() == 0; }, kSystemPatienceMs));
    EXPECT_EQ(dialogs.descriptions, QStringList());
}

TEST_F(BackupAndSystemJourneyTest, ASignedInUserActivatesTheLatestMapAndIsOfferedTheDownload) {
    // The remembered sign-in of the scenario's account.
    QByteArray settings = readSystemFile(shell.tree.userSettingsPath());
    settings.replace("<myZorivan><user/><pw/></myZorivan>",
                     "<myZorivan><user>" + AccountServerFixture::kTestEmail.toUtf8().toBase64() +
                         "</user><pw>" + AccountServerFixture::kTestPassword.toUtf8().toBase64() +
                         "</pw></myZorivan>");
    shell.tree.write(QStringLiteral("config/ZORIVAN Lorix/usersettings.xml"), settings);
    ASSERT_TRUE(shell.start());
    DialogWatch dialogs;
    open("m_systemButton");
    MySystemView* page =
        ShellProbe::mainWindow(*shell.manager)->findChild<MySystemView*>(QStringLiteral("MySystemView"));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return page->isVisible(); }, kSystemPatienceMs));
    shell.server.clearRequests();
    click(page, "lmgButton");
    IQuestionView* offer = views().mySystemSecondQuestion;
    ASSERT_TRUE(QTest::qWaitFor([offer]() { return offer->questionWidget()->isVisible(); }, kSystemPatienceMs))
        << dialogs.descriptions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shell.commands().contains(QStringLiteral("checkLatestMap")));
    EXPECT_TRUE(shell.commands().contains(QStringLiteral("updateLatestMap")));
    EXPECT_EQ(offer->questionWidget()->findChild<QAbstractButton*>(QStringLiteral("okPushButton"))->text(),
              QStringLiteral("Install Now"));
    EXPECT_EQ(
        offer->questionWidget()->findChild<QAbstractButton*>(QStringLiteral("cancelPushButton"))->text(),
        QStringLiteral("Install Later"));
    click(offer->questionWidget(), "cancelPushButton");
    EXPECT_FALSE(offer->questionWidget()->isVisible());
    EXPECT_EQ(dialogs.descriptions, QStringList());
}

} // namespace
} // namespace ZorivanLorix

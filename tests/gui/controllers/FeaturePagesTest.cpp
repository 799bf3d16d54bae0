// The feature pages against one recorded work area: the gate each asks for, the texts its opening sets
// (in the order the header and the panel show them) and its first request to the back end, what its
// part of the work-area reset hides, and which of its views' signals lead back to the welcome page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <memory>

#include "gui/controllers/backup/BackupPage.h"
#include "gui/controllers/csv/CsvPage.h"
#include "gui/controllers/kml/KmlPage.h"
#include "gui/controllers/manual/ManualPage.h"
#include "gui/controllers/mysystem/MySystemPage.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/GeneralConfirmationView.h"
#include "gui/views/common/WaitView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/CreateBackupView.h"
#include "gui/views/features/csv/CsvMainView.h"
#include "gui/views/features/kml/KmlManagerView.h"
#include "gui/views/features/mysystem/MySystemView.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/FeatureDoubles.h"
#include "tests/support/gui/KeysAsTexts.h"
#include "tests/support/gui/QueryManagerDouble.h"
#include "tests/support/gui/ServerPeersDouble.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

class FeaturePagesTest : public ::testing::Test {
protected:
    FeaturePagesTest() : success(&area), wait(&area), removalQuestion(&area), latestMapQuestion(&area) {
        backupCreatePage = new CreateBackupView(&area);
        for (IQuestionView*& question : backupQuestions)
            question = new DeleteBackupView(&area);
        backupOverview = new BackupManagerView(&area, backupCreatePage, backupQuestions[0],
                                               backupQuestions[1], backupQuestions[2]);
    }

    std::unique_ptr<KmlPage> tracks() {
        return std::make_unique<KmlPage>(work, &area, &success, &wait,
                                         ControllerPeers{&commands, &progress, &settings});
    }
    std::unique_ptr<CsvPage> poiFiles() {
        return std::make_unique<CsvPage>(work, &area,
                                         ControllerPeers{&commands, &progress, &settings, &devices});
    }
    std::unique_ptr<MySystemPage> mySystem() {
        MySystemPage::Roads roads;
        roads.downloadMaps = [this]() { roadsTaken << QStringLiteral("download"); };
        roads.openAgain = [this]() { roadsTaken << QStringLiteral("my system again"); };
        return std::make_unique<MySystemPage>(
            work, &area, &removalQuestion, &latestMapQuestion, roads,
            ControllerPeers{&commands, &progress, &settings, &devices, nullptr, &signIn});
    }

    std::unique_ptr<BackupPage> backups() {
        BackupPage::Views own;
        own.area = &area;
        own.overview = backupOverview;
        own.createPage = backupCreatePage;
        own.deleteQuestion = backupQuestions[0];
        own.restoreQuestion = backupQuestions[1];
        own.updateQuestion = backupQuestions[2];
        own.wait = &wait;
        own.messages = &success;
        BackupPage::Roads roads;
        roads.markMenuEntry = [this]() { roadsTaken << QStringLiteral("backup menu entry"); };
        roads.openAgain = [this]() { roadsTaken << QStringLiteral("backups again"); };
        roads.factoryRestore = [this]() { roadsTaken << QStringLiteral("device restore"); };
        return std::make_unique<BackupPage>(
            work, own, roads, ControllerPeers{&commands, &progress, &settings, &devices, &queries});
    }

    KeysAsTexts keys;
    QWidget area;
    GeneralConfirmationView success;
    WaitView wait;
    WorkAreaDouble work;
    CommandManagerDouble commands;
    FeatureProgressDouble progress;
    SettingsDouble settings;
    DeviceManagerDouble devices;
    SignInDouble signIn;
    QueryManagerDouble queries;
    // The area owns them: the delete, restore and update questions, the create page and the overview.
    IQuestionView* backupQuestions[3] = {};
    CreateBackupView* backupCreatePage = nullptr;
    BackupManagerView* backupOverview = nullptr;
    DeleteBackupView removalQuestion;
    DeleteBackupView latestMapQuestion;
    QStringList roadsTaken; // the ways a page leads into other menu roads
};

TEST_F(FeaturePagesTest, EachPageOpensBehindItsGateWithItsTextsAndItsFirstRequest) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<IFeaturePage>()> make;
        IFeaturePage::Gate gate;
        QStringList calls;
        QStringList commands;
    } rows[] = {
        {"tracks",
         [this]() { return tracks(); },
         IFeaturePage::Gate::Device,
         {"reset", "header 1324||Recorded tracks (.kml)", "info 1325"},
         {"getKmlFiles"}},
        {"POI files",
         [this]() { return poiFiles(); },
         IFeaturePage::Gate::Device,
         {"welcome", "info 1550", "header 1545||POI-Manager (CSV)"},
         {"getFiles"}},
        {"backups",
         [this]() { return backups(); },
         IFeaturePage::Gate::DeviceWithoutVersion,
         {"header 1320||Backup & Restore", "info 1425"},
         {"getBackups"}},
        // The page shows what the last device read brought: nothing is asked of the back end.
        {"my system",
         [this]() { return mySystem(); },
         IFeaturePage::Gate::Device,
         {"header 1331||My ZORIVAN device", "info 1332"},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<IFeaturePage> page = row.make();
        EXPECT_EQ(page->gate(), row.gate);
        work.calls.clear();
        commands.calls.clear();
        page->open();
        EXPECT_EQ(work.calls, row.calls);
        EXPECT_EQ(commands.calls, row.commands);
    }
}

TEST_F(FeaturePagesTest, TheResetHidesWhatThePageShowedAndItsBackButtonsLeadToTheWelcomePage) {
    area.show();
    const std::unique_ptr<KmlPage> kml = tracks();
    const std::unique_ptr<CsvPage> csv = poiFiles();
    const std::unique_ptr<MySystemPage> system = mySystem();
    const struct {
        const char* name;
        IFeaturePage* page;
        QWidget* shown;
        std::function<void()> back;
    } rows[] = {
        {"tracks", kml.get(), kml->view(), [&kml]() { Q_EMIT kml->view()->showWelcomeWidget_signal(); }},
        {"the second track list", kml.get(), kml->secondView(),
         [&kml]() { Q_EMIT kml->secondView()->showWelcomeWidget_signal(); }},
        {"POI files", csv.get(), csv->controller()->mainView(),
         [&csv]() { Q_EMIT csv->controller()->csvMainViewHidden(); }},
        {"my system", system.get(), system->controller()->view(),
         [&system]() { Q_EMIT system->controller()->return_clicked(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.shown->show();
        row.page->reset();
        EXPECT_FALSE(row.shown->isVisible());

        work.calls.clear();
        row.back();
        EXPECT_EQ(work.calls, QStringList{QStringLiteral("welcome")});
    }
}

// The my-system page leads into two other roads of its own: the download after the latest-map question,
// and the page again once a component was removed (so the lists show what is left).
TEST_F(FeaturePagesTest, TheMySystemPageLeadsToTheDownloadAndBackToItself) {
    const std::unique_ptr<MySystemPage> system = mySystem();
    Q_EMIT system->controller()->DownloadMap();
    EXPECT_EQ(roadsTaken, QStringList{QStringLiteral("download")});
    roadsTaken.clear();
    Q_EMIT system->controller()->ContentDeleted();
    EXPECT_EQ(roadsTaken, QStringList{QStringLiteral("my system again")});
    EXPECT_TRUE(work.calls.isEmpty());
}

// The backup page marks the side menu's entry when the menu opens it; the download's offer opens the same
// page through its second entry, which empties the header and marks nothing. A retried operation opens
// the page again through its menu road, and the overview's factory reset leads into the device restore.
TEST_F(FeaturePagesTest, TheBackupPageOpensFromTheMenuAndFromTheDownloadAndLeadsOnItsRoads) {
    const std::unique_ptr<BackupPage> page = backups();
    page->open();
    EXPECT_EQ(roadsTaken, QStringList{QStringLiteral("backup menu entry")});

    roadsTaken.clear();
    work.calls.clear();
    commands.calls.clear();
    const std::unique_ptr<IFeaturePage> fromDownload = page->fromDownloadEntry();
    EXPECT_EQ(fromDownload->gate(), IFeaturePage::Gate::None);
    fromDownload->open();
    EXPECT_EQ(work.calls, QStringList{QStringLiteral("header ")});
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("getBackups")});
    EXPECT_TRUE(roadsTaken.isEmpty());

    work.calls.clear();
    Q_EMIT page->controller()->showWelcomeWidget_signal();
    EXPECT_EQ(work.calls, QStringList{QStringLiteral("welcome")});
    Q_EMIT page->controller()->retrySelected();
    Q_EMIT backupOverview->factoryRestoreSelected();
    EXPECT_EQ(roadsTaken, (QStringList{QStringLiteral("backups again"), QStringLiteral("device restore")}));
}

class DeviceWithManual : public DeviceManagerDouble {
public:
    QString manualUrl;
    QString getManualUrl() override { return manualUrl; }
};

// The manual has no page: the welcome title stays, and the address the device gives opens in the
// browser; a device without one opens nothing.
TEST_F(FeaturePagesTest, TheManualOpensTheDevicesAddressInTheBrowser) {
    RegisteredDesktop desktop;
    DeviceWithManual devices;
    ManualPage manual(work, ControllerPeers{nullptr, nullptr, nullptr, &devices});
    EXPECT_EQ(manual.gate(), IFeaturePage::Gate::Device);
    const struct {
        const char* name;
        QString address;
        QList<QUrl> opened;
    } rows[] = {
        {"with an address",
         QStringLiteral("https://example.org/manual.pdf"),
         {QUrl(QStringLiteral("https://example.org/manual.pdf"))}},
        {"without", QString(), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        devices.manualUrl = row.address;
        work.calls.clear();
        const int before = desktop.opened().size();
        manual.open();
        EXPECT_EQ(work.calls, QStringList{QStringLiteral("header 1313||Welcome")});
        EXPECT_EQ(desktop.opened().mid(before), row.opened);
    }
}

} // namespace
} // namespace ZorivanLorix

// The menu table: every menu choice empties the work area as its handler must and then reaches its
// own Run slot of the real workflow controller, whose gate opens that choice's page.
#include <gtest/gtest.h>

#include <QSet>

#include "gui/core/StartFileReader.h"
#include "gui/shell/MenuTable.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/WorkflowHostDouble.h"

namespace ZorivanLorix {
namespace {

class MenuHostDouble : public IMenuTableHost {
public:
    QStringList calls;
    void resetToWelcomePage() override { calls << QStringLiteral("reset"); }
    void slot_showWelcomeWidget() override { calls << QStringLiteral("welcome"); }
    void slotShowWelcomeWidgetWithoutBannerRequest() override {
        calls << QStringLiteral("welcome without banner");
    }
    void setHeaderTitle(const QString& title) override { calls << QStringLiteral("header ") + title; }
};

class MenuTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        accounts.loggedIn = true; // the account gates go straight to the registration
        workflowHost.accounts = &accounts;
        workflow.init(&workflowHost, &devices, &accounts, &startFile);
        table.attach(&workflow);
    }

    DeviceHelperFactoryDouble machines; // before the controller, which makes its updaters with it
    DeviceManagerDouble devices;
    AccountDouble accounts;
    ErrorDialogDouble dialog;
    WorkflowHostDouble workflowHost;
    StartFileReader startFile{QString()};
    WorkflowController workflow;
    MenuHostDouble menuHost;
    MenuTable table{menuHost};
};

TEST_F(MenuTableTest, EveryChoiceResetsAsItsHandlerDoesAndReachesItsWorkflowMember) {
    const struct {
        const char* name;
        MenuChoice choice;
        QStringList before;
        MenuTable::Run run;
        const char* reached; // what the workflow controller's gate called of its host
    } rows[] = {
        {"backup",
         MenuChoice::BackupRestore,
         {"reset"},
         &WorkflowController::RunBackupAndRestore,
         "backup page"},
        {"download",
         MenuChoice::DownloadContent,
         {"reset"},
         &WorkflowController::RunDownloadContent,
         "download page"},
        {"tracks", MenuChoice::KmlFiles, {"reset"}, &WorkflowController::RunKmlFiles, "kml page"},
        {"device software",
         MenuChoice::UpdateSoftware,
         {"reset"},
         &WorkflowController::RunSoftwareUpdate,
         "device software check"},
        {"my system", MenuChoice::MySystem, {"reset"}, &WorkflowController::RunMySystem, "my system page"},
        {"shop", MenuChoice::Shop, {"reset"}, &WorkflowController::RunShop, "shop page"},
        // The translator of this test program knows no texts: the key is the title.
        {"manual",
         MenuChoice::Manual,
         {"reset", "header 1334||Manual"},
         &WorkflowController::RunManual,
         "manual"},
        {"register",
         MenuChoice::RegisterNewDevice,
         {"reset"},
         &WorkflowController::RunRegisterNewDevice,
         "register page"},
        {"rename",
         MenuChoice::UpdateDeviceRegistration,
         {"welcome without banner"},
         &WorkflowController::RunUpdateRegistration,
         "update registration page"},
        {"contacts",
         MenuChoice::ImportContacts,
         {"welcome"},
         &WorkflowController::RunImportContacts,
         "contacts page"},
        {"POI files", MenuChoice::GetFiles, {"welcome"}, &WorkflowController::RunCsvFiles, "csv page"},
        {"web import", MenuChoice::Web2Pnd, {"welcome"}, &WorkflowController::RunWeb2Pnd, "web import"},
    };
    QSet<int> chosen;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        chosen.insert(static_cast<int>(row.choice));
        // The route itself: the host's reset first, then the gate of the right member.
        menuHost.calls.clear();
        workflowHost.calls.clear();
        table.choose(row.choice);
        EXPECT_EQ(menuHost.calls, row.before);
        EXPECT_EQ(workflowHost.calls, QStringList{QLatin1String(row.reached)});

        // The table names that member for the choice (so the seam of the shell's own test sees it too).
        QList<MenuTable::Run> reached;
        table.setRunner([&reached](MenuTable::Run run) { reached << run; });
        table.choose(row.choice);
        table.setRunner({});
        ASSERT_EQ(reached.size(), 1);
        EXPECT_TRUE(reached.first() == row.run);
    }
    // Every choice the table knows is among the rows.
    EXPECT_EQ(chosen.size(), static_cast<int>(MenuTable::rows().size()));
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(MenuTableTest, TheStartWorkflowsTakeTheSameRoadWithoutAReset) {
    table.run(&WorkflowController::RunInitialialization);
    EXPECT_TRUE(menuHost.calls.isEmpty());
    EXPECT_EQ(workflowHost.calls,
              QStringList({"program check", "site", "banner", "initial login", "main start +flag"}));

    // Without a controller (a start that failed before it was made) nothing runs.
    MenuTable alone{menuHost};
    alone.choose(MenuChoice::Shop);
    EXPECT_EQ(menuHost.calls, QStringList{"reset"});
}

} // namespace
} // namespace ZorivanLorix

// The menu table: every menu choice empties the work area as its handler must and then reaches its
// feature's entry through the real workflow controller, whose gate (none for the entries without one)
// opens that choice's page.
#include <gtest/gtest.h>

#include <QSet>

#include "gui/core/StartFileReader.h"
#include "gui/shell/MenuTable.h"
#include "tests/support/gui/DeviceHelperFactoryDouble.h"
#include "tests/support/gui/DeviceManagerDouble.h"
#include "tests/support/gui/ErrorDialogDouble.h"
#include "tests/support/gui/FeaturePageDouble.h"
#include "tests/support/gui/KeysAsTexts.h"
#include "tests/support/gui/WorkAreaDouble.h"
#include "tests/support/gui/WorkflowHostDouble.h"

namespace ZorivanLorix {
namespace {

class MenuTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        accounts.loggedIn = true; // the account gates go straight to the registration
        workflowHost.accounts = &accounts;
        workflow.init(&workflowHost, &workflowHost, &devices, &accounts, &startFile);
        table.attach(&workflow);
        const struct {
            MenuChoice choice;
            IFeaturePage::Gate gate;
            const char* name;
        } entries[] = {
            {MenuChoice::BackupRestore, IFeaturePage::Gate::DeviceWithoutVersion, "backup page"},
            {MenuChoice::BackupFromDownload, IFeaturePage::Gate::None, "backup from download"},
            {MenuChoice::DownloadContent, IFeaturePage::Gate::RegistrationWithMaps, "download page"},
            {MenuChoice::KmlFiles, IFeaturePage::Gate::Device, "kml page"},
            {MenuChoice::UpdateSoftware, IFeaturePage::Gate::DeviceWithAnySoftware, "device software check"},
            {MenuChoice::RegisterNewDevice, IFeaturePage::Gate::SignedInDevice, "register page"},
            {MenuChoice::UpdateDeviceRegistration, IFeaturePage::Gate::Registration,
             "update registration page"},
            {MenuChoice::Manual, IFeaturePage::Gate::Device, "manual"},
            {MenuChoice::ImportContacts, IFeaturePage::Gate::Device, "contacts page"},
            {MenuChoice::MySystem, IFeaturePage::Gate::Device, "my system page"},
            {MenuChoice::Shop, IFeaturePage::Gate::Registration, "shop page"},
            {MenuChoice::GetFiles, IFeaturePage::Gate::Device, "csv page"},
            {MenuChoice::Web2Pnd, IFeaturePage::Gate::DeviceRead, "web import"},
            {MenuChoice::DeviceRestore, IFeaturePage::Gate::None, "restore introduction"},
            {MenuChoice::DeviceRestoreSteps, IFeaturePage::Gate::None, "restore steps"},
            {MenuChoice::Language, IFeaturePage::Gate::None, "language list"},
            {MenuChoice::ShopFromStart, IFeaturePage::Gate::Registration, "custom shop page"},
            {MenuChoice::DownloadFromStart, IFeaturePage::Gate::Registration, "custom download page"},
            {MenuChoice::Settings, IFeaturePage::Gate::None, "settings page"},
            {MenuChoice::About, IFeaturePage::Gate::None, "about box"},
            {MenuChoice::Feedback, IFeaturePage::Gate::None, "feedback form"},
            {MenuChoice::Exit, IFeaturePage::Gate::None, "exit"},
        };
        for (const auto& entry : entries)
            table.setPage(entry.choice,
                          std::make_unique<FeaturePageDouble>(entry.gate, workflowHost.calls, entry.name));
    }

    KeysAsTexts keys;                   // whatever translator an earlier test left installed
    DeviceHelperFactoryDouble machines; // before the controller, which makes its updaters with it
    DeviceManagerDouble devices;
    AccountDouble accounts;
    ErrorDialogDouble dialog;
    WorkflowHostDouble workflowHost;
    StartFileReader startFile{QString()};
    WorkflowController workflow;
    WorkAreaDouble work;
    MenuTable table{work};
};

TEST_F(MenuTableTest, EveryChoiceResetsAsItsHandlerDoesAndReachesItsEntryThroughItsGate) {
    const struct {
        const char* name;
        MenuChoice choice;
        QStringList before;
        const char* reached; // what the workflow controller's gate opened
    } rows[] = {
        {"backup", MenuChoice::BackupRestore, {"reset"}, "backup page"},
        // The download's offer to back up first opens over the offer itself.
        {"backup from download", MenuChoice::BackupFromDownload, {}, "backup from download"},
        {"download", MenuChoice::DownloadContent, {"reset"}, "download page"},
        {"tracks", MenuChoice::KmlFiles, {"reset"}, "kml page"},
        {"device software", MenuChoice::UpdateSoftware, {"reset"}, "device software check"},
        {"my system", MenuChoice::MySystem, {"reset"}, "my system page"},
        {"shop", MenuChoice::Shop, {"reset"}, "shop page"},
        // The texts are their keys here: the key is the title.
        {"manual", MenuChoice::Manual, {"reset", "header 1334||Manual"}, "manual"},
        {"register", MenuChoice::RegisterNewDevice, {"reset"}, "register page"},
        {"rename",
         MenuChoice::UpdateDeviceRegistration,
         {"welcome without banner"},
         "update registration page"},
        {"contacts", MenuChoice::ImportContacts, {"welcome"}, "contacts page"},
        {"POI files", MenuChoice::GetFiles, {"welcome"}, "csv page"},
        {"web import", MenuChoice::Web2Pnd, {"welcome"}, "web import"},
        // The introduction makes the window forget the device itself; its steps follow it.
        {"factory reset", MenuChoice::DeviceRestore, {}, "restore introduction"},
        {"factory reset's steps", MenuChoice::DeviceRestoreSteps, {}, "restore steps"},
        {"first start's language", MenuChoice::Language, {}, "language list"},
        // The start file's shop and download open over whatever the start shows.
        {"start file's shop", MenuChoice::ShopFromStart, {}, "custom shop page"},
        {"start file's download", MenuChoice::DownloadFromStart, {}, "custom download page"},
        {"settings", MenuChoice::Settings, {"reset"}, "settings page"},
        // The about box and the exit question open over whatever shows.
        {"about", MenuChoice::About, {}, "about box"},
        {"feedback", MenuChoice::Feedback, {"reset"}, "feedback form"},
        {"exit", MenuChoice::Exit, {}, "exit"},
    };
    QSet<int> chosen;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        chosen.insert(static_cast<int>(row.choice));
        // The route itself: the host's reset first, then the gate of the right member.
        work.calls.clear();
        workflowHost.calls.clear();
        table.choose(row.choice);
        EXPECT_EQ(work.calls, row.before);
        EXPECT_EQ(workflowHost.calls, QStringList{QLatin1String(row.reached)});

        // The table names that member or entry for the choice (so the seam of the shell's own test sees
        // it too).
        QList<MenuTable::Road> reached;
        table.setRunner([&reached](const MenuTable::Road& road) { reached << road; });
        table.choose(row.choice);
        table.setRunner({});
        ASSERT_EQ(reached.size(), 1);
        EXPECT_FALSE(reached.first().run);
        EXPECT_EQ(reached.first().page, table.page(row.choice));
    }
    // Every choice the table knows is among the rows.
    EXPECT_EQ(chosen.size(), static_cast<int>(MenuTable::rows().size()));
    EXPECT_TRUE(dialog.shown.isEmpty());
}

TEST_F(MenuTableTest, TheStartWorkflowsTakeTheSameRoadWithoutAReset) {
    table.run(&WorkflowController::RunInitialialization);
    EXPECT_TRUE(work.calls.isEmpty());
    EXPECT_EQ(workflowHost.calls,
              QStringList({"program check", "site", "banner", "initial login", "main start +flag"}));

    // The start's road into the device software update runs its gate without the reset.
    workflowHost.calls.clear();
    table.enter(MenuChoice::UpdateSoftware);
    EXPECT_TRUE(work.calls.isEmpty());
    EXPECT_EQ(workflowHost.calls, QStringList{"device software check"});

    // Without a controller (a start that failed before it was made) nothing runs.
    MenuTable alone{work};
    alone.choose(MenuChoice::Shop);
    EXPECT_EQ(work.calls, QStringList{"reset"});
}

} // namespace
} // namespace ZorivanLorix

// The menu table, row by row: every choice empties the work area as its row says and then reaches its
// own entry through the real workflow controller, whose gate opens that choice's page.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "gui/core/ServerFlow.h"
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
        workflow.init(&workflowHost, &workflowHost,
                      ProgramPeers{nullptr, nullptr, nullptr, &devices, nullptr, &accounts}, &startFile);
        table.attach(&workflow);
        // Every row's entry is a double behind the registration gate, which the signed-in account passes
        // on to the entry.
        for (const MenuTable::Row& row : MenuTable::rows())
            table.setPage(row.choice, std::make_unique<FeaturePageDouble>(IFeaturePage::Gate::Registration,
                                                                          workflowHost.calls,
                                                                          entryName(row.choice).c_str()));
    }

    static std::string entryName(MenuChoice choice) {
        return "entry " + std::to_string(static_cast<int>(choice));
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

TEST_F(MenuTableTest, EveryChoiceEmptiesTheWorkAreaAsItsRowSaysAndReachesItsEntryThroughItsGate) {
    // What the work area hears before the entry, for each way a row empties it.
    const std::map<MenuTable::Before, QStringList> before = {
        {MenuTable::Before::Reset, {"reset"}},
        {MenuTable::Before::WelcomePage, {"welcome"}},
        {MenuTable::Before::WelcomePageWithoutBanner, {"welcome without banner"}},
        {MenuTable::Before::Nothing, {}},
    };
    std::set<MenuChoice> chosen;
    for (const MenuTable::Row& row : MenuTable::rows()) {
        const std::string name = entryName(row.choice);
        SCOPED_TRACE(name);
        EXPECT_TRUE(chosen.insert(row.choice).second) << "a second row for the same choice";
        // The route itself: the work area first (the texts are their keys here: the key is the title),
        // then the gate of the row's own entry.
        QStringList expected = before.at(row.before);
        if (row.headerKey)
            expected << QStringLiteral("header ") + QLatin1String(row.headerKey);
        work.calls.clear();
        workflowHost.calls.clear();
        table.choose(row.choice);
        EXPECT_EQ(work.calls, expected);
        EXPECT_EQ(workflowHost.calls, QStringList{QString::fromStdString(name)});

        // The table names that entry for the choice (so the seam of the shell's own test sees it too).
        QList<MenuTable::Road> reached;
        table.setRunner([&reached](const MenuTable::Road& road) { reached << road; });
        table.choose(row.choice);
        table.setRunner({});
        ASSERT_EQ(reached.size(), 1);
        EXPECT_FALSE(reached.first().run);
        EXPECT_EQ(reached.first().page, table.page(row.choice));
    }
    // Every choice up to the last one the rows name has its row.
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.size(), static_cast<size_t>(*chosen.rbegin()) + 1);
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
    EXPECT_EQ(workflowHost.calls, QStringList{QString::fromStdString(entryName(MenuChoice::UpdateSoftware))});

    // Without a controller (a start that failed before it was made) nothing runs.
    MenuTable alone{work};
    alone.choose(MenuChoice::Shop);
    EXPECT_EQ(work.calls, QStringList{"reset"});
}

// A page's road into another choice and the start's workflow are each a request of their own: a new flow
// of server requests begins before their work. A choice taken by the wiring's row runs in the flow that
// the row began.
TEST_F(MenuTableTest, APagesRoadIntoAChoiceAndTheStartsWorkflowBeginAFlowButTakingAChoiceDoesNot) {
    QList<int> flowsAtWork;
    table.setRunner([&flowsAtWork](const MenuTable::Road&) { flowsAtWork << ServerFlow::current(); });
    const struct {
        const char* road;
        std::function<void()> follow;
        int flowsBegun;
    } roads[] = {
        {"a page's road into a choice", [this]() { table.choose(MenuChoice::Shop); }, 1},
        {"the start's workflow", [this]() { table.startWorkflow(); }, 1},
        {"a choice in the caller's flow", [this]() { table.take(MenuChoice::Shop); }, 0},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        flowsAtWork.clear();
        const int before = ServerFlow::current();
        road.follow();
        EXPECT_EQ(ServerFlow::current(), before + road.flowsBegun);
        EXPECT_EQ(flowsAtWork, QList<int>{before + road.flowsBegun});
    }
}

} // namespace
} // namespace ZorivanLorix

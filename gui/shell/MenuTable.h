#pragma once
// The menu roads: every menu choice (menu action, side-menu button, welcome-page panel) that leads to
// a feature first empties the work area and then hands the user to one Run slot of the workflow
// controller, whose gate opens the page. The table names that slot as a member, so a choice can only
// reach a slot that exists.

#include <functional>
#include <vector>

#include "gui/shell/IMenuTableHost.h"
#include "gui/shell/WorkflowController.h"

namespace ZorivanLorix {

enum class MenuChoice {
    BackupRestore,
    DownloadContent,
    KmlFiles,
    UpdateSoftware,
    MySystem,
    Shop,
    Manual,
    RegisterNewDevice,
    UpdateDeviceRegistration,
    ImportContacts,
    GetFiles,
    Web2Pnd,
};

class MenuTable {
public:
    using Run = void (WorkflowController::*)();
    // What comes before the Run slot.
    enum class Before {
        Reset,                    // the work area emptied down to the welcome page
        WelcomePage,              // the welcome page, asking for the banner while none was shown
        WelcomePageWithoutBanner, // the welcome page alone
    };
    struct Row {
        MenuChoice choice;
        Before before;
        const char* headerKey; // a title set after the reset, or null
        Run run;
    };

    // One row per choice.
    static const std::vector<Row>& rows();

    explicit MenuTable(IMenuTableHost& host);
    void attach(WorkflowController* workflow) { m_workflow = workflow; }

    void choose(MenuChoice choice);
    // Calls that member of the attached workflow controller (the start workflows take this road too).
    void run(Run member);
    // Replaces how run calls the member, so that a test sees which member a road reaches.
    void setRunner(std::function<void(Run)> runner) { m_runner = std::move(runner); }

private:
    IMenuTableHost& m_host;
    WorkflowController* m_workflow = nullptr;
    std::function<void(Run)> m_runner;
};

} // namespace ZorivanLorix

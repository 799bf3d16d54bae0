#pragma once
// The menu roads: every menu choice (menu action, side-menu button, welcome-page panel) first empties
// the work area as its row says and then hands the user to the feature's entry, which the workflow
// controller opens behind the entry's gate. The rows are the one place in the shell that names a
// feature's page; the start workflows reach the workflow controller through the same table.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "gui/core/IFeaturePage.h"
#include "gui/shell/WorkflowController.h"

namespace ZorivanLorix {

class IWorkArea;
class PageSwitcher;
struct ShellViews;

enum class MenuChoice {
    BackupRestore,
    BackupFromDownload,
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
    // The start file's roads into the shop and the download list.
    ShopFromStart,
    DownloadFromStart,
    Settings,
    About,
    Feedback,
    Exit,
    // The factory reset's introduction, and its steps at once for a signed-in user.
    DeviceRestore,
    DeviceRestoreSteps,
    // The first start's language choice.
    Language,
};

class MenuTable {
public:
    using Run = void (WorkflowController::*)();
    // Makes a feature's entry with its controllers and views, in the shell's work area; the table is the
    // road of the page's own ways into other choices.
    using MakePage = std::unique_ptr<IFeaturePage> (*)(IWorkArea& work, const ShellViews& views,
                                                       MenuTable& table);
    // What comes before the feature.
    enum class Before {
        Reset,                    // the work area emptied down to the welcome page
        WelcomePage,              // the welcome page, asking for the banner while none was shown
        WelcomePageWithoutBanner, // the welcome page alone
        Nothing,                  // the page opens over what is shown
    };
    struct Row {
        MenuChoice choice;
        Before before;
        const char* headerKey; // a title set after the reset, or null
        MakePage page;         // makes the feature's entry
    };
    // Where a choice or a start workflow leads: the entry made for the choice, or the workflow's slot.
    struct Road {
        Run run = nullptr;
        IFeaturePage* page = nullptr;
    };

    // One row per choice.
    static const std::vector<Row>& rows();

    // The shell's own roads that pages lead into; the owner fills them before the pages are made.
    struct ShellRoads {
        std::function<int()> login;          // the modal login dialog; its ViewResult
        std::function<void()> removeDevice;  // the safe removal of the current device
        std::function<void()> banner;        // the welcome page's banner, asked of the server
        std::function<void()> refreshDevice; // the panel redrawn with the device as now read or registered
        std::function<void()> updateDeviceActions; // the window's actions the device's software allows
        std::function<bool()> settingsOpening;     // see settingsOpening()
        std::function<void(bool)> settingsSaved;   // see settingsSaved()
    };

    // The work area empties before a choice.
    explicit MenuTable(IWorkArea& work);
    ~MenuTable();
    void attach(WorkflowController* workflow) { m_workflow = workflow; }

    // Makes the entry of every row that has one and adds its reset to the work area's, and the transfer
    // of the start file's file; the start file's entries (that transfer, its shop and its download) and the
    // device software's offer go to the attached workflow controller.
    void createPages(PageSwitcher& pages);
    // The entry a choice opens (a test gives its own); null before it is made.
    void setPage(MenuChoice choice, std::unique_ptr<IFeaturePage> page);
    IFeaturePage* page(MenuChoice choice) const;

    void choose(MenuChoice choice);
    // The device restore, which a page's way out may lead into (it is no page of the table).
    void restoreDevice() { choose(MenuChoice::DeviceRestore); }
    ShellRoads& shellRoads() { return m_shellRoads; }
    // The shell's ways out of a page that are no page of the table; a road the owner left empty does
    // nothing.
    void refreshDevice() { follow(m_shellRoads.refreshDevice); }
    void ejectDevice() { follow(m_shellRoads.removeDevice); }
    void updateDeviceActions() { follow(m_shellRoads.updateDeviceActions); }
    void showWelcomePageWithoutBanner();
    // The settings page's ways into the start road: its opening announced (true when it follows the first
    // start's language choice), and a save's part beyond the page.
    bool settingsOpening() { return m_shellRoads.settingsOpening && m_shellRoads.settingsOpening(); }
    void settingsSaved(bool firstStart) {
        if (m_shellRoads.settingsSaved)
            m_shellRoads.settingsSaved(firstStart);
    }
    // The page of a choice opened at once, without what comes before it and without its gate.
    void openPage(MenuChoice choice) {
        if (IFeaturePage* entry = page(choice))
            entry->open();
    }
    // The page of a choice through its gate, without what comes before it (the start's road into the
    // device software update).
    void enter(MenuChoice choice);
    // Calls that member of the attached workflow controller (the start workflows take this road too).
    void run(Run member);
    // Replaces where a choice or run goes, so that a test sees which road it reaches.
    void setRunner(std::function<void(const Road&)> runner) { m_runner = std::move(runner); }

private:
    void follow(const Road& road);
    static void follow(const std::function<void()>& road) {
        if (road)
            road();
    }

    IWorkArea& m_work;
    ShellRoads m_shellRoads;
    WorkflowController* m_workflow = nullptr;
    std::function<void(const Road&)> m_runner;
    std::map<MenuChoice, std::unique_ptr<IFeaturePage>> m_pages;
    std::unique_ptr<IFeaturePage> m_startFileTransfer;
    std::unique_ptr<IFeaturePage> m_softwareOffer;
};

} // namespace ZorivanLorix

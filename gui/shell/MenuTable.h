#pragma once
// The menu roads: every menu choice (menu action, side-menu button, welcome-page panel, a page's own
// button) first empties the work area as its row says and then hands the user to the feature's entry,
// which the workflow controller opens behind the entry's gate. The rows (MenuRows.cpp) are the one place
// in the shell that names a feature's page: each names the page's maker and the signals that make its
// choice. The start workflows reach the workflow controller through the same table. Each choice is a
// user's request, a new flow of server requests: the wiring's choice rows begin it before they take the
// choice, and a page's road into a choice begins it the same way (UserRequest.h).

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "gui/controllers/PageViews.h"
#include "gui/core/IFeaturePage.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/MenuChoice.h"
#include "gui/shell/WorkflowController.h"

namespace ZorivanLorix {

class IWorkArea;
class PageSwitcher;

class MenuTable : public IMenuRoads {
public:
    using Run = void (WorkflowController::*)();
    // Makes a feature's entry with its controllers and views, in the shell's work area; the table is the
    // road of the page's own ways into other choices. A page's maker lives beside the page.
    using MakePage = std::unique_ptr<IFeaturePage> (*)(IWorkArea& work, const PageViews& views,
                                                       IMenuRoads& table);
    // A signal that makes a row's choice: its sender among the shell's views (null where the window has
    // none), and the connection of that sender's signal to a slot, in the context's lifetime.
    struct Trigger {
        QMetaMethod signal;
        std::function<QObject*(const PageViews&)> sender;
        std::function<QMetaObject::Connection(QObject* sender, const QObject* context, std::function<void()>)>
            connect;
    };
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
        const char* headerKey;         // a title set after the reset, or null
        MakePage page;                 // makes the feature's entry
        std::vector<Trigger> triggers; // the window's actions and the pages' signals that choose it
    };
    // Where a choice or a start workflow leads: the entry made for the choice, or the workflow's slot.
    struct Road {
        Run run = nullptr;
        IFeaturePage* page = nullptr;
    };

    // One row per choice, in the order their entries are made: a second entry follows the row of the
    // page that makes it.
    static const std::vector<Row>& rows();
    // The signal of a view of the shell that makes a choice.
    template <class Sender, class Signal> static Trigger on(Sender* PageViews::*part, Signal signal) {
        Trigger trigger;
        trigger.signal = QMetaMethod::fromSignal(signal);
        trigger.sender = [part](const PageViews& views) -> QObject* { return views.*part; };
        trigger.connect = [signal](QObject* sender, const QObject* context, std::function<void()> slot) {
            return QObject::connect(static_cast<Sender*>(sender), signal, context, std::move(slot));
        };
        return trigger;
    }
    // A feature's second entry, made by the page of the choice `of`, whose row comes before it.
    template <class Page, MenuChoice of, std::unique_ptr<IFeaturePage> (Page::*entry)()>
    static std::unique_ptr<IFeaturePage> secondEntry(IWorkArea&, const PageViews&, IMenuRoads& table) {
        auto* page = dynamic_cast<Page*>(table.page(of));
        return page ? (page->*entry)() : nullptr;
    }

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
    ~MenuTable() override;
    void attach(WorkflowController* workflow) { m_workflow = workflow; }

    // Makes the entry of every row that has one, in the rows' order, and adds its reset to the work
    // area's; the start file's entries (its transfer, its shop and its download) and the device
    // software's offer go to the attached workflow controller.
    void createPages(PageSwitcher& pages);
    // The entry a choice opens (a test gives its own); null before it is made.
    void setPage(MenuChoice choice, std::unique_ptr<IFeaturePage> page);
    IFeaturePage* page(MenuChoice choice) const override;

    // A page's road into another choice (or the shell's own): a user's request, in a flow of its own.
    void choose(MenuChoice choice) override;
    // The choice in the caller's flow: what comes before it as its row says, then its entry.
    void take(MenuChoice choice);
    ShellRoads& shellRoads() { return m_shellRoads; }
    // The shell's ways out of a page that are no page of the table; a road the owner left empty does
    // nothing.
    int login() override;
    void ejectDevice() override { follow(m_shellRoads.removeDevice); }
    void requestBanner() override { follow(m_shellRoads.banner); }
    void refreshDevice() override { follow(m_shellRoads.refreshDevice); }
    void updateDeviceActions() override { follow(m_shellRoads.updateDeviceActions); }
    void showWelcomePageWithoutBanner() override;
    bool settingsOpening() override { return m_shellRoads.settingsOpening && m_shellRoads.settingsOpening(); }
    void settingsSaved(bool firstStart) override {
        if (m_shellRoads.settingsSaved)
            m_shellRoads.settingsSaved(firstStart);
    }
    // The start's workflow, in a flow of its own.
    void startWorkflow() override;
    // The page of a choice opened at once, without what comes before it and without its gate.
    void openPage(MenuChoice choice) {
        if (IFeaturePage* entry = page(choice))
            entry->open();
    }
    // The page of a choice through its gate, without what comes before it (the start's road into the
    // device software update).
    void enter(MenuChoice choice);
    // Calls that member of the attached workflow controller (the start workflows take this road too), in
    // the caller's flow.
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
};

} // namespace ZorivanLorix

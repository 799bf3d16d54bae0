#pragma once
// The settings page over the emptied work area. Its opening right after the first start's language
// choice is the first start's (without the consent group); its Save reaches the rest of the window
// through the shell, and a later save then returns to the welcome page.

#include <functional>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/settings/SettingsController.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class IWorkArea;
class LorixMainMenu;
class SettingsView;
class WelcomeView;
class IMenuRoads;
struct PageViews;

class SettingsPage : public IFeaturePage {
public:
    struct Views {
        SettingsView* page = nullptr;
        QWidget* languageSelection = nullptr; // the first start's language list
        LorixMainMenu* menu = nullptr;
        WelcomeView* welcome = nullptr;
    };
    struct Roads {
        // Asked as the page opens, which the shell hears of: true when it follows the first start's language
        // choice.
        std::function<bool()> opening;
        // A save's part beyond the page (the device panel, the layout direction, the first start going
        // on), with the first-start flag of the opening.
        std::function<void(bool firstStart)> saved;
    };
    // Both the page and the language list are required; without them the start ends (CG2008).
    SettingsPage(IWorkArea& work, const Views& views, Roads roads);
    // The managers the controller works with; those left null are the program's own.
    SettingsPage(IWorkArea& work, const Views& views, Roads roads, const ControllerPeers& managers);
    ~SettingsPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::None; }
    void open() override;
    // The work area's reset hides the page with the window's other pages.
    void reset() override {}

    SettingsController* controller() const { return m_controller.get(); }

private:
    void saved(bool firstStart);

    IWorkArea& m_work;
    Views m_views;
    Roads m_roads;
    std::unique_ptr<SettingsController> m_controller;
};

} // namespace ZorivanLorix

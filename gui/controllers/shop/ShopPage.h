#pragma once
// The shop page: the maker's web shop in the window, behind the registration gate, with the header
// emptied for the shop's own. The start file's shop opens the same page through a second entry, which
// loads the file's page and marks the side menu's entry. The page owns the shop's controller; the
// first login's background load of the shop uses the same one.

#include <functional>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/IFeaturePage.h"

class QWebEngineView;

namespace ZorivanLorix {

class IWorkArea;
class ShopController;
class IMenuRoads;
struct PageViews;

class ShopPage : public IFeaturePage {
public:
    struct Roads {
        std::function<void()> markMenuEntry; // the side menu's shop entry, on the start file's opening
    };
    // The shop shows in view, which the window owns.
    ShopPage(IWorkArea& work, QWebEngineView& view, Roads roads);
    // The controller's collaborators are the program's where managers leaves one null.
    ShopPage(IWorkArea& work, QWebEngineView& view, Roads roads, const ControllerPeers& managers);
    ~ShopPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::Registration; }
    void open() override;
    void reset() override;
    // The page as the start file opens it; the entry lives no longer than this page.
    std::unique_ptr<IFeaturePage> fromStartEntry();
    // The page loaded in the background, as the first login of a run asks: its opening returns once the
    // page has loaded or once it is clear that nothing loads.
    std::unique_ptr<IFeaturePage> backgroundLoadEntry();

    ShopController* controller() const { return m_controller.get(); }

private:
    void prepareView();
    void openFromStart();
    void loadInBackground();

    IWorkArea& m_work;
    QWebEngineView& m_view;
    Roads m_roads;
    std::unique_ptr<ShopController> m_controller;
};

} // namespace ZorivanLorix

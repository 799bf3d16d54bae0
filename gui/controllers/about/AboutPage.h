#pragma once
// The about box: the program's version and the copyright notice over the whole window, opened over
// whatever shows. It holds the window's controls while it shows and gives them back when the user leaves
// it; the menu stays reachable beside it, so a second opening while it shows changes nothing.

#include <memory>

#include "gui/controllers/about/CopyrightController.h"
#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class CopyrightView;
class IWorkArea;
class IMenuRoads;
struct PageViews;

class AboutPage : public IFeaturePage {
public:
    // Without the box the start cannot go on (CG2008). The settings are the program's where none are given.
    AboutPage(IWorkArea& work, CopyrightView* view, const ControllerPeers& managers = {});
    ~AboutPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::None; }
    void open() override;
    // The work area's reset hides the box with the window's other pages.
    void reset() override {}

private:
    IWorkArea& m_work;
    CopyrightView* m_view;
    std::unique_ptr<CopyrightController> m_controller;
};

} // namespace ZorivanLorix

#pragma once
// The contacts import as a feature page: one import run from its source list to its result, behind the
// device gate. Leaving the run (Cancel, or Next on its last page) goes back to the welcome page.

#include <functional>

#include <memory>

#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class IWorkArea;
class IMenuRoads;
struct PageViews;

class ContactsPage : public IFeaturePage {
public:
    // One whole import, its ViewResult; the program's own run of a new sync controller where none is
    // given.
    using RunImport = std::function<int()>;
    explicit ContactsPage(IWorkArea& work, RunImport runImport = {});

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::Device; }
    void open() override;
    // The run is modal and has ended before anything could reset the work area.
    void reset() override {}

private:
    IWorkArea& m_work;
    RunImport m_runImport;
};

} // namespace ZorivanLorix

#pragma once
// The first start's language choice: the list of languages, then the notice on the usage data. It gives
// the window's controls back when it is done, and its end is the road its maker gives (the banner, after
// which the settings follow).

#include <functional>
#include <memory>

#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class DataTransmissionConfirmationView;
class IWorkArea;
class LanguageSelectionController;
class LanguageSelectionView;
class IMenuRoads;
struct PageViews;

class LanguagePage : public IFeaturePage {
public:
    // Both views are required: without them the controller ends the start with the critical error.
    LanguagePage(IWorkArea& work, LanguageSelectionView* languages, DataTransmissionConfirmationView* consent,
                 std::function<void()> finished);
    ~LanguagePage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::None; }
    void open() override;
    // The list is one of the work area's own pages, which its reset hides.
    void reset() override {}

    LanguageSelectionController* controller() const { return m_controller.get(); }

private:
    std::unique_ptr<LanguageSelectionController> m_controller;
};

} // namespace ZorivanLorix

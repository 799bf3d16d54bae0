#pragma once
// The new name of the connected device's registration, behind the registration gate.

#include <memory>

#include "gui/controllers/device/RegisterNewDevicePage.h"
#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class IWorkArea;
class IMenuRoads;
struct PageViews;

class UpdateRegistrationPage : public IFeaturePage {
public:
    UpdateRegistrationPage(IWorkArea& work, RegistrationRoads roads);

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::Registration; }
    // The rename dialog, modal.
    void open() override;
    void reset() override {}

private:
    IWorkArea& m_work;
    RegistrationRoads m_roads;
};

} // namespace ZorivanLorix

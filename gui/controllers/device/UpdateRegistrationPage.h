#pragma once
// The new name of the connected device's registration, behind the registration gate.

#include "gui/controllers/device/RegisterNewDevicePage.h"
#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class IWorkArea;

class UpdateRegistrationPage : public IFeaturePage {
public:
    UpdateRegistrationPage(IWorkArea& work, RegistrationRoads roads);

    Gate gate() const override { return Gate::Registration; }
    // The rename dialog, modal.
    void open() override;
    void reset() override {}

private:
    IWorkArea& m_work;
    RegistrationRoads m_roads;
};

} // namespace ZorivanLorix

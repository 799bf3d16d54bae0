#pragma once
// The registration of the connected device to the signed-in account, behind its own gate (current
// device software, the sign-in, the device read with its map information). A device of a type the
// account already holds is registered only after a warning naming the type.

#include <QString>
#include <functional>

#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class IDeviceManager;
class IMenuRoads;
class IWorkArea;
struct PageViews;
struct GETINFORESPONSEFORDRIVE_T;

// How the warning names the device's type: its registration name, else its general name, else brand
// and platform.
QString deviceTypeName(const GETINFORESPONSEFORDRIVE_T& device);

// Where a registration dialog that changed something leads: the panel with the device as now
// registered, then the welcome page without asking for the banner.
struct RegistrationRoads {
    std::function<void()> refreshDevice;
    std::function<void()> welcomeWithoutBanner;
};

// Those roads through the shell's menu table.
RegistrationRoads registrationRoads(IMenuRoads& table);

class RegisterNewDevicePage : public IFeaturePage {
public:
    // The warning goes into area; the device manager is the program's where none is given.
    RegisterNewDevicePage(IWorkArea& work, QWidget* area, RegistrationRoads roads,
                          const ControllerPeers& managers = {});

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::SignedInDevice; }
    void open() override;
    // The warning stays where it is: it belongs to the work area, not to a page the reset hides.
    void reset() override {}

    void showDeviceAlreadyRegisteredWarning();
    void showDeviceRegistrationView();

private:
    IDeviceManager* devices() const;

    IWorkArea& m_work;
    QWidget* m_area;
    RegistrationRoads m_roads;
    ControllerPeers m_peers;
};

} // namespace ZorivanLorix

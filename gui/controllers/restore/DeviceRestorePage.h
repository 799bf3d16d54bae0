#pragma once
// The device restore (the factory reset): its introduction, then, once the user is signed in, the chain
// of steps from the device's choice to the installation. The introduction comes again from the chain's
// Back and from its last step's restart; the chain's eject is the road its maker gives.

#include <functional>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/IFeaturePage.h"

class QWidget;

namespace ZorivanLorix {

class DeviceRestoreSequencer;
class IAccountManager;
class IntegrityCheckPopUp;
class IWorkArea;
class MessageView;
class IMenuRoads;
struct PageViews;

class DeviceRestorePage : public IFeaturePage {
public:
    struct Roads {
        std::function<int()> login;         // the modal login dialog; its ViewResult
        std::function<void()> removeDevice; // the safe removal, after the restore's last step
    };
    // The chain's pages go into area; the introduction is the shell's message page and the integrity
    // question the window's. The account manager is the program's where none is given.
    DeviceRestorePage(IWorkArea& work, QWidget* area, MessageView* introduction,
                      IntegrityCheckPopUp* integrityQuestion, Roads roads,
                      const ControllerPeers& managers = {});
    ~DeviceRestorePage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::None; }
    // The introduction, over a window that forgets the device.
    void open() override;
    void reset() override;

    // The chain from its first step once the user is signed in: the login dialog until then, and
    // its Cancel leads to the welcome page.
    void runRestore();
    // The chain from its first step, for a user who is signed in.
    void runSteps();

    DeviceRestoreSequencer* sequencer() const { return m_sequencer.get(); }

private:
    IAccountManager* accounts() const;

    IWorkArea& m_work;
    MessageView* m_introduction;
    Roads m_roads;
    ControllerPeers m_peers;
    std::unique_ptr<DeviceRestoreSequencer> m_sequencer;
};

} // namespace ZorivanLorix

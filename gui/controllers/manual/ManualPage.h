#pragma once
// The device's manual: no page of its own, the address the device gives opens in the browser once the
// device gate read the device.

#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class IWorkArea;
class IMenuRoads;
struct PageViews;

class ManualPage : public IFeaturePage {
public:
    // The program's device manager at each opening where none is given.
    explicit ManualPage(IWorkArea& work, const ControllerPeers& managers = {});

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::Device; }
    void open() override;
    void reset() override {}

private:
    IWorkArea& m_work;
    ControllerPeers m_peers;
};

} // namespace ZorivanLorix

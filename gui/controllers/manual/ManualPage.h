#pragma once
// The device's manual: no page of its own, the address the device gives opens in the browser once the
// device gate read the device.

#include <memory>

#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class IDeviceManager;
class IWorkArea;
class IMenuRoads;
struct PageViews;

class ManualPage : public IFeaturePage {
public:
    // The program's device manager at each opening where devices is null.
    explicit ManualPage(IWorkArea& work, IDeviceManager* devices = nullptr);

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::Device; }
    void open() override;
    void reset() override {}

private:
    IWorkArea& m_work;
    IDeviceManager* m_devices;
};

} // namespace ZorivanLorix

#pragma once
// The device's manual: no page of its own, the address the device gives opens in the browser once the
// device gate read the device.

#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class IDeviceManager;
class IWorkArea;

class ManualPage : public IFeaturePage {
public:
    // The program's device manager at each opening where devices is null.
    explicit ManualPage(IWorkArea& work, IDeviceManager* devices = nullptr);

    Gate gate() const override { return Gate::Device; }
    void open() override;
    void reset() override {}

private:
    IWorkArea& m_work;
    IDeviceManager* m_devices;
};

} // namespace ZorivanLorix

#pragma once
// The transfer of a route or contact file from the web onto the device. It has no page of its own: the
// device is read first, the transfer then reports its own troubles (a drive gone leaves the window
// without a device; a server's refusal goes on to the gate, whose Retry starts the transfer again).

#include <QString>
#include <functional>

#include <memory>

#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class GeneralConfirmationView;
class IWaitView;
class IWorkArea;
class IMenuRoads;
struct PageViews;

class Web2PndPage : public IFeaturePage {
public:
    // path gives the file at each opening; an empty one lets the user choose it.
    Web2PndPage(IWorkArea& work, GeneralConfirmationView* success, IWaitView* wait,
                std::function<QString()> path = {});

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);
    // The same transfer of the start file's file.
    static std::unique_ptr<IFeaturePage> makeStartFileTransfer(IWorkArea& work, const PageViews& views,
                                                               IMenuRoads& roads);

    Gate gate() const override { return Gate::DeviceRead; }
    void open() override;
    void reset() override {}

private:
    IWorkArea& m_work;
    GeneralConfirmationView* m_success;
    IWaitView* m_wait;
    std::function<QString()> m_path;
};

} // namespace ZorivanLorix

#pragma once
// The way out of the program: the exit flow with the window's two questions (the plain one and the one
// that also removes the connected device). The menu's Exit and the window's close request both lead
// into it; neither asks while a question is already on screen, and one made while the program is busy
// (a server exchange, a back-end operation) is acted on once that has ended.

#include <QPointer>
#include <memory>

#include "gui/controllers/ControllerPeers.h"
#include "gui/controllers/exit/ExitController.h"
#include "gui/core/IFeaturePage.h"

namespace ZorivanLorix {

class ExitView;
class LorixMainWindow;
class IMenuRoads;
class IWorkArea;
struct PageViews;

class ExitPage : public IFeaturePage {
public:
    // The questions are the window's own; the window's close request goes through the same flow, and the
    // flow's end closes the window. The controller takes the program's managers where managers leaves
    // them null.
    ExitPage(IWorkArea& work, LorixMainWindow& window, ExitView* question, ExitView* removeDeviceQuestion,
             const ControllerPeers& managers = {});
    ~ExitPage() override;

    // Makes the page for its row of the shell's menu table, from the shell's views and roads.
    static std::unique_ptr<IFeaturePage> make(IWorkArea& work, const PageViews& views, IMenuRoads& roads);

    Gate gate() const override { return Gate::None; }
    void open() override;
    void reset() override;

    ExitController* controller() const { return m_controller.get(); }

private:
    QPointer<LorixMainWindow> m_window;
    std::unique_ptr<ExitController> m_controller;
};

} // namespace ZorivanLorix

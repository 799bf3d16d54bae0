/*
 * Ties one exit controller to the main window both ways: the window gets a pointer to it for its
 * close requests, and the controller's exitButton_clicked closes the window.
 */
#include "gui/controllers/exit/ExitPage.h"

#include "gui/controllers/PageViews.h"
#include "gui/core/IMenuRoads.h"
#include "gui/views/common/LorixMainWindow.h"

namespace ZorivanLorix {

ExitPage::ExitPage(IWorkArea& work, LorixMainWindow& window, ExitView* question,
                   ExitView* removeDeviceQuestion, const ControllerPeers& managers)
    : m_window(&window), m_controller(new ExitController(work, question, removeDeviceQuestion, managers)) {
    window.setExitController(m_controller.get());
    // endProgram only emits this signal; without the connection an answered question would leave
    // the window open.
    QObject::connect(m_controller.get(), &ExitController::exitButton_clicked, &window,
                     &LorixMainWindow::close);
}

ExitPage::~ExitPage() {
    // A close request after this would reach a flow that is gone.
    if (m_window && m_window->exitController() == m_controller.get())
        m_window->setExitController(nullptr);
}

void ExitPage::open() {
    m_controller->requestExit();
}

void ExitPage::reset() {
    m_controller->Hide();
}

std::unique_ptr<IFeaturePage> ExitPage::make(IWorkArea& work, const PageViews& views, IMenuRoads&) {
    // Either question may be null as well: the controller then never sets itself up, and startExit
    // gives the exit up.
    if (!views.window)
        return nullptr;
    return std::make_unique<ExitPage>(work, *views.window, views.exitQuestion,
                                      views.exitRemoveDeviceQuestion);
}

} // namespace ZorivanLorix

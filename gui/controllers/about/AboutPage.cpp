/*
 * Ties the work area's buttons to the about box. open() disables them and shows the box through
 * the controller, whose signal on the user's return enables them again.
 */
#include "gui/controllers/about/AboutPage.h"

#include "gui/controllers/PageViews.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/views/common/CopyrightView.h"

namespace ZorivanLorix {

AboutPage::AboutPage(IWorkArea& work, CopyrightView* view, const ControllerPeers& managers)
    : m_work(work), m_view(view), m_controller(new CopyrightController) {
    // Throws on a null view, so open() can use m_view unchecked.
    m_controller->init(view, managers);
    CopyrightController* controller = m_controller.get();
    // The controller is also the connection's context: the page owns it, so the lambda's `this` is
    // not used after the page is gone.
    QObject::connect(controller, &CopyrightController::returnOnViewClicked_signal, controller,
                     [this]() { m_work.enableAllButtons(); });
}

AboutPage::~AboutPage() = default;

void AboutPage::open() {
    // A second busy phase would never end: the box gives the controls back once.
    if (m_view->isVisible())
        return;
    m_work.disableAllButtons();
    m_controller->ShowView();
}

std::unique_ptr<IFeaturePage> AboutPage::make(IWorkArea& work, const PageViews& views, IMenuRoads&) {
    return std::make_unique<AboutPage>(work, views.about);
}

} // namespace ZorivanLorix

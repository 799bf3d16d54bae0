/*
 * Opens the rename dialog for the current registration and, unless it ends with None, refreshes
 * the device panel and returns to the welcome page. The two roads come from the shell's menu table
 * through registrationRoads, as for the registration page.
 */
#include "gui/controllers/device/UpdateRegistrationPage.h"

#include <QCoreApplication>

#include "gui/controllers/IDialogControllerFactory.h"
#include "gui/controllers/PageViews.h"
#include "gui/controllers/device/RegisterNewDeviceController.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/ViewResult.h"

namespace ZorivanLorix {

UpdateRegistrationPage::UpdateRegistrationPage(IWorkArea& work, RegistrationRoads roads)
    : m_work(work), m_roads(std::move(roads)) {}

void UpdateRegistrationPage::open() {
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1338||Update Registration")));
    const boost::shared_ptr<RegisterNewDeviceController> controller =
        IDialogControllerFactory::registered()->createRegisterNewDeviceController();
    // A cancelled dialog takes the roads too; None alone skips them.
    if (controller->showRenameDialog() == ViewResultNone)
        return;
    if (m_roads.refreshDevice)
        m_roads.refreshDevice();
    if (m_roads.welcomeWithoutBanner)
        m_roads.welcomeWithoutBanner();
}

// The views are not needed, because the page puts no widget of its own into the work area.
std::unique_ptr<IFeaturePage> UpdateRegistrationPage::make(IWorkArea& work, const PageViews&, IMenuRoads& table) {
    return std::make_unique<UpdateRegistrationPage>(work, registrationRoads(table));
}

} // namespace ZorivanLorix

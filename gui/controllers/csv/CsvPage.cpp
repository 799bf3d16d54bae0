/*
 * Ties the POI controller to the shell: opening the page sets the work area's texts and has the
 * controller ask for the device's files, and the controller's signal that its main view was hidden
 * leads back to the welcome page.
 */
#include "gui/controllers/csv/CsvPage.h"

#include <QCoreApplication>

#include "gui/controllers/PageViews.h"
#include "gui/controllers/csv/CsvController.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"

namespace ZorivanLorix {

CsvPage::CsvPage(IWorkArea& work, QWidget* area, const ControllerPeers& managers)
    : m_work(work), m_controller(new CsvController(area)) {
    m_controller->init(managers);
    // The lambda holds a bare pointer to the page; with the controller as context, the connection
    // ends when the page's controller is destroyed.
    QObject::connect(m_controller.get(), &CsvController::csvMainViewHidden, m_controller.get(),
                     [this]() { m_work.returnToWelcomePage(); });
}

CsvPage::~CsvPage() = default;

void CsvPage::open() {
    // Comes before the two texts, so this page's own are set last.
    m_work.returnToWelcomePage();
    m_work.setInfoText(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                   "1550||You can import csv to your ZORIVAN device. For further "
                                   "information about the handling on the device please check the manual "
                                   "for your device.")));
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1545||POI-Manager (CSV)")));
    m_controller->GetFiles();
}

void CsvPage::reset() {
    m_controller->HideViews();
}

// Passes no managers, so the controller's init takes the program's own for each.
std::unique_ptr<IFeaturePage> CsvPage::make(IWorkArea& work, const PageViews& views, IMenuRoads&) {
    return std::make_unique<CsvPage>(work, views.workArea);
}

} // namespace ZorivanLorix

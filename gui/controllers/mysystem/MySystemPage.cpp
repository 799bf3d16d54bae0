/*
 * Fits the my-system controller into the shell as a feature page. The constructor wires the
 * controller's signals to the work area and to the roads it was given; open() refreshes the device
 * names, lets the controller fill and show its view and then sets the header and info texts, and
 * reset() hides the view again.
 */
#include "gui/controllers/mysystem/MySystemPage.h"

#include <QCoreApplication>

#include "gui/controllers/PageViews.h"
#include "gui/controllers/device/DeviceDisplayNameQuery.h"
#include "gui/core/IDeviceManager.h"
#include "gui/core/IMenuRoads.h"
#include "gui/core/IWorkArea.h"
#include "gui/views/common/LorixMainMenu.h"

namespace ZorivanLorix {

// m_peers keeps the managers exactly as given, nulls included, so open() can look up a missing
// device manager each time. The controller fills its own copy once, in init.
MySystemPage::MySystemPage(IWorkArea& work, QWidget* area, IQuestionView* deleteQuestion,
                           IQuestionView* latestMapQuestion, Roads roads, const ControllerPeers& managers)
    : m_work(work), m_peers(managers),
      m_controller(new MySystemController(area, deleteQuestion, latestMapQuestion)) {
    m_controller->init(managers);
    MySystemController* controller = m_controller.get();
    // The controller is also the context object, so the connection ends with it. The page owns the
    // controller, which keeps the captured this valid for as long as the signal can arrive.
    QObject::connect(controller, &MySystemController::return_clicked, controller,
                     [this]() { m_work.returnToWelcomePage(); });
    // An empty road is skipped, because calling an empty std::function throws
    // std::bad_function_call.
    if (roads.downloadMaps)
        QObject::connect(controller, &MySystemController::DownloadMap, controller, roads.downloadMaps);
    if (roads.openAgain)
        QObject::connect(controller, &MySystemController::ContentDeleted, controller, roads.openAgain);
}

MySystemPage::~MySystemPage() = default;

void MySystemPage::open() {
    // The page names the device as the account server calls its type.
    if (IDeviceManager* devices = m_peers.filled(ControllerPeers::Devices).devices)
        queryDeviceDisplayNames(*devices);
    // Comes after the name query because ShowView copies the device's names into the view at this
    // moment; names that change later would not appear until the next fill.
    m_controller->ShowView();
    m_work.setHeaderTitle(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager", "1331||My ZORIVAN device")));
    m_work.setInfoText(
        pageText(QT_TRANSLATE_NOOP("ZorivanLorix::UserInteractionManager",
                                   "1332||Your ZORIVAN device at a glance: Software, maps and services. "
                                   "Subsequently installed maps and services can be removed by clicking "
                                   "on the bin.")));
}

void MySystemPage::reset() {
    m_controller->HideView();
}

std::unique_ptr<IFeaturePage> MySystemPage::make(IWorkArea& work, const PageViews& views, IMenuRoads& table) {
    Roads roads;
    // The download goes through the side menu, which marks its entry.
    roads.downloadMaps = sideMenuCall(views, &LorixMainMenu::on_m_downloadButton_clicked);
    // The menu table is captured by reference and has to outlive the page made here.
    roads.openAgain = [&table]() { table.choose(MenuChoice::MySystem); };
    return std::make_unique<MySystemPage>(work, views.workArea, views.mySystemFirstQuestion,
                                          views.mySystemSecondQuestion, roads);
}

} // namespace ZorivanLorix
